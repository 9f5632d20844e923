#include "platform/Mutex.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace zplat {

#if defined(_WIN32)

static_assert(sizeof(CRITICAL_SECTION) == 24, "the opaque room of Mutex must fit a CRITICAL_SECTION");

namespace {

CRITICAL_SECTION* Section(unsigned char* room) { return reinterpret_cast<CRITICAL_SECTION*>(room); }

}  // namespace

Mutex::Mutex() { InitializeCriticalSection(Section(section_)); }
Mutex::~Mutex() { DeleteCriticalSection(Section(section_)); }
void Mutex::lock() { EnterCriticalSection(Section(section_)); }
bool Mutex::try_lock() { return TryEnterCriticalSection(Section(section_)) != 0; }
void Mutex::unlock() { LeaveCriticalSection(Section(section_)); }

RecursiveMutex::RecursiveMutex() { InitializeCriticalSection(Section(section_)); }
RecursiveMutex::~RecursiveMutex() { DeleteCriticalSection(Section(section_)); }
void RecursiveMutex::lock() { EnterCriticalSection(Section(section_)); }
bool RecursiveMutex::try_lock() { return TryEnterCriticalSection(Section(section_)) != 0; }
void RecursiveMutex::unlock() { LeaveCriticalSection(Section(section_)); }

#else

Mutex::Mutex() = default;
Mutex::~Mutex() = default;
void Mutex::lock() { mutex_.lock(); }
bool Mutex::try_lock() { return mutex_.try_lock(); }
void Mutex::unlock() { mutex_.unlock(); }

RecursiveMutex::RecursiveMutex() = default;
RecursiveMutex::~RecursiveMutex() = default;
void RecursiveMutex::lock() { mutex_.lock(); }
bool RecursiveMutex::try_lock() { return mutex_.try_lock(); }
void RecursiveMutex::unlock() { mutex_.unlock(); }

#endif

}  // namespace zplat
