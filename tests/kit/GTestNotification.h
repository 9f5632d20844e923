// GoogleTest's Notification for the Windows build, included before every GoogleTest header there.
//
// The win32 thread model's C++ run time has no std::mutex or std::condition_variable, on which GoogleTest's
// own Notification sits; it serves only GoogleTest's threads for its own tests (none of ours start it),
// so a flag polled in a loop does.
#pragma once

#include <atomic>

namespace testing {
namespace internal {

class Notification {
 public:
  Notification() : notified_(false) {}
  Notification(const Notification&) = delete;
  Notification& operator=(const Notification&) = delete;

  void Notify() { notified_.store(true); }
  void WaitForNotification() {
    while (!notified_.load()) {
    }
  }

 private:
  std::atomic<bool> notified_;
};

}  // namespace internal
}  // namespace testing
