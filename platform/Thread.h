// A thread of the tests and the stand-ins: started with a function, joined before it ends. The library
// itself starts no threads. On Windows it is a system thread, since the win32 thread model's C++ run time
// has no std::thread; on Linux it is std::thread.
#pragma once

#include <functional>
#include <memory>

namespace zplat {

class Thread {
 public:
  explicit Thread(std::function<void()> body);
  // Joins when the owner has not.
  ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;
  Thread(Thread&&) noexcept;
  Thread& operator=(Thread&&) = delete;

  void join();

  struct State;  // the backend's own

 private:
  std::unique_ptr<State> state_;
};

}  // namespace zplat
