// The bridge's shorthand for the process-wide log, and the message of a caught error.
#pragma once

#include <exception>
#include <string>

#include "logging/QELlog.h"
#include "support/QELstr.h"

namespace bridgelog {

inline void LogInfo(const std::string& Msg) { Info(GetGlobalLog(), Msg); }
inline void LogDetail(const std::string& Msg) { Detail(GetGlobalLog(), Msg); }
inline void LogError(const std::string& Msg) { Error(GetGlobalLog(), Msg); }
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
