#include "bridge/BridgeState.h"

#include "bridge/Receipts.h"
#include "database/uIxDB.h"

namespace {

// Never destroyed: the shut-down at process exit may run after the run time has destroyed its statics.
TBridgeState* gState = nullptr;

}  // namespace

TBridgeState& BridgeState() {
  if (!gState) gState = new TBridgeState();
  return *gState;
}

void ResetBridgeState() {
  TBridgeState* old = gState;
  gState = new TBridgeState();
  if (old) {
    delete old->ReceiptList;
    delete old->_ixDB;
    delete old;
  }
}
