// The permit-mode check through the marking-check library, and the CHECKMARKING document.
#include "bridge/receipt/Marking.h"

#include <pugixml.hpp>

#include "bridge/BridgeLog.h"
#include "bridge/BridgeState.h"
#include "bridge/driver/DriverFile.h"
#include "bridge/driver/ErrorText.h"
#include "bridge/driver/FiscalDocument.h"
#include "bridge/driver/Status.h"
#include "bridge/driver/Zolvane.h"
#include "bridge/hostdb/DBLookups.h"
#include "bridge/receipt/DocumentHead.h"
#include "bridge/xml/DocumentTime.h"
#include "bridge/xml/XmlDocument.h"
#include "platform/Env.h"
#include "support/DesX.h"
#include "support/QELFiles.h"
#include "support/QELParamStr.h"
#include "support/QELTemplate.h"
#include "support/QELstr.h"

using bridgelog::CaughtMessage;
using bridgelog::LogDetail;

namespace {

constexpr char kRequestDeclaration[] = R"(<?xml version="1.0" encoding="windows-1251"?>)";

// An attribute's value in the library's 8-bit text; Default when the attribute is missing.
std::string AttrText(const pugi::xml_node& Node, const char* Name, const std::string& Default) {
  pugi::xml_attribute a = Node.attribute(Name);
  return a ? zplat::GetEnv()->Utf8ToAnsi(a.value()) : Default;
}

constexpr char kCheckMarkingDocument[] =
    R"(<FiscalDocument DocType="CheckMarking" Options=""><Header> <Restaurant Code="«ObjCode»" Name="«ObjName»"/> <Operator Id="«OperatorIdValue»" Code="«OperatorCodeValue»" Name="«OperatorNameValue»" TaxPayerIdNum="«CashierINN»"/> <Station Id="«StationId»" Code="«StationCode»" Name="«StationName»"/>«CustomProperties» </Header><Receipt Guid="«NewGuid»" LastBill="1" Time="«Now»"> <Items>  <Item Id="0"> <MarkingData Value="«Base64»"/> </Item> </Items> </Receipt>  </FiscalDocument>)";

constexpr char kTag[] = "CheckMarking";

// Out as it stands before any verdict: Result 0 and an empty Message.
std::string NoVerdict() {
  std::string out;
  SetParamInteger(out, "Result", 0);
  SetParamStr(out, "Message", "");
  return out;
}

// The verdict of the driver's answer, when it holds one, into Out.
void ReadVerdict(const std::string& Answer, std::string& Out) {
  // An answer without any element (left blank, a bare declaration, a comment) holds no verdict; that is no
  // error.
  pugi::xml_document doc;
  const bool hasRoot = LoadXmlDocumentOrNone(doc, Answer);
  LogDetail(std::string(kTag) + " : XML load true");
  if (!hasRoot) return;
  pugi::xml_node info = doc.document_element().child("CheckMarkingInfo");
  if (!info) {
    LogDetail(std::string(kTag) + " : ErrorMsg=CheckMarkingInfo not found");
    return;
  }
  SetParamStr(Out, "Result", TrimBlanks(AttrText(info, "Result", "0")));
  SetParamStr(Out, "Message", TrimBlanks(AttrText(info, "Message", "")));
}

}  // namespace

void LoadTrueMarkCheckLibrary() {
  if (BridgeState().TrueMarkCheckLibrary) return;
  std::string own = GetDllFileName();
  std::string path = own.substr(0, FileNameStart(own)) + kTrueMarkLibraryName;
  zplat::Env* env = zplat::GetEnv();
  BridgeState().TrueMarkCheckLibrary = env->LoadModule(path);
  if (BridgeState().TrueMarkCheckLibrary)
    BridgeState().CheckAccessModeXMLCall = reinterpret_cast<TCheckAccessModeXMLCall>(
        env->FindSymbol(BridgeState().TrueMarkCheckLibrary, "CheckAccessModeXMLCall"));
}

void FreeTrueMarkCheckLibrary() {
  if (!BridgeState().TrueMarkCheckLibrary) return;
  zplat::GetEnv()->UnloadModule(BridgeState().TrueMarkCheckLibrary);
  BridgeState().TrueMarkCheckLibrary = nullptr;
  BridgeState().CheckAccessModeXMLCall = nullptr;
}

