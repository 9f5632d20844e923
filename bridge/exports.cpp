// The library's exported functions: thin stdcall wrappers around the bodies, each on the current driver.
//
// On Windows the names and ordinals come from Zolvane.def (linked with --kill-at, so the names are
// undecorated); on Linux the names are the only visible symbols of zolvane.so. No C++ error may reach the
// host: each wrapper answers its failure value should one escape a body. Nor may the host's floating-point
// environment reach the library, or the library's reach the host: each export runs under the library's
// own (zplat::FpuScope), so that amounts, quantities and times come out the same under any host's control
// word, and gives the host's back, with none of the library's exception flags, when it returns.
#include <cstdint>

#include "bridge/Command.h"
#include "bridge/CorrectionReceipt.h"
#include "bridge/ErrorText.h"
#include "bridge/HostAttach.h"
#include "bridge/ReceiptClose.h"
#include "bridge/ReceiptItem.h"
#include "bridge/ReceiptOpen.h"
#include "bridge/Receipts.h"
#include "bridge/Reports.h"
#include "bridge/Status.h"
#include "bridge/Unfiscal.h"
#include "bridge/Zolvane.h"
#include "bridge/uKolfa_types.h"
#include "platform/FpuScope.h"

#if defined(_WIN32)
#define ZV_EXPORT extern "C"
#else
#define ZV_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// ---- lifecycle ----

ZV_EXPORT bool ZFK_STDCALL Init() {
  zplat::FpuScope fpu;
  try {
    BeginExportCall();
    return DoInit();
  } catch (...) {
    return false;
  }
}

ZV_EXPORT void ZFK_STDCALL Done() {
  zplat::FpuScope fpu;
  try {
    BeginExportCall();
    DoDone();
  } catch (...) {
  }
}

ZV_EXPORT int32_t ZFK_STDCALL SetInstance(const char* ParamStr) {
  zplat::FpuScope fpu;
  try {
    BeginExportCall();
    return DoSetInstance(ParamStr);
  } catch (...) {
    return 0;
  }
}

ZV_EXPORT bool ZFK_STDCALL SetFiscReg(const char* NewFiscReg) {
  zplat::FpuScope fpu;
  try {
    BeginExportCall();
    return DoSetFiscReg(NewFiscReg);
  } catch (...) {
    return false;
  }
}

ZV_EXPORT bool ZFK_STDCALL PosInit(const char* ParamStr) {
  zplat::FpuScope fpu;
  try {
    BeginExportCall();
    return DoPosInit(GetCurrentDriver(), ParamStr);
  } catch (...) {
    return true;
  }
}

// ---- status and drawer ----

ZV_EXPORT int32_t ZFK_STDCALL GetPaperStatus() {
  zplat::FpuScope fpu;
  try {
    BeginExportCall();
    return DoGetPaperStatus(GetCurrentDriver());
  } catch (...) {
    return 0;
  }
}

ZV_EXPORT int32_t ZFK_STDCALL GetLastDocNumberFromDrv() {
  zplat::FpuScope fpu;
  try {
    BeginExportCall();
    return DoGetLastDocNumberFromDrv(GetCurrentDriver());
  } catch (...) {
    return 0;
  }
}

ZV_EXPORT int32_t ZFK_STDCALL GetLastWarningMessage(char* Dest) {
  zplat::FpuScope fpu;
  try {
    BeginExportCall();
    return DoGetLastWarningMessage(GetCurrentDriver(), Dest);
  } catch (...) {
    return 999;
  }
}

ZV_EXPORT int32_t ZFK_STDCALL GetZFKStatus(int32_t Number, ZFKStatus* Status, int32_t Fields) {
  zplat::FpuScope fpu;
  try {
    BeginExportCall();
    return DoGetZFKStatus(GetCurrentDriver(), Number, Status, Fields);
  } catch (...) {
    return 999;
  }
}

ZV_EXPORT int32_t ZFK_STDCALL OpenDrawer(int32_t DrawerNum) {
  zplat::FpuScope fpu;
  try {
    BeginExportCall();
    return DoOpenDrawer(GetCurrentDriver(), DrawerNum);
  } catch (...) {
    return 999;
  }
}

// ---- error texts ----

// The host's string result arrives as the address of its string variable, the only stack argument.
ZV_EXPORT void ZFK_STDCALL GetLastErrorMessage(char** Result) {
  zplat::FpuScope fpu;
  try {
    BeginExportCall();
    DoGetLastErrorMessage(GetCurrentDriver(), Result);
  } catch (...) {
  }
}

ZV_EXPORT int32_t ZFK_STDCALL GetLastErrorMessageEx(char* Dest) {
  zplat::FpuScope fpu;
  try {
    return DoGetLastErrorMessageEx(GetCurrentDriver(), Dest);
  } catch (...) {
    return -1;
  }
}

ZV_EXPORT int32_t ZFK_STDCALL GetErrorMessage(int32_t Error, char* Dest) {
  zplat::FpuScope fpu;
  try {
    BeginExportCall();
    return DoGetErrorMessage(GetCurrentDriver(), Error, Dest);
  } catch (...) {
    return -1;
  }
}

