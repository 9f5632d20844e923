// A host that ends as most hosts do: it loads the bridge library, calls Init a number of times and,
// if asked, Done, and then ends its process without unloading the library, by returning from main or by
// calling exit. The end-to-end tests run it and read the log and the registers' journals afterwards.
//
//   exithost <library> <number of Init calls> <done|nodone> <return|exit>
//
// It prints one line per Init with its answer; its exit code is 0 unless the library or an export is
// missing (2) or the arguments are wrong (1).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bridge/uKolfa_types.h"
#include "standins/simfr/TestFolder.h"

namespace {

using TInit = bool(ZFK_STDCALL*)();
using TDone = void(ZFK_STDCALL*)();

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: exithost <library> <inits> <done|nodone> <return|exit>\n");
    return 1;
  }
  // Never freed: the host ends with the library loaded.
  auto* lib = new simfr::Module(argv[1]);
  if (!lib->Loaded()) {
    std::fprintf(stderr, "exithost: cannot load %s\n", argv[1]);
    return 2;
  }
  auto init = lib->Get<TInit>("Init");
  auto done = lib->Get<TDone>("Done");
  if (!init || !done) return 2;
  for (int i = std::atoi(argv[2]); i > 0; --i) std::printf("Init: %s\n", init() ? "True" : "False");
  if (std::strcmp(argv[3], "done") == 0) done();
  std::fflush(stdout);
  if (std::strcmp(argv[4], "exit") == 0) std::exit(0);
  return 0;
}
