/*
 * Fills a template read from disk by plain text replacement and hands it to the lower driver,
 * logging each stage on the way. The result starts at 999 and changes only when the send returns a
 * code, so early exits and caught errors need no handling of their own. All replacements work on
 * the same growing text, so a value can bring in a placeholder that a later pair or a station
 * setting fills.
 */
#include "bridge/print/CorrectionReceipt.h"

#include "bridge/BridgeLog.h"
#include "bridge/BridgeState.h"
#include "bridge/driver/DriverFile.h"
#include "bridge/driver/FiscalDocument.h"
#include "bridge/driver/Zolvane.h"
#include "platform/Env.h"
#include "support/QELCase.h"
#include "support/QELParamStr.h"
#include "support/QELstr.h"

using bridgelog::CaughtMessage;
using bridgelog::LogError;
using bridgelog::LogInfo;

namespace {

constexpr char kTag[] = "[PrintCorrectionReceipt]: ";

std::string Placeholder(const std::string& Name) { return "{{" + Name + "}}"; }

}  // namespace

int32_t DoPrintCorrectionReceipt(TFiscRegDriver* Driver, const char* ParamStr) {
  const std::string tag = kTag;
  int32_t result = 999;
  const std::string params = ParamStr ? ParamStr : "";
  try {
    LogInfo(tag + "ParamStr = " + params);
    if (!Driver) return result;
    const std::string fileName = BridgeState().ModuleNameDir + zplat::kPathDelim + kCorrectionReceiptFile;
    LogInfo(tag + "FileName = " + fileName);
    std::string bytes;
    // A template that cannot be opened ends in the handler below, before anything is sent.
    int32_t size = ReadWholeFile(fileName, &bytes);
    LogInfo(tag + "CorrectionReceiptBufXML Size = " + std::to_string(size));
    // The conversion comes before the filling because the host's values are 8-bit text already and
    // must not pass through it.
    std::string document = zplat::GetEnv()->Utf8ToAnsi(bytes);
    LogInfo(tag + "CorrectionReceiptXML = " + document);
    // The keys and their values are taken in one pass: a host string of thousands of keys must not be
    // scanned again for each of them.
    for (const auto& [key, value] : ParamPairs(params)) {
      LogInfo(tag + "Param = " + key + "; Val = " + value);
      document = ReplaceAllText(document, Placeholder(key), value);
    }
    // The station settings come last, so a host key such as `stationid` has already taken its
    // placeholder.
    const std::pair<const char*, const std::string*> station[] = {
        {"StationId", &Driver->StationId}, {"StationCode", &Driver->StationCode}, {"StationName", &Driver->StationName}};
    for (const auto& [name, value] : station) {
      LogInfo(tag + name + " = " + *value);
      document = ReplaceAllText(document, Placeholder(name), *value);
    }
    LogInfo(tag + "Modified CorrectionReceiptXML = " + document);
    if (Driver->ZFKFiscalDocument) {
      ZFKStatus status;
      int32_t code = SendFiscalDocument(Driver, document, status);
      LogInfo(tag + "ZFKFiscalDocumentResult = " + std::to_string(code));
      result = code;
    }
  } catch (...) {
    LogError(tag + CaughtMessage());
    result = 999;
  }
  return result;
}
