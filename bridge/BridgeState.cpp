#include "bridge/BridgeState.h"

#include "bridge/Receipts.h"
#include "database/uIxDB.h"

namespace {

// Never destroyed: the shut-down at process exit may run after the run time has destroyed its statics.
TBridgeState* State = nullptr;

}  // namespace

TBridgeState& BridgeState() {
  if (!State) State = new TBridgeState();
  return *State;
}

void ResetBridgeState() {
  TBridgeState* old = State;
  State = new TBridgeState();
  if (old) {
    delete old->ReceiptList;
    delete old->_ixDB;
    delete old;
  }
}
