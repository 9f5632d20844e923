#include "bridge/BridgeState.h"

#include "bridge/receipt/Receipts.h"
#include "database/uIxDB.h"

namespace {

// Not destroyed with the statics: the shut-down at process exit may run after the run time has destroyed
// them. An unload that the process outlives frees it (FreeBridgeState).
TBridgeState* gState = nullptr;

void FreeState(TBridgeState* Old, bool WithDatabase) {
  if (!Old) return;
  delete Old->ReceiptList;
  // Deleting the database object closes its connection; left undeleted, it stays open until the process ends.
  if (WithDatabase) delete Old->_ixDB;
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
  FreeState(old, true);
}

void FreeBridgeState(bool WithDatabase) {
  TBridgeState* old = gState;
  gState = nullptr;
  FreeState(old, WithDatabase);
}
