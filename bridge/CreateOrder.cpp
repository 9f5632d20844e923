/*
 * Builds an order document with no items, sends it to the lower driver and takes an id from the
 * XML answer. ResultValue alone carries the outcome: empty when nothing was sent, the send was
 * refused or the answer could not be loaded, "0" when the answer has no root element. Errors while
 * reading the answer are logged and stop there; earlier ones, such as a GUID that could not be
 * made, go on to the caller.
 */
#include "bridge/CreateOrder.h"

#include <algorithm>

#include "bridge/BridgeLog.h"
#include "bridge/BridgeText.h"
#include "bridge/DBLookups.h"
#include "bridge/DocumentHead.h"
#include "bridge/DocumentTime.h"
#include "bridge/ErrorText.h"
#include "bridge/FiscalDocument.h"
#include "bridge/Status.h"
#include "bridge/XmlDocument.h"
#include "platform/Env.h"
#include "support/QELTemplate.h"
#include "support/QELstr.h"

using bridgelog::CaughtMessage;
using bridgelog::LogDetail;

namespace {

// The names between « and » are filled from the list in ZdfkCreateOrder; G stands twice, so the
// receipt and its order carry the same GUID.
constexpr char kCreateOrderDocument[] =
    R"(<FiscalDocument DocType="CreateOrder" Options=""><Header> <Restaurant Code="«ObjCode»" Name="«ObjName»"/> <Operator Id="«Id»" Code="«Code»" Name="«Name»" TaxPayerIdNum="«INN»"/> <Station Id="«StationId»" Code="«StationCode»" Name="«StationName»"/>«CustomProperties» </Header><Receipt Guid="«G»" LastBill="1" Time="«Now»"> <Order Guid="«G»" >      <Operator Id="«Id»" Code="«Code»" Name="«Name»" TaxPayerIdNum="«INN»"/> </Order>  <Items>  </Items> </Receipt>  </FiscalDocument>)";

const std::string kTag = "ZdfkCreateOrder";

std::string NewGuidText() {
  zplat::Guid guid;
  if (!zplat::GetEnv()->NewGuid(guid)) throw Exception("No GUID could be made");
  return zplat::GuidToString(guid);
}

// The id from the lower driver's answer, as ResultValue gets it.
void ReadAnswer(const ZFKStatus& Status, std::string& ResultValue) {
  // Neither catch rethrows: text that fails to load leaves ResultValue empty, as the caller set
  // it, whereas a blank answer gives "0".
  try {
    std::string answer = AnswerText(Status);
    LogDetail(kTag + " : XMLBuffer=" + answer);
    // An answer of blanks, such as the untouched buffer, is a document without a root element.
    pugi::xml_document doc;
    if (!bridgetext::Trim(answer).empty()) LoadXmlDocument(doc, answer);
    LogDetail(kTag + " : " + "XML load true");
    if (!doc.document_element()) {
      ResultValue = "0";
      return;
    }
    try {
      DocumentInfoGlobalId(doc, "0", ResultValue);
    } catch (...) {
      LogDetail(kTag + " : ErrorMsg=" + CaughtMessage());
    }
  } catch (...) {
    LogDetail(kTag + " : Error: " + CaughtMessage());
  }
}

}  // namespace

void ZdfkCreateOrder(TFiscRegDriver* Driver, const std::string& ParamStr, std::string& ResultValue) {
  LogDetail(kTag + " :: CALL");
  ResultValue = "";
  TOperatorValues op = GetOperatorValues(Driver, ParamStr);
  std::string customProperties = GetCustomProperties(ParamStr);
  std::string guid = NewGuidText();
  std::string document = FillTemplate(kCreateOrderDocument, {{"ObjCode", Driver->ObjCode},
                                                             {"ObjName", Driver->ObjName},
                                                             {"Id", op.Id},
                                                             {"Code", op.Code},
                                                             {"Name", op.Name},
                                                             {"INN", op.INN},
                                                             {"StationId", Driver->StationId},
                                                             {"StationCode", Driver->StationCode},
                                                             {"StationName", Driver->StationName},
                                                             {"CustomProperties", customProperties},
                                                             {"G", guid},
                                                             {"Now", DocumentTimeText()}});
  WaitForBusy(Driver, kTag);
  if (Driver->ZFKFiscalDocument) {
    // Must outlive ReadAnswer: the status holds only the address of this memory.
    TAnswerBuffer buffer;
    ZFKStatus status;
    // A negative FRSleep counts as 0; cast unclamped, -1 would become a sleep of 4294967295 ms,
    // about 49 days.
    zplat::GetEnv()->SleepMs(static_cast<uint32_t>(std::max<int32_t>(Driver->FRSleep, 0)));
    int32_t code = SendFiscalDocument(Driver, document, status, &buffer);
    if (code != 0) {
      LogDetail(kTag + " : ErrorMessage = " + GetLastErrorText(Driver));
    } else {
      LogDetail(kTag + " : Buf CALL");
      LogDetail(kTag + " : XMLBufferSize=" + std::to_string(status.XMLBufferSize));
      // The size went in as the buffer's full size, so a driver that leaves it alone still gets
      // its answer read; a size of 0 leaves ResultValue empty.
      if (status.XMLBufferSize >= 1) ReadAnswer(status, ResultValue);
      LogDetail(kTag + " : Buf EXIT");
    }
  }
  // "0" is not empty, so it is logged as True.
  LogDetail(kTag + " : ResultValue = " + ResultValue + "; Result =" + (ResultValue.empty() ? "False" : "True"));
  LogDetail(kTag + " :: EXIT");
}
