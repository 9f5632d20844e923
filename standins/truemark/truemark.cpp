// The stand-in marking-check library: the permit-mode check entry that answers as the scenario file beside
// it says and journals every request it received beside it.
//
// Its files are named after the library itself: for TrueMarkCheckAccessMode.dll (TrueMarkCheckAccessMode.so
// on Linux) they are TrueMarkCheckAccessMode.scenario and TrueMarkCheckAccessMode.journal in the library's
// folder. The scenario is read afresh at every call: "key=value" lines in UTF-8, "#" starts a comment line.
//
//   Answer=text     the answer, converted to windows-1251; its memory stays the library's until the next
//                   call. Without the key the answer pointer is left empty.
//   Result=n        the entry's return value (0 when missing).
//   Fault=raise|nullwrite|caught  the entry fails before it does anything else (standins/simfr/ForeignFault.h).
//
// The journal holds one entry per call in the simulated register's form (standins/simfr/Journal.h): the
// line "== CheckAccessModeXMLCall Number=<first argument> AnswerPointer=empty|set" (the pointer variable as
// it arrived) and the text "Request", the request's bytes as received.
//
// Built a second time without the entry (TRUEMARK_WITHOUT_ENTRY), as a library that loads but cannot check.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

#include "bridge/driver/uKolfa_types.h"
#include "platform/Env.h"
#include "platform/Mutex.h"
#include "standins/simfr/ForeignFault.h"
#include "standins/simfr/Journal.h"

#if defined(_WIN32)
#define TRUEMARK_EXPORT extern "C"
#else
#define TRUEMARK_EXPORT extern "C" __attribute__((visibility("default")))
#endif

#ifndef TRUEMARK_WITHOUT_ENTRY
namespace {

zplat::Mutex g_lock;
std::string g_answer;  // the last answer handed out; the caller reads it right after the call

std::string BasePath() { return simfr::WithoutExtension(zplat::GetEnv()->ModuleFileName()); }


// The fault that the scenario names, raised before the entry does anything, journalled as "== Fault".
void FailAsScenarioSays() {
  const std::string journal = BasePath() + ".journal";
  simfr::FaultKind kind;
  {
    std::string data;
    zplat::GetEnv()->ReadWholeFile(BasePath() + ".scenario", data);
    std::map<std::string, std::string> s = simfr::ParseScenario(data);
    kind = simfr::ParseFaultKind(s["fault"]);
    if (kind == simfr::FaultKind::None) return;
    simfr::AppendJournalEntry(journal, "Fault", {{"Entry", "CheckAccessModeXMLCall"}, {"Kind", s["fault"]}}, {});
  }
  simfr::Fail(kind, journal, "CheckAccessModeXMLCall");
}

}  // namespace

TRUEMARK_EXPORT int32_t ZFK_STDCALL CheckAccessModeXMLCall(int32_t Number, const char* Request, const char** Answer) {
  FailAsScenarioSays();
  std::lock_guard<zplat::Mutex> hold(g_lock);
  zplat::Env* env = zplat::GetEnv();
  std::string data;
  env->ReadWholeFile(BasePath() + ".scenario", data);
  std::map<std::string, std::string> s = simfr::ParseScenario(data);

  simfr::AppendJournalEntry(BasePath() + ".journal", "CheckAccessModeXMLCall",
                            {{"Number", std::to_string(Number)},
                             {"AnswerPointer", Answer && *Answer ? "set" : "empty"}},
                            {{"Request", Request ? Request : ""}});

  if (Answer && s.count("answer")) {
    g_answer = env->Utf8ToAnsi(s["answer"]);
    *Answer = g_answer.c_str();
  }
  return s.count("result") ? static_cast<int32_t>(std::strtol(s["result"].c_str(), nullptr, 10)) : 0;
}
#endif
