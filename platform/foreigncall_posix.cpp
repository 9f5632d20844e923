// On POSIX a fault in foreign code is a signal, which no frame of ours could turn into an error: the call
// is a plain one.
#include "platform/ForeignCall.h"

namespace zplat {

bool RunGuarded(void (*body)(void*), void* context, ForeignFault*) {
  body(context);
  return true;
}

}  // namespace zplat
