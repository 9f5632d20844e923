#include "bridge/print/Unfiscal.h"

#include "bridge/BridgeLog.h"
#include "bridge/BridgeState.h"
#include "bridge/driver/FiscalDocument.h"
#include "bridge/driver/Status.h"
#include "bridge/driver/Zolvane.h"
#include "bridge/xml/XmlDocument.h"
#include "bridge/xml/XmlText.h"
#include "database/uixExceptions.h"
#include "platform/Env.h"
#include "support/QELCase.h"
#include "support/QELParamStr.h"
#include "support/QELTemplate.h"
#include "support/QELstr.h"

using bridgelog::CaughtMessage;
using bridgelog::LogDetail;
using bridgelog::LogError;
using bridgelog::LogInfo;

namespace {

constexpr char kUnfiscalBlock[] =
    R"(<Unfiscal Slip="0" CutAfter="«CutAfter»">«Logo»<TextBlock FontNum="1"  Bold="0"  BigHeight="0"  BigWidth="0"  Inverted="0"  Tapes="1">«Text»</TextBlock>«BarCode»</Unfiscal>)";
constexpr char kLogo[] = R"(<Logo Number="«LogoName»"/>)";
constexpr char kQRBarCode[] =
    R"(<BarCode   Height="«Height»"  Type="«Type»"  CorrectionLevel="«CorrectionLevel»"  Value = "«Value»"/>)";
constexpr char kBarCode[] =
    R"(<BarCode Width="«Width»"  Height="«Height»"  Type="«Type»"  TextPosition="«TextPosition»"  CorrectionLevel="«CorrectionLevel»"  Value = "«Value»"/>)";

constexpr int kMaxPieces = 255;

std::string Str(const char* S) { return S ? std::string(S) : std::string(); }

bool IsBlankText(const std::string& S) { return TrimBlanks(S).empty(); }

// 1-based position of Sub in S from the 1-based From on, 0 when absent; an empty Sub is never found.
int32_t PosFrom(const std::string& Sub, const std::string& S, int32_t From) {
  if (Sub.empty() || From < 1) return 0;
  size_t hit = S.find(Sub, static_cast<size_t>(From) - 1);
  return hit == std::string::npos ? 0 : static_cast<int32_t>(hit) + 1;
}

// The driver's cut marker, as configured, in the text with its ASCII letters upper-cased: a marker written
// in lower case is therefore never found here, though the print still removes it.
bool HasCutMarker(const TFiscRegDriver* Driver, const std::string& Text) {
  return PosFrom(Driver->EscCut, UpperCase(Text), 1) > 0;
}

// Whether the host's "CMD" asks for a cut.
int32_t CutFromCmd(const std::string& ParamStr) {
  return UpperCase(TrimBlanks(GetParamStr(ParamStr, "CMD", ""))) == "CUTCHECK" ? 1 : 0;
}

std::string BarCodeElement(const TFiscRegDriver* Driver, const std::string& Value) {
  if (UpperCase(Driver->Type) == "QRCODE")
    return FillTemplate(kQRBarCode, {{"Height", Driver->Height},
                                     {"Type", Driver->Type},
                                     {"CorrectionLevel", Driver->CorrectionLevel},
                                     {"Value", Value}});
  return FillTemplate(kBarCode, {{"Width", Driver->Width},
                                 {"Height", Driver->Height},
                                 {"Type", Driver->Type},
                                 {"TextPosition", Driver->TextPosition},
                                 {"CorrectionLevel", Driver->CorrectionLevel},
                                 {"Value", Value}});
}

// The first value between the barcode markers taken out of Text; Text and Value stay as they are when the
// markers do not enclose at least one character.
void TakeMarkedBarcode(const TFiscRegDriver* Driver, std::string& Text, std::string& Value) {
  const std::string& begin = Driver->BarcodeBegin;
  const std::string& end = Driver->BarcodeEnd;
  int32_t beginPos = PosFrom(begin, Text, 1);
  int32_t beginLen = static_cast<int32_t>(begin.size());
  LogInfo("[UnfiscalPrint]: BarcodeBeginPos = " + std::to_string(beginPos));
  LogInfo("[UnfiscalPrint]: BarcodeBeginLength = " + std::to_string(beginLen));
  if (beginPos <= 0) return;
  int32_t endPos = PosFrom(end, Text, beginPos + beginLen);
  LogInfo("[UnfiscalPrint]: BarcodeEndPos = " + std::to_string(endPos));
  if (endPos <= beginPos) return;
  int32_t length = endPos - beginPos - beginLen;
  LogInfo("[UnfiscalPrint]: BarcodeLength = " + std::to_string(length));
  if (length <= 0) return;
  Value = Text.substr(static_cast<size_t>(beginPos - 1 + beginLen), static_cast<size_t>(length));
  Text = ReplaceAllText(Text, begin + Value + end, "");
  Value = TrimBlanks(Value);
  LogInfo("[UnfiscalPrint]: Text = " + Text);
  LogInfo("[UnfiscalPrint]: BarcodeValue = " + Value);
}

}  // namespace

