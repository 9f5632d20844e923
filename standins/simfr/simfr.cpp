// The simulated lower fiscal-register driver: a library with the ZFK entry points that behaves as the
// scenario file beside it says and journals every call beside it.
//
// Its files are named after the library itself: for simfr.so (or simfr_a.dll) they are simfr.scenario and
// simfr.journal in the library's folder, so that copies under other names are independent registers.
// The scenario is read afresh at every call; counters (the position in a list of results, the busy polls
// answered) live as long as the library is loaded.
//
// Scenario: "key=value" lines in UTF-8, "#" starts a comment line. Texts meant as 8-bit fields of the
// records (serial number, ANSI error text, dialog texts) are converted to windows-1251; answer texts go out
// as UTF-8. Numbers are decimal or "0x" hexadecimal.
//
//   <Entry>.Result=0            result of each call of ZFKInit, ZFKInitXML, ZFKFiscalDocument, ...; a comma
//                               list is used call by call, its last value repeating
//   InitXML.Answer=text         the answer written into the caller's buffer by ZFKInitXML
//   InitXML.AnswerUnterminated=1  the whole 524,288-byte buffer filled without a zero byte
//   Status.<Field>=value        every field of ZFKStatus by its name (SerialNum as text)
//   Status.SerialNumLength=n    the length byte of SerialNum as given, whatever the text
//   Status.BusyPolls=n          the first n status calls asking for Busy answer busy (counted from the
//                               last initialisation)
//   LogicError.Code / .AnsiText / .Utf8Text / .AnsiLength / .Utf8Length
//   Document.Answer=text        left in XMLBuffer by ZFKFiscalDocument: in the caller's buffer when one is
//                               offered, else in the register's own memory
//   Document.AnswerUnterminated=1  own memory without a zero byte, XMLBufferSize its exact length
//   Document.AnswerFillsBuffer=1   the caller's buffer filled over its whole size (the answer, then blanks),
//                               no zero byte written; the journal says whether an offered buffer came
//                               blank over its size (XMLBufferBlank)
//   Document.FieldsFilled=n     written back into FieldsFilled
//   MenuOperation.Param=n       written back into the output parameter
//   <Entry>.Fault=raise|nullwrite|caught  the entry fails before it does anything else: an OS exception
//                               (0x0EEDFADE) or a write through a null pointer that escapes the call, or
//                               one that it takes itself before going on (standins/simfr/ForeignFault.h)
//   Dialog.<n>.FuncID=1|5|...   callbacks raised during ZFKInitXML or ZFKInit, for n = 1, 2, ... while
//                               FuncID is given; with .Message, .Header, .Buttons, .DlgType, .ShowHere,
//                               .Result, .Timeout, .Size (FuncID 1), .Text (FuncID 5), .NullParams=1,
//                               .NullText=1, .ModuleHandle, .ProtocolVersion
//
// Built in variants without chosen entry points (SIMFR_WITHOUT_INITXML, SIMFR_WITHOUT_GETSTATUS,
// SIMFR_WITHOUT_LOGICERROR, SIMFR_WITHOUT_OPENDRAWER, SIMFR_INIT_ONLY).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "bridge/driver/uKolfa_types.h"
#include "platform/Env.h"
#include "platform/Mutex.h"
#include "standins/simfr/ForeignFault.h"
#include "standins/simfr/Journal.h"
#include "standins/simfr/ReserveAtUnload.h"

#if defined(_WIN32)
#define SIMFR_EXPORT extern "C"
#else
#define SIMFR_EXPORT extern "C" __attribute__((visibility("default")))
#endif

#if defined(SIMFR_INIT_ONLY)
#define SIMFR_WITHOUT_INITXML
#define SIMFR_WITHOUT_GETSTATUS
#define SIMFR_WITHOUT_LOGICERROR
#define SIMFR_WITHOUT_OPENDRAWER
#define SIMFR_WITHOUT_OTHERS
#endif

namespace {

constexpr size_t kInitAnswerSize = 524288;

zplat::RecursiveMutex g_lock;
std::map<std::string, size_t> g_resultIndex;
int g_busyAnswered = 0;
std::string g_ownAnswer;  // the answer left in the register's own memory
std::vector<char> g_ownUnterminated;

std::string BasePath() { return simfr::WithoutExtension(zplat::GetEnv()->ModuleFileName()); }

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return s.substr(b, e - b);
}

