// Text for non-fiscal printing from the host: prepared Unfiscal blocks, plain text with cut and barcode
// markers, single lines.
#include <string>

#include "fuzz/BridgeHost.h"

using zvfuzz::Answers;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  Answers = zvfuzz::DriverAnswers{};
  Answers.Result = in.ConsumeIntegralInRange<int32_t>(-1, 2);
  std::string params = in.ConsumeRandomLengthString(64);
  std::string text = in.ConsumeRemainingBytesAsString();
  (void)PrintText(text.c_str(), params.c_str());
  (void)PrintLine(text.c_str(), params.c_str());
  return 0;
}
