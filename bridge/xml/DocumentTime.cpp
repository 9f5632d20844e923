#include "bridge/xml/DocumentTime.h"

#include <cstdio>

#include "platform/Env.h"

std::string DocumentTimeText(double When) {
  zplat::DateTimeParts t = zplat::DecodeDateTime(When);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return text;
}

std::string DocumentTimeText() { return DocumentTimeText(zplat::GetEnv()->Now()); }
