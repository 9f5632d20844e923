// The receipt benchmark: receipts of 1, 100 and 1000 items through the built library against the simulated
// register ("FRSleep" 0, the default log), each size beside a floor measured in the same run. Each receipt
// ends as a host ends it: after the closing, the host asks for the document's global id with its final
// request, which takes the receipt instance off the list. The floor is
// what no implementation can avoid: the same instance-file reads and writes (the whole file read and
// written back for every item) and the same log bytes, written with plain write calls.
//
// Usage: receipt_bench <library> <simulated register> [work folder [items]]
// With items (1, 100 or 1000) only that size runs, on a receipt list that has not grown with the other sizes.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bridge/uKolfa_types.h"
#include "standins/simfr/TestFolder.h"
#include "tests/BenchFolder.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

struct Api {
  bool(ZFK_STDCALL* Init)();
  int32_t(ZFK_STDCALL* BeginFiscalReceipt)(const char*);
  int32_t(ZFK_STDCALL* PrintReceiptItem)(const char*, double, double, int32_t, const char*, int32_t, const char*);
  int32_t(ZFK_STDCALL* EndFiscalReceipt)(double, double, double, double, double, const char*);
  int32_t(ZFK_STDCALL* Command)(char*);
};

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The floor of one receipt: the head written, then per item the file read whole and written back one item
// longer, the closing's read and deletion, and the log bytes one line per write.
void Floor(const fs::path& file, const std::string& document, const std::string& log, std::FILE* logFile) {
  std::vector<size_t> cuts;
  for (size_t p = document.find("<Item "); p != std::string::npos; p = document.find("<Item ", p + 1)) cuts.push_back(p);
  size_t itemsEnd = document.rfind("</Item>");
  cuts.push_back(itemsEnd == std::string::npos ? document.size() : itemsEnd + 7);
  simfr::WriteFileBytes(file.string(), document.substr(0, cuts[0]));
  for (size_t i = 1; i < cuts.size(); ++i) {
    std::string text = simfr::ReadFileBytes(file.string());
    text.append(document, cuts[i - 1], cuts[i] - cuts[i - 1]);
    simfr::WriteFileBytes(file.string(), text);
  }
  simfr::ReadFileBytes(file.string());
  std::error_code ec;
  fs::remove(file, ec);
  zvbench::WriteLogLines(log, logFile);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <library> <simulated register> [work folder]\n", argv[0]);
    return 2;
  }
  fs::path dir = argc > 3 ? fs::path(argv[3]) : fs::temp_directory_path() / "zv-receipt-bench";
  std::error_code ec;
  std::string lib = zvbench::LayOutFolder(dir, argv[1], argv[2]);

  auto module = std::make_unique<simfr::Module>((dir / lib).string());
  if (!module->Loaded()) {
    std::fprintf(stderr, "cannot load %s\n", (dir / lib).string().c_str());
    return 1;
  }
  Api api{module->Get<decltype(api.Init)>("Init"), module->Get<decltype(api.BeginFiscalReceipt)>("BeginFiscalReceipt"),
          module->Get<decltype(api.PrintReceiptItem)>("PrintReceiptItem"),
          module->Get<decltype(api.EndFiscalReceipt)>("EndFiscalReceipt"),
          module->Get<decltype(api.Command)>("Command")};
  if (!api.Init || !api.BeginFiscalReceipt || !api.PrintReceiptItem || !api.EndFiscalReceipt || !api.Command) {
    std::fprintf(stderr, "%s lacks an export\n", lib.c_str());
    return 1;
  }
  if (!api.Init()) {
    std::fprintf(stderr, "Init failed\n");
    return 1;
  }
  std::FILE* floorLog = std::fopen((dir / "floor" / "floor.log").string().c_str(), "ab");

  std::printf("%8s %8s %14s %14s %8s\n", "items", "receipts", "library (ms)", "floor (ms)", "ratio");
  int status = 0;
  int only = argc > 4 ? std::atoi(argv[4]) : 0;
  for (int items : {1, 100, 1000}) {
    if (only && items != only) continue;
    int receipts = items == 1 ? 200 : items == 100 ? 20 : 3;
    Clock::duration library{}, floor{};
    for (int r = 0; r < receipts; ++r) {
      std::string params = "&ReceiptInstanceGUID={BENCH-" + std::to_string(items) + "-" + std::to_string(r) + "}";
      // The host's buffer for its final request, with room for the global id written back.
      std::string final = "&CMD=CURRENTGLOBALID" + params + "&isFinalRequest=1";
      final.resize(final.size() + 256, '\0');
      std::string logBefore = zvbench::LogBytes(dir);
      fs::remove(dir / "fr.journal", ec);
      Clock::time_point t0 = Clock::now();
      bool ok = api.BeginFiscalReceipt(params.c_str()) == 0;
      for (int i = 0; i < items; ++i)
        ok = api.PrintReceiptItem("Блюдо дня", 1.0 + i % 3, 12.34 + i % 7, 1, "шт", 1, params.c_str()) == 0 && ok;
      ok = api.EndFiscalReceipt(100000.0, 0, 0, 0, 0, params.c_str()) == 0 && ok;
      ok = api.Command(&final[0]) == 0 && ok;
      library += Clock::now() - t0;
      if (!ok) status = 1;

      // What the register received tells the floor what the instance file held.
      std::vector<simfr::JournalEntry> journal = simfr::ParseJournal(simfr::ReadFileBytes((dir / "fr.journal").string()));
      std::string document;
      for (const simfr::JournalEntry& e : journal)
        if (e.Call == "ZFKFiscalDocument") document = e.Text("Document");
      std::string log = zvbench::LogBytes(dir).substr(logBefore.size());
      t0 = Clock::now();
      Floor(dir / "floor" / "instance.xml", document, log, floorLog);
      floor += Clock::now() - t0;
    }
    std::printf("%8d %8d %14.2f %14.2f %8.2f\n", items, receipts, Seconds(library) * 1000, Seconds(floor) * 1000,
                Seconds(library) / std::max(Seconds(floor), 1e-9));
  }
  if (floorLog) std::fclose(floorLog);
  if (status) std::printf("some receipts failed\n");
  module.reset();
  return status;
}
