// The lower driver's answers to the reports: the status record and the answer text it points to.
#include <string>

#include "fuzz/BridgeHost.h"

using zvfuzz::Answers;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  zvfuzz::TakeStatusAnswer(in);
  int which = in.ConsumeIntegralInRange<int>(0, 2);
  std::string params = in.ConsumeRandomLengthString(64);
  Answers.Xml = in.ConsumeRemainingBytesAsString();
  if (which == 0) (void)PrintXReport(params.c_str());
  if (which == 1) (void)PrintZReport(params.c_str());
  if (which == 2) (void)PrintOpenShiftReport(params.c_str());
  return 0;
}
