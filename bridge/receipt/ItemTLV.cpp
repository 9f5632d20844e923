#include "bridge/receipt/ItemTLV.h"

#include "bridge/BridgeLog.h"
#include "bridge/BridgeState.h"
#include "bridge/driver/ErrorText.h"
#include "bridge/driver/Zolvane.h"
#include "bridge/hostdb/DBLookups.h"
#include "bridge/hostdb/HostAttach.h"
#include "bridge/receipt/DocumentHead.h"
#include "bridge/receipt/Marking.h"
#include "bridge/xml/XmlText.h"
#include "support/DesX.h"
#include "support/QELFiles.h"
#include "support/QELParamStr.h"
#include "support/QELstr.h"

using bridgelog::CaughtMessage;
using bridgelog::LogDetail;
using bridgelog::LogError;
using bridgelog::LogInfo;

namespace {

constexpr char kNoCommittentINN[] = "Для коммитента не заполнено поле ИНН";

// The companions of the weighed item's TLV 1162 when the driver file gives none.
constexpr char kDefaultTLV1191[] = "<TLVSTR Id=\"1191\" Value=\"mode=horeca\"/>";
constexpr char kDefaultTLV1260[] =
    "<STLV Id=\"1260\"><TLVSTR Id=\"1262\" Value=\"030\"/><TLVSTR Id=\"1263\" Value=\"26.03.2022\"/><TLVSTR "
    "Id=\"1264\" Value=\"477\"/><TLVSTR Id=\"1265\" Value=\"mode=horeca\"/></STLV>";

constexpr char kAgentKindSQL[] =
    "select strtointdef(d.code, 0) as code from operations o join d_document d on d.id = o.ffd_agentkind "
    "where d.enabled = 1 and o.id = :operation";

// Upper-case hexadecimal of a non-negative number, "0" in front up to 12 digits.
std::string FormatHex12(int64_t Value) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  uint64_t v = static_cast<uint64_t>(Value);
  do {
    hex.insert(hex.begin(), kDigits[v & 15]);
    v >>= 4;
  } while (v != 0);
  if (hex.size() < 12) hex.insert(0, 12 - hex.size(), '0');
  return hex;
}

}  // namespace

std::string GetRawTLVAttribute(int32_t TagId, const std::string& Default) {
  return IniReadString(BridgeState().FiscRegIniFileName, "RawTLVAttributes", std::to_string(TagId), Default);
}

std::string FirstNonEmpty(const std::string& A, const std::string& B) { return A.empty() ? B : A; }

std::string getFfdValue(const std::string& NodeCode, const std::string& NodeId, const std::string& ParamStr) {
  std::string result;
  if (WithOutDB()) return result;
  if (NodeCode == "TLVU08" && NodeId == "1222") {
    TixDB* db = GetDB();
    if (!db) return result;
    std::unique_ptr<TIBTransaction> transaction = db->CreateTransaction();
    std::unique_ptr<TIBQuery> query = db->MakeQuery(kAgentKindSQL, transaction.get());
    query->ParamByName("operation").SetString(GetParamStr(ParamStr, "operation", "0"));
    query->Open();
    std::string code = query->FieldByName("code").AsString();
    if (!code.empty() && code != "0") result = code;
  }
  LogDetail("getFfdValue: NodeCode=" + NodeCode + "; NodeId=" + NodeId + "; ResultValue=" + result + ";");
  return result;
}

std::string CommittentTLV(const std::string& ParamStr) {
  std::string committent = GetParamStr(ParamStr, "COMMITTENT_DATA", "");
  if (GetParamInt(committent, "USE_COMMITTENT", 0) != 1) return "";
  std::string phones = FirstNonEmpty(FirstNonEmpty(GetParamStr(committent, "PHONE1", ""),
                                                   GetParamStr(committent, "PHONE2", "")),
                                     GetParamStr(committent, "PHONES", ""));
  std::string inn = TrimBlanks(GetParamStr(committent, "INN", ""));
  if (inn.empty()) {
    SetNonFiscalError(kNoCommittentINN);
    throw Exception(kNoCommittentINN);
  }
  if (inn.size() < 12) inn.append(12 - inn.size(), ' ');
  std::string tlv;
  std::string agentKind = getFfdValue("TLVU08", "1222", ParamStr);
  if (!agentKind.empty()) tlv += "   <TLVU08 Id=\"1222\" Value=\"" + agentKind + "\"/>";
  std::string name = XmlEscape(FirstNonEmpty(GetParamStr(committent, "name", ""), GetParamStr(committent, "fullname", "")));
  tlv += "   <TLVSTR Id=\"1226\" Value=\"" + inn + "\"/>   <STLV Id=\"1224\"> \t\t<TLVSTR Id=\"1171\" Value=\"" + phones +
         "\"/> \t\t<TLVSTR Id=\"1225\" Value=\"" + name + "\"/> \t</STLV>";
  return tlv;
}

TMarkingTLV MarkingTLV(TFiscRegDriver* Driver, const std::string& MarkCode, const std::string& MarkData,
                       bool Weighed, const std::string& Document, const std::string& Description) {
  TMarkingTLV out;
  bool gtinOnly = static_cast<int32_t>(MarkData.size()) == Driver->GtinLen && Weighed;
  if (MarkCode.empty() && !gtinOnly) return out;
  try {
    std::string gtin = MarkCode.substr(0, 14);
    if (gtin.size() < 14) gtin = MarkData;
    std::string serial = MarkCode.size() > 14 ? MarkCode.substr(14) : std::string();
    LogInfo("TRUEMARK_CODE_GTIN=" + gtin + "; TRUEMARK_CODE_code=" + serial);
    std::string gtinHex = FormatHex12(StrToInt64Ex(gtin));
    if (TrimBlanks(serial).empty() && Weighed) {
      out.NoOnline = "1";
      out.RawTLV = "<TLVBIN Id=\"1162\" Value=\"490E" + gtinHex + "\"/>" + GetRawTLVAttribute(1191, kDefaultTLV1191) +
                   GetRawTLVAttribute(1260, kDefaultTLV1260);
    } else {
      out.RawTLV = "<TLVBIN Id=\"1162\" Value=\"444D" + gtinHex + StrToHexStr(serial, 12) + "\"/>";
      if (IsReceiptDocument(Driver, Document)) out.RawTLV += CheckMarkingAccessMode(MarkData, Description);
    }
  } catch (...) {
    LogError("Error: " + CaughtMessage());
    throw;
  }
  return out;
}

std::string MarkingDataElement(const std::string& MarkData, bool Weighed, const std::string& NoOnline) {
  if (TrimBlanks(MarkData).empty()) return "";
  return std::string(" <MarkingData ") + (Weighed ? " EstimatedStatus=\"2\" " : "") + "  Value=\"" +
         Base64Encode(MarkData) + "\"  NoOnline=\"" + NoOnline + "\"/>";
}
