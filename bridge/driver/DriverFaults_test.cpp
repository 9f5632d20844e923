// Faults of the loaded libraries in the middle of a shift: the lower driver missing when it is loaded, lacking
// one entry point, or failing each call with a code or an error of its own; the marking-check library
// missing or lacking its entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <string>

#include "bridge/BridgeState.h"
#include "bridge/FaultFixture_test.h"
#include "bridge/Lifecycle.h"
#include "bridge/driver/Zolvane.h"
#include "bridge/print/Command.h"
#include "bridge/receipt/Marking.h"

namespace {

using faulttest::FaultTest;
using zvtest::FakeDriver;
using zvtest::FakeDrivers;
using zvtest::Service;

// The text and code that PaperOut puts into the register, joined the way the error text shows
// them.
const char kPaperOut[] = "Нет бумаги [13]";

// Sets up one register, "fr0", in database-less mode with no pause between calls. A test calls
// Offer to choose the entries and Current or DoInit to initialise; the paper error stays in the
// register throughout, so the error text can be checked after successful calls too.
class DriverFaultTest : public FaultTest {
 public:
  void SetUp() override {
    FaultTest::SetUp();
    Write("zolvane.ini", "[Merge]\r\nfr=fr.ini\r\n[Dravel]\r\nDravelWithOutDB=1\r\n");
    WriteDriver("fr.ini", "fr0", "FRSleep=0\r\n");
    Write("paramxml.xml", "<xmlConfig></xmlConfig>");
  }
  // Fake driver 0 as "fr0" with Entries, and a register whose logic error is the paper running out.
  void Offer(std::set<std::string> Entries = zvtest::kAllEntries) {
    // The reset comes first, so that nothing from an earlier case remains and the paper error is
    // set on a fresh driver.
    zvtest::ResetFakeDrivers();
    zvtest::AddFakeDriver(Env, "fr0", 0, std::move(Entries));
    PaperOut();
  }
  static void PaperOut() {
    ZFKLastLogicError& e = FakeDrivers[0].LogicError;
    e.LogicError = 13;
    // A u8 literal has its own character type in C++20, hence the cast. The length is in bytes:
    // nine Cyrillic letters and a space make 19.
    const std::string text = reinterpret_cast<const char*>(u8"Нет бумаги");
    e.Utf8Text.Length = static_cast<uint8_t>(text.size());
    std::memcpy(e.Utf8Text.Chars, text.data(), text.size());
  }
  // The current driver, initialised again when a fault left it otherwise.
  TFiscRegDriver* Current() {
    // A failed initialisation is reported with EXPECT, since ASSERT cannot be used in a function
    // that returns a value; the pointer handed back may then be null.
    if (!GetCurrentDriver() || !GetCurrentDriver()->Initialized) {
      EXPECT_TRUE(DoInit());
    }
    return GetCurrentDriver();
  }
  int References() const { return Env.References("fr0"); }
};

// While the library cannot be loaded, opening and closing a receipt answer 999 but adding an item
// answers 0, and no call reaches the fake.
TEST_F(DriverFaultTest, LibraryMissingAtLoadLeavesNoDriverUntilItIsThere) {
  Offer();
  Env.Inject(Service::LoadModule, {.Persistent = true, .PathPart = "fr0"});
  EXPECT_FALSE(DoInit());
  EXPECT_FALSE(DoInit());  // the host tries again
  // Two failures for two DoInit calls: the first one does not stop the second from trying to load
  // again.
  EXPECT_EQ(Env.Failures(Service::LoadModule), 2);
  EXPECT_EQ(ErrorText(), kNotInitializedText);
  EveryExportAnswers();
  TFiscRegDriver* d = GetCurrentDriver();
  EXPECT_EQ(DoBeginFiscalReceipt(d, Guid("r").c_str()), 999);
  EXPECT_EQ(Item(d, "r"), 0);
  EXPECT_EQ(DoEndFiscalReceipt(d, 1, 0, 0, 0, 0, Guid("r").c_str()), 999);
  EXPECT_TRUE(FakeDrivers[0].Calls.empty());

  Env.Heal(Service::LoadModule);
  ASSERT_TRUE(DoInit());
  // The same receipt id is used again on purpose: the refused attempt must leave nothing behind
  // that blocks it or sends it twice.
  EXPECT_EQ(Receipt(Current(), "r"), 0);
  EXPECT_EQ(ReceiptsSent(), 1u);
}

// Takes one entry away at a time. Only a missing ZFKFiscalDocument makes the closing fail, with
// 999; without ZFKGetLastLogicError the receipt still goes through, but the error text has neither
// words nor code.
TEST_F(DriverFaultTest, LibraryLackingAnEntryPointNeverHasItCalled) {
  struct Case {
    const char* Entry;
    int32_t Closing;    // the receipt's closing
    const char* Text;   // the error text after it
  } cases[] = {
      {"ZFKInitXML", 0, kPaperOut},  // ZFKInit takes the parameter file instead
      {"ZFKInit", 0, kPaperOut},
      {"ZFKStarted", 0, kPaperOut},
      {"ZFKGetStatus", 0, kPaperOut},
      {"ZFKGetLastLogicError", 0, "Ошибка ФР, код ошибки:  [0]"},
      {"ZFKOpenDrawer", 0, kPaperOut},
      {"ZFKDone", 0, kPaperOut},
      {"ZFKFiscalDocument", 999, kPaperOut},
      {"ZFKUnfiscalPrint", 0, kPaperOut},
      {"ZFKMenuOperation", 0, kPaperOut},
      {"ZFKPosInit", 0, kPaperOut},
  };
  // An entry added to kAllEntries fails here until the table has a row for it.
  ASSERT_EQ(std::size(cases), zvtest::kAllEntries.size());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Entry);
    std::set<std::string> entries = zvtest::kAllEntries;
    // Fails on a misspelt name, which would otherwise leave the full set and test nothing.
    ASSERT_EQ(entries.erase(c.Entry), 1u);
    Offer(entries);
    ASSERT_TRUE(DoInit());
    TFiscRegDriver* d = GetCurrentDriver();
    EXPECT_EQ(Receipt(d, "r"), c.Closing);
    EXPECT_EQ(ReceiptsSent(), c.Closing == 0 ? 1u : 0u);
    // The receipt's file must be gone after a refused closing as well.
    EXPECT_FALSE(zvtest::TempFolder::Exists(Path("tmp/r.xml")));
    EXPECT_EQ(ErrorText(), c.Text);
    EveryExportAnswers();
    DoDone();
    // Counted after DoDone so that calls made during shutdown are included, which matters for
    // ZFKDone.
    EXPECT_EQ(FakeDrivers[0].CallsOf(c.Entry), 0);
    EXPECT_EQ(Env.References("fr0"), 0);
  }
}

