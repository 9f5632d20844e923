// The fuzz targets' assertion: a broken promise of the library is a finding, reported with the condition.
#pragma once

#include <cstdio>
#include <cstdlib>

#define ZV_CHECK(condition) \
  ((condition) ? (void)0 : (std::fprintf(stderr, "%s:%d: broken: %s\n", __FILE__, __LINE__, #condition), std::abort()))
