#include "platform/ForeignCall.h"

#include <cstdio>

namespace zplat {

std::string DescribeForeignFault(const ForeignFault& fault) {
  char text[160];
  if (fault.accessViolation)
    std::snprintf(text, sizeof text, "OS exception %08X (access violation) at address %08X: %s of address %08X",
                  static_cast<unsigned>(fault.code), static_cast<unsigned>(fault.at), fault.write ? "write" : "read",
                  static_cast<unsigned>(fault.address));
  else
    std::snprintf(text, sizeof text, "OS exception %08X at address %08X", static_cast<unsigned>(fault.code),
                  static_cast<unsigned>(fault.at));
  return text;
}

}  // namespace zplat
