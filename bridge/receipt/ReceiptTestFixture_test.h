// What the receipt tests share: the bridge fixture in database-less mode with a fresh receipt list, the test
// kit's fake driver 0 recording the documents, and readers of the instance file.
#pragma once

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <string>
#include <vector>

#include "bridge/BridgeFixture_test.h"
#include "bridge/BridgeState.h"
#include "bridge/driver/Zolvane.h"
#include "bridge/receipt/ReceiptClose.h"
#include "bridge/receipt/ReceiptItem.h"
#include "bridge/receipt/ReceiptOpen.h"
#include "bridge/receipt/Receipts.h"
#include "support/QELFiles.h"
#include "tests/kit/FakeDriver.h"

namespace receipttest {

class ReceiptTest : public BridgeTest {
 protected:
  void SetUp() override {
    BridgeTest::SetUp();
    FreeReceiptList();
    Write("zolvane.ini", "[Dravel]\r\nDravelWithOutDB=1\r\n");
    OldIni_ = GetDefaultIniFileName();
    SetDefaultIniFileName(Path("zolvane.ini"));
    BridgeState().CheckResultAlwaysWrong = false;
  }
  void TearDown() override {
    SetDefaultIniFileName(OldIni_);
    BridgeTest::TearDown();
    FreeReceiptList();
  }

  // An initialised driver with more lines for section "Main" (FRSleep 0 unless they say otherwise).
  TFiscRegDriver* Driver(const std::string& MainLines = "") {
    TFiscRegDriver* d = InitDriver("fr.ini", 0, zvtest::kAllEntries, MainLines);
    d->FRSleep = 0;
    return d;
  }
  std::string File(const std::string& Instance) {
    std::string text;
    GetFiscalXML(Instance, text);
    return text;
  }
  // The register that records the documents and answers them.
  zvtest::FakeDriver& Register() { return zvtest::FakeDrivers[0]; }
  // The documents it received, in 8-bit text.
  std::vector<std::string> Sent() {
    std::vector<std::string> out;
    for (const zvtest::DocumentCall& c : Register().Documents) out.push_back(Env.Utf8ToAnsi(c.Text));
    return out;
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

  // Every write of a whole file fails while On, as on a full disk.
  void FailWrites(bool On) {
    if (On)
      Env.Inject(zvtest::Service::WriteFile, {.Persistent = true});
    else
      Env.Heal(zvtest::Service::WriteFile);
  }

 private:
  pugi::xml_document Item_;
  std::string OldIni_;
};

}  // namespace receipttest
