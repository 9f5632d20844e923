// The current environment and the portable helpers of the platform layer.
#include "platform/Env.h"

#include <atomic>
#include <cmath>
#include <cstdio>

namespace zplat {

Env::~Env() = default;

namespace {
std::atomic<Env*> g_current{nullptr};

// Days from 1 January of year 1 to the given date, proleptic Gregorian.
constexpr long DaysFromCivil(int y, int m, int d) {
  constexpr int kBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  long yy = y - 1;
  long days = yy * 365 + yy / 4 - yy / 100 + yy / 400 + kBefore[(m - 1) % 12] + (d - 1);
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  if (leap && m > 2) ++days;
  return days;
}
constexpr long kEpoch = DaysFromCivil(1899, 12, 30);
}  // namespace

Env* GetEnv() {
  Env* e = g_current.load(std::memory_order_acquire);
  return e ? e : Env::Default();
}

Env* SetEnv(Env* env) {
  Env* old = g_current.exchange(env, std::memory_order_acq_rel);
  return old ? old : Env::Default();
}

double EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec) {
  if (month < 1) month = 1;
  if (month > 12) month = 12;
  double date = static_cast<double>(DaysFromCivil(year, month, day) - kEpoch);
  return MomentOf(date, hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + msec);
}

double MomentOf(double date, double dayMs) {
  double time = dayMs / 86400000.0;
  // Day numbers before the epoch count the time of day away from zero, as the platform's do.
  return date >= 0 ? date + time : date - time;
}

namespace {

// A moment as whole days and the milliseconds of that day, rounded to the millisecond; moments out of the
// platform's range count as 0. The milliseconds may reach a whole day when the rounding does.
void SplitMoment(double& when, double& whole, long& ms) {
  if (!std::isfinite(when) || when > 2958465.99999 || when < -693593.0) when = 0;
  whole = std::trunc(when);
  ms = std::lround(std::fabs(when - whole) * 86400000.0);
}

}  // namespace

MomentSecond SecondOf(double when) {
  double whole;
  long ms;
  SplitMoment(when, whole, ms);
  return MomentSecond{whole, static_cast<int32_t>(ms / 1000)};
}

DateTimeParts DecodeDateTime(double when) {
  DateTimeParts p{};
  double whole;
  long ms;
  SplitMoment(when, whole, ms);
  long days = static_cast<long>(whole);
  if (ms >= 86400000L) {  // rounding reached the next day
    ms -= 86400000L;
    days += when >= 0 ? 1 : -1;
  }
  // Civil date from a day count (H. Hinnant's algorithm), shifted to the 1899-12-30 epoch.
  long z = days + kEpoch + 306;  // days since 0000-03-01
  long era = (z >= 0 ? z : z - 146096) / 146097;
  long doe = z - era * 146097;
  long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long y = yoe + era * 400;
  long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  long mp = (5 * doy + 2) / 153;
  p.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  p.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  p.year = static_cast<int>(p.month <= 2 ? y + 1 : y);
  p.hour = static_cast<int>(ms / 3600000L);
  p.minute = static_cast<int>(ms / 60000L % 60);
  p.second = static_cast<int>(ms / 1000L % 60);
  p.msec = static_cast<int>(ms % 1000);
  return p;
}

std::string PartFileName(const std::string& path) {
  std::string part = path;
  if (!part.empty()) part.back() = part.back() == '~' ? '_' : '~';
  return part;
}

bool IsFolderEnd(char c) {
#ifdef _WIN32
  return c == '\\' || c == ':';
#else
  return c == '/';
#endif
}

bool IsAbsolutePath(const std::string& name) {
#ifdef _WIN32
  return name.find(':') != std::string::npos;
#else
  return !name.empty() && name[0] == '/';
#endif
}

std::string GuidToString(const Guid& g) {
  char text[39];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", static_cast<unsigned>(g.Data1),
                static_cast<unsigned>(g.Data2), static_cast<unsigned>(g.Data3), g.Data4[0], g.Data4[1], g.Data4[2],
                g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return text;
}

}  // namespace zplat
