/*
 * Composes the order document from the driver's settings and the host's operator values, waits
 * until the lower driver is free, sends it and takes the order's id from the answer.
 * `ZdfkCreateOrder` empties the result first and `ReadAnswer`, called back by the send, fills it,
 * so an empty text remains wherever no answer was read.
 */
#include "bridge/print/CreateOrder.h"

#include "bridge/BridgeLog.h"
#include "bridge/driver/FiscalDocument.h"
#include "bridge/driver/Status.h"
#include "bridge/driver/Zolvane.h"
#include "bridge/hostdb/DBLookups.h"
#include "bridge/receipt/DocumentHead.h"
#include "bridge/xml/DocumentTime.h"
#include "bridge/xml/XmlDocument.h"
#include "platform/Env.h"
#include "support/QELTemplate.h"
#include "support/QELstr.h"

using bridgelog::CaughtMessage;
using bridgelog::LogDetail;

namespace {

// The names in «» must match the keys given to `FillTemplate` below. The operator's four values
// and `G` each stand in two places.
constexpr char kCreateOrderDocument[] =
    R"(<FiscalDocument DocType="CreateOrder" Options=""><Header> <Restaurant Code="«ObjCode»" Name="«ObjName»"/> <Operator Id="«Id»" Code="«Code»" Name="«Name»" TaxPayerIdNum="«INN»"/> <Station Id="«StationId»" Code="«StationCode»" Name="«StationName»"/>«CustomProperties» </Header><Receipt Guid="«G»" LastBill="1" Time="«Now»"> <Order Guid="«G»" >      <Operator Id="«Id»" Code="«Code»" Name="«Name»" TaxPayerIdNum="«INN»"/> </Order>  <Items>  </Items> </Receipt>  </FiscalDocument>)";

constexpr char kTag[] = "ZdfkCreateOrder";

// The id from the lower driver's answer, as ResultValue gets it.
void ReadAnswer(const std::string& Answer, std::string& ResultValue) {
  const std::string tag = kTag;
  // An answer without any element (the untouched buffer of blanks, a bare declaration, a comment) is a
  // document without a root element.
  pugi::xml_document doc;
  // This stands outside the `try`: text that is not XML raises an error that leaves `ReadAnswer`
  // with the result still empty, while text without a root element gives "0".
  const bool hasRoot = LoadXmlDocumentOrNone(doc, Answer);
  LogDetail(tag + " : " + "XML load true");
  if (!hasRoot) {
    ResultValue = "0";
    return;
  }
  try {
    // "0" is the value for a `DocumentInfo` without the attribute. `<Answer/>`, with no such
    // element, ends with an empty result.
    DocumentInfoGlobalId(doc, "0", ResultValue);
  } catch (...) {
    LogDetail(tag + " : ErrorMsg=" + CaughtMessage());
  }
}

}  // namespace

void ZdfkCreateOrder(TFiscRegDriver* Driver, const std::string& ParamStr, std::string& ResultValue) {
  const std::string tag = kTag;
  LogDetail(tag + " :: CALL");
  // Cleared before anything can fail, so the caller never keeps an old id when an error escapes.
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
  WaitForBusy(Driver, tag);
  // After a refusal the callback is not run, and the result stays empty.
  SendForAnswer(Driver, tag, document, [&ResultValue](const std::string& Answer) { ReadAnswer(Answer, ResultValue); });
  // `Result` tells only whether there is some text, so "0" is logged as True.
  LogDetail(tag + " : ResultValue = " + ResultValue + "; Result =" + TrueFalseText(!ResultValue.empty()));
  LogDetail(tag + " :: EXIT");
}