int32_t UnfiscalPrint(TFiscRegDriver* Driver, const std::string& Text, const std::string& BarcodeValue,
                      int32_t CutAfter) {
  if (!Driver) return 999;
  if (BridgeState().CutAfterPrint) CutAfter = 1;
  try {
    WaitForBusy(Driver, "UnfiscalPrint");
    if (!Driver->ZFKUnfiscalPrint) return 999;
    LogInfo("[UnfiscalPrint]: ZFKUnfiscalPrint is ready");
    SleepFRSleep(Driver);
    std::string text = ReplaceAllText(Text, Driver->EscCut, "");
    std::string barcode = BarcodeValue;
    if (IsBlankText(barcode) && Driver->EscBarcodeEnable) TakeMarkedBarcode(Driver, text, barcode);
    std::string barCodeElement = IsBlankText(barcode) ? std::string() : BarCodeElement(Driver, barcode);
    LogInfo("[UnfiscalPrint]: Begin Build UnfiscalXML");
    std::string logo = Driver->IsUnfiscalPrintLogo ? FillTemplate(kLogo, {{"LogoName", Driver->LogoName}}) : "";
    std::string block = FillTemplate(kUnfiscalBlock, {{"CutAfter", std::to_string(CutAfter)},
                                                      {"Logo", logo},
                                                      {"Text", text},
                                                      {"BarCode", barCodeElement}});
    LogInfo("[UnfiscalPrint]: End Build UnfiscalXML");
    LogInfo("[UnfiscalPrint]: UnfiscalXML = " + block);
    int32_t code = Driver->ZFKUnfiscalPrint(1, zplat::GetEnv()->AnsiToUtf8(block).c_str(), 0);
    LogInfo("[UnfiscalPrint]: ZFKUnfiscalPrintResult = " + std::to_string(code));
    Driver->LastResultText = std::to_string(code);
    return code;
  } catch (...) {
    std::string msg = CaughtMessage();
    LogError("[UnfiscalPrint]: " + msg);
    Driver->LastResultText = msg;
    return 999;
  }
}

int32_t UnfiscalPrintPreparedXML(TFiscRegDriver* Driver, const std::string& XML) {
  static const std::string tag = "[UnfiscalPrintPreparedXML]";
  if (!Driver) return 999;
  try {
    WaitForBusy(Driver, "UnfiscalPrintPreparedXML");
    if (!Driver->ZFKUnfiscalPrint) return 999;
    LogInfo(tag + ": ZFKUnfiscalPrint is ready");
    SleepFRSleep(Driver);
    LogInfo(tag + ": UnfiscalXML = " + XML);
    int32_t code = Driver->ZFKUnfiscalPrint(1, zplat::GetEnv()->AnsiToUtf8(XML).c_str(), 0);
    LogInfo(tag + ": ZFKUnfiscalPrintResult = " + std::to_string(code));
    Driver->LastResultText = std::to_string(code);
    return code;
  } catch (...) {
    std::string msg = CaughtMessage();
    LogError(tag + ": " + msg);
    Driver->LastResultText = msg;
    return 999;
  }
}

int32_t UnfiscalPrintPreparedXMLCurrent(const std::string& XML) {
  return UnfiscalPrintPreparedXML(GetCurrentDriver(), XML);
}

namespace {

// The opening lines of `PrintLine` and `PrintText`: the argument, the host's string and the cut it asks for.
int32_t StartPrintCall(const std::string& Tag, const std::string& ArgName, const char* Arg, const char* ParamStr) {
  int32_t enableCut = CutFromCmd(Str(ParamStr));
  LogInfo(Tag + ": " + ArgName + " = " + Str(Arg));
  LogInfo(Tag + ": ParamStr = " + Str(ParamStr));
  LogInfo(Tag + ": EnableCut = " + std::to_string(enableCut));
  return enableCut;
}

// Plain text as one block, its markup printed as it is; the code becomes the last result text.
int32_t PrintPlain(TFiscRegDriver* Driver, const std::string& Tag, const std::string& Text, int32_t EnableCut) {
  int32_t code = UnfiscalPrint(Driver, Text.empty() ? Text : CDataWrap(Text), "", EnableCut);
  LogInfo(Tag + ": ZFKUnfiscalPrintResult = " + std::to_string(code));
  Driver->LastResultText = std::to_string(code);
  return code;
}

}  // namespace

