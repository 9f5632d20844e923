// The correction receipt: a template file beside the library with "{{Name}}" placeholders, filled from the
// host's parameter string.
#include <string>

#include "fuzz/BridgeHost.h"

using zvfuzz::Answers;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  Answers = zvfuzz::DriverAnswers{};
  Answers.Result = in.ConsumeIntegralInRange<int32_t>(-1, 2);
  std::string params = in.ConsumeRandomLengthString(256);
  zvfuzz::WriteHostFile("CorrectionReceiptXML.xml", in.ConsumeRemainingBytesAsString());
  (void)PrintCorrectionReceipt(params.c_str());
  return 0;
}
