// Faults of the instance files in the middle of a shift: the instance folder that cannot be made, an instance
// file that cannot be written at the head or at the 50th item, and one that cannot be deleted at the closing.
#include <gtest/gtest.h>

#include <string>

#include "bridge/BridgeState.h"
#include "bridge/FaultFixture_test.h"
#include "bridge/driver/Zolvane.h"
#include "tests/kit/TempFolder.h"

namespace {

using faulttest::FaultTest;
using zvtest::Service;

class InstanceFaultTest : public FaultTest {};

TEST_F(InstanceFaultTest, FileThatCannotBeWrittenKeepsWhatItHeldAndTheReceiptGoesOn) {
  struct Case {
    const char* Name;
    int Before;       // items written before the fault; -1: the head's write fails
    int Attempts;     // calls that fail before the disk has room again
    bool Persistent;  // the disk stays full until healed
  } cases[] = {
      {"head", -1, 1, false},
      {"item50", 49, 1, false},
      {"full", 49, 3, true},  // the host tries the 50th item three times on a full disk
  };
  TFiscRegDriver* d = Driver();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string guid = Guid(c.Name);
    const std::string file = Path(std::string("tmp/") + c.Name + ".xml");
    const std::string want =
        std::string(kNonFiscalErrorPrefix) + "\r\n" + zvtest::kFaultReason + " (" + file + ")";
    std::string before;
    if (c.Before >= 0) {
      ASSERT_EQ(DoBeginFiscalReceipt(d, guid.c_str()), 0);
      for (int i = 0; i < c.Before; ++i) ASSERT_EQ(Item(d, c.Name, 1.0 + i), 0);
      before = File(c.Name);
    }
    Env.Inject(Service::WriteFile, {.Persistent = c.Persistent, .PathPart = std::string(c.Name) + ".xml"});
    for (int a = 0; a < c.Attempts; ++a) {
      if (c.Before < 0)
        EXPECT_EQ(DoBeginFiscalReceipt(d, guid.c_str()), 999);
      else
        EXPECT_EQ(Item(d, c.Name, 50.0), 999);
      EXPECT_EQ(ErrorText(), want);
      EXPECT_EQ(ErrorText(), " ");  // reported once: then the driver's own (blank) text
      EXPECT_EQ(File(c.Name), before);
      EXPECT_EQ(ItemsIn(c.Name), c.Before < 0 ? 0 : c.Before);
      EveryExportAnswers();
    }
    EXPECT_TRUE(Log.Has("[WriteToFile]: FileName = " + file + "; ErrorText = " + zvtest::kFaultReason));
    Env.Heal(Service::WriteFile);

    // The host repeats the call that failed, and the receipt goes on to its end.
    size_t sent = ReceiptsSent();
    if (c.Before < 0) {
      ASSERT_EQ(DoBeginFiscalReceipt(d, guid.c_str()), 0);
      ASSERT_EQ(Item(d, c.Name), 0);
    } else {
      ASSERT_EQ(Item(d, c.Name, 50.0), 0);
      EXPECT_EQ(ItemsIn(c.Name), 50);
      EXPECT_EQ(File(c.Name).rfind(before.substr(0, before.rfind("</Items>")), 0), 0u);
    }
    EXPECT_EQ(DoEndFiscalReceipt(d, 5000, 0, 0, 0, 0, guid.c_str()), 0) << d->LastResultText;
    ASSERT_EQ(ReceiptsSent(), sent + 1);
    std::string doc = Sent().back();
    size_t items = 0;
    for (size_t at = doc.find("<Item "); at != std::string::npos; at = doc.find("<Item ", at + 1)) ++items;
    EXPECT_EQ(items, c.Before < 0 ? 1u : 50u);
    EXPECT_FALSE(zvtest::TempFolder::Exists(file));
    EXPECT_EQ(Receipt(d, std::string("next-") + c.Name), 0);
  }
}

TEST_F(InstanceFaultTest, FolderThatCannotBeMadeLeavesTheFilesInTheLibraryFolder) {
  Env.Inject(Service::MakeFolder, {.Persistent = true});
  TFiscRegDriver* d = Driver();
  ASSERT_EQ(DoBeginFiscalReceipt(d, Guid("r").c_str()), 0);
  ASSERT_EQ(Item(d, "r"), 0);
  EXPECT_FALSE(zvtest::TempFolder::Exists(Path("tmp")));
  EXPECT_TRUE(zvtest::TempFolder::Exists(Path("r.xml")));
  EXPECT_EQ(ItemsIn("r"), 1);
  EveryExportAnswers();
  EXPECT_EQ(DoEndFiscalReceipt(d, 1, 0, 0, 0, 0, Guid("r").c_str()), 0);
  EXPECT_FALSE(zvtest::TempFolder::Exists(Path("r.xml")));
  EXPECT_EQ(ReceiptsSent(), 1u);
  EXPECT_GT(Env.Failures(Service::MakeFolder), 0);
  EXPECT_FALSE(BridgeState().NonFiscalErrorPending);  // without a message
  // Once the folder can be made the files go there again.
  Env.Heal(Service::MakeFolder);
  ASSERT_EQ(DoBeginFiscalReceipt(d, Guid("s").c_str()), 0);
  EXPECT_TRUE(zvtest::TempFolder::Exists(Path("tmp/s.xml")));
  EXPECT_EQ(DoEndFiscalReceipt(d, 1, 0, 0, 0, 0, Guid("s").c_str()), 0);  // no items: not sent
  EXPECT_EQ(Receipt(d, "t"), 0);
  EXPECT_EQ(ReceiptsSent(), 2u);
}

TEST_F(InstanceFaultTest, FileThatCannotBeDeletedAtTheClosingStaysAndIsOverwrittenLater) {
  TFiscRegDriver* d = Driver();
  ASSERT_EQ(DoBeginFiscalReceipt(d, Guid("r").c_str()), 0);
  ASSERT_EQ(Item(d, "r"), 0);
  ASSERT_EQ(Item(d, "r"), 0);
  Env.Inject(Service::RemoveFile, {.PathPart = "r.xml"});
  EXPECT_EQ(DoEndFiscalReceipt(d, 2, 0, 0, 0, 0, Guid("r").c_str()), 0);
  EXPECT_EQ(Env.Failures(Service::RemoveFile), 1);
  EXPECT_EQ(ReceiptsSent(), 1u);
  EXPECT_EQ(ItemsIn("r"), 2);  // the file stays as it was
  EXPECT_FALSE(BridgeState().NonFiscalErrorPending);
  EveryExportAnswers();
  EXPECT_EQ(Receipt(d, "next"), 0);
  // The same instance begun again starts from a fresh head.
  EXPECT_EQ(Receipt(d, "r", 1), 0);
  EXPECT_EQ(ReceiptsSent(), 3u);
  EXPECT_FALSE(zvtest::TempFolder::Exists(Path("tmp/r.xml")));
}

}  // namespace
