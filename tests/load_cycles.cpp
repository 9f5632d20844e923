// The built library loaded and unloaded again and again in one process, as a host may do over a day.
//
//   load_cycles CYCLES [bare]
//
// Each cycle loads the library from a folder laid out as a host's, runs one shift (tests/LoadShift.h) and
// unloads it; with "bare" it only loads and unloads. Under valgrind this shows what the cycles leave
// behind; on Windows it prints how the process's private memory grew.
// Answers 1 when a cycle fails.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "standins/simfr/ProcessMemory.h"
#include "standins/simfr/TestFolder.h"
#include "tests/LoadShift.h"

int main(int argc, char** argv) {
  int cycles = argc > 1 ? std::atoi(argv[1]) : 10;
  bool bare = argc > 2 && std::strcmp(argv[2], "bare") == 0;
  simfr::TestFolder folder("load_cycles");
  loadshift::LayOut(folder, ZV_ZOLVANE_PATH, ZV_SIMFR_PATH);

  uint64_t before = 0;
  for (int i = 0; i < cycles; ++i) {
    {
      simfr::Module lib(folder.File(loadshift::kLibraryName));
      if (!lib.Loaded() || (!bare && !loadshift::Shift(lib))) {
        std::fprintf(stderr, "cycle %d failed\n", i + 1);
        return 1;
      }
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
