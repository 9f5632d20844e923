// The operator dialog callback of the lower driver.
#include "bridge/driver/Callback.h"

#include <cstdio>
#include <cstring>

#include "bridge/BridgeLog.h"
#include "bridge/BridgeState.h"
#include "logging/QELlog.h"
#include "platform/Dialogs.h"
#include "platform/Env.h"
#include "support/QELstr.h"

namespace {

const char kTag[] = "InterfaceCallbackProc";

// The button names of the log, by bit number.
const char* const kButtonNames[11] = {"Yes", "No",      "OK",       "Cancel", "Abort", "Retry",
                                      "Ignore", "All",  "NoToAll",  "YesToAll", "Help"};

// The answer that the lower driver gets while the operator sees nothing.
constexpr int32_t kCancelAnswer = 2;
constexpr uint32_t kUnattendedTimeout = 250;

std::string Tagged(const char* format) {
  char buf[128];
  std::snprintf(buf, sizeof buf, format, kTag);
  return buf;
}


}  // namespace

std::string DlgButtonsToStr(uint16_t Buttons) {
  std::string out;
  for (int i = 0; i <= 10; ++i)
    if (Buttons & (1u << i)) out += std::string("[ ") + kButtonNames[i] + " ] ";
  return out;
}

std::string DlgInfoToStr(const DlgInfo& Info) {
  static_assert(sizeof("DlgInfo:            ") - 1 == 20);
  static_assert(sizeof("  ShowHere:             ") - 1 == 24);
  return std::string("DlgInfo:            ") +
         "\r\n  Size:               " + std::to_string(Info.Size) +
         "\r\n  Message:            " + ShortStringText(Info.Message) +
         "\r\n  Header:             " + ShortStringText(Info.Header) +
         "\r\n  DlgType:             " + std::to_string(Info.DlgType) +
         "\r\n  ShowHere:             " + TrueFalseText(Info.ShowHere) +
         "\r\n  Buttons:             " + DlgButtonsToStr(Info.Buttons) +
         "\r\n  Result:             " + std::to_string(Info.Result) +
         "\r\n  Timeout:             " + std::to_string(Info.Timeout);
}

namespace {

void AnswerCallback(int32_t ModuleHandle, int32_t Number, int32_t FuncID, int32_t ProtocolVersion, void* FuncParams) {
  aTLog* log = GetGlobalLog();
  Detail(log, Tagged("[%s]:: CALL"));
  {
    char line[256];
    std::snprintf(line, sizeof line,
                  "[%s]: | ModuleHandle=%u Number=%d FuncID=%d ProtocolVersion=%d FuncParams=%08X", kTag,
                  static_cast<unsigned>(ModuleHandle), static_cast<int>(Number), static_cast<int>(FuncID),
                  static_cast<int>(ProtocolVersion), static_cast<unsigned>(reinterpret_cast<uintptr_t>(FuncParams)));
    Info(log, line);
  }
  const bool show = BridgeState().ShowMessages.load();
  Info(log, Tagged("[%s]: | ShowMessage = ") + TrueFalseText(show));

  if ((FuncID == 1 || FuncID == 5) && FuncParams == nullptr) {
    // Nothing to read: the lower driver gets no answer, as for a form that is not supported.
    Info(log, Tagged("[%s]: | FuncParams = nil"));
  } else if (FuncID == 1) {
    DlgInfo info;
    memcpy(&info, FuncParams, sizeof info);
    std::string text = ShortStringText(info.Message);
    Info(log, Tagged("[%s]: | Message = ") + text);
    Info(log, Tagged("[%s] : call DlgInfo = ") + DlgInfoToStr(info));
    if (text.empty()) {
      text = ShortStringText(info.Header);
      Info(log, Tagged("[%s]: | Header = ") + text);
    }
    if (show) {
      info.Result = zplat::MessageDlg(text, info.Buttons);
    } else {
      info.Result = kCancelAnswer;
      info.ShowHere = 1;
      info.Timeout = kUnattendedTimeout;
    }
    Info(log, Tagged("[%s] : exit DlgInfo = ") + DlgInfoToStr(info));
    // Only the answer fields go back: the rest of the lower driver's record stays as it made it.
    char* target = static_cast<char*>(FuncParams);
    memcpy(target + offsetof(DlgInfo, Result), &info.Result, sizeof info.Result);
    if (!show) {
      memcpy(target + offsetof(DlgInfo, ShowHere), &info.ShowHere, sizeof info.ShowHere);
      memcpy(target + offsetof(DlgInfo, Timeout), &info.Timeout, sizeof info.Timeout);
    }
  } else if (FuncID == 5) {
    DlgNotice notice;
    memcpy(&notice, FuncParams, sizeof notice);
    // A notice without a text reads as the empty text.
    const char* text = reinterpret_cast<const char*>(static_cast<uintptr_t>(notice.Text));
    Info(log, Tagged("[%s]: | Message = ") + (text ? text : ""));
  } else if (show) {
    zplat::ShowMessage("Визуализация формы с типом " + std::to_string(FuncID) + " не поддерживается.");
  }

  if (!show) zplat::GetEnv()->SleepMs(1000);
  Detail(log, Tagged("[%s]:: EXIT"));
}

}  // namespace

// The lower driver's run time cannot take a C++ error unwinding into its frames: the callback ends here
// whatever fails inside it, and the driver gets the record as it stands.
void ZFK_STDCALL InterfaceCallbackProc(int32_t ModuleHandle, int32_t Number, int32_t FuncID, int32_t ProtocolVersion,
                                       void* FuncParams) {
  try {
    AnswerCallback(ModuleHandle, Number, FuncID, ProtocolVersion, FuncParams);
  } catch (...) {
    try {
      Error(GetGlobalLog(), Tagged("[%s]: ") + bridgelog::CaughtMessage());
    } catch (...) {
    }
  }
}
