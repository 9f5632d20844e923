// The library's mutexes, with lock, try_lock and unlock, so that std::lock_guard and std::unique_lock take
// them. On Windows they are critical sections: the library is built with the win32 thread model, whose C++
// run time has no std::mutex, so that nothing of a POSIX thread library stays behind at each unload. On
// Linux they are the standard types. Every mutex of the library, and of its tests, is one of these.
#pragma once

#include <type_traits>
#if !defined(_WIN32)
#include <mutex>
#endif

namespace zplat {

namespace detail {

// Recursive: locked again by the thread that holds it (a critical section always is).
template <bool Recursive>
class BasicMutex {
 public:
  BasicMutex();
  ~BasicMutex();
  BasicMutex(const BasicMutex&) = delete;
  BasicMutex& operator=(const BasicMutex&) = delete;

  void lock();
  bool try_lock();
  void unlock();

 private:
#if defined(_WIN32)
  // A CRITICAL_SECTION, kept opaque so that no user of this header includes <windows.h>.
  alignas(void*) unsigned char section_[24];
#else
  std::conditional_t<Recursive, std::recursive_mutex, std::mutex> mutex_;
#endif
};

extern template class BasicMutex<false>;
extern template class BasicMutex<true>;

}  // namespace detail

using Mutex = detail::BasicMutex<false>;
using RecursiveMutex = detail::BasicMutex<true>;

}  // namespace zplat
