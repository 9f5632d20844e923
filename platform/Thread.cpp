#include "platform/Thread.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <thread>
#endif

namespace zplat {

#if defined(_WIN32)

struct Thread::State {
  std::function<void()> body;
  HANDLE handle = nullptr;
};

namespace {

DWORD WINAPI RunBody(void* state) {
  static_cast<Thread::State*>(state)->body();
  return 0;
}

}  // namespace

Thread::Thread(std::function<void()> body) : state_(std::make_unique<State>()) {
  state_->body = std::move(body);
  state_->handle = CreateThread(nullptr, 0, RunBody, state_.get(), 0, nullptr);
}

void Thread::join() {
  if (!state_ || !state_->handle) return;
  WaitForSingleObject(state_->handle, INFINITE);
  CloseHandle(state_->handle);
  state_->handle = nullptr;
}

#else

struct Thread::State {
  std::thread thread;
};

Thread::Thread(std::function<void()> body) : state_(std::make_unique<State>()) {
  state_->thread = std::thread(std::move(body));
}

void Thread::join() {
  if (state_ && state_->thread.joinable()) state_->thread.join();
}

#endif

Thread::~Thread() { join(); }
Thread::Thread(Thread&&) noexcept = default;

}  // namespace zplat