class Scenario {
 public:
  Scenario() {
    std::string data;
    if (!zplat::GetEnv()->ReadWholeFile(BasePath() + ".scenario", data)) return;
    size_t pos = 0;
    while (pos < data.size()) {
      std::string line = simfr::NextLine(data, pos);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (Trim(line).empty() || Trim(line)[0] == '#') continue;
      size_t eq = line.find('=');
      if (eq == std::string::npos) continue;
      values_[Lower(Trim(line.substr(0, eq)))] = line.substr(eq + 1);  // the value as written
    }
  }
  bool Has(const std::string& key) const { return values_.count(Lower(key)) != 0; }
  std::string Text(const std::string& key) const {
    auto it = values_.find(Lower(key));
    return it == values_.end() ? std::string() : it->second;
  }
  std::string Ansi(const std::string& key) const { return zplat::GetEnv()->Utf8ToAnsi(Text(key)); }
  int64_t Int(const std::string& key, int64_t def = 0) const {
    if (!Has(key)) return def;
    return ParseInt(Trim(Text(key)), def);
  }
  static int64_t ParseInt(const std::string& s, int64_t def) {
    if (s.empty()) return def;
    char* end = nullptr;
    long long v = std::strtoll(s.c_str(), &end, 0);
    return end && *end == '\0' ? static_cast<int64_t>(v) : def;
  }

 private:
  std::map<std::string, std::string> values_;
};

// The next result of an entry point: its list is used call by call, the last value repeating.
int32_t NextResult(const Scenario& s, const std::string& entry) {
  std::string list = s.Text(entry + ".Result");
  if (list.empty()) return 0;
  std::vector<int32_t> values;
  size_t pos = 0;
  while (pos <= list.size()) {
    size_t comma = list.find(',', pos);
    if (comma == std::string::npos) comma = list.size();
    values.push_back(static_cast<int32_t>(Scenario::ParseInt(Trim(list.substr(pos, comma - pos)), 0)));
    pos = comma + 1;
  }
  size_t& i = g_resultIndex[entry];
  int32_t v = values[i < values.size() ? i : values.size() - 1];
  ++i;
  return v;
}

// One journal entry, written as a whole when it goes out of scope.
class Entry {
 public:
  explicit Entry(const std::string& call) : text_("== " + call) {}
  ~Entry() {
    std::FILE* f = std::fopen((BasePath() + ".journal").c_str(), "ab");
    if (!f) return;
    std::string all = text_ + "\n" + texts_;
    std::fwrite(all.data(), 1, all.size(), f);
    std::fclose(f);
  }
  Entry(const Entry&) = delete;
  Entry& operator=(const Entry&) = delete;

  Entry& Field(const std::string& name, const std::string& value) {
    text_ += " " + name + "=" + value;
    return *this;
  }
  Entry& Field(const std::string& name, int64_t value) { return Field(name, std::to_string(value)); }
  Entry& Text(const std::string& name, const std::string& bytes) {
    texts_ += "-- " + name + " " + std::to_string(bytes.size()) + "\n" + bytes + "\n";
    return *this;
  }
  // A text the register received in UTF-8, kept in windows-1251.
  Entry& Utf8Text(const std::string& name, const char* p) {
    return Text(name, p ? zplat::GetEnv()->Utf8ToAnsi(p) : std::string());
  }

 private:
  std::string text_, texts_;
};

const char* YesNo(bool b) { return b ? "True" : "False"; }

