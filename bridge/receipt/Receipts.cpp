#include "bridge/receipt/Receipts.h"

#include <cstdint>
#include <string_view>

#include "bridge/BridgeLog.h"
#include "bridge/BridgeState.h"
#include "bridge/driver/DriverFile.h"
#include "bridge/driver/ErrorText.h"
#include "bridge/driver/Zolvane.h"
#include "logging/QELlog.h"
#include "platform/Env.h"
#include "support/QELCase.h"
#include "support/QELParamStr.h"
#include "support/QELstr.h"

using bridgelog::CaughtMessage;
using bridgelog::LogDetail;
using bridgelog::LogError;
using bridgelog::LogInfo;

namespace {

// Refused instance names fail their write with this message, as a file that cannot be created would.
constexpr char kUnsafeInstanceName[] = "Недопустимое имя экземпляра чека";

void LogDebug(std::string_view Msg) { Debug(GetGlobalLog(), {Msg}); }

}  // namespace

// ---- the list ----

TReceipt* TReceiptList::GuidFind(const std::string& GUID) {
  LogDetail({"GuidFind: CALL ( GUID=", GUID, ") "});
  TReceipt* found = nullptr;
  {
    std::lock_guard<zplat::Mutex> hold(Lock_);
    LogDetail({"List.Count=", TLogNumber(Items_.size()), " "});
    for (size_t i = 0; i < Items_.size(); ++i) {
      LogDetail({"GuidFind : Step=", TLogNumber(i), "; CALL "});
      if (Items_[i]->GUID == GUID) {
        LogDetail("GuidFind: is Find");
        found = Items_[i].get();
        break;
      }
      LogDetail({"GuidFind : Step=", TLogNumber(i), "; EXIT "});
    }
  }
  LogDetail("GuidFind: EXIT");
  return found;
}

void TReceiptList::GuidAdd(const std::string& GUID, std::string& Instance) {
  if (GuidFind(GUID)) {
    LogDetail("TReceiptList.GuidAdd: is not Add. is Assigned. ");
  } else {
    {
      std::lock_guard<zplat::Mutex> hold(Lock_);
      Items_.push_back(std::make_unique<TReceipt>(GUID));
    }
    LogDetail("TReceiptList.GuidAdd: result = true; GUID=" + GUID + " ");
  }
  Instance = GUID;
}

void TReceiptList::GuidDelete(const std::string& GUID) {
  TReceipt* found = GuidFind(GUID);
  bool removed = false;
  if (found) {
    std::lock_guard<zplat::Mutex> hold(Lock_);
    for (auto it = Items_.begin(); it != Items_.end(); ++it)
      if (it->get() == found) {
        Items_.erase(it);
        removed = true;
        break;
      }
  }
  if (removed)
    LogDetail("TReceiptList.GuidDelete: Resul:=true; GUID=" + GUID + " ");
  else
    LogDetail("TReceiptList.GuidDelete: result=false. GUID=" + GUID + " ");
}

int32_t TReceiptList::Count() {
  std::lock_guard<zplat::Mutex> hold(Lock_);
  return static_cast<int32_t>(Items_.size());
}

TReceiptList* GetReceiptList() {
  if (!BridgeState().ReceiptList) BridgeState().ReceiptList = new TReceiptList();
  return BridgeState().ReceiptList;
}

void FreeReceiptList() {
  delete BridgeState().ReceiptList;
  BridgeState().ReceiptList = nullptr;
}

void GetGuidFromParamstr(const std::string& ParamStr, std::string& GUID) {
  GUID = GetParamStr(ParamStr, "ReceiptInstanceGUID", "");
}

void GetInstanceReceipt(const std::string& GUID, std::string& Instance) {
  LogDebug("[GetInstanceReceipt]: CALL");
  Instance = GetReceiptList()->GuidFind(GUID) ? GUID : std::string();
  Debug(GetGlobalLog(), {"[GetInstanceReceipt]: EXIT. Result = ", Instance});
}

// ---- the files ----

