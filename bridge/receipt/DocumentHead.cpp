#include "bridge/receipt/DocumentHead.h"

#include <pugixml.hpp>

#include "bridge/driver/Zolvane.h"
#include "bridge/xml/XmlText.h"
#include "support/QELCase.h"
#include "support/QELParamStr.h"

std::string HostOrDefault(const std::string& ParamStr, const char* Key, const std::string& Default) {
  return ParamExists(ParamStr, Key) ? XmlEscape(GetParamStr(ParamStr, Key, "")) : Default;
}

TOperatorValues GetOperatorValues(TFiscRegDriver* Driver, const std::string& ParamStr) {
  TOperatorValues op;
  op.Id = HostOrDefault(ParamStr, "CASHIERID", Driver->OperatorId);
  op.Code = HostOrDefault(ParamStr, "CASHIERCODE", Driver->OperatorCode);
  op.Name = HostOrDefault(ParamStr, "CASHIERNAME", Driver->OperatorName);
  op.INN = GetParamStr(ParamStr, "CASHIERINN", "");
  return op;
}

std::string OperatorElement(const TOperatorValues& Operator) {
  return "<Operator Id=\"" + Operator.Id + "\" Code=\"" + Operator.Code + "\" Name=\"" + Operator.Name +
         "\" TaxPayerIdNum=\"" + Operator.INN + "\"/>";
}

std::string FiscalDocumentHead(TFiscRegDriver* Driver, const std::string& DocType, const TOperatorValues& Operator,
                               const std::string& CustomProperties) {
  std::string logo = Driver->IsPrintLogo ? "<Logo Number=\"" + Driver->LogoName + "\"/>" : std::string();
  return "<FiscalDocument DocType=\"" + DocType + "\" Options=\"\"><Header><Restaurant Code=\"" + Driver->ObjCode +
         "\" Name=\"" + Driver->ObjName + "\"/>" + OperatorElement(Operator) + "<Station Id=\"" + Driver->StationId +
         "\" Code=\"" + Driver->StationCode + "\" Name=\"" + Driver->StationName + "\"/><Unfiscal>" + logo +
         "<TextBlock>" + Driver->TextHeader + "</TextBlock></Unfiscal>" + CustomProperties + "</Header>";
}

void GetFiscalDocType(const std::string& XML, std::string& DocType) {
  DocType.clear();
  try {
    size_t start = XML.find("<FiscalDocument");
    std::string text = start == std::string::npos ? XML : XML.substr(start);
    size_t close = text.find('>');
    text = close == std::string::npos ? std::string() : text.substr(0, close + 1);
    text += "</FiscalDocument>";
    pugi::xml_document doc;
    // The text is 8-bit; the attribute is read back byte for byte.
    if (!doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_latin1)) return;
    pugi::xml_node root = doc.document_element();
    pugi::xml_attribute type = root.attribute("DocType");
    if (!type) return;
    // Back from the reader's UTF-8 to the original bytes.
    std::string utf8 = type.value();
    for (size_t i = 0; i < utf8.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(utf8[i]);
      if (c < 0x80) {
        DocType += static_cast<char>(c);
      } else if (i + 1 < utf8.size()) {
        DocType += static_cast<char>(((c & 0x1F) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F));
        ++i;
      }
    }
  } catch (...) {
    DocType.clear();
  }
}

bool IsReceiptDocument(TFiscRegDriver*, const std::string& XML) {
  std::string type;
  GetFiscalDocType(XML, type);
  return LowerCase(type) == "receipt";
}

std::string LinkReceiptElement(const std::string& ReceiptNum, const std::string& CheckNum, const std::string& Instance,
                               const std::string& OrderExtNo, const char* GuidGap) {
  return "<LinkReceipt Number=\"" + ReceiptNum + "\" FiscalDocNum=\"" + CheckNum + "\"" + GuidGap + "Guid=\"" +
         Instance + "\" >  <CustomProperties> \t\t\t<CustomProp> \t\t\t<Name>OrderGlobalFiscalID</Name> \t\t\t<Data>" +
         OrderExtNo + "</Data> \t\t\t</CustomProp> \t\t</CustomProperties> </LinkReceipt>";
}
