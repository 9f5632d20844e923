// The correction-receipt benchmark: host strings of 1,000, 10,000 and 20,000 keys through the built
// library's `PrintCorrectionReceipt` against the simulated register (the default log), each beside a floor
// measured in the same run. The floor is what no implementation can avoid: the template read, one pass
// over the host's string, the filled document, and the same log bytes written with plain write calls.
//
// Usage: correction_bench <library> <simulated register> [work folder]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "standins/simfr/Module.h"
#include "tests/BenchFolder.h"
#include "tests/kit/Journal.h"
#include "tests/kit/TestFolder.h"
#include "zolvane/Zolvane.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

const char kTemplate[] = "<Correction First=\"{{K1}}\" Last=\"{{KLAST}}\" Station=\"{{StationName}}\"/>";

// The floor of one call: the template read, the host's string walked once pair by pair with the two
// placeholders filled, the document compared with what the register received, and the log bytes one line
// per write.
bool Floor(const fs::path& dir, const std::string& params, const std::string& sent, const std::string& log,
           std::FILE* logFile) {
  std::string document = zvtest::ReadFileBytes((dir / "CorrectionReceiptXML.xml").string());
  std::string first, last;
  for (size_t amp = params.find('&'); amp != std::string::npos;) {
    size_t eq = params.find('=', amp);
    size_t next = params.find('&', eq);
    std::string value = params.substr(eq + 1, (next == std::string::npos ? params.size() : next) - eq - 1);
    if (first.empty()) first = value;
    last = value;
    amp = next;
  }
  document.replace(document.find("{{K1}}"), 6, first);
  document.replace(document.find("{{KLAST}}"), 9, last);
  document.replace(document.find("{{StationName}}"), 15, "Abonement");
  zvbench::WriteLogLines(log, logFile);
  return document == sent;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <library> <simulated register> [work folder]\n", argv[0]);
    return 2;
  }
  fs::path dir = argc > 3 ? fs::path(argv[3]) : fs::temp_directory_path() / "zv-correction-bench";
  std::error_code ec;
  std::string lib = zvbench::LayOutFolder(dir, argv[1], argv[2]);
  zvtest::WriteFileBytes((dir / "CorrectionReceiptXML.xml").string(), kTemplate);

  auto module = std::make_unique<simfr::Module>((dir / lib).string());
  auto init = module->Loaded() ? module->Get<decltype(&::Init)>("Init") : nullptr;
  auto correction =
      module->Loaded() ? module->Get<decltype(&::PrintCorrectionReceipt)>("PrintCorrectionReceipt") : nullptr;
  if (!init || !correction || !init()) {
    std::fprintf(stderr, "cannot load and initialise %s\n", (dir / lib).string().c_str());
    return 1;
  }
  std::FILE* floorLog = std::fopen((dir / "floor" / "floor.log").string().c_str(), "ab");

  std::printf("%8s %14s %14s %8s\n", "keys", "library (ms)", "floor (ms)", "ratio");
  int status = 0;
  for (int keys : {1000, 10000, 20000}) {
    std::string params;
    for (int i = 1; i <= keys; ++i)
      params += "&" + (i == keys ? std::string("KLast") : "k" + std::to_string(i)) + "=v" + std::to_string(i);
    std::string logBefore = zvbench::LogBytes(dir);
    fs::remove(dir / "fr.journal", ec);
    Clock::time_point t0 = Clock::now();
    bool ok = correction(params.c_str()) == 0;
    Clock::duration library = Clock::now() - t0;

    std::string sent;
    for (const zvtest::JournalEntry& e : zvtest::ParseJournal(zvtest::ReadFileBytes((dir / "fr.journal").string())))
      if (e.Call == "ZFKFiscalDocument") sent = e.Text("Document");
    std::string log = zvbench::LogBytes(dir).substr(logBefore.size());
    t0 = Clock::now();
    ok = Floor(dir, params, sent, log, floorLog) && ok;
    Clock::duration floor = Clock::now() - t0;
    if (!ok) status = 1;
    std::printf("%8d %14.2f %14.2f %8.2f\n", keys, Seconds(library) * 1000, Seconds(floor) * 1000,
                Seconds(library) / std::max(Seconds(floor), 1e-9));
  }
  if (floorLog) std::fclose(floorLog);
  if (status) std::printf("some documents were not filled as the floor fills them\n");
  module.reset();
  return status;
}
