// A lower register driver that does nothing: every entry point answers success at once, the status says the
// register is ready, and no document is kept or journalled. The receipt benchmark drives the bridge library
// against it, so that the register's own work stays out of the library's figure (tests/receipt_bench.cpp).
#include <cstdint>

#include "bridge/driver/uKolfa_types.h"

#if defined(_WIN32)
#define NULLFR_EXPORT extern "C"
#else
#define NULLFR_EXPORT extern "C" __attribute__((visibility("default")))
#endif

NULLFR_EXPORT int32_t ZFK_STDCALL ZFKInitXML(int32_t, const char*, TInterfaceCallbackProc, int32_t, char*) {
  return 0;
}
NULLFR_EXPORT int32_t ZFK_STDCALL ZFKStarted(int32_t) { return 0; }
NULLFR_EXPORT int32_t ZFK_STDCALL ZFKFiscalDocument(int32_t, const char*, ZFKStatus*, int32_t*) { return 0; }
NULLFR_EXPORT int32_t ZFK_STDCALL ZFKGetStatus(int32_t, ZFKStatus*, int32_t) { return 0; }
NULLFR_EXPORT int32_t ZFK_STDCALL ZFKDone(int32_t) { return 0; }
