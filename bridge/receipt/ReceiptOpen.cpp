/*
 * Opens a receipt by building the start of its XML document and storing it under the instance that
 * belongs to the host's GUID. The driver's instance and counters are set first, then the text
 * grows in document order, and `SetFiscalXML` stores it last. Items are appended to this text
 * later, so its closing tags are left off here.
 */
#include "bridge/receipt/ReceiptOpen.h"

#include <string>

#include "bridge/BridgeLog.h"
#include "bridge/driver/Zolvane.h"
#include "bridge/hostdb/DBLookups.h"
#include "bridge/receipt/DocumentHead.h"
#include "bridge/receipt/Receipts.h"
#include "support/QELParamStr.h"

using bridgelog::CaughtMessage;
using bridgelog::LogError;
using bridgelog::LogInfo;

int32_t DoBeginFiscalReceipt(TFiscRegDriver* Driver, const char* ParamStr) {
  if (!Driver || !Driver->Initialized) return 999;
  // Stays 999 until the document is stored, so an exception or a failed store reports failure.
  int32_t result = 999;
  std::string params = ParamStr ? ParamStr : "";
  LogInfo("[BeginFiscalReceipt] :: CALL. ParamStr = " + params);
  try {
    std::string guid, instance;
    GetGuidFromParamstr(params, guid);
    GetReceiptList()->GuidAdd(guid, instance);
    Driver->CurrentInstance = instance;
    TOperatorValues op = GetOperatorValues(Driver, params);
    // Cleared before the document is built, so even an opening that fails leaves the counters at
    // zero.
    Driver->ItemCount = 0;
    Driver->DiscountCount = 0;
    Driver->Total = 0;
    int32_t receiptTaxType = GetParamInt(params, "ReceiptTaxType", 0);
    int32_t useReceiptTaxType = GetParamInt(params, "UseReceiptTaxType", 0);
    std::string docType = GetDocType(*Driver, params);

    std::string doc = FiscalDocumentHead(Driver, docType, op, GetCustomProperties(params));
    if (IsDebtorInvoice(params)) doc += GetPayerInvoiceTag(params);
    std::string orderExtNo = GetOrderExtNo(*Driver, params);
    if (docType == Driver->DeleteDocType) {
      // One statement each, so that the lookups run in this order.
      std::string receiptNum = GetOldInvoiceCheckNum(params, "RECEIPTNUM");
      std::string checkNum = GetOldInvoiceCheckNum(params, "CHECKNUM");
      doc += LinkReceiptElement(receiptNum, checkNum, Driver->CurrentInstance, orderExtNo, "  ");
    }
    doc += GetReasonTag(params);
    doc += "<Receipt DocNumber=\"{%DocNumber%}\" Guid=\"" + Driver->CurrentInstance + "\" LastBill=\"1\" Time=\"" +
           DocumentTimeText() + "\"";
    // The tax type is written only when UseReceiptTaxType is exactly 1; otherwise ReceiptTaxType
    // is ignored.
    doc += useReceiptTaxType == 1 ? " TaxType=\"" + std::to_string(receiptTaxType) + "\">" : std::string(">");
    if (!orderExtNo.empty())
      doc += " <Order Table=\"\" GlobalId=\"" + orderExtNo + "\">      " + OperatorElement(op) + " </Order>";
    // Left open on purpose: the item elements follow directly after this tag.
    if (docType == Driver->DeleteDocType || docType == "Receipt" || docType == "Invoice") doc += "<Items>";

    LogInfo(doc);
    LogInfo("[BeginFiscalReceipt]: SetFiscalXML; Instance = " + instance);
    if (SetFiscalXML(instance, doc) == 0) result = 0;
  } catch (...) {
    // Keeps the exception from reaching the host, which gets 999 and can read the text from the
    // driver.
    std::string msg = CaughtMessage();
    LogError("[BeginFiscalReceipt]: " + msg);
    Driver->LastResultText = msg;
  }
  LogInfo("[BeginFiscalReceipt] :: EXIT");
  return result;
}
