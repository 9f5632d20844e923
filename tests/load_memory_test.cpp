// The process's private memory over many loads and unloads of the bridge library, as a host may load it
// again and again over a day, beside the same cycles of a library that does nothing built the same way
// (standins/trivial): what the loader and the run times cost any such library is the floor, and the bridge
// library may not keep more than that per cycle.
//
// The figures are printed; ZV_LOAD_CYCLES sets the number of cycles for a longer run by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "bridge/uKolfa_types.h"
#include "standins/simfr/ProcessMemory.h"
#include "standins/simfr/TestFolder.h"

namespace {

int Cycles(int fallback) {
  const char* text = std::getenv("ZV_LOAD_CYCLES");
  int n = text ? std::atoi(text) : 0;
  return n > 1 ? n : fallback;
}

struct Growth {
  uint64_t Before = 0, After = 0;
  int Cycles = 0;
  double PerCycle() const { return (static_cast<double>(After) - static_cast<double>(Before)) / Cycles; }
};

// Loads the library of `path` `cycles` times, running `use` on each load; the first cycles settle what the
// process keeps once (the loader's records, the heap's first blocks) and are not counted.
Growth MeasureCycles(const std::string& path, int cycles, const std::function<bool(const simfr::Module&)>& use) {
  constexpr int kSettling = 3;
  Growth g;
  g.Cycles = cycles;
  for (int i = 0; i < kSettling + cycles; ++i) {
    if (i == kSettling) g.Before = simfr::PrivateBytes();
    simfr::Module lib(path);
    if (!lib.Loaded() || !use(lib)) {
      ADD_FAILURE() << "cycle " << i + 1 << " of " << path << " failed";
      return g;
    }
  }
  g.After = simfr::PrivateBytes();
  return g;
}

void Print(const char* what, const Growth& g) {
  std::printf("%-28s %llu -> %llu bytes over %d cycles: %.1f bytes a cycle\n", what,
              static_cast<unsigned long long>(g.Before), static_cast<unsigned long long>(g.After), g.Cycles,
              g.PerCycle());
  std::fflush(stdout);
}

class LoadMemory : public ::testing::Test {
 protected:
  void SetUp() override {
    bridge_ = folder_.Install(ZV_ZOLVANE_PATH, std::string("Zolvane") + simfr::kLibSuffix);
    trivial_ = folder_.Install(ZV_TRIVIAL_PATH, std::string("trivial") + simfr::kLibSuffix);
    // Its own ini file beside it, as in a host's folder: database-less.
    folder_.Write("zolvane.ini", "[Dravel]\r\nDravelWithOutDB=1\r\n");
  }

  // What a library may keep per cycle beyond the floor: the heap's and the commit charge's own granularity
  // spread over the cycles, far below the kilobytes that one object kept per load would show.
  static constexpr double kMarginPerCycle = 256;

  simfr::TestFolder folder_{"load_memory"};
  std::string bridge_, trivial_;
};

bool Nothing(const simfr::Module&) { return true; }

bool TrivialCall(const simfr::Module& lib) {
  auto answer = lib.Get<int32_t(ZFK_STDCALL*)()>("TrivialAnswer");
  return answer && answer() == 42;
}

TEST_F(LoadMemory, BareCyclesKeepNoMoreThanTheFloor) {
  const int cycles = Cycles(300);
  Growth floor = MeasureCycles(trivial_, cycles, TrivialCall);
  Growth bridge = MeasureCycles(bridge_, cycles, Nothing);
  Print("trivial library (floor):", floor);
  Print("bridge library:", bridge);
  EXPECT_LE(bridge.PerCycle(), floor.PerCycle() + kMarginPerCycle);
}

}  // namespace
