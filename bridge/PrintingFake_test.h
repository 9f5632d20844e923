// The recording lower-driver calls that the printing, report and command tests look at: what
// ZFKUnfiscalPrint, ZFKFiscalDocument and ZFKMenuOperation received, and what they answer. `PrintingTest`
// puts them behind the fake drivers of BridgeFixture_test.h.
#pragma once

#include <algorithm>
#include <cstring>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "bridge/BridgeFixture_test.h"

namespace printingfake {

struct Calls {
  // ZFKUnfiscalPrint
  std::vector<std::string> Blocks;      // windows-1251
  std::vector<std::string> Utf8Blocks;  // as received
  std::deque<int32_t> PrintResults;     // used call by call; 0 when empty
  // ZFKFiscalDocument
  std::vector<std::string> Documents;  // windows-1251
  std::vector<int32_t> FieldsIn;
  std::vector<std::string> Buffers;  // "none", or "<size>:blank" for an answer buffer of blanks of that size
  bool StatusFresh = true;           // every record arrived as a fresh one, buffer fields aside
  int32_t DocumentResult = 0;
  bool NotReady = false;
  std::string Answer;  // UTF-8, written into the caller's answer buffer
  // ZFKMenuOperation
  std::vector<std::string> Operations;  // as received, not converted
  std::vector<int32_t> MenuParamsIn;
  int32_t MenuResult = 0;
  int32_t MenuParamOut = 0;
  // Every leading number of these calls.
  std::set<int32_t> Numbers;
  std::set<int32_t> Reserved;
};
inline Calls g;

inline int32_t ZFK_STDCALL Print(int32_t Number, const char* Block, int32_t Reserved) {
  g.Numbers.insert(Number);
  g.Reserved.insert(Reserved);
  g.Utf8Blocks.push_back(Block);
  g.Blocks.push_back(zplat::Env::Default()->Utf8ToAnsi(Block));
  if (g.PrintResults.empty()) return 0;
  int32_t r = g.PrintResults.front();
  g.PrintResults.pop_front();
  return r;
}

inline int32_t ZFK_STDCALL Document(int32_t Number, const char* Doc, ZFKStatus* Status, int32_t* FieldsFilled) {
  g.Numbers.insert(Number);
  g.Documents.push_back(zplat::Env::Default()->Utf8ToAnsi(Doc));
  g.FieldsIn.push_back(*FieldsFilled);
  ZFKStatus fresh;
  std::memset(&fresh, 0, sizeof fresh);
  fresh.Size = 108;
  fresh.XMLBuffer = Status->XMLBuffer;
  fresh.XMLBufferSize = Status->XMLBufferSize;
  if (std::memcmp(Status, &fresh, sizeof fresh) != 0) g.StatusFresh = false;
  char* buf = reinterpret_cast<char*>(static_cast<uintptr_t>(Status->XMLBuffer));
  if (!buf) {
    g.Buffers.push_back("none");
  } else {
    size_t size = static_cast<size_t>(Status->XMLBufferSize);
    bool blank = true;
    for (size_t i = 0; i < size && blank; ++i) blank = buf[i] == ' ';
    g.Buffers.push_back(std::to_string(size) + (blank && buf[size] == '\0' ? ":blank" : ":other"));
    std::memcpy(buf, g.Answer.c_str(), std::min(g.Answer.size() + 1, size));
  }
  Status->NotReady = g.NotReady ? 1 : 0;
  return g.DocumentResult;
}

inline int32_t ZFK_STDCALL Menu(int32_t Number, const char* Operation, int32_t* Param) {
  g.Numbers.insert(Number);
  g.Operations.push_back(Operation);
  g.MenuParamsIn.push_back(*Param);
  *Param = g.MenuParamOut;
  return g.MenuResult;
}

}  // namespace printingfake

// The fake drivers of BridgeFixture_test.h with the recording calls above in place of their silent ones.
class PrintingEnv : public TestEnv {
 public:
  void* FindSymbol(void* Lib, const std::string& Name) override {
    void* p = TestEnv::FindSymbol(Lib, Name);
    if (!p) return p;
    if (Name == "ZFKUnfiscalPrint") return reinterpret_cast<void*>(&printingfake::Print);
    if (Name == "ZFKFiscalDocument") return reinterpret_cast<void*>(&printingfake::Document);
    if (Name == "ZFKMenuOperation") return reinterpret_cast<void*>(&printingfake::Menu);
    return p;
  }
};

class PrintingTest : public BridgeTest {
 protected:
  void SetUp() override {
    BridgeTest::SetUp();
    printingfake::g = printingfake::Calls{};
    PEnv.ModulePath = Env.ModulePath;
    zplat::SetEnv(&PEnv);
  }
  void TearDown() override {
    DoDone();
    zplat::SetEnv(&Env);
    BridgeTest::TearDown();
  }
  // The driver file "kassa.ini" with these lines after DriverName, initialised; the log is then cleared.
  TFiscRegDriver* Init(const std::string& MainLines, std::set<std::string> Entries = fakefr::kAllEntries) {
    PEnv.AddModule("fr0", 0, std::move(Entries));
    WriteDriver("kassa.ini", "fr0", MainLines);
    Write("paramxml.xml", "<xmlConfig></xmlConfig>");
    EXPECT_TRUE(InitFisc("kassa.ini"));
    Log.Clear();
    return CurrentDriver;
  }

  PrintingEnv PEnv;
};
