// A host that ends as most hosts do: it loads the bridge library, calls Init a number of times, opens a
// receipt if asked (its lookups reach the database), calls Done if asked, and then ends its process
// without unloading the library, by returning from main or by calling exit. Asked for more than one load,
// it first loads, uses (Init, the receipt, Done) and unloads the library that many times less one, as a
// host that loads it again over a day. The end-to-end tests run it and read the log and the registers'
// journals afterwards.
//
//   exithost <library> <number of Init calls> <done|nodone> <return|exit> [<receipt's string> [<loads>]]
//
// It prints one line per Init and per opening with its answer; its exit code is 0 unless the library or an
// export is missing (2) or the arguments are wrong (1).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "standins/simfr/Module.h"
#include "zolvane/Zolvane.h"

namespace {

using TInit = decltype(&::Init);
using TDone = decltype(&::Done);
using TBeginFiscalReceipt = decltype(&::BeginFiscalReceipt);

// Init the given number of times, then the receipt's opening when its string is not empty; Done when asked.
bool Use(const simfr::Module& lib, int inits, const std::string& receipt, bool done) {
  auto init = lib.Get<TInit>("Init");
  auto doneCall = lib.Get<TDone>("Done");
  auto begin = lib.Get<TBeginFiscalReceipt>("BeginFiscalReceipt");
  if (!init || !doneCall || !begin) return false;
  for (int i = inits; i > 0; --i) std::printf("Init: %s\n", init() ? "True" : "False");
  if (!receipt.empty()) std::printf("BeginFiscalReceipt: %d\n", static_cast<int>(begin(receipt.c_str())));
  if (done) doneCall();
  std::fflush(stdout);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5 || argc > 7) {
    std::fprintf(stderr, "usage: exithost <library> <inits> <done|nodone> <return|exit> [<receipt> [<loads>]]\n");
    return 1;
  }
  const int inits = std::atoi(argv[2]);
  const bool done = std::strcmp(argv[3], "done") == 0;
  const std::string receipt = argc > 5 ? argv[5] : "";
  const int loads = argc > 6 ? std::atoi(argv[6]) : 1;
  for (int i = 1; i < loads; ++i) {
    simfr::Module lib(argv[1]);
    if (!lib.Loaded() || !Use(lib, inits, receipt, true)) return 2;
  }
  // Never freed: the host ends with the library loaded.
  auto* lib = new simfr::Module(argv[1]);
  if (!lib->Loaded()) {
    std::fprintf(stderr, "exithost: cannot load %s\n", argv[1]);
    return 2;
  }
  if (!Use(*lib, inits, receipt, done)) return 2;
  if (std::strcmp(argv[4], "exit") == 0) std::exit(0);
  return 0;
}
