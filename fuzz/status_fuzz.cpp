// The lower driver's status record, any bytes in it, read by every export that asks for the status.
#include <cstdlib>
#include <cstring>

#include "fuzz/BridgeHost.h"

using zvfuzz::Answers;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  zvfuzz::TakeStatusAnswer(in);
  Answers.Xml = in.ConsumeRemainingBytesAsString();

  (void)GetPaperStatus();
  (void)GetLastDocNumberFromDrv();
  char warning[91 + 16];
  std::memset(warning, 0x7F, sizeof warning);
  if (GetLastWarningMessage(warning) == 0 && std::memchr(warning, 0, 91) == nullptr) std::abort();
  ZFKStatus host{};
  host.Size = sizeof host;
  (void)GetZFKStatus(1, &host, 0x4000);
  (void)OpenDrawer(1);
  return 0;
}
