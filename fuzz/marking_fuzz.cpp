// The marking-check library's answer to a permit-mode check, and the marking data it is asked about.
#include <string>

#include "bridge/receipt/Marking.h"
#include "fuzz/BridgeHost.h"

using zvfuzz::Answers;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  Answers = zvfuzz::DriverAnswers{};
  Answers.MarkingAnswerSet = in.ConsumeProbability<float>() < 0.95f;
  std::string mark = in.ConsumeRandomLengthString(64);
  std::string description = in.ConsumeRandomLengthString(32);
  Answers.MarkingAnswer = in.ConsumeRemainingBytesAsString();
  try {
    (void)CheckMarkingAccessMode(mark, description);
  } catch (...) {
    // A refusal or an unreadable answer is the check's answer.
  }
  return 0;
}
