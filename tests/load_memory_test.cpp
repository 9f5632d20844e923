// The process's private memory over many loads and unloads of the bridge library, as a host may load it
// again and again over a day, beside the same cycles of a library that does nothing built the same way
// (standins/trivial): what the loader and the run times cost any such library is the floor, and the bridge
// library may keep no more than a few bytes a cycle above it: in bare cycles (load and unload), in cycles
// of Init and Done, and in cycles of a whole shift (tests/LoadShift.h). The bare cycles are 1,500 loads in
// one process, more than a host with a thread library that kept a slot per load could make.
//
// The figures are printed; ZV_LOAD_CYCLES multiplies the number of cycles for a longer run by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "standins/simfr/Module.h"
#include "standins/simfr/ProcessMemory.h"
#include "tests/LoadShift.h"
#include "tests/kit/HostLibrary.h"
#include "tests/kit/TestFolder.h"
#include "zolvane/Zolvane.h"

namespace {

int Cycles(int usual) {
  const char* text = std::getenv("ZV_LOAD_CYCLES");
  int n = text ? std::atoi(text) : 0;
  return n > 1 ? usual * n : usual;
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
    loadshift::LayOut(folder_, ZV_ZOLVANE_PATH, ZV_SIMFR_PATH);
    bridge_ = folder_.File(loadshift::kLibraryName);
    trivial_ = folder_.Install(ZV_TRIVIAL_PATH, std::string("trivial") + zvtest::kLibSuffix);
  }
  // What the process keeps once, at its first loads of any library and of these (the loader's records, the
  // heap's first blocks), settled before any row is measured.
  void Settle() {
    MeasureCycles(trivial_, 30, [](const simfr::Module&) { return true; });
    MeasureCycles(bridge_, 5, loadshift::Shift);
  }

  zvtest::TestFolder folder_{"load_memory"};
  std::string bridge_, trivial_;
};

bool TrivialCall(const simfr::Module& lib) {
  auto answer = lib.Get<int32_t(ZFK_STDCALL*)()>("TrivialAnswer");
  return answer && answer() == 42;
}

// A call that every load answers: the error text of a library not yet initialised.
bool ErrorTextCall(const simfr::Module& lib) {
  auto length = lib.Get<decltype(&::GetLastErrorMessageEx)>("GetLastErrorMessageEx");
  return length && length(nullptr) == static_cast<int32_t>(sizeof("ФР не инициализирован") - 1);
}

// What the bridge library may keep a cycle beyond the floor. The commit charge moves by whole pages: one
// page over the cycles of a row is its resolution, and the allowance is a few bytes above it.
TEST_F(LoadMemory, CyclesKeepNoMoreThanTheFloor) {
  struct Case {
    const char* Name;
    int Cycles;
    std::function<bool(const simfr::Module&)> Use;
    double Allowance;  // bytes a cycle beyond the floor
  } cases[] = {
      {"bare cycles (1,500 loads):", Cycles(1500), ErrorTextCall, 16},
      // Done waits half a second after the register's own shut-down: these rows are shorter.
      {"Init/Done cycles:", Cycles(80), loadshift::InitDone, 48},
      {"shift cycles:", Cycles(50), loadshift::Shift, 64},
  };
  Settle();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Growth floor = MeasureCycles(trivial_, c.Cycles, TrivialCall);
    Growth bridge = MeasureCycles(bridge_, c.Cycles, c.Use);
    Print("  trivial library (floor):", floor);
    Print(c.Name, bridge);
    EXPECT_LE(bridge.PerCycle(), floor.PerCycle() + 4096.0 / c.Cycles + c.Allowance);
  }
}

}  // namespace
