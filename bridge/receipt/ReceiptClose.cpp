#include "bridge/receipt/ReceiptClose.h"

#include <string>

#include "bridge/BridgeLog.h"
#include "bridge/BridgeState.h"
#include "bridge/BridgeText.h"
#include "bridge/driver/FiscalDocument.h"
#include "bridge/driver/Status.h"
#include "bridge/driver/Zolvane.h"
#include "bridge/hostdb/DBLookups.h"
#include "bridge/receipt/DocumentHead.h"
#include "bridge/receipt/Money.h"
#include "bridge/receipt/Receipts.h"
#include "platform/Dialogs.h"
#include "platform/Env.h"
#include "support/QELCase.h"
#include "support/QELFiles.h"
#include "support/QELParamStr.h"
#include "support/QELstr.h"

using bridgelog::CaughtMessage;
using bridgelog::LogDetail;
using bridgelog::LogError;
using bridgelog::LogInfo;

namespace {

constexpr char kTag[] = "[EndFiscalReceipt] : ";
// The default that tells a missing "error_handling" entry from any value, an empty one included.
constexpr char kNoErrorHandling[] = "{4451E36C-D204-40C5-894E-CB2323ED56E3}";

void LogLine(std::string_view Text) { LogInfo({kTag, Text}); }

std::string PaymentElement(const char* Id, const std::string& Name, const std::string& TypeIndex, int64_t Value) {
  return std::string("<Payment Id=\"") + Id + "\"  Name=\"" + Name + "\" TypeIndex=\"" + TypeIndex + "\" Value=\"" +
         std::to_string(Value) + "\" />";
}

std::string CancellationBlock(TFiscRegDriver* Driver, const std::string& ParamStr) {
  // One statement each, so that the lookups run in this order and the time is taken after them.
  std::string receiptNum = GetOldInvoiceCheckNum(ParamStr, "RECEIPTNUM");
  std::string checkNum = GetOldInvoiceCheckNum(ParamStr, "CHECKNUM");
  std::string orderExtNo = GetOrderExtNo(*Driver, ParamStr);
  return "<Deletion Time=\"" + DocumentTimeText() + "\">" +
         LinkReceiptElement(receiptNum, checkNum, Driver->CurrentInstance, orderExtNo, " ") +
         "<Operator Code=\"" + HostOrDefault(ParamStr, "CASHIERCODE", Driver->OperatorCode) + "\" Name=\"" +
         HostOrDefault(ParamStr, "CASHIERNAME", Driver->OperatorName) + "\"/></Deletion>";
}

// Sends the finished document the way a receipt goes: after the pause, no answer buffer of ours,
// FieldsFilled 32 in.
int32_t SendReceipt(TFiscRegDriver* Driver, const std::string& Document, TReceipt* Receipt) {
  SleepFRSleep(Driver);
  ZFKStatus status;
  int32_t fields = 32;
  int32_t code = SendFiscalDocument(Driver, Document, status, nullptr, &fields);
  if (Receipt) {
    Receipt->ResultXML = AnswerText(status);
    LogDetail(kTag + std::string("Receipt.ResultXML = ") + Receipt->ResultXML);
  }
  LogLine("ZFKFiscalDocumentResult = " + std::to_string(code));
  LogLine("ZFKStatus = " + ZFKStatusToStr(status));
  LogLine("FieldsFilled = " + std::to_string(fields));
  return code;
}

// The host's five sums as integers of minor units, and what the cash still owes or gives back.
struct TPaymentSums {
  int64_t Ints[5] = {};  // cash, then the four cards
  int64_t Change = 0;
};

// The money is a step of its own because it spends the receipt's total: once the sums are known, the
// receipt owes nothing more, whatever the sending does.
TPaymentSums ComputePaymentSums(TFiscRegDriver* Driver, const double (&Sums)[5], const std::string& Params) {
  const char* names[5] = {"CashSum", "CardSum1", "CardSum2", "CardSum3", "CardSum4"};
  for (int i = 0; i < 5; ++i) LogLine(std::string(names[i]) + " = " + ParamFloatToStr(Sums[i]));
  LogLine("ParamStr = " + Params);
  TPaymentSums payments;
  int64_t* ints = payments.Ints;
  for (int i = 0; i < 5; ++i) ints[i] = RoundProduct(Driver->Kopecks, Sums[i]);
  for (int i = 0; i < 5; ++i) LogLine("Int" + std::string(names[i]) + " = " + std::to_string(ints[i]));
  LogLine("Total = " + std::to_string(Driver->Total));
  int64_t totalCash = FitMoney(TInt128(Driver->Total) - ints[1] - ints[2] - ints[3] - ints[4],
                               "Total - IntCardSum1 - IntCardSum2 - IntCardSum3 - IntCardSum4");
  payments.Change = FitMoney(TInt128(totalCash) - ints[0], "IntTotalCashSum - IntCashSum");
  Driver->Total = 0;
  LogLine("IntTotalCashSum = " + std::to_string(totalCash));
  LogLine("IntChangeCashSum = " + std::to_string(payments.Change));
  return payments;
}

// The closing tags decide what kind of document goes out: a cash deposit or withdrawal with its single
// payment, a receipt with its payments, or nothing at all for a receipt without items (false).
bool AppendClosing(TFiscRegDriver* Driver, const std::string& Params, const TPaymentSums& Payments,
                   std::string& Doc) {
  const int64_t* ints = Payments.Ints;
  std::string cmd = UpperCase(TrimBlanks(GetParamStr(Params, "CMD", "")));
  if (cmd == "CASHOUTPUT" || cmd == "CASHINPUT") {
    Doc += "</Receipt><Payment Name=\"" + Driver->PaymentName + "\" TypeIndex=\"" + Driver->PaymentTypeIndex +
           "\" Value=\"" + std::to_string(ints[0]) + "\"/></FiscalDocument>";
    return true;
  }
  if (Driver->ItemCount == 0) {
    LogInfo("[EndFiscalReceipt]: Items = 0");
    return false;
  }
  std::string cancellation;
  if (GetParamInt(Params, "typecheck", 0) == -1 && Driver->DeleteDocType == "Deletion")
    cancellation = CancellationBlock(Driver, Params);
  const std::string* texts[4] = {&Driver->CardSum1Text, &Driver->CardSum2Text, &Driver->CardSum3Text,
                                 &Driver->CardSum4Text};
  const std::string* types[4] = {&Driver->CardSum1TypeIndex, &Driver->CardSum2TypeIndex,
                                 &Driver->CardSum3TypeIndex, &Driver->CardSum4TypeIndex};
  const char* ids[4] = {"2", "3", "4", "5"};
  std::string payments = "<Payments>";
  for (int i = 0; i < 4; ++i)
    if (ints[i + 1] != 0) payments += PaymentElement(ids[i], *texts[i], *types[i], ints[i + 1]);
  if (ints[0] != 0) payments += PaymentElement("1", Driver->CashSumText, Driver->CashSumTypeIndex, ints[0]);
  if (Payments.Change != 0)
    payments += PaymentElement("1", Driver->CashSumText, Driver->CashSumTypeIndex, Payments.Change);
  payments += "</Payments>";
  Doc += "</Items>" + cancellation + payments + "</Receipt></FiscalDocument>";
  return true;
}

// The register must be idle before its last number means anything; both talks with the lower driver end
// the closing with the one text for its faults.
void NumberDocument(TFiscRegDriver* Driver, std::string& Doc) {
  LogLine("WaitForBusy : BEGIN");
  try {
    WaitBusy(Driver);
  } catch (...) {
    LogLine("Error in the lower driver: " + CaughtMessage());
    throw Exception(kLowerDriverBugText);
  }
  LogLine("WaitForBusy : END");
  LogLine("DocNumber : BEGIN");
  LogInfo("[EndFiscalReceipt]: Begin Get DocNumber");
  int32_t docNumber = 0;
  try {
    // In 32-bit arithmetic, as the other document numbers: the driver's last number may be the largest.
    docNumber = static_cast<int32_t>(static_cast<uint32_t>(GetLastReceiptNumberFromDrv(Driver)) + 1u);
  } catch (...) {
    LogError("[EndFiscalReceipt] Error in the lower driver: " + CaughtMessage());
    throw Exception(kLowerDriverBugText);
  }
  LogLine("DocNumber = " + std::to_string(docNumber));
  LogLine("DocNumber : END");
  Doc = bridgetext::ReplaceFirstText(Doc, "<Receipt DocNumber=\"{%DocNumber%}\"",
                                     "<Receipt DocNumber=\"" + std::to_string(docNumber) + "\"");
}

// The finished document goes out only here, so that the cashier's waiver of 200 applies to what the
// register answered and nothing else; 999 when no lower driver can take it.
int32_t SendClosedDocument(TFiscRegDriver* Driver, std::string& Doc, TReceipt* Receipt) {
  LogLine("--- FiscalXML ---");
  LogInfo({kTag, "PreFiscalXML = ", Doc});
  NumberDocument(Driver, Doc);
  LogInfo({kTag, "FiscalXML = ", Doc});
  int32_t code = 999;
  if (Driver->ZFKFiscalDocument) {
    code = SendReceipt(Driver, Doc, Receipt);
    manualErrorHandling(Driver, code);
    Driver->LastResultText = std::to_string(code);
  }
  return code;
}

}  // namespace