namespace {

// Names that Windows takes for a device in any folder, whatever follows their first "." and whatever
// blanks stand before it: "tmp\COM1.xml" opens the serial port.
constexpr const char* kDeviceNames[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4",
                                        "COM5", "COM6", "COM7", "COM8", "COM9", "LPT1", "LPT2", "LPT3",
                                        "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};

bool IsDeviceName(const std::string& Instance) {
  std::string_view head(Instance);
  head = head.substr(0, head.find('.'));
  while (!head.empty() && head.back() == ' ') head.remove_suffix(1);
  // Every device name has three or four letters; a receipt's GUID, looked at twice per item, is let
  // through by its length alone.
  if (head.size() != 3 && head.size() != 4) return false;
  const std::string stem(head);
  for (const char* device : kDeviceNames)
    if (SameText(stem, device)) return true;
  return false;
}

}  // namespace

bool IsInstanceNameSafe(const std::string& Instance) {
  // Refused on both targets alike, so that a receipt that works on Linux also works on a till.
  return Instance.find_first_of("\\/:") == std::string::npos && !IsDeviceName(Instance);
}

std::string GetFiscalXMLFileName(const std::string& Instance) {
  zplat::Env* env = zplat::GetEnv();
  std::string folder = BridgeState().ModuleNameDir + zplat::kPathDelim + "tmp";
  // The library folder exists, so "tmp" is the only level that may be missing.
  if (!env->DirectoryExists(folder) && !env->MakeDirectory(folder)) folder = BridgeState().ModuleNameDir;
  return folder + zplat::kPathDelim + Instance + ".xml";
}

void ReadFromFile(const std::string& FileName, std::string& Text) {
  try {
    // Straight into the caller's text, whose memory an item keeps from call to call.
    if (!zplat::GetEnv()->ReadWholeFile(FileName, Text)) throw Exception("Cannot open file \"" + FileName + "\"");
    size_t zero = Text.find('\0');
    if (zero != std::string::npos) Text.resize(zero);
  } catch (...) {
    Text.clear();
    LogError("[ReadFromFile]: FileName = " + FileName + "; ErrorText = " + CaughtMessage());
  }
}

namespace {

// The write itself, for a file name known to be safe or refused beforehand with its message.
int32_t WriteInstanceFile(const std::string& FileName, const std::string& Text, const char* Refusal,
                          size_t ZeroFree) {
  int32_t result = 999;
  std::lock_guard<zplat::Mutex> hold(BridgeState().GlobalLock);
  try {
    if (Refusal) throw Exception(Refusal);
    // A text without a zero byte, as every document is, goes out as it is, not as a copy.
    size_t zero = Text.find('\0', ZeroFree);
    std::string reason;
    zplat::Env* env = zplat::GetEnv();
    bool written = zero == std::string::npos ? env->WriteWholeFile(FileName, Text, reason)
                                             : env->WriteWholeFile(FileName, Text.substr(0, zero), reason);
    // The system's reason alone: the pending error adds the file name.
    if (!written) throw Exception(reason);
    result = 0;
  } catch (...) {
    std::string msg = CaughtMessage();
    LogError("[WriteToFile]: FileName = " + FileName + "; ErrorText = " + msg);
    SetNonFiscalError(msg + " (" + FileName + ")");
  }
  return result;
}

}  // namespace

int32_t WriteToFile(const std::string& FileName, const std::string& Text) {
  return WriteInstanceFile(FileName, Text, nullptr, 0);
}

void GetFiscalXML(const std::string& Instance, std::string& Text) {
  if (IsInstanceNameSafe(Instance))
    ReadFromFile(GetFiscalXMLFileName(Instance), Text);
  else
    Text.clear();
}

int32_t SetFiscalXML(const std::string& Instance, const std::string& Text, size_t ZeroFree) {
  bool safe = IsInstanceNameSafe(Instance);
  return WriteInstanceFile(GetFiscalXMLFileName(Instance), Text, safe ? nullptr : kUnsafeInstanceName, ZeroFree);
}

void DeleteFiscalXML(const std::string& Instance) {
  try {
    if (!IsInstanceNameSafe(Instance)) return;
    std::string name = GetFiscalXMLFileName(Instance);
    zplat::Env* env = zplat::GetEnv();
    if (env->FileExists(name)) env->RemoveFile(name);
  } catch (...) {
    LogError("[DeleteFiscalXML]: " + CaughtMessage());
  }
}

int32_t DoResetReceipt(TFiscRegDriver* Driver, const char* ParamStr) {
  if (!Driver || !Driver->Initialized) return 999;
  int32_t result = 999;
  std::string params = ParamStr ? ParamStr : "";
  std::string instance;
  try {
    LogInfo("[ResetReceipt]: ParamStr = " + params);
    LogInfo("[ResetReceipt]: Pointer(ReceiptList) = " +
            IntToHex8(static_cast<int32_t>(reinterpret_cast<uintptr_t>(GetReceiptList()))) + " ");
    std::string guid;
    GetGuidFromParamstr(params, guid);
    LogInfo("[ResetReceipt]: ReceiptList.GetGuidFromParamstr = " + guid);
    GetInstanceReceipt(guid, instance);
    LogInfo("[ResetReceipt]: DeleteFiscalXML; Instance = " + instance);
    result = 0;
  } catch (...) {
    LogError("[ResetReceipt]: " + CaughtMessage());
  }
  DeleteFiscalXML(instance);
  Driver->PendingBills = 0;
  return result;
}
