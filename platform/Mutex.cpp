#include "platform/Mutex.h"

#if defined(_WIN32)
#include <pthread.h>
#endif

namespace zplat {

// Only the Windows thread library keeps a record; the Linux one keeps nothing outside the mutex itself.
#if defined(_WIN32)
Mutex::~Mutex() { pthread_mutex_destroy(native_handle()); }
RecursiveMutex::~RecursiveMutex() { pthread_mutex_destroy(native_handle()); }
#else
Mutex::~Mutex() = default;
RecursiveMutex::~RecursiveMutex() = default;
#endif

}  // namespace zplat
