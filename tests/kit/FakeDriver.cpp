#include "tests/kit/FakeDriver.h"

#include <algorithm>
#include <cstring>

#include "support/QELstr.h"

namespace zvtest {

std::array<FakeDriver, kFakeDrivers> FakeDrivers;
std::vector<int> DoneOrder;

// A std::set iterates in sorted order, whatever the order written here.
const std::set<std::string> kAllEntries = {
    "ZFKInit",          "ZFKInitXML",    "ZFKStarted",   "ZFKUnfiscalPrint", "ZFKFiscalDocument", "ZFKGetLastLogicError",
    "ZFKMenuOperation", "ZFKOpenDrawer", "ZFKGetStatus", "ZFKDone",          "ZFKPosInit"};

void ResetFakeDrivers() {
  // Assigns in place, so references to the array's elements stay valid across a reset, while
  // pointers into an old record's strings do not.
  for (FakeDriver& d : FakeDrivers) d = FakeDriver{};
  DoneOrder.clear();
}

int FakeDriver::CallsOf(const std::string& Entry) const {
  return static_cast<int>(std::count(Calls.begin(), Calls.end(), Entry));
}

std::vector<std::string> FakeDriver::DocumentsAnsi() const {
  std::vector<std::string> out;
  for (const DocumentCall& d : Documents) out.push_back(zplat::Env::Default()->Utf8ToAnsi(d.Text));
  return out;
}

std::vector<std::string> FakeDriver::PrintsAnsi() const {
  std::vector<std::string> out;
  for (const UnfiscalCall& p : Prints) out.push_back(zplat::Env::Default()->Utf8ToAnsi(p.Block));
  return out;
}

namespace {

// The entry points of driver M. A call by the bridge passes 1 first; each records that number.
template <int M>
struct Entries {
  // A plain function pointer carries no object, so the driver's index is part of the type and each
  // instantiation reaches its own array element.
  static FakeDriver& D() { return FakeDrivers[M]; }
  static void Enter(const char* Name, int32_t Number) {
    D().Calls.push_back(Name);
    // A set keeps each number once: a hundred calls that pass 1 leave just {1}.
    D().Numbers.insert(Number);
  }

  static int32_t ZFK_STDCALL InitXML(int32_t Number, const char* Xml, TInterfaceCallbackProc Callback, int32_t,
                                     char* Answer) {
    FakeDriver& d = D();
    Enter("ZFKInitXML", Number);
    d.InitXml.push_back(Xml);
    d.Callback = reinterpret_cast<void*>(Callback);
    // The filled case writes 524288 bytes without a zero, so the caller's buffer must hold at
    // least that many. Otherwise the answer is copied with its own zero, which takes size() + 1
    // bytes.
    if (d.FillWholeAnswer)
      std::memset(Answer, 'x', 524288);
    else
      std::memcpy(Answer, d.InitAnswer.c_str(), d.InitAnswer.size() + 1);
    return d.InitResult.Take();
  }

  static int32_t ZFK_STDCALL Init(int32_t Number, const char* Params, TInterfaceCallbackProc Callback, int32_t) {
    FakeDriver& d = D();
    Enter("ZFKInit", Number);
    d.InitBytes.push_back(Params);
    d.Callback = reinterpret_cast<void*>(Callback);
    return d.InitResult.Take();
  }

  static int32_t ZFK_STDCALL Started(int32_t Number) {
    Enter("ZFKStarted", Number);
    ++D().StartedCalls;
    return D().StartedResult.Take();
  }

  static int32_t ZFK_STDCALL UnfiscalPrint(int32_t Number, const char* Block, int32_t Reserved) {
    Enter("ZFKUnfiscalPrint", Number);
    // A null block is recorded as an empty text, so the two look alike in Prints.
    D().Prints.push_back(UnfiscalCall{Block ? Block : "", Reserved});
    return D().UnfiscalResult.Take();
  }