uint32_t Address(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

void PutShortString(uint8_t* length, char* chars, size_t capacity, const std::string& text, int64_t lengthOverride) {
  size_t n = text.size() < capacity ? text.size() : capacity;
  memcpy(chars, text.data(), n);
  *length = static_cast<uint8_t>(lengthOverride >= 0 ? lengthOverride : static_cast<int64_t>(n));
}

[[maybe_unused]] void FillStatus(const Scenario& s, ZFKStatus* st, int32_t fields) {
  st->NotReady = static_cast<uint8_t>(s.Int("Status.NotReady"));
  st->Busy = 0;
  if ((fields & 0x0002) && g_busyAnswered < s.Int("Status.BusyPolls")) {
    st->Busy = 1;
    ++g_busyAnswered;
  }
  st->CannotPrintUnfiscal = static_cast<uint8_t>(s.Int("Status.CannotPrintUnfiscal"));
  st->QueueSize = static_cast<int32_t>(s.Int("Status.QueueSize"));
  st->DrawerOpened = static_cast<uint8_t>(s.Int("Status.DrawerOpened"));
  st->ShiftState = static_cast<uint8_t>(s.Int("Status.ShiftState"));
  PutShortString(&st->SerialNum.Length, st->SerialNum.Chars, sizeof st->SerialNum.Chars, s.Ansi("Status.SerialNum"),
                 s.Int("Status.SerialNumLength", -1));
  st->LastShiftNum = static_cast<uint16_t>(s.Int("Status.LastShiftNum"));
  st->LastDocNum = static_cast<int32_t>(s.Int("Status.LastDocNum"));
  st->LastReceiptNum = static_cast<int32_t>(s.Int("Status.LastReceiptNum"));
  st->SaledValue = s.Int("Status.SaledValue");
  st->CashRegValue = s.Int("Status.CashRegValue");
  st->PaperStatus = static_cast<int32_t>(s.Int("Status.PaperStatus"));
  st->EKLZNearEnd = static_cast<uint8_t>(s.Int("Status.EKLZNearEnd"));
  st->OFDUnsentCount = static_cast<int32_t>(s.Int("Status.OFDUnsentCount"));
  st->OFDOldestUnsent = static_cast<int32_t>(s.Int("Status.OFDOldestUnsent"));
  st->OFDOldestUnsentTime = static_cast<int32_t>(s.Int("Status.OFDOldestUnsentTime"));
  st->InternalDate = static_cast<int32_t>(s.Int("Status.InternalDate"));
  st->InternalTime = static_cast<int32_t>(s.Int("Status.InternalTime"));
}

// Offsets of the bytes that differ, "none" when all agree.
std::string ChangedOffsets(const void* before, const void* after, size_t size, bool (*answerField)(size_t)) {
  const uint8_t* a = static_cast<const uint8_t*>(before);
  const uint8_t* b = static_cast<const uint8_t*>(after);
  std::string out;
  for (size_t i = 0; i < size; ++i) {
    if (answerField && answerField(i)) continue;
    if (a[i] != b[i]) out += (out.empty() ? "" : ",") + std::to_string(i);
  }
  return out.empty() ? "none" : out;
}

// The bytes of DlgInfo that the caller may answer in: ShowHere, Result, Timeout.
bool IsAnswerField(size_t i) { return i == offsetof(DlgInfo, ShowHere) || i >= offsetof(DlgInfo, Result); }

// The callbacks of the scenario, each journalled with what came back.
void RaiseDialogs(const Scenario& s, TInterfaceCallbackProc callback) {
  for (int n = 1;; ++n) {
    std::string k = "Dialog." + std::to_string(n) + ".";
    if (!s.Has(k + "FuncID")) break;
    int32_t funcId = static_cast<int32_t>(s.Int(k + "FuncID"));
    int32_t module = static_cast<int32_t>(s.Int(k + "ModuleHandle", 12345));
    int32_t protocol = static_cast<int32_t>(s.Int(k + "ProtocolVersion", 46));
    bool nullParams = s.Int(k + "NullParams") == 1;
    Entry e("Callback");
    e.Field("Dialog", n).Field("FuncID", funcId);
    if (!callback) {
      e.Field("Callback", "none");
      continue;
    }
    if (funcId == 1) {
      DlgInfo info{};
      info.Size = static_cast<int32_t>(s.Int(k + "Size", sizeof(DlgInfo)));
      PutShortString(&info.Message.Length, info.Message.Chars, sizeof info.Message.Chars, s.Ansi(k + "Message"), -1);
      PutShortString(&info.Header.Length, info.Header.Chars, sizeof info.Header.Chars, s.Ansi(k + "Header"), -1);
      info.DlgType = static_cast<uint8_t>(s.Int(k + "DlgType"));
      info.ShowHere = static_cast<uint8_t>(s.Int(k + "ShowHere"));
      info.Buttons = static_cast<uint16_t>(s.Int(k + "Buttons"));
      info.Result = static_cast<int32_t>(s.Int(k + "Result", -1));
      info.Timeout = static_cast<uint32_t>(s.Int(k + "Timeout"));
      DlgInfo before = info;
      callback(module, 1, 1, protocol, nullParams ? nullptr : &info);
      e.Field("Result", info.Result)
          .Field("ShowHere", YesNo(info.ShowHere))
          .Field("Timeout", static_cast<int64_t>(info.Timeout))
          .Field("OtherBytesChanged", ChangedOffsets(&before, &info, sizeof info, IsAnswerField));
    } else {
      std::string text = s.Ansi(k + "Text");
      DlgNotice notice{};
      notice.Reserved0 = 0x11111111;
      notice.Reserved1 = 0x22222222;
      notice.Text = s.Int(k + "NullText") == 1 ? 0 : Address(text.c_str());
      notice.Reserved3 = 0x33333333;
      notice.Reserved4 = 0x44444444;
      DlgNotice before = notice;
      callback(module, 1, funcId, protocol, nullParams ? nullptr : &notice);
      e.Field("BlockChanged", ChangedOffsets(&before, &notice, sizeof notice, nullptr));
    }
  }
}

// The fault that the scenario names for an entry ("<Entry>.Fault"), raised before the entry does anything,
// and journalled as "== Fault Entry=<name> Kind=<kind>".
void FailAsScenarioSays(const char* entry) {
  const std::string journal = BasePath() + ".journal";
  simfr::FaultKind kind;
  {
    Scenario s;
    const std::string text = Lower(Trim(s.Text(std::string(entry) + ".Fault")));
    kind = simfr::ParseFaultKind(text);
    if (kind == simfr::FaultKind::None) return;
    simfr::AppendJournalEntry(journal, "Fault", {{"Entry", entry}, {"Kind", text}}, {});
  }
  simfr::Fail(kind, journal, entry);
}

}  // namespace

