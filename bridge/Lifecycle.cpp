#include "bridge/Lifecycle.h"

#include <algorithm>
#include <string>
#include <vector>

#include "bridge/BridgeLog.h"
#include "bridge/BridgeState.h"
#include "bridge/driver/DriverFile.h"
#include "bridge/driver/Zolvane.h"
#include "bridge/receipt/Marking.h"
#include "bridge/receipt/Receipts.h"
#include "platform/Env.h"
#include "support/QELCase.h"
#include "support/QELFiles.h"
#include "support/QELstr.h"

using bridgelog::CaughtMessage;
using bridgelog::LogDetail;
using bridgelog::LogError;
using bridgelog::LogInfo;

bool DoInit() {
  bool result = false;
  try {
    BridgeState().LastFiscReg = "";
    LogInfo("[Init]");
    std::string name = GetDllDirectory() + zplat::kPathDelim + "zolvane.ini";
    LogInfo("[Init]: IniFileName = " + name);
    zplat::Env* env = zplat::GetEnv();
    if (env->FileExists(name)) {
      LogInfo("[Init]: IniFileName exists");
      std::vector<std::string> lines;
      TIniFile(name).ReadSectionValues("Merge", lines);
      std::string joined;
      for (const std::string& l : lines) joined += l + "\r\n";
      LogInfo("[Init]: Drivers = " + joined);
      if (lines.empty()) {
        LogInfo("[Init]: Merge does not exist; DriverIniFileName = zolvane.ini");
        result = InitFisc("zolvane.ini");
      }
      for (const std::string& l : lines) {
        size_t eq = l.find('=');
        std::string driverFile = TrimBlanks(eq == std::string::npos ? std::string() : l.substr(eq + 1));
        LogInfo("[Init]: DriverIniFileName = " + driverFile);
        result = InitFisc(driverFile);
        if (result) {
          LogInfo("[Init]: InitFisc; DriverIniFileName = " + driverFile);
          break;
        }
      }
    } else {
      LogInfo("[Init]: IniFileName does not exist");
      std::vector<std::string> names = env->ListFiles(env->GetCurrentDir(), ".ini");
      // The same order on every platform: by name, letter case ignored.
      std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return LowerCase(a) < LowerCase(b);
      });
      for (const std::string& n : names) {
        LogInfo("[Init]: DriverIniFileName = " + n);
        result = InitFisc(n);
        if (result) {
          LogInfo("[Init]: InitFisc; DriverIniFileName = " + n);
          break;
        }
      }
    }
  } catch (...) {
    LogError("[Init]: " + CaughtMessage());
  }
  return result;
}

void DoneDriver(TFiscRegDriver* Driver) {
  try {
    LogInfo("[Done]");
    // At process exit on Windows the system has shut the libraries loaded after this one down before this
    // shut-down runs: none of them may be called or released any more, so only the bridge's own part runs.
    const bool ending = BridgeState().ProcessEnding;
    if (!ending) FreeTrueMarkCheckLibrary();
    if (Driver->DrvHandle) {
      if (!ending) {
        LogInfo("[Done]: Will call ZFKDone");
        try {
          if (Driver->ZFKDone) Driver->ZFKDone(1);
        } catch (...) {
          LogError("[Done]: ZFKDone: " + CaughtMessage());
        }
        LogInfo("[Done]: ZFKDone was executed");
        zplat::Env* env = zplat::GetEnv();
        env->SleepMs(500);
        env->UnloadModule(Driver->DrvHandle);
      }
      Driver->Initialized = false;
      Driver->DrvHandle = nullptr;
      if (!ending) LogInfo("[Done]: Free DrvHandle");
      Driver->ClearEntryPoints();
      FreeReceiptList();
    }
  } catch (...) {
    LogError("[Done]: " + CaughtMessage());
  }
}

void DoDone() {
  TBridgeState& state = BridgeState();
  TDriverList& list = state.DriverList;
  // No export may reach an object that is being freed.
  state.CurrentDriver = nullptr;
  while (list.Count() > 0) {
    DoneDriver(list.Objects(list.Count() - 1));
    list.DeleteLast();
  }
  state.CurrentDriver = nullptr;
}

int32_t DoSetInstance(const char* ParamStr) {
  LogInfo(std::string("[SetInstance]: ParamStr = ") + (ParamStr ? ParamStr : ""));
  return 0;
}

bool DoSetFiscReg(const char* NewFiscReg) {
  bool result = false;
  try {
    LogDetail("*");
    LogDetail("SetFiscReg :: CALL");
    std::string name = TrimBlanks(NewFiscReg ? NewFiscReg : "");
    LogDetail("[SetFiscReg] : InParam: NewFiscReg=" + name);
    if (name == BridgeState().LastFiscReg) {
      LogDetail("[SetFiscReg] : NewFiscReg is LastFiscReg");
      result = true;
    } else {
      zplat::GetEnv()->SleepMs(200);
      std::string driverFile =
          TIniFile(GetDllDirectory() + zplat::kPathDelim + "zolvane.ini").ReadString("Merge", name, name + ".ini");
      result = InitFisc(driverFile);
      if (result) BridgeState().LastFiscReg = name;
    }
  } catch (...) {
    LogError("[SetFiscReg]: " + CaughtMessage());
    result = false;
  }
  LogDetail(std::string("SetFiscReg : Result = ") + TrueFalseText(result));
  LogDetail("SetFiscReg :: EXIT");
  return result;
}

// ---- load and unload ----

void BridgeStart() {
  // Runs inside the platform's entry point, which nothing may leave.
  try {
    TBridgeState& state = BridgeState();
    state.CurrentDriver = nullptr;
    state.ModuleNameDir = GetDllDirectory();
    state.DLLIniFile = state.ModuleNameDir + zplat::kPathDelim + "zolvane.ini";
    LogInfo("ModuleNameDir = " + state.ModuleNameDir);
    LogInfo("DLLIniFile = " + state.DLLIniFile);
    LibDllProc(1);
  } catch (...) {
  }
}

void LibDllProc(int32_t Reason) {
  if (Reason == 1) {
    BridgeState().CurrentDriver = nullptr;
    BridgeState().DriverList.Clear();
  } else if (Reason == 0) {
    DoDone();
    BridgeState().DriverList.Clear();
  }
}

void LibExitProc() {
  try {
    // A log that this module created is freed right after by the log's own shut-down, which writes the
    // closing banner and then closes the file; closing it here first would lose that banner. Any other log
    // is not freed here, so it is closed now.
    aTLog* log = GetGlobalLog();
    if (log && log->OwnerModule != zplat::GetEnv()->ModuleInstance()) log->Close();
  } catch (...) {
  }
}
