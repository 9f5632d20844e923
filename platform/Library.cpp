#include "platform/Library.h"

#include <atomic>

namespace zplat {

namespace {

std::atomic<void (*)()> OrderingStep{nullptr};

}  // namespace

void KeepShutDownBeforeLoadedLibraries() {
  if (void (*step)() = OrderingStep.load()) step();
}

void SetShutDownOrdering(void (*Step)()) { OrderingStep.store(Step); }

}  // namespace zplat
