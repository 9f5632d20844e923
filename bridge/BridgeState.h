// The fiscal bridge's process-wide state: one object, built on first use and not destroyed with the statics,
// that holds every value the bridge keeps for the life of the process rather than per driver object. Every
// part of the bridge reaches it through `BridgeState()`; the tests return it to its state at load with
// `ResetBridgeState()`.
//
// Built on first use, it is there whichever unit starts first, and not destroyed with the statics, it is
// still whole when the library's shut-down runs late at process exit, after the run time has destroyed
// them. Only an unload that the process outlives frees it (FreeBridgeState); at the process end it stays.
//
// Threading contract. The exports run on the host's calling thread and take no lock: the host calls them
// one at a time, and every member here belongs to that thread unless its comment says otherwise. The lower
// driver's callback may run on a thread of its own and touches nothing here but `ShowMessages`, which is
// atomic for that reason. `GlobalLock` guards the writing of one receipt instance file and nothing else; the
// receipt list has a lock of its own (Receipts.h), and the two are never held together.
//
// A part that adds a process-wide value adds it here as a member under the system's own name for it,
// with the value it has at load as its initialiser, and frees whatever it owns in `ResetBridgeState`.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "bridge/driver/Zolvane.h"
#include "bridge/driver/uKolfa_types.h"
#include "platform/Mutex.h"
#include "support/ForeignCall.h"

class TReceiptList;
class TixDB;

// The host's function, given to `PosInit` as its "callback": a zero-terminated name and an integer in, a
// pointer-size answer out (HostAttach.h).
using THostCallback = intptr_t(ZFK_STDCALL*)(const char* Name, int32_t Param);

// The marking-check library's entry: 0, the request, and a pointer variable (empty before the call) in
// which it leaves the address of its answer. The answer's memory stays the library's; the return value
// means nothing.
using TCheckAccessModeXMLCall = int32_t(ZFK_STDCALL*)(int32_t Reserved, const char* Request, const char** Answer);

struct TBridgeState {
  TBridgeState() = default;
  TBridgeState(const TBridgeState&) = delete;
  TBridgeState& operator=(const TBridgeState&) = delete;

  // ---- driver list and selection ----
  TDriverList DriverList;
  // The driver chosen last: by a successful `InitFisc`; none at load and after `DoDone`.
  TFiscRegDriver* CurrentDriver = nullptr;
  // The library's folder without a closing separator, and the bridge's own "zolvane.ini" in it; set at load.
  std::string ModuleNameDir;
  std::string DLLIniFile;
  // The trimmed name of the last successful `DoSetFiscReg`; cleared by `DoInit`.
  std::string LastFiscReg;
  // Guards the writing of receipt instance files and nothing else.
  zplat::Mutex GlobalLock;

  // ---- settings of the driver file read last ----
  std::string FiscRegIniFileName;  // the driver file whose extra sections are read at call time
  bool CutAfterPrint = false;
  bool PaperStatusAlwaysOK = false;
  bool CheckMarkingAlwaysOK = false;
  bool CheckResultAlwaysWrong = false;
  // The fall-back database connection, from section "database" of the library's own ini.
  std::string DBName;
  std::string DBUser;
  std::string DBCharSet;
  std::string DBPassword;  // deciphered; never logged
  // Whether the operator sees the lower driver's dialogs ("showMessage"); read by the callback's thread.
  std::atomic<bool> ShowMessages{false};

  // ---- the pending non-fiscal error and the error texts (ErrorText.h) ----
  bool NonFiscalErrorPending = false;
  std::string NonFiscalErrorText;
  // The text that the last `GetLastErrorMessageEx` without a buffer measured, kept for the call with the
  // buffer that the host allocated for it; any other export drops it (`BeginExportCall`).
  bool ErrorMessageSized = false;
  std::string SizedErrorMessage;

  // ---- receipts (Receipts.h) ----
  TReceiptList* ReceiptList = nullptr;  // made on first use, freed by the driver shut-down

  // ---- marking checks (Marking.h) ----
  void* TrueMarkCheckLibrary = nullptr;
  TForeignEntry<TCheckAccessModeXMLCall> CheckAccessModeXMLCall;  // called guarded, as every foreign entry
  // The marking-check library's code of its last refusal (-1 without a code); cleared at each item.
  int32_t MarkingErrorCode = 0;

  // ---- the host's attachment (HostAttach.h) ----
  // The callback of the last `PosInit`; `Done` leaves it.
  TForeignEntry<THostCallback> HostCallback;  // called guarded, as every foreign entry
  // The global database object: made by the first `PosInit` or lookup outside database-less mode and kept
  // while the library stays loaded (`Done` leaves it too). At the process end it is left as it is, never
  // detached; an unload that the process outlives frees it, closing the library's own connection, where
  // that may be done (Linux; not under the Windows loader lock: FreeBridgeState).
  TixDB* _ixDB = nullptr;

  // ---- shut-down ----
  // Set while the process ends: the platform has then shut the lower drivers down already.
  bool ProcessEnding = false;
};

TBridgeState& BridgeState();

// For tests: frees the driver objects, the receipt list and the database object (closing the library's own
// connection) without calling any lower driver, and puts a fresh object in place (a library still loaded
// stays loaded).
void ResetBridgeState();
// At an unload that the process outlives (a host may load the library many times): frees the object and
// what it owns, so that nothing of the library stays behind; a later call of `BridgeState` makes a new one.
// Without WithDatabase the database object is left as it is, its connection open until the process ends:
// closing it would call into the client library where that may not be done (under the loader lock).
void FreeBridgeState(bool WithDatabase);
