// A receipt from the host: the parameter strings, texts and numbers of its opening, items and closing (a
// sale or a return), and the lower driver's answers to the documents sent.
#include <string>
#include <vector>

#include "fuzz/BridgeHost.h"

using zvfuzz::Answers;

namespace {

// Money and quantities as a host sends them: mostly restaurant-sized, sometimes a barcode typed into the
// quantity or a wholesale line (whole kopecks up to 2^56, so that quantity times price passes 64 bits),
// sometimes anything at all.
double Number(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange<int>(0, 2)) {
    case 0:
      return in.ConsumeFloatingPoint<double>();
    case 1: {
      const int64_t limit = int64_t{1} << in.ConsumeIntegralInRange<int>(0, 56);
      return static_cast<double>(in.ConsumeIntegralInRange<int64_t>(-limit, limit)) / 100.0;
    }
    default:
      return in.ConsumeIntegralInRange<int32_t>(-100000, 10000000) / 1000.0;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  Answers = zvfuzz::DriverAnswers{};
  Answers.Result = in.ConsumeIntegralInRange<int32_t>(-1, 2);
  zvfuzz::TakeRecord(in, Answers.Status);
  Answers.Status.NotReady = 0;
  Answers.XmlSet = in.ConsumeBool();
  Answers.XmlSize = in.ConsumeIntegralInRange<int32_t>(-1, 256);
  Answers.Xml = in.ConsumeRandomLengthString(256);

  std::string open = in.ConsumeRandomLengthString(128);
  (void)BeginFiscalReceipt(open.c_str());
  int items = in.ConsumeIntegralInRange<int>(0, 4);
  for (int i = 0; i < items; ++i) {
    std::string description = in.ConsumeRandomLengthString(32);
    std::string unit = in.ConsumeRandomLengthString(8);
    std::string params = in.ConsumeRandomLengthString(128);
    double quantity = Number(in);
    double price = Number(in);
    int32_t vat = in.ConsumeIntegralInRange<int32_t>(-1, 8);
    int32_t section = in.ConsumeIntegralInRange<int32_t>(-1, 20);
    (void)PrintReceiptItem(description.c_str(), quantity, price, vat, unit.c_str(), section, params.c_str());
  }
  bool sale = in.ConsumeBool();
  double sums[5];
  for (double& s : sums) s = Number(in);
  std::string close = in.ConsumeRemainingBytesAsString();
  if (sale)
    (void)EndFiscalReceipt(sums[0], sums[1], sums[2], sums[3], sums[4], close.c_str());
  else
    (void)ReturnGoods(sums[0], sums[1], sums[2], sums[3], sums[4], close.c_str());
  // Whatever is left open goes, so that each input starts from no receipt.
  (void)ResetReceipt(open.c_str());
  (void)ResetReceipt(close.c_str());
  return 0;
}
