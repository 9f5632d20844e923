// The library's mutexes, with lock, try_lock and unlock, so that std::lock_guard and std::unique_lock take
// them. On Windows they are critical sections: the library is built with the win32 thread model, whose C++
// run time has no std::mutex, so that nothing of a POSIX thread library stays behind at each unload. On
// Linux they are the standard types. Every mutex of the library, and of its tests, is one of these.
#pragma once

#if !defined(_WIN32)
#include <mutex>
#endif

namespace zplat {

class Mutex {
 public:
  Mutex();
  ~Mutex();
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  void lock();
  bool try_lock();
  void unlock();

 private:
#if defined(_WIN32)
  // A CRITICAL_SECTION, kept opaque so that no user of this header includes <windows.h>.
  alignas(void*) unsigned char section_[24];
#else
  std::mutex mutex_;
#endif
};

// Locked again by the thread that holds it (a critical section always is).
class RecursiveMutex {
 public:
  RecursiveMutex();
  ~RecursiveMutex();
  RecursiveMutex(const RecursiveMutex&) = delete;
  RecursiveMutex& operator=(const RecursiveMutex&) = delete;

  void lock();
  bool try_lock();
  void unlock();

 private:
#if defined(_WIN32)
  alignas(void*) unsigned char section_[24];
#else
  std::recursive_mutex mutex_;
#endif
};

}  // namespace zplat
