// The lower driver's answers to the reports: the status record and the answer text it points to.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <string>
#include <vector>

#include "fuzz/BridgeHost.h"

using zvfuzz::Answers;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  std::vector<uint8_t> record = in.ConsumeBytes<uint8_t>(sizeof(ZFKStatus));
  record.resize(sizeof(ZFKStatus));
  std::memcpy(&Answers.Status, record.data(), sizeof(ZFKStatus));
  Answers.Result = in.ConsumeIntegral<int32_t>();
  Answers.XmlSet = in.ConsumeBool();
  Answers.XmlSize = in.ConsumeIntegralInRange<int32_t>(-2, 64);
  int which = in.ConsumeIntegralInRange<int>(0, 2);
  std::string params = in.ConsumeRandomLengthString(64);
  Answers.Xml = in.ConsumeRemainingBytesAsString();
  if (which == 0) (void)PrintXReport(params.c_str());
  if (which == 1) (void)PrintZReport(params.c_str());
  if (which == 2) (void)PrintOpenShiftReport(params.c_str());
  return 0;
}
