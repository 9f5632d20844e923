// The built library loaded and unloaded again and again in one process, as a host may do over a day.
//
//   load_cycles CYCLES [bare|database]
//
// Each cycle loads the library from a folder laid out as a host's, runs one shift (tests/LoadShift.h) and
// unloads it; with "bare" it only loads and unloads. On Linux each cycle also shows the host an error in a
// box (there is no desktop: the box counts as closed) and, with "database", opens a debtor's invoice and
// resets it through the library's own connection to the test server of tools/firebird.sh
// (ZV_FIREBIRD_SETTINGS names it). Under valgrind this shows what the cycles leave behind; on Windows it
// prints how the process's private memory grew.
// Answers 1 when a cycle fails.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "standins/host/ServerSettings.h"
#include "standins/simfr/Module.h"
#include "standins/simfr/ProcessMemory.h"
#include "tests/LoadShift.h"
#include "tests/kit/TestFolder.h"
#include "zolvane/Zolvane.h"

namespace {

#if !defined(_WIN32)
// The error text in the host's box: the dialogs' own records are made for it.
bool ShowADialog(const simfr::Module& lib) {
  auto ShowError = lib.Get<decltype(&::ShowError)>("ShowError");
  return ShowError && ShowError(0);
}

// A debtor's invoice opened and reset: its lookups connect the library by itself.
bool UseTheDatabase(const simfr::Module& lib) {
  auto Init = lib.Get<decltype(&::Init)>("Init");
  auto Done = lib.Get<decltype(&::Done)>("Done");
  auto BeginFiscalReceipt = lib.Get<decltype(&::BeginFiscalReceipt)>("BeginFiscalReceipt");
  auto ResetReceipt = lib.Get<decltype(&::ResetReceipt)>("ResetReceipt");
  if (!Init || !Done || !BeginFiscalReceipt || !ResetReceipt || !Init()) return false;
  bool ok = BeginFiscalReceipt("&ReceiptInstanceGUID=debtor&Payer=2&OrderId=100") == 0 &&
            ResetReceipt("&ReceiptInstanceGUID=debtor") == 0;
  Done();
  return ok;
}
#endif

// Section "Dravel" and, with the database, section "database" of the library's own ini.
std::string DatabaseSettings(bool database) {
  if (!database) return "[Dravel]\r\nDravelWithOutDB=1\r\n";
  return "[Dravel]\r\nDravelWithOutDB=0\r\n" + standin::ServerSettings::Get().DatabaseSection();
}

}  // namespace

int main(int argc, char** argv) {
  int cycles = argc > 1 ? std::atoi(argv[1]) : 10;
  bool bare = argc > 2 && std::strcmp(argv[2], "bare") == 0;
  bool database = argc > 2 && std::strcmp(argv[2], "database") == 0;
  if (database && !standin::ServerSettings::Get().loaded) {
    std::fprintf(stderr, "no server settings: ZV_FIREBIRD_SETTINGS names none\n");
    return 1;
  }
  zvtest::TestFolder folder("load_cycles");
  loadshift::LayOut(folder, ZV_ZOLVANE_PATH, ZV_SIMFR_PATH, DatabaseSettings(database));

  uint64_t before = 0;
  for (int i = 0; i < cycles; ++i) {
    {
      simfr::Module lib(folder.File(loadshift::kLibraryName));
      if (!lib.Loaded() || (!bare && !loadshift::Shift(lib))) {
        std::fprintf(stderr, "cycle %d failed\n", i + 1);
        return 1;
      }
#if !defined(_WIN32)
      if (!bare && (!ShowADialog(lib) || (database && !UseTheDatabase(lib)))) {
        std::fprintf(stderr, "cycle %d failed\n", i + 1);
        return 1;
      }
#endif
    }
    // The first cycle settles what the process keeps once (the loader's own records, the C runtime).
    if (i == 0) before = simfr::PrivateBytes();
  }
  uint64_t after = simfr::PrivateBytes();
  if (before && cycles > 1)
    std::printf("private memory: %llu bytes after the first cycle, %llu after %d; %.1f bytes a cycle\n",
                static_cast<unsigned long long>(before), static_cast<unsigned long long>(after), cycles,
                (static_cast<double>(after) - static_cast<double>(before)) / (cycles - 1));
  return 0;
}
