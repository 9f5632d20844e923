// The lower driver's logic-error record, any bytes in it, through the exports that give the error text.
#include <cstdlib>
#include <vector>

#include "fuzz/BridgeHost.h"

using zvfuzz::Answers;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  zvfuzz::TakeRecord(in, Answers.LogicError);
  Answers.Result = in.ConsumeIntegral<int32_t>();
  int32_t code = in.ConsumeIntegral<int32_t>();

  // The length the library answers is the length it writes.
  int32_t n = GetLastErrorMessageEx(nullptr);
  if (n < 0) std::abort();
  std::vector<char> text(static_cast<size_t>(n) + 1, '\x7F');
  if (GetLastErrorMessageEx(text.data()) != n || text[static_cast<size_t>(n)] != 0) std::abort();
  std::vector<char> buf(4096, '\x7F');
  int32_t m = GetErrorMessage(code, buf.data());
  if (m < 0 || static_cast<size_t>(m) >= buf.size() || buf[static_cast<size_t>(m)] != 0) std::abort();
  return 0;
}