SIMFR_EXPORT int32_t ZFK_STDCALL ZFKInit(int32_t Number, const char* Params, TInterfaceCallbackProc Callback,
                                         int32_t Reserved) {
  FailAsScenarioSays("ZFKInit");
  std::lock_guard<zplat::RecursiveMutex> hold(g_lock);
  Scenario s;
  g_busyAnswered = 0;
  {
    Entry e("ZFKInit");
    e.Field("Number", Number).Field("Callback", Callback ? "set" : "none").Field("Reserved", Reserved);
    e.Text("Params", Params ? Params : "");  // the parameter file as stored: not decoded
  }
  RaiseDialogs(s, Callback);
  return NextResult(s, "ZFKInit");
}

#ifndef SIMFR_WITHOUT_INITXML
SIMFR_EXPORT int32_t ZFK_STDCALL ZFKInitXML(int32_t Number, const char* ParamsXml, TInterfaceCallbackProc Callback,
                                            int32_t Reserved, char* Answer) {
  FailAsScenarioSays("ZFKInitXML");
  std::lock_guard<zplat::RecursiveMutex> hold(g_lock);
  Scenario s;
  g_busyAnswered = 0;
  {
    Entry e("ZFKInitXML");
    e.Field("Number", Number)
        .Field("Callback", Callback ? "set" : "none")
        .Field("Reserved", Reserved)
        .Field("AnswerBuffer", Answer ? "offered" : "none");
    if (Answer) {
      // The buffer comes zero-filled; the journal says whether it did.
      bool zero = true;
      for (size_t i = 0; i < kInitAnswerSize && zero; ++i) zero = Answer[i] == 0;
      e.Field("AnswerBufferZero", zero ? "True" : "False");
    }
    e.Utf8Text("ParamsXml", ParamsXml);
  }
  RaiseDialogs(s, Callback);
  if (Answer) {
    if (s.Int("InitXML.AnswerUnterminated") == 1) {
      memset(Answer, 'x', kInitAnswerSize);
    } else {
      std::string a = s.Text("InitXML.Answer");
      size_t n = a.size() < kInitAnswerSize - 1 ? a.size() : kInitAnswerSize - 1;
      memcpy(Answer, a.data(), n);
      Answer[n] = '\0';
    }
  }
  return NextResult(s, "ZFKInitXML");
}
#endif

