#include "bridge/BridgeState.h"

#include "bridge/Receipts.h"
#include "database/uIxDB.h"

namespace {

// Not destroyed with the statics: the shut-down at process exit may run after the run time has destroyed
// them. An unload that the process outlives frees it (FreeBridgeState).
TBridgeState* gState = nullptr;

void FreeState(TBridgeState* Old) {
  if (!Old) return;
  delete Old->ReceiptList;
  delete Old->_ixDB;
  delete Old;
}

}  // namespace

TBridgeState& BridgeState() {
  if (!gState) gState = new TBridgeState();
  return *gState;
}

void ResetBridgeState() {
  TBridgeState* old = gState;
  gState = new TBridgeState();
  FreeState(old);
}

void FreeBridgeState() {
  TBridgeState* old = gState;
  gState = nullptr;
  FreeState(old);
}
