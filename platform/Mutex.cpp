#include "platform/Mutex.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace zplat::detail {

#if defined(_WIN32)

static_assert(sizeof(CRITICAL_SECTION) == 24, "the opaque room of a mutex must fit a CRITICAL_SECTION");

namespace {

CRITICAL_SECTION* Section(unsigned char* room) { return reinterpret_cast<CRITICAL_SECTION*>(room); }

}  // namespace

template <bool Recursive>
BasicMutex<Recursive>::BasicMutex() {
  InitializeCriticalSection(Section(section_));
}
template <bool Recursive>
BasicMutex<Recursive>::~BasicMutex() {
  DeleteCriticalSection(Section(section_));
}
template <bool Recursive>
void BasicMutex<Recursive>::lock() {
  EnterCriticalSection(Section(section_));
}
template <bool Recursive>
bool BasicMutex<Recursive>::try_lock() {
  return TryEnterCriticalSection(Section(section_)) != 0;
}
template <bool Recursive>
void BasicMutex<Recursive>::unlock() {
  LeaveCriticalSection(Section(section_));
}

#else

template <bool Recursive>
BasicMutex<Recursive>::BasicMutex() = default;
template <bool Recursive>
BasicMutex<Recursive>::~BasicMutex() = default;
template <bool Recursive>
void BasicMutex<Recursive>::lock() {
  mutex_.lock();
}
template <bool Recursive>
bool BasicMutex<Recursive>::try_lock() {
  return mutex_.try_lock();
}
template <bool Recursive>
void BasicMutex<Recursive>::unlock() {
  mutex_.unlock();
}

#endif

template class BasicMutex<false>;
template class BasicMutex<true>;

}  // namespace zplat::detail
