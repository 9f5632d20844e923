// The Linux backend of the shared heap: host and library share the C library's malloc.
#include <cstdlib>

#include "platform/SharedHeap.h"

namespace zplat::detail {

SharedHeapBackend BindHeapBackend() {
  return {[](size_t size) { return std::malloc(size); }, [](void* p) { std::free(p); }, false};
}

}  // namespace zplat::detail