// Arm plants the fault in a register that is already initialised, and Call goes through the export
// that meets it. The two initialisation rows therefore shut down first and start again: a 13 from
// ZFKInitXML makes DoInit fail, while a 13 from ZFKStarted does not. The ZFKDone rows return the
// library's reference count, which must reach 0 even when the call raises.
TEST_F(DriverFaultTest, EachFailingCallAnswersTheHostAndTheNextReceiptGoesThrough) {
  struct Case {
    const char* Name;
    std::function<void(FakeDriver&)> Arm;
    std::function<int32_t(DriverFaultTest&)> Call;  // the export that meets the fault
    int32_t Want;
    const char* Text;  // the error text after it
  } cases[] = {
      {"ZFKInitXML answers 13", [](FakeDriver& f) { f.InitResult = 13; },
       [](DriverFaultTest&) { DoDone(); return static_cast<int32_t>(DoInit()); }, 0, kNotInitializedText},
      {"ZFKStarted answers 13", [](FakeDriver& f) { f.StartedResult = 13; },
       [](DriverFaultTest&) { DoDone(); return static_cast<int32_t>(DoInit()); }, 1, kPaperOut},
      {"ZFKFiscalDocument answers 13", [](FakeDriver& f) { f.Document = {.Result = 13}; },
       [](DriverFaultTest& t) { return t.Receipt(t.Current(), "r"); }, 13, kPaperOut},
      {"ZFKFiscalDocument raises", [](FakeDriver& f) { f.Document = {.Throws = true}; },
       [](DriverFaultTest& t) { return t.Receipt(t.Current(), "r"); }, 999, kPaperOut},
      {"ZFKGetStatus answers 13", [](FakeDriver& f) { f.StatusResult = 13; },
       [](DriverFaultTest& t) { return t.Receipt(t.Current(), "r"); }, 0, kPaperOut},
      {"ZFKGetStatus raises", [](FakeDriver& f) { f.StatusThrows = true; },
       [](DriverFaultTest& t) { return t.Receipt(t.Current(), "r"); }, 0, kPaperOut},
      {"ZFKGetStatus busy for good", [](FakeDriver& f) { f.BusyPolls = 1000; },
       [](DriverFaultTest& t) { return t.Receipt(t.Current(), "r"); }, 0, kPaperOut},
      {"ZFKUnfiscalPrint answers 13", [](FakeDriver& f) { f.UnfiscalResult = 13; },
       [](DriverFaultTest& t) { return DoPrintLine(t.Current(), "строка", ""); }, 13, kPaperOut},
      {"ZFKOpenDrawer answers 13", [](FakeDriver& f) { f.DrawerResult = 13; },
       [](DriverFaultTest& t) { return DoOpenDrawer(t.Current(), 1); }, 13, kPaperOut},
      {"ZFKMenuOperation answers 13", [](FakeDriver& f) { f.Menu = {.Result = 13}; },
       [](DriverFaultTest& t) {
         char command[64] = "&CMD=PRINTCONTROLTAPE";
         return DoCommand(t.Current(), command);
       },
       13, kPaperOut},
      {"ZFKPosInit answers 13", [](FakeDriver& f) { f.PosInitResult = 13; },
       [](DriverFaultTest& t) { return static_cast<int32_t>(DoPosInit(t.Current(), "&x=1")); }, 1, kPaperOut},
      {"ZFKGetLastLogicError answers 13", [](FakeDriver& f) { f.LogicErrorResult = 13; },
       [](DriverFaultTest& t) { return DoGetLastErrorMessageEx(t.Current(), nullptr) > 0; }, 1, kPaperOut},
      {"ZFKDone answers 13", [](FakeDriver& f) { f.DoneResult = 13; },
       [](DriverFaultTest& t) { DoDone(); return t.References(); }, 0, kNotInitializedText},
      {"ZFKDone raises", [](FakeDriver& f) { f.DoneThrows = true; },
       [](DriverFaultTest& t) { DoDone(); return t.References(); }, 0, kNotInitializedText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Offer();
    // Initialises before the fault is armed, so that it strikes a working driver.
    Current();
    c.Arm(FakeDrivers[0]);
    EXPECT_EQ(c.Call(*this), c.Want);
    EXPECT_EQ(ErrorText(), c.Text);
    EveryExportAnswers();
    EXPECT_FALSE(zvtest::TempFolder::Exists(Path("tmp/r.xml")));
    // The register answers again: the next receipt goes through.
    FakeDrivers[0] = FakeDriver{};
    // Current initialises again where the fault left no usable driver, as after the failed
    // ZFKInitXML or the ZFKDone rows.
    EXPECT_EQ(Receipt(Current(), "next"), 0);
    // The new FakeDriver has started the count afresh, so a receipt sent during the fault is not
    // included.
    EXPECT_EQ(ReceiptsSent(), 1u);
    DoDone();
  }
}

// Without a check the marked items are still accepted and stored with their marking data, no error
// is left pending, and the receipt closes normally.
TEST_F(DriverFaultTest, MarkingLibraryMissingOrLackingItsEntryLeavesTheCodesUnchecked) {
  struct Case {
    const char* Name;
    bool Added;     // the library is there
    size_t Loads;   // of three marked items: a missing library is tried again each time, one found stays
  } cases[] = {
      {"missing", false, 3},
      {"without its entry", true, 1},
  };
  const std::string marked = "&FFD_TRUEMARK_CODE=04607012345678ABC&trueMarkData=0104607012345678";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Offer();
    // The library loads, but looking up a name in it gives null.
    if (c.Added) Env.AddModule(Path(kTrueMarkLibraryName), [](const std::string&) { return nullptr; });
    TFiscRegDriver* d = Current();
    const std::string params = Guid("m") + marked;
    ASSERT_EQ(DoBeginFiscalReceipt(d, params.c_str()), 0);
    // Taken after the driver and the receipt are open, so that only loads caused by the items
    // count: three for a missing library, one for a library that was found.
    size_t loads = Env.Loads.size();
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(DoPrintReceiptItem(d, "Товар", 1.0, 1.0, 1, "шт", 1, params.c_str()), 0) << d->LastResultText;
    EXPECT_EQ(Env.Loads.size() - loads, c.Loads);
    EXPECT_EQ(ItemsIn("m"), 3);
    EXPECT_NE(File("m").find("<MarkingData "), std::string::npos);
    EXPECT_FALSE(BridgeState().NonFiscalErrorPending);
    EXPECT_EQ(ErrorText(), kPaperOut);
    EveryExportAnswers();
    EXPECT_EQ(DoEndFiscalReceipt(d, 3, 0, 0, 0, 0, params.c_str()), 0);
    EXPECT_EQ(ReceiptsSent(), 1u);
    DoDone();
    // DoDone must also release a library that was loaded but had no usable entry.
    EXPECT_EQ(Env.References(Path(kTrueMarkLibraryName)), 0);
  }
}

}  // namespace
