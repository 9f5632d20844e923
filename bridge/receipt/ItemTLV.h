// The TLV parts of a receipt item: the committent (agent) block and the marking-code TLV 1162 with its
// companions, collected into the item's RawTLVAttributes element, and the marking data element. Used by
// the item writer (ReceiptItem.cpp) only.
#pragma once

#include <cstdint>
#include <string>

class TFiscRegDriver;

// The committent's TLVs of the nested "COMMITTENT_DATA" when its "USE_COMMITTENT" is 1, else "". A
// committent without "INN" sets the pending non-fiscal error and raises.
std::string CommittentTLV(const std::string& ParamStr);

// What the marking step gives the item.
struct TMarkingTLV {
  std::string RawTLV;        // TLV 1162 and its companions (or the marking check's fragment)
  std::string NoOnline = "0";
};
// The marking-code TLV for MarkCode ("FFD_TRUEMARK_CODE") and MarkData ("trueMarkData"): the 490E form for a
// weighed item without serial part, else the 444D form followed, in a "Receipt" document, by the
// permit-mode check's fragment. Nothing when neither applies. Raises on a GTIN that is not a number and
// when the marking check refuses the code.
TMarkingTLV MarkingTLV(TFiscRegDriver* Driver, const std::string& MarkCode, const std::string& MarkData,
                       bool Weighed, const std::string& Document, const std::string& Description);

// The driver file's XML for a companion TLV (section "RawTLVAttributes" of the driver file read last), or
// Default.
std::string GetRawTLVAttribute(int32_t TagId, const std::string& Default);
// The agent kind (TLV 1222) of the host's "operation" from the database; "" in database-less mode, for
// any other node, or when the operation has none. Database errors reach the caller.
std::string getFfdValue(const std::string& NodeCode, const std::string& NodeId, const std::string& ParamStr);
// A when it is not empty, else B.
std::string FirstNonEmpty(const std::string& A, const std::string& B);

// ` <MarkingData ... Value="«Base64»"  NoOnline="«NoOnline»"/>`, or "" for blank marking data.
std::string MarkingDataElement(const std::string& MarkData, bool Weighed, const std::string& NoOnline);
