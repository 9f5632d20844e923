// Faults of the log file in the middle of a shift: the disk full under it, and the next hour's file held by
// another writer when the log rotates. The log is the library's own file log here, over the kit's Env.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bridge/FaultFixture_test.h"
#include "bridge/driver/Zolvane.h"
#include "logging/QELlog.h"
#include "tests/kit/TempFolder.h"

namespace {

using faulttest::FaultTest;
using zvtest::Service;

class LogFaultTest : public FaultTest {
 public:
  void TearDown() override {
    FaultTest::TearDown();
    StopLog();
  }
  // A file log Base.log rotated hourly, at every level, as the process-wide log from 11:47.
  void StartLog(const std::string& Base) {
    StopLog();
    Env.MoveTo(2026, 12, 19, 11, 47, 0);
    FileLog_.reset(CreateLogFile(Path(Base + ".log"), "&LOG.LEVEL=10&LOG.BYHOURS=1"));
    Scope_ = std::make_unique<zvtest::ScopedGlobalLog>(FileLog_.get());
  }
  void StopLog() {
    Scope_.reset();
    FileLog_.reset();
  }
  // The name of Base's file for an hour of 19 December 2026, and an alternative to it (0: none).
  std::string Name(const std::string& Base, int Hour, int Alternative = 0) {
    std::string name = Base + "'2026-12-19=" + std::to_string(Hour) + (Alternative ? "'(" + std::to_string(Alternative) + ")" : "");
    return Path(name + ".log");
  }
  static bool Holds(const std::string& File, const std::string& Text) {
    return zvtest::TempFolder::Read(File).find(Text) != std::string::npos;
  }

  std::unique_ptr<aTLogFile> FileLog_;

 private:
  std::unique_ptr<zvtest::ScopedGlobalLog> Scope_;
};

const char kOpened[] = "[BeginFiscalReceipt]: SetFiscalXML; Instance = ";

TEST_F(LogFaultTest, DiskFullUnderTheLogLosesOnlyItsLines) {
  StartLog("full");
  TFiscRegDriver* d = Driver();
  EXPECT_EQ(Receipt(d, "before"), 0);
  Env.Inject(Service::Write, {.Persistent = true, .PathPart = "full'"});
  EXPECT_EQ(Receipt(d, "during"), 0);
  // A failure while the disk is full still reaches the host.
  Env.Inject(Service::WriteFile, {.PathPart = "lost.xml"});
  EXPECT_EQ(DoBeginFiscalReceipt(d, Guid("lost").c_str()), 999);
  EXPECT_EQ(ErrorText().rfind(kNonFiscalErrorPrefix, 0), 0u);
  EveryExportAnswers();
  EXPECT_GT(Env.Failures(Service::Write), 0);
  Env.Heal(Service::Write);
  EXPECT_EQ(Receipt(d, "after"), 0);
  EXPECT_EQ(ReceiptsSent(), 3u);

  const std::string file = Name("full", 11);
  EXPECT_TRUE(Holds(file, kOpened + std::string("before")));
  EXPECT_FALSE(Holds(file, kOpened + std::string("during")));
  EXPECT_FALSE(Holds(file, "lost.xml"));
  EXPECT_TRUE(Holds(file, kOpened + std::string("after")));
}

TEST_F(LogFaultTest, NextFileHeldByAnotherWriterWhenTheLogRotates) {
  struct Case {
    const char* Base;
    int Held;  // the next hour's file and then its alternative names, held by the other writer
  } cases[] = {
      {"one", 1},    // the log goes on under the first alternative name
      {"all", 10},   // every name is taken: the log closes for good, the shift goes on
  };
  TFiscRegDriver* d = Driver();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Base);
    StartLog(c.Base);
    EXPECT_EQ(Receipt(d, "a"), 0);
    std::vector<zplat::FileHandle> held;
    for (int i = 0; i < c.Held; ++i) {
      uint32_t error = 0;
      held.push_back(zplat::Env::Default()->OpenShared(Name(c.Base, 12, i), true, false, error));
      ASSERT_NE(held.back(), zplat::kInvalidFile) << error;
    }
    Env.MoveTo(2026, 12, 19, 12, 0, 1);
    EXPECT_EQ(Receipt(d, "b"), 0);
    EveryExportAnswers();
    EXPECT_EQ(Receipt(d, "c"), 0);
    for (zplat::FileHandle h : held) zplat::Env::Default()->Close(h);

    const std::string old = Name(c.Base, 11);
    EXPECT_TRUE(Holds(old, kOpened + std::string("a")));
    EXPECT_TRUE(Holds(old, "...next file is: " + Name(c.Base, 12)));
    EXPECT_FALSE(Holds(old, kOpened + std::string("b")));
    const std::string alternative = Name(c.Base, 12, 1);
    if (c.Held == 1) {
      EXPECT_TRUE(Holds(alternative, "logging session, continuation"));
      EXPECT_TRUE(Holds(alternative, "...previous file is: " + old));
      EXPECT_TRUE(Holds(alternative, kOpened + std::string("b")));
      EXPECT_TRUE(Holds(alternative, kOpened + std::string("c")));
    } else {
      EXPECT_EQ(FileLog_->Handle, zplat::kInvalidFile);
      for (int i = 0; i < c.Held; ++i) EXPECT_EQ(zvtest::TempFolder::Read(Name(c.Base, 12, i)), "");
    }
  }
  EXPECT_EQ(ReceiptsSent(), 6u);
}

}  // namespace
