// The host and the lower driver of the bridge's fuzz targets.
//
// `StartBridge` loads the library the way a host does (the load hook, then Init) in a folder of its own under
// an Env that finds the library there, never sleeps, and answers the lower driver's and the marking-check
// library's entry points from `Answers`, which a target fills from its input before each call of an export.
// The driver is initialised once and stays so for the whole run.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bridge/uKolfa_types.h"

namespace zvfuzz {

struct DriverAnswers {
  int32_t Result = 0;          // every entry point's return value
  ZFKStatus Status{};          // copied into each record the bridge offers, `Size` excepted
  std::string Xml;             // the answer text: written into a buffer the bridge offers (cut to it), else
                               // pointed to by `XMLBuffer` (a zero byte follows); none when `XmlSet` is false
  bool XmlSet = false;
  int32_t XmlSize = 0;         // `XMLBufferSize` then
  ZFKLastLogicError LogicError{};
  std::string MarkingAnswer;   // the marking-check library's answer (a zero byte follows)
  bool MarkingAnswerSet = false;
};
extern DriverAnswers Answers;

// The next bytes of the input as a record of the driver's, zero bytes where the input ends.
template <typename T>
void TakeRecord(FuzzedDataProvider& In, T& Record) {
  std::vector<uint8_t> bytes = In.ConsumeBytes<uint8_t>(sizeof(T));
  bytes.resize(sizeof(T));
  std::memcpy(&Record, bytes.data(), sizeof(T));
}

// A status answer from the input: the record, every entry point's result, and whether and with which size
// the record points to the answer text (which the caller sets).
void TakeStatusAnswer(FuzzedDataProvider& In);

// Writes a file into the library's folder (a template the library reads, say).
void WriteHostFile(const std::string& Name, const std::string& Data);

// Once per process, from the targets' LLVMFuzzerInitialize (BridgeHost.cpp); later calls do nothing. The
// library's start-up makes that folder the current one.
void StartBridge();

}  // namespace zvfuzz

// The exports, as the host declares them.
extern "C" {
bool ZFK_STDCALL Init();
void ZFK_STDCALL Done();
int32_t ZFK_STDCALL GetPaperStatus();
int32_t ZFK_STDCALL GetLastDocNumberFromDrv();
int32_t ZFK_STDCALL GetLastWarningMessage(char* Dest);
int32_t ZFK_STDCALL GetZFKStatus(int32_t Number, ZFKStatus* Status, int32_t Fields);
int32_t ZFK_STDCALL OpenDrawer(int32_t DrawerNum);
void ZFK_STDCALL GetLastErrorMessage(char** Result);
int32_t ZFK_STDCALL GetLastErrorMessageEx(char* Dest);
int32_t ZFK_STDCALL GetErrorMessage(int32_t Error, char* Dest);
int32_t ZFK_STDCALL PrintLine(const char* ALine, const char* ParamStr);
int32_t ZFK_STDCALL PrintText(const char* ASeq, const char* ParamStr);
int32_t ZFK_STDCALL PrintXReport(const char* ParamStr);
int32_t ZFK_STDCALL PrintZReport(const char* ParamStr);
int32_t ZFK_STDCALL PrintOpenShiftReport(const char* ParamStr);
int32_t ZFK_STDCALL PrintCorrectionReceipt(const char* ParamStr);
int32_t ZFK_STDCALL BeginFiscalReceipt(const char* ParamStr);
int32_t ZFK_STDCALL PrintReceiptItem(const char* Description, double Quantity, double UnitPrice, int32_t VATNumber,
                                     const char* UnitMeasure, int32_t Section, const char* ParamStr);
int32_t ZFK_STDCALL EndFiscalReceipt(double CashSum, double CardSum1, double CardSum2, double CardSum3,
                                     double CardSum4, const char* ParamStr);
int32_t ZFK_STDCALL ReturnGoods(double CashSum, double CardSum1, double CardSum2, double CardSum3, double CardSum4,
                                const char* ParamStr);
int32_t ZFK_STDCALL ResetReceipt(const char* ParamStr);
int32_t ZFK_STDCALL Command(char* ParamStr);
}