#ifndef SIMFR_WITHOUT_OTHERS
SIMFR_EXPORT int32_t ZFK_STDCALL ZFKStarted(int32_t Number) {
  FailAsScenarioSays("ZFKStarted");
  std::lock_guard<zplat::RecursiveMutex> hold(g_lock);
  Scenario s;
  Entry("ZFKStarted").Field("Number", Number);
  return NextResult(s, "ZFKStarted");
}

SIMFR_EXPORT int32_t ZFK_STDCALL ZFKUnfiscalPrint(int32_t Number, const char* Block, int32_t Reserved) {
  FailAsScenarioSays("ZFKUnfiscalPrint");
  std::lock_guard<zplat::RecursiveMutex> hold(g_lock);
  Scenario s;
  Entry("ZFKUnfiscalPrint").Field("Number", Number).Field("Reserved", Reserved).Utf8Text("Block", Block);
  return NextResult(s, "ZFKUnfiscalPrint");
}

SIMFR_EXPORT int32_t ZFK_STDCALL ZFKFiscalDocument(int32_t Number, const char* Document, ZFKStatus* Status,
                                                   int32_t* FieldsFilled) {
  FailAsScenarioSays("ZFKFiscalDocument");
  std::lock_guard<zplat::RecursiveMutex> hold(g_lock);
  Scenario s;
  Entry e("ZFKFiscalDocument");
  e.Field("Number", Number);
  e.Field("FieldsFilled", FieldsFilled ? std::to_string(*FieldsFilled) : std::string("none"));
  if (Status) {
    e.Field("Size", static_cast<int64_t>(Status->Size))
        .Field("XMLBuffer", Status->XMLBuffer ? "offered" : "none")
        .Field("XMLBufferSize", Status->XMLBufferSize);
  } else {
    e.Field("Status", "none");
  }
  e.Utf8Text("Document", Document);
  if (Status && Status->Size >= sizeof(ZFKStatus)) {
    uint32_t offered = Status->XMLBuffer;
    int32_t offeredSize = Status->XMLBufferSize;
    FillStatus(s, Status, 0);
    if (offered != 0 && offeredSize > 0) {
      // An offered buffer comes as blanks over its size (nothing beyond the size is the register's to read).
      const char* buf = reinterpret_cast<const char*>(static_cast<uintptr_t>(offered));
      bool blank = true;
      for (int32_t i = 0; i < offeredSize && blank; ++i) blank = buf[i] == ' ';
      e.Field("XMLBufferBlank", YesNo(blank));
    }
    if (s.Has("Document.Answer")) {
      std::string a = s.Text("Document.Answer");
      if (offered != 0 && offeredSize > 0 && s.Int("Document.AnswerFillsBuffer") == 1) {
        // The answer padded with blanks over the whole buffer: no zero byte within its size.
        char* buf = reinterpret_cast<char*>(static_cast<uintptr_t>(offered));
        size_t size = static_cast<size_t>(offeredSize);
        memset(buf, ' ', size);
        memcpy(buf, a.data(), a.size() < size ? a.size() : size);
        e.Field("AnswerIn", "caller-filled");
      } else if (offered != 0 && offeredSize > 0) {
        char* buf = reinterpret_cast<char*>(static_cast<uintptr_t>(offered));
        size_t n = a.size() < static_cast<size_t>(offeredSize) - 1 ? a.size() : static_cast<size_t>(offeredSize) - 1;
        memcpy(buf, a.data(), n);
        buf[n] = '\0';
        e.Field("AnswerIn", "caller");
      } else if (s.Int("Document.AnswerUnterminated") == 1) {
        g_ownUnterminated.assign(a.begin(), a.end());
        if (g_ownUnterminated.empty()) g_ownUnterminated.push_back('x');
        Status->XMLBuffer = Address(g_ownUnterminated.data());
        Status->XMLBufferSize = static_cast<int32_t>(g_ownUnterminated.size());
        e.Field("AnswerIn", "own-unterminated");
      } else {
        g_ownAnswer = a;
        Status->XMLBuffer = Address(g_ownAnswer.c_str());
        Status->XMLBufferSize = static_cast<int32_t>(g_ownAnswer.size() + 1);
        e.Field("AnswerIn", "own");
      }
    }
  }
  if (FieldsFilled && s.Has("Document.FieldsFilled")) *FieldsFilled = static_cast<int32_t>(s.Int("Document.FieldsFilled"));
  return NextResult(s, "ZFKFiscalDocument");
}