ZV_EXPORT bool ZFK_STDCALL ShowError(int32_t Error) {
  zplat::FpuScope fpu;
  try {
    BeginExportCall();
    return DoShowError(GetCurrentDriver(), Error);
  } catch (...) {
    return true;
  }
}

// ---- receipts ----

ZV_EXPORT int32_t ZFK_STDCALL BeginFiscalReceipt(const char* ParamStr) {
  zplat::FpuScope fpu;
  try {
    BeginExportCall();
    return DoBeginFiscalReceipt(GetCurrentDriver(), ParamStr);
  } catch (...) {
    return 999;
  }
}

ZV_EXPORT int32_t ZFK_STDCALL PrintReceiptItem(const char* Description, double Quantity, double UnitPrice,
                                               int32_t VATNumber, const char* UnitMeasure, int32_t Section,
                                               const char* ParamStr) {
  zplat::FpuScope fpu;
  try {
    BeginExportCall();
    return DoPrintReceiptItem(GetCurrentDriver(), Description, Quantity, UnitPrice, VATNumber, UnitMeasure, Section,
                              ParamStr);
  } catch (...) {
    return 999;
  }
}

ZV_EXPORT int32_t ZFK_STDCALL EndFiscalReceipt(double CashSum, double CardSum1, double CardSum2, double CardSum3,
                                               double CardSum4, const char* ParamStr) {
  zplat::FpuScope fpu;
  try {
    BeginExportCall();
    return DoEndFiscalReceipt(GetCurrentDriver(), CashSum, CardSum1, CardSum2, CardSum3, CardSum4, ParamStr);
  } catch (...) {
    return 999;
  }
}

ZV_EXPORT int32_t ZFK_STDCALL ReturnGoods(double CashSum, double CardSum1, double CardSum2, double CardSum3,
                                          double CardSum4, const char* ParamStr) {
  zplat::FpuScope fpu;
  try {
    BeginExportCall();
    return DoReturnGoods(GetCurrentDriver(), CashSum, CardSum1, CardSum2, CardSum3, CardSum4, ParamStr);
  } catch (...) {
    return 999;
  }
}

ZV_EXPORT int32_t ZFK_STDCALL ResetReceipt(const char* ParamStr) {
  zplat::FpuScope fpu;
  try {
    BeginExportCall();
    return DoResetReceipt(GetCurrentDriver(), ParamStr);
  } catch (...) {
    return 999;
  }
}

// ---- non-fiscal printing ----

ZV_EXPORT int32_t ZFK_STDCALL PrintLine(const char* ALine, const char* ParamStr) {
  zplat::FpuScope fpu;
  try {
    BeginExportCall();
    return DoPrintLine(GetCurrentDriver(), ALine, ParamStr);
  } catch (...) {
    return 999;
  }
}

ZV_EXPORT int32_t ZFK_STDCALL PrintText(const char* ASeq, const char* ParamStr) {
  zplat::FpuScope fpu;
  try {
    BeginExportCall();
    return DoPrintText(GetCurrentDriver(), ASeq, ParamStr);
  } catch (...) {
    return 999;
  }
}

ZV_EXPORT int32_t ZFK_STDCALL Disc_OR_Prem(double Sum, int32_t SumItem, const char* Code, const char* Name,
                                           const char* ParamStr) {
  zplat::FpuScope fpu;
  try {
    BeginExportCall();
    return DoDisc_OR_Prem(Sum, SumItem, Code, Name, ParamStr);
  } catch (...) {
    return 0;
  }
}

// ---- reports ----

ZV_EXPORT int32_t ZFK_STDCALL PrintXReport(const char* ParamStr) {
  zplat::FpuScope fpu;
  try {
    BeginExportCall();
    return PrintUniReport(GetCurrentDriver(), rtX, ParamStr);
  } catch (...) {
    return 999;
  }
}

ZV_EXPORT int32_t ZFK_STDCALL PrintZReport(const char* ParamStr) {
  zplat::FpuScope fpu;
  try {
    BeginExportCall();
    return PrintUniReport(GetCurrentDriver(), rtZ, ParamStr);
  } catch (...) {
    return 999;
  }
}

ZV_EXPORT int32_t ZFK_STDCALL PrintOpenShiftReport(const char* ParamStr) {
  zplat::FpuScope fpu;
  try {
    BeginExportCall();
    return PrintUniReport(GetCurrentDriver(), rtOpenShiftReport, ParamStr);
  } catch (...) {
    return 999;
  }
}

// ---- correction receipt ----

ZV_EXPORT int32_t ZFK_STDCALL PrintCorrectionReceipt(const char* ParamStr) {
  zplat::FpuScope fpu;
  try {
    BeginExportCall();
    return DoPrintCorrectionReceipt(GetCurrentDriver(), ParamStr);
  } catch (...) {
    return 999;
  }
}

// ---- host commands ----

ZV_EXPORT int32_t ZFK_STDCALL Command(char* ParamStr) {
  zplat::FpuScope fpu;
  try {
    BeginExportCall();
    return DoCommand(GetCurrentDriver(), ParamStr);
  } catch (...) {
    return 999;
  }
}