  static int32_t ZFK_STDCALL FiscalDocument(int32_t Number, const char* Document, ZFKStatus* Status,
                                            int32_t* FieldsFilled) {
    FakeDriver& d = D();
    Enter("ZFKFiscalDocument", Number);
    DocumentCall call{};
    call.Text = Document ? Document : "";
    if (Status) {
      call.Status = *Status;
      // The expected record is zeroed as raw bytes because memcmp compares everything, padding
      // included. The two buffer fields are taken from the caller, so offering a buffer does not
      // make the record count as stale.
      ZFKStatus fresh;
      std::memset(&fresh, 0, sizeof fresh);
      fresh.Size = 108;
      fresh.XMLBuffer = Status->XMLBuffer;
      fresh.XMLBufferSize = Status->XMLBufferSize;
      call.StatusFresh = std::memcmp(Status, &fresh, sizeof fresh) == 0;
      if (Status->XMLBuffer != 0 && Status->XMLBufferSize > 0) {
        call.BufferSize = Status->XMLBufferSize;
        const char* buf = reinterpret_cast<const char*>(static_cast<uintptr_t>(Status->XMLBuffer));
        size_t n = static_cast<size_t>(Status->XMLBufferSize);
        // Reads one byte past XMLBufferSize, so a caller must own a buffer of at least size + 1
        // bytes.
        call.BufferBlank = std::all_of(buf, buf + n, [](char c) { return c == ' '; }) && buf[n] == 0;
      }
    }
    call.HasFields = FieldsFilled != nullptr;
    if (FieldsFilled) call.FieldsFilled = *FieldsFilled;
    // Recorded before the reply is taken, so Documents also holds the calls that throw.
    d.Documents.push_back(call);

    DocumentReply reply = d.Document.Take();
    if (reply.Throws) throw Exception("document failed");
    if (Status) {
      // The assignment below overwrites the whole record, so the caller's size and buffer fields
      // are set aside first.
      uint32_t size = Status->Size, buffer = Status->XMLBuffer;
      int32_t bufferSize = Status->XMLBufferSize;
      *Status = reply.Status;
      Status->Size = size;
      if (buffer != 0 && bufferSize > 0) {
        char* out = reinterpret_cast<char*>(static_cast<uintptr_t>(buffer));
        // With room for 512000 bytes, "abcdef" gives n = 6 and a zero at out[6]; the rest of the
        // buffer is untouched. With room for 4, "abcd" is copied and no zero is added, nor is one
        // when the answer fills the buffer exactly.
        size_t n = std::min(reply.Answer.size(), static_cast<size_t>(bufferSize));
        std::memcpy(out, reply.Answer.data(), n);
        if (n < static_cast<size_t>(bufferSize)) out[n] = 0;
        Status->XMLBuffer = buffer;
        Status->XMLBufferSize = bufferSize;
      } else if (!reply.Answer.empty()) {
        // The text is kept in the driver's record so that the pointer handed out outlives this
        // call. The field holds 32 bits, so the address has to fit in them.
        d.OwnAnswer = reply.Answer;
        Status->XMLBuffer = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(d.OwnAnswer.c_str()));
        Status->XMLBufferSize = static_cast<int32_t>(d.OwnAnswer.size());
      } else {
        Status->XMLBuffer = 0;
        Status->XMLBufferSize = 0;
      }
    }
    if (FieldsFilled) *FieldsFilled = reply.FieldsFilled;
    return reply.Result;
  }

  static int32_t ZFK_STDCALL GetLastLogicError(int32_t Number, ZFKLastLogicError* Error) {
    FakeDriver& d = D();
    Enter("ZFKGetLastLogicError", Number);
    ++d.LogicErrorCalls;
    ZFKLastLogicError fresh;
    std::memset(&fresh, 0, sizeof fresh);
    fresh.Size = 520;
    // The flag is only ever lowered here, so one stale record among many calls still shows at the
    // end of the test.
    if (std::memcmp(Error, &fresh, sizeof fresh) != 0) d.LogicRecordFresh = false;
    // Skips the leading 4 bytes, the caller's Size, and copies the other 516 of the 520.
    std::memcpy(reinterpret_cast<char*>(Error) + 4, reinterpret_cast<const char*>(&d.LogicError) + 4, 516);
    return d.LogicErrorResult.Take();
  }

  static int32_t ZFK_STDCALL MenuOperation(int32_t Number, const char* OperationXml, int32_t* Param) {
    Enter("ZFKMenuOperation", Number);
    // The incoming value is copied before the reply overwrites the same integer below.
    MenuCall call{OperationXml ? OperationXml : "", Param != nullptr, Param ? *Param : 0};
    D().MenuOperations.push_back(call);
    MenuReply reply = D().Menu.Take();
    if (Param) *Param = reply.Param;
    return reply.Result;
  }

  static int32_t ZFK_STDCALL OpenDrawer(int32_t Number, int32_t DrawerNum) {
    Enter("ZFKOpenDrawer", Number);
    D().Drawers.push_back(DrawerNum);
    return D().DrawerResult.Take();
  }