SIMFR_EXPORT int32_t ZFK_STDCALL ZFKMenuOperation(int32_t Number, const char* OperationXml, int32_t* Param) {
  FailAsScenarioSays("ZFKMenuOperation");
  std::lock_guard<zplat::RecursiveMutex> hold(g_lock);
  Scenario s;
  Entry("ZFKMenuOperation").Field("Number", Number).Utf8Text("Operation", OperationXml);
  if (Param && s.Has("MenuOperation.Param")) *Param = static_cast<int32_t>(s.Int("MenuOperation.Param"));
  return NextResult(s, "ZFKMenuOperation");
}

SIMFR_EXPORT int32_t ZFK_STDCALL ZFKDone(int32_t Number) {
  FailAsScenarioSays("ZFKDone");
  std::lock_guard<zplat::RecursiveMutex> hold(g_lock);
  Scenario s;
  Entry("ZFKDone").Field("Number", Number);
  return NextResult(s, "ZFKDone");
}

SIMFR_EXPORT int32_t ZFK_STDCALL ZFKPosInit(const char* ParamStr) {
  FailAsScenarioSays("ZFKPosInit");
  std::lock_guard<zplat::RecursiveMutex> hold(g_lock);
  Scenario s;
  Entry("ZFKPosInit").Text("ParamStr", ParamStr ? ParamStr : "");  // the host's string, unchanged
  return NextResult(s, "ZFKPosInit");
}
#endif

#ifndef SIMFR_WITHOUT_GETSTATUS
SIMFR_EXPORT int32_t ZFK_STDCALL ZFKGetStatus(int32_t Number, ZFKStatus* Status, int32_t Fields) {
  FailAsScenarioSays("ZFKGetStatus");
  std::lock_guard<zplat::RecursiveMutex> hold(g_lock);
  Scenario s;
  Entry e("ZFKGetStatus");
  char mask[16];
  std::snprintf(mask, sizeof mask, "0x%04X", static_cast<unsigned>(Fields));
  e.Field("Number", Number).Field("Fields", mask);
  e.Field("Size", Status ? static_cast<int64_t>(Status->Size) : -1);
  if (Status && Status->Size >= sizeof(ZFKStatus)) {
    FillStatus(s, Status, Fields);
    e.Field("Busy", YesNo(Status->Busy));
  }
  return NextResult(s, "ZFKGetStatus");
}
#endif

#ifndef SIMFR_WITHOUT_LOGICERROR
SIMFR_EXPORT int32_t ZFK_STDCALL ZFKGetLastLogicError(int32_t Number, ZFKLastLogicError* Error) {
  FailAsScenarioSays("ZFKGetLastLogicError");
  std::lock_guard<zplat::RecursiveMutex> hold(g_lock);
  Scenario s;
  Entry e("ZFKGetLastLogicError");
  e.Field("Number", Number).Field("Size", Error ? static_cast<int64_t>(Error->Size) : -1);
  if (Error && Error->Size >= sizeof(ZFKLastLogicError)) {
    Error->LogicError = static_cast<int32_t>(s.Int("LogicError.Code"));
    PutShortString(&Error->AnsiText.Length, Error->AnsiText.Chars, sizeof Error->AnsiText.Chars,
                   s.Ansi("LogicError.AnsiText"), s.Int("LogicError.AnsiLength", -1));
    PutShortString(&Error->Utf8Text.Length, Error->Utf8Text.Chars, sizeof Error->Utf8Text.Chars,
                   s.Text("LogicError.Utf8Text"), s.Int("LogicError.Utf8Length", -1));
  }
  return NextResult(s, "ZFKGetLastLogicError");
}
#endif

#ifndef SIMFR_WITHOUT_OPENDRAWER
SIMFR_EXPORT int32_t ZFK_STDCALL ZFKOpenDrawer(int32_t Number, int32_t DrawerNum) {
  FailAsScenarioSays("ZFKOpenDrawer");
  std::lock_guard<zplat::RecursiveMutex> hold(g_lock);
  Scenario s;
  Entry("ZFKOpenDrawer").Field("Number", Number).Field("DrawerNum", DrawerNum);
  return NextResult(s, "ZFKOpenDrawer");
}
#endif
