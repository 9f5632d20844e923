// The library's exported functions: thin stdcall wrappers around the bodies, each on the current driver.
// The bodies are those of Lifecycle.h, HostAttach.h, Status.h, ErrorText.h, ReceiptOpen.h, ReceiptItem.h,
// ReceiptClose.h, Receipts.h, Unfiscal.h, Reports.h, CorrectionReceipt.h and Command.h.
//
// Each definition is held to its declaration in the host header (include/zolvane/Zolvane.h), which gives its
// C linkage, calling convention and visibility: a definition that differs in its types does not compile.
// On Windows the names and ordinals come from the export file made from the export list (Exports.cmake,
// linked with --kill-at, so the names are undecorated); on Linux the names are the only visible symbols of
// zolvane.so.
//
// What may reach the host is an export's answer and nothing else: no C++ error unwinds into the host's
// frames, and an OS exception raised in foreign code (the lower driver, the marking-check library, the
// host's own callback) is already the caller's `Exception` (support/ForeignCall.h), which the bodies
// handle as any error of their own work. Every wrapper runs its body through `RunExport`, which answers
// the export's failure value, and logs what it caught, should anything escape a body all the same.
//
// Nor may the host's floating-point environment reach the library, or the library's reach the host: each
// export runs under the library's own (zplat::FpuScope), so that amounts, quantities and times come out the
// same under any host's control word, and gives the host's back, with none of the library's exception
// flags, when it returns.
#include <cstdint>
#include <type_traits>

#include "bridge/BridgeLog.h"
#include "bridge/Lifecycle.h"
#include "bridge/driver/ErrorText.h"
#include "bridge/driver/Status.h"
#include "bridge/driver/Zolvane.h"
#include "bridge/driver/uKolfa_types.h"
#include "bridge/hostdb/HostAttach.h"
#include "bridge/print/Command.h"
#include "bridge/print/CorrectionReceipt.h"
#include "bridge/print/Reports.h"
#include "bridge/print/Unfiscal.h"
#include "bridge/receipt/ReceiptClose.h"
#include "bridge/receipt/ReceiptItem.h"
#include "bridge/receipt/ReceiptOpen.h"
#include "bridge/receipt/Receipts.h"
#include "platform/FpuScope.h"
#include "zolvane/Zolvane.h"

#define ZV_EXPORT extern "C" ZOLVANE_API

namespace {

// Only GetLastErrorMessageEx hands out the text that a size query kept; any other export ends it.
enum TKeptText { ktDrop, ktKeep };

// The one frame around every export's body, so that what each export needs before and after its body is
// written here, once, and not in 27 places.
template <typename Body>
std::invoke_result_t<Body> RunExport(const char* Name, std::invoke_result_t<Body> Failure, Body&& body,
                                     TKeptText Kept = ktDrop) noexcept {
  zplat::FpuScope fpu;
  try {
    if (Kept == ktDrop) BeginExportCall();
    return body();
  } catch (...) {
    // The body's own handlers took the errors of its work; this is what escaped them.
    try {
      bridgelog::LogError(std::string("[") + Name + "]: " + bridgelog::CaughtMessage());
    } catch (...) {
    }
  }
  return Failure;
}

// The same for an export without an answer.
template <typename Body>
void RunExport(const char* Name, Body&& body) noexcept {
  RunExport(Name, true, [&] {
    body();
    return true;
  });
}

}  // namespace

// ---- lifecycle ----

ZV_EXPORT bool ZFK_STDCALL Init() {
  return RunExport("Init", false, [&] { return DoInit(); });
}

ZV_EXPORT void ZFK_STDCALL Done() {
  RunExport("Done", [&] { DoDone(); });
}

ZV_EXPORT int32_t ZFK_STDCALL SetInstance(const char* ParamStr) {
  return RunExport("SetInstance", 0, [&] { return DoSetInstance(ParamStr); });
}

ZV_EXPORT bool ZFK_STDCALL SetFiscReg(const char* NewFiscReg) {
  return RunExport("SetFiscReg", false, [&] { return DoSetFiscReg(NewFiscReg); });
}

ZV_EXPORT bool ZFK_STDCALL PosInit(const char* ParamStr) {
  return RunExport("PosInit", true, [&] { return DoPosInit(GetCurrentDriver(), ParamStr); });
}

// ---- status and drawer ----

ZV_EXPORT int32_t ZFK_STDCALL GetPaperStatus() {
  return RunExport("GetPaperStatus", 0, [&] { return DoGetPaperStatus(GetCurrentDriver()); });
}

ZV_EXPORT int32_t ZFK_STDCALL GetLastDocNumberFromDrv() {
  return RunExport("GetLastDocNumberFromDrv", 0, [&] { return DoGetLastDocNumberFromDrv(GetCurrentDriver()); });
}

ZV_EXPORT int32_t ZFK_STDCALL GetLastWarningMessage(char* Dest) {
  return RunExport("GetLastWarningMessage", 999, [&] { return DoGetLastWarningMessage(GetCurrentDriver(), Dest); });
}

ZV_EXPORT int32_t ZFK_STDCALL GetZFKStatus(int32_t Number, ZFKStatus* Status, int32_t Fields) {
  return RunExport("GetZFKStatus", 999, [&] { return DoGetZFKStatus(GetCurrentDriver(), Number, Status, Fields); });
}