  static int32_t ZFK_STDCALL GetStatus(int32_t Number, ZFKStatus* Status, int32_t Fields) {
    FakeDriver& d = D();
    // Returns before Enter, so the number stays out of Numbers, and neither the caller's record
    // nor the StatusResult queue is touched. The address is stored as a plain 32-bit value and
    // never followed.
    if (Number != 1) {  // the host's own pass-through
      d.Calls.push_back("ZFKGetStatus");
      d.PassThrough.push_back({Number, static_cast<int32_t>(reinterpret_cast<uintptr_t>(Status)), Fields});
      return 77;
    }
    Enter("ZFKGetStatus", Number);
    ZFKStatus fresh;
    std::memset(&fresh, 0, sizeof fresh);
    fresh.Size = 108;
    d.Masks.push_back(Fields);
    if (std::memcmp(Status, &fresh, sizeof fresh) != 0) d.AllFresh = false;
    // Thrown after the mask and the freshness check are recorded, but before a busy poll is used
    // up.
    if (d.StatusThrows) throw Exception("status failed");
    uint32_t size = Status->Size;
    *Status = d.Answer;
    Status->Size = size;
    // Overrides the Busy of the scripted answer. With BusyPolls = 2, two calls report Busy 1 and
    // the third reports whatever Answer holds.
    if (d.BusyPolls > 0) {
      Status->Busy = 1;
      --d.BusyPolls;
    }
    return d.StatusResult.Take();
  }

  static int32_t ZFK_STDCALL Done(int32_t Number) {
    FakeDriver& d = D();
    Enter("ZFKDone", Number);
    ++d.DoneCalls;
    // Noted before a scripted throw, so a driver whose shutdown fails still has its place in the
    // order.
    DoneOrder.push_back(M);
    if (d.DoneThrows) throw Exception("done failed");
    return d.DoneResult.Take();
  }

  static int32_t ZFK_STDCALL PosInit(const char* ParamStr) {
    // This entry point has no leading number, so it bypasses Enter and adds nothing to Numbers.
    D().Calls.push_back("ZFKPosInit");
    D().PosInits.push_back(ParamStr ? ParamStr : "");
    return D().PosInitResult.Take();
  }

  static void* Find(const std::string& Name) {
    if (Name == "ZFKInitXML") return reinterpret_cast<void*>(&InitXML);
    if (Name == "ZFKInit") return reinterpret_cast<void*>(&Init);
    if (Name == "ZFKStarted") return reinterpret_cast<void*>(&Started);
    if (Name == "ZFKUnfiscalPrint") return reinterpret_cast<void*>(&UnfiscalPrint);
    if (Name == "ZFKFiscalDocument") return reinterpret_cast<void*>(&FiscalDocument);
    if (Name == "ZFKGetLastLogicError") return reinterpret_cast<void*>(&GetLastLogicError);
    if (Name == "ZFKMenuOperation") return reinterpret_cast<void*>(&MenuOperation);
    if (Name == "ZFKOpenDrawer") return reinterpret_cast<void*>(&OpenDrawer);
    if (Name == "ZFKGetStatus") return reinterpret_cast<void*>(&GetStatus);
    if (Name == "ZFKDone") return reinterpret_cast<void*>(&Done);
    if (Name == "ZFKPosInit") return reinterpret_cast<void*>(&PosInit);
    return nullptr;
  }
};

static_assert(kFakeDrivers == 4, "FakeEntry names one set of entry points per fake driver");

}  // namespace

void* FakeEntry(int M, const std::string& Name) {
  // A template argument must be a constant, so the run-time index is matched case by case. An
  // index outside 0 to 3 finds nothing.
  switch (M) {
    case 0: return Entries<0>::Find(Name);
    case 1: return Entries<1>::Find(Name);
    case 2: return Entries<2>::Find(Name);
    case 3: return Entries<3>::Find(Name);
    default: return nullptr;
  }
}

void* AddFakeDriver(TestEnv& Env, const std::string& Name, int M, std::set<std::string> Entries) {
  // The lambda owns its copy of the set, so lookups do not depend on the caller's argument. A name
  // left out of the set resolves to nullptr even though the fake implements it.
  return Env.AddModule(Name, [M, Entries = std::move(Entries)](const std::string& Symbol) -> void* {
    return Entries.count(Symbol) ? FakeEntry(M, Symbol) : nullptr;
  });
}

}  // namespace zvtest
