// The library's mutexes: std::mutex and std::recursive_mutex that give back, when they end, what the
// thread library made for them. On Windows the C++ run time's mutexes sit on the POSIX thread library
// linked into the library, which makes each mutex's record at its first lock and frees it only when the
// mutex is destroyed, a call the standard types never make; a host that loads the library again and again
// would keep one record per mutex per load. Every mutex of the library is one of these.
#pragma once

#include <mutex>

namespace zplat {

class Mutex : public std::mutex {
 public:
  Mutex() = default;
  ~Mutex();
};

class RecursiveMutex : public std::recursive_mutex {
 public:
  RecursiveMutex() = default;
  ~RecursiveMutex();
};

}  // namespace zplat