ZV_EXPORT int32_t ZFK_STDCALL OpenDrawer(int32_t DrawerNum) {
  return RunExport("OpenDrawer", 999, [&] { return DoOpenDrawer(GetCurrentDriver(), DrawerNum); });
}

// ---- error texts ----

// The host's string result arrives as the address of its string variable, the only stack argument.
ZV_EXPORT void ZFK_STDCALL GetLastErrorMessage(char** Result) {
  RunExport("GetLastErrorMessage", [&] { DoGetLastErrorMessage(GetCurrentDriver(), Result); });
}

ZV_EXPORT int32_t ZFK_STDCALL GetLastErrorMessageEx(char* Dest) {
  return RunExport(
      "GetLastErrorMessageEx", -1, [&] { return DoGetLastErrorMessageEx(GetCurrentDriver(), Dest); }, ktKeep);
}

ZV_EXPORT int32_t ZFK_STDCALL GetErrorMessage(int32_t Error, char* Dest) {
  return RunExport("GetErrorMessage", -1, [&] { return DoGetErrorMessage(GetCurrentDriver(), Error, Dest); });
}

ZV_EXPORT bool ZFK_STDCALL ShowError(int32_t Error) {
  return RunExport("ShowError", true, [&] { return DoShowError(GetCurrentDriver(), Error); });
}

// ---- receipts ----

ZV_EXPORT int32_t ZFK_STDCALL BeginFiscalReceipt(const char* ParamStr) {
  return RunExport("BeginFiscalReceipt", 999, [&] { return DoBeginFiscalReceipt(GetCurrentDriver(), ParamStr); });
}

ZV_EXPORT int32_t ZFK_STDCALL PrintReceiptItem(const char* Description, double Quantity, double UnitPrice,
                                               int32_t VATNumber, const char* UnitMeasure, int32_t Section,
                                               const char* ParamStr) {
  return RunExport("PrintReceiptItem", 999, [&] { return DoPrintReceiptItem(GetCurrentDriver(), Description, Quantity, UnitPrice, VATNumber, UnitMeasure, Section, ParamStr); });
}

ZV_EXPORT int32_t ZFK_STDCALL EndFiscalReceipt(double CashSum, double CardSum1, double CardSum2, double CardSum3,
                                               double CardSum4, const char* ParamStr) {
  return RunExport("EndFiscalReceipt", 999, [&] { return DoEndFiscalReceipt(GetCurrentDriver(), CashSum, CardSum1, CardSum2, CardSum3, CardSum4, ParamStr); });
}

ZV_EXPORT int32_t ZFK_STDCALL ReturnGoods(double CashSum, double CardSum1, double CardSum2, double CardSum3,
                                          double CardSum4, const char* ParamStr) {
  return RunExport("ReturnGoods", 999, [&] { return DoReturnGoods(GetCurrentDriver(), CashSum, CardSum1, CardSum2, CardSum3, CardSum4, ParamStr); });
}

ZV_EXPORT int32_t ZFK_STDCALL ResetReceipt(const char* ParamStr) {
  return RunExport("ResetReceipt", 999, [&] { return DoResetReceipt(GetCurrentDriver(), ParamStr); });
}

// ---- non-fiscal printing ----

ZV_EXPORT int32_t ZFK_STDCALL PrintLine(const char* ALine, const char* ParamStr) {
  return RunExport("PrintLine", 999, [&] { return DoPrintLine(GetCurrentDriver(), ALine, ParamStr); });
}

ZV_EXPORT int32_t ZFK_STDCALL PrintText(const char* ASeq, const char* ParamStr) {
  return RunExport("PrintText", 999, [&] { return DoPrintText(GetCurrentDriver(), ASeq, ParamStr); });
}

ZV_EXPORT int32_t ZFK_STDCALL Disc_OR_Prem(double Sum, int32_t SumItem, const char* Code, const char* Name,
                                           const char* ParamStr) {
  return RunExport("Disc_OR_Prem", 0, [&] { return DoDisc_OR_Prem(Sum, SumItem, Code, Name, ParamStr); });
}

// ---- reports ----

ZV_EXPORT int32_t ZFK_STDCALL PrintXReport(const char* ParamStr) {
  return RunExport("PrintXReport", 999, [&] { return PrintUniReport(GetCurrentDriver(), rtX, ParamStr); });
}

ZV_EXPORT int32_t ZFK_STDCALL PrintZReport(const char* ParamStr) {
  return RunExport("PrintZReport", 999, [&] { return PrintUniReport(GetCurrentDriver(), rtZ, ParamStr); });
}

ZV_EXPORT int32_t ZFK_STDCALL PrintOpenShiftReport(const char* ParamStr) {
  return RunExport("PrintOpenShiftReport", 999, [&] { return PrintUniReport(GetCurrentDriver(), rtOpenShiftReport, ParamStr); });
}

// ---- correction receipt ----

ZV_EXPORT int32_t ZFK_STDCALL PrintCorrectionReceipt(const char* ParamStr) {
  return RunExport("PrintCorrectionReceipt", 999, [&] { return DoPrintCorrectionReceipt(GetCurrentDriver(), ParamStr); });
}

// ---- host commands ----

ZV_EXPORT int32_t ZFK_STDCALL Command(char* ParamStr) {
  return RunExport("Command", 999, [&] { return DoCommand(GetCurrentDriver(), ParamStr); });
}