void manualErrorHandling(TFiscRegDriver*, int32_t& Result) {
  int32_t before = Result;
  std::string value =
      TrimBlanks(IniReadString(BridgeState().DLLIniFile, "error_handling", std::to_string(Result), kNoErrorHandling));
  if (value == kNoErrorHandling || Result != 200) return;
  std::string text = TrimBlanks("Ошибка: " + std::to_string(Result) + "\r\nИгнорировать ошибку?\r\n" + value);
  // Asked whatever the dialog switch says: only the cashier may waive a fiscal error.
  bool ignored = zplat::WarningDlg(text, zplat::kButtonYes | zplat::kButtonNo) == zplat::kDialogButtons[0].Result;
  if (ignored) Result = 0;
  LogInfo(std::string("[manualErrorHandling] : Кассир") + (ignored ? "" : " НЕ") + " проигнорировал ошибку \"" +
          std::to_string(before) + "\". ZFKFiscalDocumentResult = " + std::to_string(Result) + "  ");
}

int32_t DoEndFiscalReceipt(TFiscRegDriver* Driver, double CashSum, double CardSum1, double CardSum2,
                           double CardSum3, double CardSum4, const char* ParamStr) {
  if (!Driver || !Driver->Initialized || BridgeState().CheckResultAlwaysWrong) return 999;
  int32_t result = 999;
  std::string params = ParamStr ? ParamStr : "";
  std::string instance;
  try {
    LogInfo("[EndFiscalReceipt] :: CALL. ParamStr = " + params);
    std::string guid;
    GetGuidFromParamstr(params, guid);
    GetInstanceReceipt(guid, instance);
    TReceipt* receipt = GetReceiptList()->GuidFind(instance);
    LogInfo("[EndFiscalReceipt]: GetFiscalXML; Instance = " + instance);
    std::string doc;
    GetFiscalXML(instance, doc);
    if (doc.empty()) throw Exception("Error: FiscalXML is none");

    const double sums[5] = {CashSum, CardSum1, CardSum2, CardSum3, CardSum4};
    const TPaymentSums payments = ComputePaymentSums(Driver, sums, params);
    if (!AppendClosing(Driver, params, payments, doc)) {
      result = 0;
    } else {
      result = SendClosedDocument(Driver, doc, receipt);
      if (Driver->OpenCashDrawerAfterEndFiscal && result == 0) DoOpenDrawer(Driver, Driver->CashDrawerNumber);
    }
  } catch (...) {
    std::string msg = CaughtMessage();
    LogLine("Error = " + msg);
    Driver->LastResultText = msg;
  }
  Driver->ItemCount = 0;
  LogLine("DeleteFiscalXML; Instance = " + instance);
  DeleteFiscalXML(instance);
  Driver->PendingBills = 0;
  LogInfo("[EndFiscalReceipt] :: EXIT");
  return result;
}

int32_t DoReturnGoods(TFiscRegDriver* Driver, double CashSum, double CardSum1, double CardSum2, double CardSum3,
                      double CardSum4, const char* ParamStr) {
  LogInfo("[ReturnGoods]: CashSum = " + ParamFloatToStr(CashSum));
  LogInfo("[ReturnGoods]: CardSum1 = " + ParamFloatToStr(CardSum1));
  LogInfo("[ReturnGoods]: CardSum2 = " + ParamFloatToStr(CardSum2));
  LogInfo("[ReturnGoods]: CardSum3 = " + ParamFloatToStr(CardSum3));
  LogInfo("[ReturnGoods]: CardSum4 = " + ParamFloatToStr(CardSum4));
  LogInfo(std::string("[ReturnGoods]: ParamStr = ") + (ParamStr ? ParamStr : ""));
  return DoEndFiscalReceipt(Driver, CashSum, CardSum1, CardSum2, CardSum3, CardSum4, ParamStr);
}