int32_t DoPrintLine(TFiscRegDriver* Driver, const char* ALine, const char* ParamStr) {
  if (!Driver || !Driver->Initialized) return 999;
  try {
    int32_t enableCut = StartPrintCall("[PrintLine]", "ALine", ALine, ParamStr);
    std::string line = TrimBlanks(Str(ALine));
    if (HasCutMarker(Driver, line)) enableCut = 1;
    return PrintPlain(Driver, "[PrintLine]", line, enableCut);
  } catch (...) {
    std::string msg = CaughtMessage();
    LogError("[PrintLine]: " + msg);
    Driver->LastResultText = msg;
    return 999;
  }
}

int32_t DoPrintText(TFiscRegDriver* Driver, const char* ASeq, const char* ParamStr) {
  if (!Driver || !Driver->Initialized) return 999;
  int32_t result = 999;
  try {
    int32_t enableCut = StartPrintCall("[PrintText]", "ASeq", ASeq, ParamStr);
    std::string text = TrimBlanks(Str(ASeq));
    if (PrintTextAsPreparedXml(text, result)) return result;
    if (HasCutMarker(Driver, text)) {
      LogInfo("[PrintText]: Find: " + Driver->EscCut);
      return EscCutParserAndTextSendToFR(Driver, text);
    }
    return PrintPlain(Driver, "[PrintText]", text, enableCut);
  } catch (...) {
    std::string msg = CaughtMessage();
    LogError("[PrintText]: " + msg);
    Driver->LastResultText = msg;
    return result;
  }
}

bool PrintTextAsPreparedXml(const std::string& Text, int32_t& Result) {
  try {
    pugi::xml_document doc;
    // A text without any element (empty, a bare declaration, comments) is no block, and no failed load.
    const bool hasRoot = LoadXmlDocumentOrNone(doc, Text);
    LogDetail("PrintTextAsPreparedXml : XML load true");
    pugi::xml_node root = doc.document_element();
    if (!hasRoot || std::string(root.name()) != "Unfiscal") return false;
    if (BridgeState().CutAfterPrint) {
      pugi::xml_attribute cut = root.attribute("CutAfter");
      if (!cut) cut = root.append_attribute("CutAfter");
      cut.set_value("1");
    }
    Result = UnfiscalPrintPreparedXMLCurrent(XmlDocumentText(doc));
    return true;
  } catch (const std::exception& e) {
    std::string text;
    HandleDBException("PrintTextAsPreparedXml", &e, text);
    return false;
  }
}

int32_t EscCutParserAndTextSendToFR(TFiscRegDriver* Driver, const std::string& Text) {
  try {
    const std::string& marker = Driver->EscCut;
    const std::string upper = UpperCase(Text);
    const int32_t length = static_cast<int32_t>(Text.size());
    int32_t start = 1, pos = 0, lastCode = 0;
    bool last = false;
    for (int piece = 0; piece < kMaxPieces && !last; ++piece) {
      pos = PosFrom(marker, upper, pos + 1);
      if (pos == 0) {
        pos = length + 1;
        last = true;
      }
      std::string oneString = pos > start ? Text.substr(static_cast<size_t>(start - 1), static_cast<size_t>(pos - start))
                                          : std::string();
      start = pos + static_cast<int32_t>(marker.size());
      if (!oneString.empty()) {
        oneString = CDataWrap(TrimBlanks(oneString));
        lastCode = UnfiscalPrint(Driver, oneString, "", 1);
        Driver->LastResultText = std::to_string(lastCode);
      }
      LogInfo("[EscCutParserAndTextSendToFR]: OneString = " + oneString);
      LogInfo("[EscCutParserAndTextSendToFR]: UnfiscalPrintResult = " + std::to_string(lastCode));
    }
    return lastCode;
  } catch (...) {
    LogError("[EscCutParserAndTextSendToFR]: " + CaughtMessage());
    return 999;
  }
}

int32_t DoDisc_OR_Prem(double Sum, int32_t SumItem, const char* Code, const char* Name, const char* ParamStr) {
  LogInfo("[Disc_OR_Prem]: Sum = " + ParamFloatToStr(Sum));
  LogInfo("[Disc_OR_Prem]: SumItem = " + std::to_string(SumItem));
  LogInfo("[Disc_OR_Prem]: Code = " + Str(Code));
  LogInfo("[Disc_OR_Prem]: Name = " + Str(Name));
  LogInfo("[Disc_OR_Prem]: ParamStr = " + Str(ParamStr));
  return 0;
}
