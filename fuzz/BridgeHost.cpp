// The fuzz targets' host: a folder, an Env over the real one, and a lower driver answering from `Answers`.
#include "fuzz/BridgeHost.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "platform/Env.h"
#include "platform/Library.h"

namespace zvfuzz {

// Read at the moment of each call, and both `Xml` and `MarkingAnswer` are handed out by address,
// so assigning either one invalidates pointers the library got earlier.
DriverAnswers Answers;

namespace {

std::string g_folder;
// The values are never read: FindSymbol and UnloadModule only compare addresses.
int g_driver, g_marking;  // their addresses are the modules' handles

void FillStatus(ZFKStatus* S) {
  if (!S) return;
  // The caller's three fields are saved first, because the copy below overwrites the whole record.
  uint32_t size = S->Size;
  uint32_t offered = S->XMLBuffer;
  int32_t offeredSize = S->XMLBufferSize;
  std::memcpy(S, &Answers.Status, sizeof *S);
  S->Size = size;
  S->XMLBuffer = 0;
  S->XMLBufferSize = 0;
  if (!Answers.XmlSet) return;
  if (offered && offeredSize > 0) {
    // Into the buffer the bridge offers, never past it, with a zero byte.
    char* buffer = reinterpret_cast<char*>(static_cast<uintptr_t>(offered));
    // The size is at least 1 here, so the subtraction cannot wrap. With 25 characters and 10 bytes
    // offered, n is 9 and the zero byte lands in buffer[9]; with 1 byte offered only the zero is
    // written.
    size_t n = std::min(Answers.Xml.size(), static_cast<size_t>(offeredSize) - 1);
    std::memcpy(buffer, Answers.Xml.data(), n);
    buffer[n] = 0;
    S->XMLBuffer = offered;
    // The reported size comes from `XmlSize`, not from n: with 10 bytes offered, 64 is cut to 10,
    // while -2 stays -2.
    S->XMLBufferSize = std::min(Answers.XmlSize, offeredSize);
    return;
  }
  // Else the driver's own text, kept as a real driver keeps it, ending in a zero byte.
  S->XMLBuffer = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(Answers.Xml.c_str()));
  // Not matched to the text's length, so the library may be told a negative, short or overlong
  // size.
  S->XMLBufferSize = Answers.XmlSize;
}

int32_t ZFK_STDCALL InitXML(int32_t, const char*, TInterfaceCallbackProc, int32_t, char* Answer) {
  if (Answer) Answer[0] = 0;
  // Fixed at 0, as in Started, DoneEntry, PosInit and CheckAccessMode; `Answers.Result` does not
  // reach these.
  return 0;
}
int32_t ZFK_STDCALL Started(int32_t) { return 0; }
int32_t ZFK_STDCALL UnfiscalPrint(int32_t, const char* Block, int32_t) {
  if (Block) (void)std::strlen(Block);
  return Answers.Result;
}
int32_t ZFK_STDCALL FiscalDocument(int32_t, const char* Document, ZFKStatus* Status, int32_t* FieldsFilled) {
  if (Document) (void)std::strlen(Document);
  FillStatus(Status);
  if (FieldsFilled) *FieldsFilled = -1;
  return Answers.Result;
}
int32_t ZFK_STDCALL GetLastLogicError(int32_t, ZFKLastLogicError* Error) {
  if (!Error) return Answers.Result;
  uint32_t size = Error->Size;
  std::memcpy(Error, &Answers.LogicError, sizeof *Error);
  Error->Size = size;
  return Answers.Result;
}
int32_t ZFK_STDCALL MenuOperation(int32_t, const char*, int32_t* Param) {
  if (Param) *Param = 0;
  return Answers.Result;
}
int32_t ZFK_STDCALL OpenDrawerEntry(int32_t, int32_t) { return Answers.Result; }
int32_t ZFK_STDCALL GetStatus(int32_t, ZFKStatus* Status, int32_t) {
  FillStatus(Status);
  return Answers.Result;
}
int32_t ZFK_STDCALL DoneEntry(int32_t) { return 0; }
int32_t ZFK_STDCALL PosInit(const char*) { return 0; }
int32_t ZFK_STDCALL CheckAccessMode(int32_t, const char* Request, const char** Answer) {
  if (Request) (void)std::strlen(Request);
  // A null answer still goes with a return of 0, so the library has to look at the pointer itself.
  if (Answer) *Answer = Answers.MarkingAnswerSet ? Answers.MarkingAnswer.c_str() : nullptr;
  return 0;
}

class HostEnv : public zplat::EnvWrapper {
 public:
  // Whatever is not overridden here goes to the real Env, so file access is real.
  HostEnv() : EnvWrapper(zplat::Env::Default()) {}
  std::string ModuleFileName() override { return g_folder + "/zolvane.so"; }
  void SleepMs(uint32_t) override {}
  // Eleven seconds a question: what the library keeps for ten seconds (the caught errors) is gone at the
  // next call, instead of piling up at the fuzzer's pace.
  uint32_t TickCount() override { return tick_ += 11000; }
  void* LoadModule(const std::string& name) override {
    // Must equal DriverName in the fuzzfr.ini that StartBridge writes. Names that match neither
    // test give null, so no real module is loaded through this Env.
    if (name == "fuzzfr") return &g_driver;
    if (name.find("TrueMarkCheckAccessMode") != std::string::npos) return &g_marking;
    return nullptr;
  }
  void* FindSymbol(void* lib, const std::string& n) override {
    if (lib == &g_marking) return n == "CheckAccessModeXMLCall" ? reinterpret_cast<void*>(&CheckAccessMode) : nullptr;
    if (lib != &g_driver) return nullptr;
    static const struct {
      const char* Name;
      void* Entry;
    } kEntries[] = {
        {"ZFKInitXML", reinterpret_cast<void*>(&InitXML)},
        {"ZFKStarted", reinterpret_cast<void*>(&Started)},
        {"ZFKUnfiscalPrint", reinterpret_cast<void*>(&UnfiscalPrint)},
        {"ZFKFiscalDocument", reinterpret_cast<void*>(&FiscalDocument)},
        {"ZFKGetLastLogicError", reinterpret_cast<void*>(&GetLastLogicError)},
        {"ZFKMenuOperation", reinterpret_cast<void*>(&MenuOperation)},
        {"ZFKOpenDrawer", reinterpret_cast<void*>(&OpenDrawerEntry)},
        {"ZFKGetStatus", reinterpret_cast<void*>(&GetStatus)},
        {"ZFKDone", reinterpret_cast<void*>(&DoneEntry)},
        {"ZFKPosInit", reinterpret_cast<void*>(&PosInit)},
    };
    for (const auto& e : kEntries)
      if (n == e.Name) return e.Entry;
    return nullptr;
  }
  void UnloadModule(void* lib) override {
    // The two made-up handles must not reach the real unloader.
    if (lib != &g_driver && lib != &g_marking) EnvWrapper::UnloadModule(lib);
  }