std::string MakeCheckCodesRequest(const std::string& MarkData, const std::string& Description) {
  zplat::Env* env = zplat::GetEnv();
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("CheckCodesRequest");
  pugi::xml_node item = root.append_child("Codes").append_child("Item");
  item.append_attribute("MarkingData") = Base64Encode(MarkData).c_str();
  // The XML library works in UTF-8; the text it writes comes back in 8-bit text.
  item.append_attribute("Description") = env->AnsiToUtf8(Description).c_str();
  return kRequestDeclaration + XmlNodeText(root);
}

std::string CheckMarkingAccessMode(const std::string& MarkData, const std::string& Description) {
  if (MarkData.empty()) return std::string();
  LoadTrueMarkCheckLibrary();
  if (!BridgeState().CheckAccessModeXMLCall) return std::string();
  std::string request = MakeCheckCodesRequest(MarkData, Description);
  try {
    const char* answer = nullptr;
    BridgeState().CheckAccessModeXMLCall(0, request.c_str(), &answer);
    pugi::xml_document doc;
    // No answer reads as an empty one, which the XML reader rejects.
    LoadXmlDocument(doc, answer ? answer : "");
    pugi::xml_node root = doc.document_element();
    // A code that does not read as a number is a refusal without a code, never a pass.
    int32_t Code = ParamStrToInt(AttrText(root, "ErrorCode", "-1"), -1);
    std::string Msg = AttrText(root, "ErrorMsg", Description + ": " + kAccessModeRefusedText);
    if (Code != 0) {
      BridgeState().MarkingErrorCode = Code;
      throw Exception(Msg);
    }
    // Blanks around the fragment are layout, not its first node.
    pugi::xml_node fragment = root.child("Codes").child("Item").child("RawItemTag").first_child();
    while (fragment && fragment.type() == pugi::node_pcdata && TrimBlanks(fragment.value()).empty())
      fragment = fragment.next_sibling();
    return fragment ? XmlNodeText(fragment) : std::string();
  } catch (...) {
    std::string message = CaughtMessage();
    SetNonFiscalError(message);
    throw Exception(message);
  }
}

void CheckMarking(TFiscRegDriver* Driver, const std::string& ParamStr, std::string& Out) {
  const std::string tag = kTag;
  LogDetail(tag + " :: CALL");
  Out = NoVerdict();
  TOperatorValues op = GetOperatorValues(Driver, ParamStr);
  std::string MarkData = GetParamStr(ParamStr, "trueMarkData", "");
  if (static_cast<int64_t>(MarkData.size()) <= Driver->GtinLen) return;

  std::string Document = FillTemplate(kCheckMarkingDocument, {{"ObjCode", Driver->ObjCode},
                                                               {"ObjName", Driver->ObjName},
                                                               {"OperatorIdValue", op.Id},
                                                               {"OperatorCodeValue", op.Code},
                                                               {"OperatorNameValue", op.Name},
                                                               {"CashierINN", op.INN},
                                                               {"StationId", Driver->StationId},
                                                               {"StationCode", Driver->StationCode},
                                                               {"StationName", Driver->StationName},
                                                               {"CustomProperties", GetCustomProperties(ParamStr)},
                                                               {"NewGuid", NewGuidText()},
                                                               {"Now", DocumentTimeText()},
                                                               {"Base64", Base64Encode(MarkData)}});
  WaitForBusy(Driver, tag);
  SendForAnswer(Driver, tag, Document, [&Out](const std::string& Answer) { ReadVerdict(Answer, Out); });
  LogDetail(tag + " : ResultValue = " + Out + "; Result =" + TrueFalseText(!Out.empty()));
  if (BridgeState().CheckMarkingAlwaysOK) {
    Out = NoVerdict();
    LogDetail(tag + " : CheckMarkingAlwaysOK=TRUE; ResultValue = " + Out + "; Result =" + TrueFalseText(!Out.empty()));
  }
  LogDetail(tag + " :: EXIT");
}
