// The fake lower driver of the bridge's unit tests: in-process stand-ins for the eleven `ZFK` entry points
// (bridge/driver/uKolfa_types.h) that answer what the test scripted and record everything they received.
//
// There are kFakeDrivers of them, each a set of plain stdcall functions of its own, so that a test can run
// several registers at once and tell their calls apart. A TestEnv hands one out as a loaded library:
//
//     zvtest::TestEnv env;
//     zvtest::ResetFakeDrivers();
//     zvtest::AddFakeDriver(env, "fr0", 0);            // LoadModule("fr0") finds fake driver 0
//     zvtest::FakeDriver& fr = zvtest::FakeDrivers[0];
//     fr.Document = {.Result = 0, .Answer = "<Answer/>"}; // every ZFKFiscalDocument answers this
//     fr.Document.Then({.Result = 200});                  // ... except the next one, which fails
//     ... run the bridge ...
//     ASSERT_EQ(fr.Documents.size(), 1u);
//     EXPECT_EQ(fr.Documents[0].Text, "<FiscalDocument ...>");  // UTF-8, as the driver received it
//
// Scripts: a `Script<T>` answers `Always`, except that the values queued with `Then` are answered first, one
// per call. Assigning a plain value sets `Always` and drops the queue. Records: each entry point keeps its
// calls with their arguments as they arrived (texts as bytes, records as copies), `Calls` keeps the name of
// every call in order, and `Numbers` every leading number (the bridge always passes 1; ZFKGetStatus with
// another number is the host's own pass-through, recorded in `PassThrough` and answered 77). The state is
// process-wide, like a loaded library's: reset it in every test.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "bridge/driver/uKolfa_types.h"
#include "tests/kit/TestEnv.h"

namespace zvtest {

// A scripted answer: the queued ones first, one per call, then Always.
template <typename T>
struct Script {
  T Always{};
  std::deque<T> Next;

