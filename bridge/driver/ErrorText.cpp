#include "bridge/driver/ErrorText.h"

#include <cstring>

#include "bridge/BridgeLog.h"
#include "bridge/BridgeState.h"
#include "bridge/driver/Status.h"
#include "bridge/driver/Zolvane.h"
#include "platform/Dialogs.h"
#include "platform/Env.h"
#include "platform/SharedHeap.h"
#include "support/QELFiles.h"
#include "support/QELstr.h"

using bridgelog::CaughtMessage;
using bridgelog::LogError;
using bridgelog::LogInfo;

void SetNonFiscalError(const std::string& Text) {
  BridgeState().NonFiscalErrorPending = true;
  BridgeState().NonFiscalErrorText = Text;
}

std::string GetLastErrorText(TFiscRegDriver* Driver) {
  if (!Driver || !Driver->Initialized) return kNotInitializedText;
  std::string text = Driver->NoErrors;
  if (BridgeState().NonFiscalErrorPending) {
    text = std::string(kNonFiscalErrorPrefix) + "\r\n" + BridgeState().NonFiscalErrorText;
    BridgeState().NonFiscalErrorPending = false;
    BridgeState().NonFiscalErrorText.clear();
    return text;
  }
  try {
    LogInfo("[GetLastErrorMessage]");
    if (Driver->ZFKGetLastLogicError) {
      LogInfo("[GetLastErrorMessage]: @ZFKGetLastLogicError <> nil");
      ZFKLastLogicError rec;
      std::memset(&rec, 0, sizeof rec);
      rec.Size = sizeof(ZFKLastLogicError);
      Driver->ZFKGetLastLogicError(1, &rec);
      zplat::Env* env = zplat::GetEnv();
      std::string utf8Text = env->Utf8ToAnsi(ShortStringText(rec.Utf8Text));
      std::string ansiText = ShortStringText(rec.AnsiText);
      LogInfo("[GetLastErrorMessage]: LogicError = " + std::to_string(rec.LogicError));
      LogInfo("[GetLastErrorMessage]: LastZFKErrorText [UTF-8] = " + utf8Text);
      LogInfo("[GetLastErrorMessage]: LastZFKErrorText [ANSI] = " + ansiText);
      std::string msg = utf8Text;
      if (TrimBlanks(msg).empty()) msg = ansiText;
      if (!TrimBlanks(msg).empty()) {
        std::string code = std::to_string(rec.LogicError);
        text = msg + " [" + code + "]";
        text = IniReadString(Driver->MsgFile, "Errors.FR", code, text);
      }
    } else {
      LogInfo("[GetLastErrorMessage]: @ZFKGetLastLogicError = nil");
      if (!TrimBlanks(Driver->LastResultText).empty()) text = Driver->ErrorText + " [" + Driver->LastResultText + "]";
    }
  } catch (...) {
    text = CaughtMessage();
    LogError("[GetLastErrorMessage]: " + text);
  }
  return text;
}

void BeginExportCall() {
  BridgeState().ErrorMessageSized = false;
  BridgeState().SizedErrorMessage.clear();
}

void DoGetLastErrorMessage(TFiscRegDriver* Driver, char** Result) {
  zplat::AssignHostString(Result, GetLastErrorText(Driver));
}

int32_t DoGetLastErrorMessageEx(TFiscRegDriver* Driver, char* Dest) {
  int32_t result = -1;
  try {
    LogInfo("[GetLastErrorMessageEx] begin");
    // The host sizes its buffer by a call without one: the call with the buffer must deliver the very text
    // measured, not build another (building reports a pending error once, so the next text may differ in
    // length, and a longer one would run past the host's buffer).
    TBridgeState& state = BridgeState();
    std::string text = Dest && state.ErrorMessageSized ? state.SizedErrorMessage : GetLastErrorText(Driver);
    state.ErrorMessageSized = !Dest;
    state.SizedErrorMessage = Dest ? std::string() : text;
    if (Driver) Driver->ErrorMessageStr = text;
    result = static_cast<int32_t>(text.size());
    if (!Dest) {
      LogInfo("[GetLastErrorMessageEx] ErrorMessage = nil");
      return result;
    }
    LogInfo("[GetLastErrorMessageEx] ErrorMessageStrLength = " + std::to_string(result));
    std::memset(Dest, 0, text.size() + 1);
    LogInfo("[GetLastErrorMessageEx] ErrorMessageStr = " + text);
    std::memcpy(Dest, text.c_str(), text.size() + 1);
    LogInfo(std::string("[GetLastErrorMessageEx] ErrorMessage = ") + std::string(Dest, text.size()));
    LogInfo("[GetLastErrorMessageEx] end");
  } catch (...) {
    LogError("[GetLastErrorMessageEx]: " + CaughtMessage());
  }
  return result;
}

int32_t DoGetErrorMessage(TFiscRegDriver* Driver, int32_t Error, char* Dest) {
  try {
    LogInfo("[GetErrorMessage]: Error = " + std::to_string(Error));
    std::string text = GetLastErrorText(Driver);
    if (Driver) Driver->ErrorMessageStr = text;
    LogInfo("[GetErrorMessage]: ErrorMessageStr = " + text);
    // Like its twin GetLastErrorMessageEx: no buffer asks for the length only.
    if (Dest) std::memcpy(Dest, text.c_str(), text.size() + 1);
    return static_cast<int32_t>(text.size());
  } catch (...) {
    LogError("[GetErrorMessage]: " + CaughtMessage());
    return -1;
  }
}

bool DoShowError(TFiscRegDriver* Driver, int32_t Error) {
  try {
    LogInfo("[ShowError]: Error = " + std::to_string(Error));
    std::string text = GetLastErrorText(Driver);
    if (Driver) Driver->ErrorMessageStr = text;
    LogInfo("[ShowError]: ErrorMessageStr = " + text);
    // Shown even with dialogs switched off: the host asked for it.
    zplat::ShowMessage(text);
  } catch (...) {
    LogError("[ShowError]: " + CaughtMessage());
  }
  return true;
}
