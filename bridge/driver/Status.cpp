#include "bridge/driver/Status.h"

#include <cmath>
#include <cstring>

#include "bridge/BridgeLog.h"
#include "bridge/BridgeState.h"
#include "bridge/driver/Zolvane.h"
#include "platform/Env.h"
#include "support/QELstr.h"

using bridgelog::CaughtMessage;
using bridgelog::LogError;
using bridgelog::LogInfo;

void InitZFKStatus(ZFKStatus& Status) {
  std::memset(&Status, 0, sizeof Status);
  Status.Size = sizeof(ZFKStatus);
}

ZFKStatus NewZFKStatus() {
  ZFKStatus s;
  InitZFKStatus(s);
  return s;
}

std::string XMLBufferText(const ZFKStatus& Status) {
  if (Status.XMLBuffer == 0) return std::string();
  const char* p = reinterpret_cast<const char*>(static_cast<uintptr_t>(Status.XMLBuffer));
  size_t n = Status.XMLBufferSize > 0 ? strnlen(p, static_cast<size_t>(Status.XMLBufferSize)) : std::strlen(p);
  return std::string(p, n);
}

namespace {

const char* const kShiftStateNames[] = {"ssShiftClosed", "ssShiftOpened", "ssShiftOpened24hoursExceeded"};

bool HasStatus(const TFiscRegDriver* Driver) { return Driver && Driver->ZFKGetStatus; }

// One question with a fresh record; the caller has checked the entry point.
ZFKStatus Ask(TFiscRegDriver* Driver, int32_t Mask) {
  ZFKStatus s = NewZFKStatus();
  Driver->ZFKGetStatus(1, &s, Mask);
  return s;
}

void StoreLastResult(TFiscRegDriver* Driver, const std::string& Text) {
  if (Driver) Driver->LastResultText = Text;
}

// The two number queries are one routine with their own mask, tag and field.
int32_t NumberFromDrv(TFiscRegDriver* Driver, int32_t Mask, const char* Tag) {
  int32_t result = 0;
  if (!HasStatus(Driver)) return result;
  try {
    ZFKStatus s = Ask(Driver, Mask);
    result = Mask == kMaskLastDocNum ? s.LastDocNum : s.LastReceiptNum;
    LogInfo(std::string("[") + Tag + "]: Result = " + std::to_string(result));
  } catch (...) {
    StoreLastResult(Driver, CaughtMessage());
    LogError(std::string("[") + Tag + "]: Error=" + Driver->LastResultText);
    result = 0;
  }
  return result;
}

}  // namespace

std::string ZFKStatusToStr(const ZFKStatus& S) {
  std::string shift = S.ShiftState < 3 ? kShiftStateNames[S.ShiftState] : std::to_string(S.ShiftState);
  const std::string lines[] = {
      "ZFKStatus:            ",
      "  Size:               " + std::to_string(S.Size),
      "  NotReady:           " + TrueFalseText(S.NotReady),
      "  Busy:               " + TrueFalseText(S.Busy),
      "  CannotPrintUnfiscal:" + TrueFalseText(S.CannotPrintUnfiscal),
      "  QueueSize:          " + std::to_string(S.QueueSize),
      "  DrawerOpened:       " + TrueFalseText(S.DrawerOpened),
      "  ShiftState:         " + shift,
      "  SerialNum:          " + ShortStringText(S.SerialNum),
      "  LastShiftNum:       " + std::to_string(S.LastShiftNum),
      "  LastDocNum:         " + std::to_string(S.LastDocNum),
      "  LastReceiptNum:     " + std::to_string(S.LastReceiptNum),
      "  SaledValue:         " + std::to_string(S.SaledValue),
      "  CashRegValue:       " + std::to_string(S.CashRegValue),
      "  PaperStatus:        " + std::to_string(S.PaperStatus),
      "  XMLBuffer:          " + XMLBufferText(S),
      "  XMLBufferSize:      " + std::to_string(S.XMLBufferSize),
      "  EKLZNearEnd:        " + TrueFalseText(S.EKLZNearEnd),
      "  OFDUnsentCount:     " + std::to_string(S.OFDUnsentCount),
      "  OFDOldestUnsent:    " + std::to_string(S.OFDOldestUnsent),
      "  OFDOldestUnsentTime:" + std::to_string(S.OFDOldestUnsentTime),
      "  InternalDate:       " + std::to_string(S.InternalDate),
      "  InternalTime:       " + std::to_string(S.InternalTime),
  };
  std::string r;
  for (const std::string& l : lines) {
    if (!r.empty()) r += "\r\n";
    r += l;
  }
  return r;
}

void WaitBusy(TFiscRegDriver* Driver) {
  try {
    LogInfo("[WaitBusy]: Begin");
    if (HasStatus(Driver)) {
      for (int poll = 0; poll < 10; ++poll) {
        ZFKStatus s = Ask(Driver, kMaskBusy);
        if (!s.Busy) {
          LogInfo("[WaitBusy]: Driver is not Busy");
          break;
        }
        LogInfo("[WaitBusy]: Driver is Busy");
        zplat::GetEnv()->SleepMs(1000);
      }
    }
    LogInfo("[WaitBusy]: End");
  } catch (...) {
    std::string msg = CaughtMessage();
    LogError("[WaitBusy]: " + msg);
    StoreLastResult(Driver, msg);
  }
}