 private:
  uint32_t tick_ = 0;
};

}  // namespace

void TakeStatusAnswer(FuzzedDataProvider& In) {
  TakeRecord(In, Answers.Status);
  // An exhausted input yields the lowest value of the range: INT32_MIN here, false for `XmlSet`
  // and -2 for `XmlSize`.
  Answers.Result = In.ConsumeIntegral<int32_t>();
  Answers.XmlSet = In.ConsumeBool();
  Answers.XmlSize = In.ConsumeIntegralInRange<int32_t>(-2, 64);
}

void WriteHostFile(const std::string& Name, const std::string& Data) {
  // Stops at once, so a target never runs on against a missing or stale file.
  if (!zplat::GetEnv()->WriteWholeFile(g_folder + "/" + Name, Data)) std::abort();
}

void StartBridge() {
  static bool started = false;
  if (started) return;
  started = true;
  std::random_device random;
  std::filesystem::path folder = std::filesystem::temp_directory_path() / ("zv-fuzz-" + std::to_string(random()));
  std::filesystem::create_directories(folder);
  g_folder = folder.string();
  // Registered after `g_folder` was constructed, so it runs before that string is destroyed. The
  // error_code form keeps a failed removal from throwing during exit.
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(g_folder, ignored);
  });
  // Static, because the library keeps calling through this pointer after StartBridge returns.
  static HostEnv env;
  zplat::SetEnv(&env);
  // The log writes nothing below its level; the database is left out.
  WriteHostFile("zolvane.ini",
        "[LOG]\r\nLevel=0\r\nDebugLevel=0\r\n[Merge]\r\nfr=fuzzfr.ini\r\n[Dravel]\r\nDravelWithOutDB=1\r\n");
  WriteHostFile("fuzzfr.ini", "[Main]\r\nDriverName=fuzzfr\r\nParamXMLFile=paramxml.xml\r\n[userInterface]\r\nshowMessage=0\r\n");
  WriteHostFile("paramxml.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<xmlConfig>\r\n</xmlConfig>\r\n");
  // The folder, the Env and the three files have to be in place before this point.
  zplat::LibraryLoaded();
  if (!Init()) std::abort();
}

}  // namespace zvfuzz

// libFuzzer's start: the bridge is up before the first input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zvfuzz::StartBridge();
  return 0;
}
