// The head that every fiscal document of the bridge begins with, and the test of a stored document's type.
//
// The head is the `FiscalDocument` start tag and the `Header` element: restaurant, operator, station, the
// receipt's header text block and the host's custom properties. Receipts (opening), reports, order
// creation and the marking-check document build it; the last three state their differences against it.
// The operator values come from the host's "CASHIERID", "CASHIERCODE" and "CASHIERNAME", escaped once,
// or else from the driver settings, which are stored escaped already; "CASHIERINN" goes in as sent.
// Texts are 8-bit windows-1251.
#pragma once

#include <string>

#include "bridge/xml/DocumentTime.h"

class TFiscRegDriver;

// The host's value of Key escaped once when the host gives the key, else the driver's Default, which is
// stored escaped already.
std::string HostOrDefault(const std::string& ParamStr, const char* Key, const std::string& Default);

// The operator as the documents name it.
struct TOperatorValues {
  std::string Id, Code, Name;  // ready for an attribute value
  std::string INN;             // the host's "CASHIERINN" exactly as sent
};
TOperatorValues GetOperatorValues(TFiscRegDriver* Driver, const std::string& ParamStr);

// `<Operator Id=".." Code=".." Name=".." TaxPayerIdNum=".."/>`, as the head and the receipt's order
// element write it.
std::string OperatorElement(const TOperatorValues& Operator);

// `<FiscalDocument DocType="«DocType»" Options=""><Header>...</Header>`: the restaurant and station from the
// driver settings, the logo when `IsPrintLogo` is set, the header text (stored CDATA-wrapped) and
// CustomProperties (the `CustomProperties` element of the host's e-mail and phone).
std::string FiscalDocumentHead(TFiscRegDriver* Driver, const std::string& DocType, const TOperatorValues& Operator,
                               const std::string& CustomProperties);

// The `DocType` attribute of the document's `FiscalDocument` start tag; "" when there is none or the tag
// does not parse. Never raises.
void GetFiscalDocType(const std::string& XML, std::string& DocType);
// Whether that type is "Receipt", letter case ignored.
bool IsReceiptDocument(TFiscRegDriver* Driver, const std::string& XML);

// The link from a cancelling document to the receipt it cancels; GuidGap is the blanks before its Guid
// attribute (two in the head, one in the closing's cancellation block).
std::string LinkReceiptElement(const std::string& ReceiptNum, const std::string& CheckNum, const std::string& Instance,
                               const std::string& OrderExtNo, const char* GuidGap);
