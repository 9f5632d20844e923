// The correction receipt: a fiscal document that the library does not compose. `DoPrintCorrectionReceipt`
// reads the template "CorrectionReceiptXML.xml" (UTF-8) beside the library, fills its "{{Name}}"
// placeholders (letter case ignored) from the host's parameter string in the order of its pairs and then
// with the driver's station settings, and sends the result with `ZFKFiscalDocument`. Nothing is added to
// the template and nothing of the answer is read; there is no busy wait and no pause. Used by the export
// `PrintCorrectionReceipt`.
#pragma once

#include <cstdint>

class TFiscRegDriver;

inline constexpr char kCorrectionReceiptFile[] = "CorrectionReceiptXML.xml";

// The lower driver's code; 999 without a driver, without `ZFKFiscalDocument`, or when the template cannot
// be read (nothing is sent then). The driver need not be initialised.
int32_t DoPrintCorrectionReceipt(TFiscRegDriver* Driver, const char* ParamStr);