void WaitBusyOrRaise(TFiscRegDriver* Driver, const std::string& CallerTag) {
  try {
    WaitBusy(Driver);
  } catch (...) {
    LogError("[" + CallerTag + "] Error in the lower driver: " + CaughtMessage());
    throw Exception(kLowerDriverBugText);
  }
}

void WaitForBusy(TFiscRegDriver* Driver, const std::string& CallerTag) {
  LogInfo("[" + CallerTag + "]: Begin WaitForBusy");
  WaitBusyOrRaise(Driver, CallerTag);
  LogInfo("[" + CallerTag + "]: End WaitForBusy");
}

int32_t GetLastReceiptNumberFromDrv(TFiscRegDriver* Driver) {
  return NumberFromDrv(Driver, kMaskLastReceiptNum, "GetLastReceiptNumberFromDrv");
}

int32_t DoGetLastDocNumberFromDrv(TFiscRegDriver* Driver) {
  return NumberFromDrv(Driver, kMaskLastDocNum, "GetLastDocNumberFromDrv");
}

void GetFiscalSerialNum(TFiscRegDriver* Driver, std::string& SerialNum) {
  SerialNum = "";
  LogInfo("[GetFiscalSerialNum] :: CALL");
  if (HasStatus(Driver)) {
    ZFKStatus s = Ask(Driver, kMaskSerialNum);
    SerialNum = ShortStringText(s.SerialNum);
    LogInfo("[GetFiscalSerialNum] ZFKStatus.SerialNum = " + SerialNum);
  }
  LogInfo(std::string("[GetFiscalSerialNum] :: EXIT.   Result = ") + TrueFalseText(!SerialNum.empty()));
}

int32_t GetOFDUnsentCount(TFiscRegDriver* Driver) {
  int32_t result = 0;
  LogInfo("[GetOFDUnsentCount]");
  if (HasStatus(Driver)) {
    result = Ask(Driver, kMaskOFD).OFDUnsentCount;
    LogInfo("[GetOFDUnsentCount] Result = " + std::to_string(result));
  }
  return result;
}

int32_t GetOFDOldestUnsent(TFiscRegDriver* Driver) {
  int32_t result = 0;
  LogInfo("[GetOFDOldestUnsent]");
  if (HasStatus(Driver)) {
    ZFKStatus s = Ask(Driver, kMaskOFD);
    LogInfo("[GetOFDOldestUnsent] ZFKStatus.OFDOldestUnsent = " + std::to_string(s.OFDOldestUnsent));
    if (s.OFDOldestUnsent > 0) {
      // The day number changes at midnight: the time of day is dropped.
      int64_t today = static_cast<int64_t>(std::floor(zplat::GetEnv()->Now()));
      result = static_cast<int32_t>(today - s.OFDOldestUnsent);
    }
    LogInfo("[GetOFDOldestUnsent] Result = " + std::to_string(result));
  }
  return result;
}

int32_t DoGetPaperStatus(TFiscRegDriver* Driver) {
  int32_t result = 0;
  LogInfo("[GetPaperStatus]");
  if (!BridgeState().PaperStatusAlwaysOK && HasStatus(Driver)) {
    try {
      result = Ask(Driver, kMaskPaperStatus).PaperStatus;
    } catch (...) {
      // The host cannot tell this from a paper state: it gets 0, the log and the last result text say why.
      std::string msg = CaughtMessage();
      LogError("[GetPaperStatus]: " + msg);
      StoreLastResult(Driver, msg);
      result = 0;
    }
  }
  LogInfo("[GetPaperStatus] Result = " + std::to_string(result));
  return result;
}

int32_t DoGetLastWarningMessage(TFiscRegDriver* Driver, char* Dest) {
  int32_t result = 999;
  if (!Driver || !Driver->Initialized) return result;
  try {
    int32_t unsent = GetOFDUnsentCount(Driver);
    int32_t days = GetOFDOldestUnsent(Driver);
    LogInfo("[GetLastWarningMessage] OFDUnsentCount = " + std::to_string(unsent));
    LogInfo("[GetLastWarningMessage] OFDOldestUnsent = " + std::to_string(days));
    if (days >= Driver->OFDWarningDays && unsent > 0 && Dest) {
      std::string text = "Существуют неотправленные документы в ОФД, количество чеков: " + std::to_string(unsent) +
                         "; дней: " + std::to_string(days);
      std::memcpy(Dest, text.c_str(), text.size() + 1);
      result = 0;
    }
  } catch (...) {
    result = 999;
  }
  return result;
}

int32_t DoOpenDrawer(TFiscRegDriver* Driver, int32_t DrawerNum) {
  int32_t result = 999;
  try {
    LogInfo("[OpenDrawer]: DrawerNum = " + std::to_string(DrawerNum));
    // Not tied to Initialized: a loaded driver is asked even after a failed initialisation.
    if (Driver && Driver->ZFKOpenDrawer) result = Driver->ZFKOpenDrawer(1, DrawerNum);
    LogInfo("[OpenDrawer]: Result = " + std::to_string(result));
  } catch (...) {
    LogError("[OpenDrawer]: " + CaughtMessage());
  }
  return result;
}

int32_t DoGetZFKStatus(TFiscRegDriver* Driver, int32_t Number, ZFKStatus* Status, int32_t Fields) {
  if (!HasStatus(Driver)) return 999;
  return Driver->ZFKGetStatus(Number, Status, Fields);
}
