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
  // The host's buffer holds its string and room for what the commands write back, the answers included.
  std::vector<char> buffer(params.size() + 8 * (Answers.Xml.size() + Answers.MarkingAnswer.size()) + 4096, '\0');
  std::memcpy(buffer.data(), params.data(), params.size());
  (void)Command(buffer.data());
  // A command that opened a receipt leaves it open: each input starts from none.
  (void)ResetReceipt(params.c_str());
  return 0;
}
