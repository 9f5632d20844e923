#include "bridge/BridgeState.h"
#include "bridge/driver/Zolvane.h"
#include "support/QELCase.h"


TFiscRegDriver::TFiscRegDriver(const std::string& AIniName) : IniName(AIniName) {}

void TFiscRegDriver::ClearEntryPoints() {
  ZFKInit = nullptr;
  ZFKInitXML = nullptr;
  ZFKStarted = nullptr;
  ZFKUnfiscalPrint = nullptr;
  ZFKFiscalDocument = nullptr;
  ZFKGetLastLogicError = nullptr;
  ZFKMenuOperation = nullptr;
  ZFKOpenDrawer = nullptr;
  ZFKGetStatus = nullptr;
  ZFKDone = nullptr;
  ZFKPosInit = nullptr;
}

int32_t TDriverList::IndexOf(const std::string& Key) const {
  for (size_t i = 0; i < Items_.size(); ++i)
    if (SameText(Items_[i].Key, Key)) return static_cast<int32_t>(i);
  return -1;
}

TFiscRegDriver* TDriverList::Add(const std::string& Key, std::unique_ptr<TFiscRegDriver> Object) {
  Items_.push_back(TItem{Key, std::move(Object)});
  return Items_.back().Object.get();
}

void TDriverList::DeleteLast() {
  if (!Items_.empty()) Items_.pop_back();
}
TFiscRegDriver* GetCurrentDriver() {
  TBridgeState& s = BridgeState();
  if (s.CurrentDriver) return s.CurrentDriver;
  return s.DriverList.Count() > 0 ? s.DriverList.Objects(0) : nullptr;
}