  Script() = default;
  Script(const T& Value) : Always(Value) {}  // NOLINT: assigning a value is the common case
  Script& operator=(const T& Value) {
    Always = Value;
    Next.clear();
    return *this;
  }
  // Queues an answer for the next call not yet scripted.
  Script& Then(const T& Value) {
    Next.push_back(Value);
    return *this;
  }
  T Take() {
    if (Next.empty()) return Always;
    T v = Next.front();
    Next.pop_front();
    return v;
  }
};

// What ZFKFiscalDocument answers.
struct DocumentReply {
  int32_t Result = 0;
  // The answer text (UTF-8). Offered a buffer (XMLBuffer and XMLBufferSize above 0), the driver copies it
  // there, cut to the buffer's size, and adds a zero byte when it fits. Offered none, it points XMLBuffer at
  // a zero-terminated copy of its own, which lives until the next call or reset, and sets XMLBufferSize to
  // its length; an empty answer leaves both 0.
  std::string Answer;
  int32_t FieldsFilled = 0;  // left in the caller's FieldsFilled
  ZFKStatus Status{};        // copied into the caller's record but for Size, XMLBuffer and XMLBufferSize
  bool Throws = false;       // raises an Exception instead of answering
};

// What ZFKMenuOperation answers.
struct MenuReply {
  int32_t Result = 0;
  int32_t Param = 0;  // left in the caller's integer
};

// One call of ZFKFiscalDocument as received.
struct DocumentCall {
  std::string Text;           // the document's bytes
  ZFKStatus Status;           // the record as it arrived
  bool StatusFresh = false;   // it arrived as a fresh record: Size 108, all else 0 but the answer buffer
  int32_t BufferSize = 0;     // XMLBufferSize as it arrived (0: no buffer offered)
  bool BufferBlank = false;   // the offered buffer held BufferSize blanks and a zero byte after them
  bool HasFields = false;     // an integer was given for FieldsFilled
  int32_t FieldsFilled = 0;   // its value as it arrived
};

struct UnfiscalCall {
  std::string Block;  // the print block's bytes
  int32_t Reserved = 0;
};

struct MenuCall {
  std::string Operation;  // the operation's bytes
  bool HasParam = false;  // an integer was given
  int32_t Param = 0;      // its value as it arrived
};

// What one fake lower driver answers, and what it received.
struct FakeDriver {
  // ---- ZFKInitXML / ZFKInit ----
  Script<int32_t> InitResult;
  std::string InitAnswer;        // UTF-8, left in ZFKInitXML's answer buffer
  bool FillWholeAnswer = false;  // fill the answer buffer with no zero byte at all
  std::vector<std::string> InitXml;    // texts that ZFKInitXML received
  std::vector<std::string> InitBytes;  // texts that ZFKInit received
  void* Callback = nullptr;            // the last callback handed over
  // ---- ZFKStarted ----
  Script<int32_t> StartedResult;
  int StartedCalls = 0;
  // ---- ZFKGetStatus ----
  int BusyPolls = 0;         // answer busy to this many polls
  bool StatusThrows = false;
  ZFKStatus Answer{};        // copied into the caller's record, Size excepted
  Script<int32_t> StatusResult;
  std::vector<int32_t> Masks;  // the field masks asked for
  bool AllFresh = true;        // every record arrived as a fresh one
  std::vector<std::array<int32_t, 3>> PassThrough;  // Number, record address, Fields of other numbers' calls
  // ---- ZFKGetLastLogicError ----
  ZFKLastLogicError LogicError{};  // copied into the caller's record, Size excepted
  Script<int32_t> LogicErrorResult;
  int LogicErrorCalls = 0;
  bool LogicRecordFresh = true;
  // ---- ZFKOpenDrawer ----
  Script<int32_t> DrawerResult;
  std::vector<int32_t> Drawers;
  // ---- ZFKDone ----
  Script<int32_t> DoneResult;
  int DoneCalls = 0;
  bool DoneThrows = false;
  // ---- ZFKFiscalDocument ----
  Script<DocumentReply> Document;
  std::vector<DocumentCall> Documents;
  // ---- ZFKUnfiscalPrint ----
  Script<int32_t> UnfiscalResult;
  std::vector<UnfiscalCall> Prints;
  // ---- ZFKMenuOperation ----
  Script<MenuReply> Menu;
  std::vector<MenuCall> MenuOperations;
  // ---- ZFKPosInit ----
  Script<int32_t> PosInitResult;
  std::vector<std::string> PosInits;  // the host's texts as received

  // ---- every call ----
  std::vector<std::string> Calls;  // entry names in call order
  std::set<int32_t> Numbers;       // every leading number of the bridge's own calls
  // The number of calls of one entry point.
  int CallsOf(const std::string& Entry) const;
  // The documents and print blocks back in 8-bit windows-1251, as the bridge composed them before
  // converting them to UTF-8 (menu operations travel unconverted: see MenuOperations).
  std::vector<std::string> DocumentsAnsi() const;
  std::vector<std::string> PrintsAnsi() const;

  // The answer of the last ZFKFiscalDocument that was given no buffer (see DocumentReply::Answer).
  std::string OwnAnswer;
};

inline constexpr int kFakeDrivers = 4;
extern std::array<FakeDriver, kFakeDrivers> FakeDrivers;
// The order in which the fake drivers' ZFKDone ran, by index.
extern std::vector<int> DoneOrder;
// Forgets every script and record of every fake driver.
void ResetFakeDrivers();

// The eleven entry names, in the bridge's order.
extern const std::set<std::string> kAllEntries;
// The entry point Name of fake driver M, nullptr for a name that is not one of the eleven.
void* FakeEntry(int M, const std::string& Name);
// Lets Env load fake driver M by Name, offering only the entry points in Entries. Answers its handle.
void* AddFakeDriver(TestEnv& Env, const std::string& Name, int M, std::set<std::string> Entries = kAllEntries);

}  // namespace zvtest
