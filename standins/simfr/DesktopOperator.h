// The operator at a Windows desktop, for the end-to-end tests: a thread that presses buttons in the boxes
// that this process shows. Without a desktop no box appears and it has nothing to do.
#pragma once

#if defined(_WIN32)
#include <windows.h>

#include <atomic>
#include <cwchar>

#include "platform/Thread.h"

namespace simfr {

// Presses "&Нет" in each confirmation box and OK in each plain box, and counts them.
class DesktopOperator {
 public:
  DesktopOperator() : thread_([this] { Run(); }) {}
  ~DesktopOperator() {
    stop_ = true;
    thread_.join();
  }
  DesktopOperator(const DesktopOperator&) = delete;
  DesktopOperator& operator=(const DesktopOperator&) = delete;
  int Confirmations() const { return confirmations_; }
  int Plain() const { return plain_; }

 private:
  static BOOL CALLBACK Visit(HWND w, LPARAM self) {
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    wchar_t cls[16] = {};
    GetClassNameW(w, cls, 16);
    if (pid != GetCurrentProcessId() || !IsWindowVisible(w) || wcscmp(cls, L"#32770") != 0) return TRUE;
    auto* op = reinterpret_cast<DesktopOperator*>(self);
    wchar_t title[64] = {};
    GetWindowTextW(w, title, 64);
    if (wcscmp(title, L"Подтверждение") == 0) {
      HWND no = FindWindowExW(w, nullptr, L"Button", L"&Нет");
      if (no) {
        ++op->confirmations_;
        PostMessageW(no, BM_CLICK, 0, 0);
      }
    } else {
      ++op->plain_;
      PostMessageW(w, WM_COMMAND, IDOK, 0);
    }
    return TRUE;
  }
  void Run() {
    while (!stop_) {
      EnumWindows(Visit, reinterpret_cast<LPARAM>(this));
      Sleep(50);  // the operator's own pace, on its own thread
    }
  }
  std::atomic<bool> stop_{false};
  std::atomic<int> confirmations_{0}, plain_{0};
  zplat::Thread thread_;
};

}  // namespace simfr
#endif
