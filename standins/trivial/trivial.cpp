// A library that does nothing of its own, built as the bridge library is (the same compiler and thread
// model, the C and C++ run times linked in, the run time's exception reserve freed at unload as the bridge
// library frees it): what loading and unloading any such library costs the process. The floor against which the
// bridge library's load cycles are measured (tests/load_memory_test.cpp).
#include <cstdint>
#include <string>

#include "bridge/driver/uKolfa_types.h"
#include "standins/simfr/ReserveAtUnload.h"

// Windows: the export file names the entry (standins/CMakeLists.txt).
#if defined(_WIN32)
#define TRIVIAL_EXPORT extern "C"
#else
#define TRIVIAL_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// A text made and dropped, so that the C++ run time is linked in as it is into the bridge library.
TRIVIAL_EXPORT int32_t ZFK_STDCALL TrivialAnswer() { return static_cast<int32_t>(std::string(40, '*').size()) + 2; }
