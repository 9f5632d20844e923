// The bridge's shorthand for the process-wide log, and the message of a caught error.
#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>

#include "logging/QELlog.h"
#include "support/QELstr.h"

namespace bridgelog {

inline void LogInfo(const std::string& Msg) { PutLine(GetGlobalLog(), Msg, kLevelInfo); }
inline void LogDetail(const std::string& Msg) { PutLine(GetGlobalLog(), Msg, kLevelDetail); }
inline void LogError(const std::string& Msg) { PutLine(GetGlobalLog(), Msg, kLevelError); }
// A literal message costs no text of its own when the line is filtered out.
template <size_t N>
inline void LogInfo(const char (&Msg)[N]) { Info(GetGlobalLog(), {std::string_view(Msg)}); }
template <size_t N>
inline void LogDetail(const char (&Msg)[N]) { Detail(GetGlobalLog(), {std::string_view(Msg)}); }
template <size_t N>
inline void LogError(const char (&Msg)[N]) { Error(GetGlobalLog(), {std::string_view(Msg)}); }
// The message in pieces, joined only when the line is written (logging/QELlog.h).
inline void LogInfo(TLogParts Parts) { Info(GetGlobalLog(), Parts); }
inline void LogDetail(TLogParts Parts) { Detail(GetGlobalLog(), Parts); }

// The message of the error being handled; call only inside a catch block.
inline std::string CaughtMessage() {
  try {
    throw;
  } catch (const Exception& e) {
    return e.Message();
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Unknown error";
  }
}

}  // namespace bridgelog
