// The host's Command: any parameter string in a buffer of the host's, and the lower driver's and the
// marking-check library's answers to what the commands send (the marking check, the order creation, the
// global id, the serial number, the control tape).
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/BridgeHost.h"

using zvfuzz::Answers;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  Answers = zvfuzz::DriverAnswers{};
  zvfuzz::TakeStatusAnswer(in);
  Answers.Xml = in.ConsumeRandomLengthString(512);
  Answers.MarkingAnswerSet = in.ConsumeBool();
  Answers.MarkingAnswer = in.ConsumeRandomLengthString(256);
  std::string params = in.ConsumeRemainingBytesAsString();
  params = params.substr(0, params.find('\0'));
  // The host's buffer sized by the README's rule, for the command that sets the most: its own string, the
  // zero byte, and CHECKMARKING's "&Result=" and "&Message=" with at most 255 characters each. Whatever the
  // answers hold, nothing may be written past it.
  std::vector<char> buffer(params.size() + 1 + (8 + 255) + (9 + 255), '\0');
  std::memcpy(buffer.data(), params.data(), params.size());
  (void)Command(buffer.data());
  // A command that opened a receipt leaves it open: each input starts from none.
  (void)ResetReceipt(params.c_str());
  return 0;
}
