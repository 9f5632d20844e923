#include "platform/Library.h"

#include <atomic>

namespace zplat {

namespace {

std::atomic<void (*)()> g_orderingStep{nullptr};

}  // namespace

void KeepShutDownBeforeLoadedLibraries() {
  if (void (*step)() = g_orderingStep.load()) step();
}

void SetShutDownOrdering(void (*Step)()) { g_orderingStep.store(Step); }

}  // namespace zplat
