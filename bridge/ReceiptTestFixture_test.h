// What the receipt tests share: the bridge fixture in database-less mode with a fresh receipt list, a lower
// driver whose ZFKFiscalDocument records what it received, and readers of the instance file.
#pragma once

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <string>
#include <vector>

#include "bridge/BridgeFixture_test.h"
#include "bridge/ReceiptClose.h"
#include "bridge/ReceiptItem.h"
#include "bridge/ReceiptOpen.h"
#include "bridge/Receipts.h"
#include "support/QELFiles.h"

namespace receipttest {

// What the recording ZFKFiscalDocument received and answers.
struct Sent {
  std::vector<std::string> Documents;  // windows-1251, converted back from the UTF-8 received
  std::vector<int32_t> FieldsIn;
  int32_t Result = 0;
  std::string Answer;  // UTF-8, left in the register's own memory
  int32_t FieldsOut = 7;
};
inline Sent g;

inline int32_t ZFK_STDCALL FiscalDocument(int32_t, const char* Document, ZFKStatus* Status, int32_t* Fields) {
  g.Documents.push_back(zplat::GetEnv()->Utf8ToAnsi(Document));
  g.FieldsIn.push_back(*Fields);
  *Fields = g.FieldsOut;
  if (!g.Answer.empty()) {
    Status->XMLBuffer = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(g.Answer.c_str()));
    Status->XMLBufferSize = static_cast<int32_t>(g.Answer.size() + 1);
  }
  return g.Result;
}

// Hands out the recording entry in place of the fixture's unused one.
class RecordingEnv : public zplat::EnvWrapper {
 public:
  using EnvWrapper::EnvWrapper;
  void* FindSymbol(void* Lib, const std::string& Name) override {
    void* p = EnvWrapper::FindSymbol(Lib, Name);
    return p && Name == "ZFKFiscalDocument" ? reinterpret_cast<void*>(&FiscalDocument) : p;
  }
  bool WriteWholeFile(const std::string& Path, const std::string& Data) override {
    return FailWrites ? false : EnvWrapper::WriteWholeFile(Path, Data);
  }
  bool FailWrites = false;
};

class ReceiptTest : public BridgeTest {
 protected:
  ReceiptTest() : Recording(&Env) {}
  void SetUp() override {
    BridgeTest::SetUp();
    g = Sent{};
    zplat::SetEnv(&Recording);
    FreeReceiptList();
    Write("zolvane.ini", "[Dravel]\r\nDravelWithOutDB=1\r\n");
    OldIni_ = GetDefaultIniFileName();
    SetDefaultIniFileName(Path("zolvane.ini"));
    CheckResultAlwaysWrong = false;
  }
  void TearDown() override {
    SetDefaultIniFileName(OldIni_);
    BridgeTest::TearDown();
    FreeReceiptList();
  }

  // An initialised driver with more lines for section "Main" (FRSleep 0 unless they say otherwise).
  TFiscRegDriver* Driver(const std::string& MainLines = "") {
    TFiscRegDriver* d = InitDriver("fr.ini", 0, fakefr::kAllEntries, MainLines);
    d->FRSleep = 0;
    return d;
  }
  std::string File(const std::string& Instance) {
    std::string text;
    GetFiscalXML(Instance, text);
    return text;
  }
  // The last item element of the instance file, parsed.
  pugi::xml_node LastItem(const std::string& Instance) {
    std::string doc = File(Instance);
    size_t start = doc.rfind("<Item ");
    size_t end = doc.rfind("</Item>");
    if (start == std::string::npos || end == std::string::npos) return {};
    std::string item = doc.substr(start, end + 7 - start);
    Item_.reset();
    if (!Item_.load_buffer(item.data(), item.size(), pugi::parse_default, pugi::encoding_latin1)) return {};
    return Item_.document_element();
  }

  RecordingEnv Recording;

 private:
  pugi::xml_document Item_;
  std::string OldIni_;
};

}  // namespace receipttest
