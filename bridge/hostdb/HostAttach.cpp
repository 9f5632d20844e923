#include "bridge/hostdb/HostAttach.h"

#include "bridge/BridgeLog.h"
#include "bridge/BridgeState.h"
#include "bridge/driver/Zolvane.h"
#include "support/QELFiles.h"
#include "support/QELParamStr.h"
#include "support/QELstr.h"

using bridgelog::CaughtMessage;
using bridgelog::LogDetail;
using bridgelog::LogError;
using bridgelog::LogInfo;

namespace {


}  // namespace

TixDB& CreateGlobalDB() {
  TBridgeState& state = BridgeState();
  // Lives as long as the bridge state: never freed at the process end, where the client library may be
  // finalised already, nor by `Done`; only an unload that the process outlives frees it, and on Windows,
  // where that unload runs under the loader lock, not even that one (BridgeState.h).
  if (!state._ixDB) state._ixDB = new TixDB();
  return *state._ixDB;
}

bool IsDravelWithOutDB() { return DefaultIniReadInteger(kDravelSection, kDravelWithOutDBKey, 0) == 1; }

bool AlwaysTrueWhenDravelWithOutDB(bool& Flag) {
  Flag = IsDravelWithOutDB();
  Debug(GetGlobalLog(), std::string("AlwaysTrueWhenDravelWithOutDB Result=") + TrueFalseText(Flag));
  return Flag;
}

bool WithOutDB() {
  bool flag = false;
  return AlwaysTrueWhenDravelWithOutDB(flag);
}

bool DoPosInit(TFiscRegDriver* Driver, const char* ParamStr) {
  std::string params = ParamStr ? ParamStr : "";
  try {
    LogInfo("[PosInit] :: CALL. ");
    LogInfo("[PosInit] :: CALL. ParamStr = " + params);
    LogInfo("Length=" + std::to_string(params.size()));
    // The host hands the address over as a signed 32-bit number.
    BridgeState().HostCallback = reinterpret_cast<THostCallback>(
        static_cast<uintptr_t>(static_cast<uint32_t>(GetParamInt(params, "callback", 0))));

    try {
      if (!WithOutDB() && !BridgeState()._ixDB) {
        TixDB& db = CreateGlobalDB();
        int32_t handle = GetParamInt(params, "DBHandle", 0);
        db.SetDBHandle(reinterpret_cast<isc_db_handle>(static_cast<uintptr_t>(static_cast<uint32_t>(handle))));
        bool connected = db.CheckConnected();
        LogDetail(" | CreateDB: DBHandle=" + std::to_string(handle) + "; Result=" + TrueFalseText(connected));
      }
    } catch (...) {
      // The host's attachment goes on without its database; the lookups try again.
    }

    if (Driver && Driver->ZFKPosInit) Driver->ZFKPosInit(ParamStr ? ParamStr : "");
  } catch (...) {
    // Whatever the lower driver does, the host's answer is True.
    LogError("[PosInit]: " + CaughtMessage());
  }
  LogInfo("[PosInit] :: EXIT. Result = True");
  return true;
}
