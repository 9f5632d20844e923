// The chief header of bridge/print/, what the register prints outside a receipt and the host's commands:
// here the non-fiscal printing; beside it the reports (Reports.h), the order creation (CreateOrder.h), the
// correction receipt (CorrectionReceipt.h) and the host's general-purpose entry `Command` (Command.h).
//
// Non-fiscal printing: free text, single lines, paper cuts and barcodes, each sent to the lower driver as
// one `Unfiscal` block through `ZFKUnfiscalPrint`.
//
// `UnfiscalPrint` builds and sends a block; `UnfiscalPrintPreparedXML` sends a block that the host composed
// itself. The exports `PrintLine` and `PrintText` run `DoPrintLine` and `DoPrintText` on the current driver;
// the host commands print text, cut the paper and print barcodes with the same routines. In plain text the
// driver's cut marker (`EscCut`) asks for a cut and is never printed, and a value between the barcode
// markers (`BarcodeBegin`, `BarcodeEnd`) is printed as a barcode below the text. Under the process-wide
// `CutAfterPrint` every block built here cuts. Nothing here lets an error out: each routine answers 999
// instead and leaves the reason in the driver's last result text. Texts are 8-bit windows-1251.
#pragma once

#include <cstdint>
#include <string>

class TFiscRegDriver;

// The lower driver's code, 999 on failure (also without `ZFKUnfiscalPrint`: nothing is sent then).
int32_t UnfiscalPrint(TFiscRegDriver* Driver, const std::string& Text, const std::string& BarcodeValue,
                      int32_t CutAfter);
// A finished block sent as it stands; the lower driver's code, 999 on failure.
int32_t UnfiscalPrintPreparedXML(TFiscRegDriver* Driver, const std::string& XML);
int32_t UnfiscalPrintPreparedXMLCurrent(const std::string& XML);

// The bodies of `PrintLine` and `PrintText`: 999 for a driver that is not initialised (or none), with
// nothing logged.
int32_t DoPrintLine(TFiscRegDriver* Driver, const char* ALine, const char* ParamStr);
int32_t DoPrintText(TFiscRegDriver* Driver, const char* ASeq, const char* ParamStr);

// True when Text is a well-formed document whose root is named "Unfiscal": it has then been sent, written
// out again with "CutAfter" forced to "1" under `CutAfterPrint`, and Result holds the print's result.
bool PrintTextAsPreparedXml(const std::string& Text, int32_t& Result);
// Text printed in pieces, one block with a cut after each, split at the cut marker (at most 255 pieces):
// the code of the last piece printed, 0 when none was, 999 on failure.
int32_t EscCutParserAndTextSendToFR(TFiscRegDriver* Driver, const std::string& Text);

// The receipt discount call of the host's interface: only logged; always 0.
int32_t DoDisc_OR_Prem(double Sum, int32_t SumItem, const char* Code, const char* Name, const char* ParamStr);
