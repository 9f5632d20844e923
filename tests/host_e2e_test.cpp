// The built library as hosts use it beyond the polite load, Init, Done and unload: a host that ends its
// process without unloading the library (returning from main or calling exit, with or without Done), a
// host that retries a driver whose register refuses to initialise, and a host that sizes its buffer for
// the error text before it asks for the text.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "standins/simfr/Module.h"
#include "tests/kit/HostFolder.h"
#include "tests/kit/HostLibrary.h"
#include "tests/kit/Journal.h"
#include "zolvane/Zolvane.h"
#if !defined(_WIN32)
#include "standins/host/ServerSettings.h"
#endif

namespace {

using simfr::Module;
using zvtest::HostFolder;

using zvtest::kLibraryName;

// zolvane.ini, which is also the library's own ini: the drivers, database-less unless a test says
// otherwise, the log in one file.
const char kDatabaseLess[] = "[Dravel]\r\nDravelWithOutDB=1\r\n";
const char kLogSection[] =
    "[LOG]\r\nname=host.log\r\nByMonthes=0\r\nByDays=0\r\nByHours=0\r\nLevel=5\r\nDebugLevel=0\r\n";

class HostE2E : public ::testing::Test {
 protected:
  // The library, one register "fr" with its scenario, the driver file "kassa.ini" naming DriverName.
  void LayOut(const std::string& scenario, const std::string& driverName = std::string("fr") + zvtest::kLibSuffix,
              const std::string& database = kDatabaseLess) {
    folder_.InstallBridgeLibrary(ZV_ZOLVANE_PATH);
    folder_.InstallRegister(ZV_SIMFR_PATH);
    folder_.Write("fr.scenario", scenario);
    folder_.WriteDriverFile("kassa.ini", driverName);
    folder_.Write("paramxml.xml", zvtest::kEmptyParamXml);
    folder_.Write("zolvane.ini", std::string("[Merge]\r\nkassa=kassa.ini\r\n") + database + kLogSection);
  }
  std::vector<std::string> Calls() const {
    std::vector<std::string> out;
    for (const zvtest::JournalEntry& e : folder_.Journal("fr")) out.push_back(e.Call);
    return out;
  }
  int Count(const std::string& call) const {
    int n = 0;
    for (const std::string& c : Calls()) n += c == call;
    return n;
  }
  std::string Log() const { return folder_.Read("host.log"); }

  HostFolder folder_;
};

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The closing banner is the last line of the session, followed by an empty line.
bool EndsWithClosingBanner(const std::string& log) {
  size_t at = log.rfind("LOGGING SESSION FINISHED");
  return at != std::string::npos && log.find("> ", at) == std::string::npos && log.size() >= 4 &&
         log.compare(log.size() - 4, 4, "\r\n\r\n") == 0;
}

TEST_F(HostE2E, AHostThatEndsWithoutUnloadingShutsTheLibraryDownCleanly) {
  struct Case {
    int Inits;
    const char* Done;
    const char* End;
  };
  const Case cases[] = {
      {0, "nodone", "return"}, {1, "nodone", "return"}, {1, "nodone", "exit"},
      {1, "done", "return"},   {1, "done", "exit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Inits) + " Init, " + c.Done + ", " + c.End);
    LayOut("");
    folder_.ClearJournal("fr");
    folder_.Write("host.log", "");
    std::string command = zvtest::NativePath(ZV_EXITHOST_PATH) + " " + folder_.File(kLibraryName) + " " +
                          std::to_string(c.Inits) + " " + c.Done + " " + c.End;
    // A crash, an abort or a sanitizer report ends the host with another code.
    ASSERT_EQ(simfr::RunProgram(command), 0) << command;
    std::string log = Log();
    EXPECT_TRUE(EndsWithClosingBanner(log)) << log;
    if (c.Inits == 0) {
      EXPECT_TRUE(Calls().empty());
      continue;
    }
    EXPECT_TRUE(Has(log, "[Init]: InitFisc; DriverIniFileName = kassa.ini")) << log;
    EXPECT_TRUE(Has(log, "[Done]")) << log;
    if (std::string(c.Done) == "done") {
      EXPECT_EQ(Count("ZFKDone"), 1);
      EXPECT_TRUE(Has(log, "[Done]: Free DrvHandle")) << log;
      continue;
    }
#if defined(_WIN32)
    // At process exit Windows has shut the register's library down before the bridge's shut-down runs:
    // it is neither called nor released any more.
    EXPECT_EQ(Count("ZFKDone"), 0);
    EXPECT_FALSE(Has(log, "[Done]: Will call ZFKDone")) << log;
#else
    // On Linux the shut-down runs first, in the library's own order.
    EXPECT_EQ(Count("ZFKDone"), 1);
    EXPECT_TRUE(Has(log, "[Done]: Free DrvHandle")) << log;
#endif
  }
}

#if !defined(_WIN32)
size_t Occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// The library connects by itself (section "database", no handle from the host): a host that ends after that,
// or that unloads the library and loads it again first, ends cleanly; the connection is left to the
// process's end. Linux only: there is no Firebird client under Wine.
TEST_F(HostE2E, AHostThatUsedTheLibrarysOwnConnectionEndsCleanly) {
  const standin::ServerSettings& server = standin::ServerSettings::Get();
  ASSERT_TRUE(server.loaded) << "no server settings: run through ctest, which starts the server";
  struct Case {
    const char* Done;
    const char* End;
    int Loads;
  };
  const Case cases[] = {
      {"nodone", "return", 1}, {"nodone", "exit", 1}, {"done", "return", 1},
      {"done", "exit", 1},     {"done", "return", 3}, {"nodone", "exit", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Done) + ", " + c.End + ", " + std::to_string(c.Loads) + " loads");
    LayOut("", std::string("fr") + zvtest::kLibSuffix, "[Dravel]\r\nDravelWithOutDB=0\r\n" + server.DatabaseSection());
    folder_.Write("host.log", "");
    // A debtor's invoice: its lookups reach the database.
    std::string command = zvtest::NativePath(ZV_EXITHOST_PATH) + " " + folder_.File(kLibraryName) + " 1 " + c.Done +
                          " " + c.End + " '&ReceiptInstanceGUID=inv&Payer=2' " + std::to_string(c.Loads);
    const int code = simfr::RunProgram(command);
    EXPECT_EQ(code, 0) << command;
    if (code != 0) continue;
    std::string log = Log();
    EXPECT_TRUE(EndsWithClosingBanner(log)) << log;
    const size_t loads = static_cast<size_t>(c.Loads);
    EXPECT_EQ(Occurrences(log, "> Connected with Database " + server.Dsn() + "\r\n"), loads) << log;
    EXPECT_EQ(Occurrences(log, "> GetDocType: result=Invoice\r\n"), 2 * loads) << log;
    EXPECT_EQ(Occurrences(log, "LOGGING SESSION FINISHED"), loads) << log;
  }
}
#endif

// The exports that these tests call, as the host header declares them.
using TInit = decltype(&::Init);
using TDone = decltype(&::Done);
using TBeginFiscalReceipt = decltype(&::BeginFiscalReceipt);
using TGetLastErrorMessageEx = decltype(&::GetLastErrorMessageEx);

TEST_F(HostE2E, RetryingARefusingRegisterKeepsOneReferenceToItsLibrary) {
  LayOut("ZFKInitXML.Result=5\n");
  const std::string fr = folder_.File(std::string("fr") + zvtest::kLibSuffix);
  {
    Module library(folder_.File(kLibraryName));
    ASSERT_TRUE(library.Loaded());
    auto init = library.Get<TInit>("Init");
    auto done = library.Get<TDone>("Done");
    ASSERT_TRUE(init && done);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(init());
    EXPECT_EQ(Count("ZFKInitXML"), 3);
    EXPECT_TRUE(simfr::IsLoaded(fr));
    done();
    EXPECT_EQ(Count("ZFKDone"), 1);
    EXPECT_FALSE(simfr::IsLoaded(fr));
  }
}

TEST_F(HostE2E, ADriverFileNamingTheLibraryItselfDoesNotPinIt) {
  // The library offers neither ZFKInitXML nor ZFKInit, so each Init loads it and fails.
  LayOut("", kLibraryName);
  const std::string path = folder_.File(kLibraryName);
  {
    Module library(path);
    ASSERT_TRUE(library.Loaded());
    auto init = library.Get<TInit>("Init");
    auto done = library.Get<TDone>("Done");
    ASSERT_TRUE(init && done);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(init());
    done();
  }
  EXPECT_FALSE(simfr::IsLoaded(path));
}

TEST_F(HostE2E, TheHostsSizedBufferReceivesThePendingErrorWhole) {
  LayOut("");
  Module library(folder_.File(kLibraryName));
  ASSERT_TRUE(library.Loaded());
  auto init = library.Get<TInit>("Init");
  auto begin = library.Get<TBeginFiscalReceipt>("BeginFiscalReceipt");
  auto errorText = library.Get<TGetLastErrorMessageEx>("GetLastErrorMessageEx");
  ASSERT_TRUE(init && begin && errorText);
  ASSERT_TRUE(init());
  // An instance name that names no file: the head cannot be written, which leaves a pending error.
  EXPECT_EQ(begin("&ReceiptInstanceGUID=a/b"), 999);
  const std::string pending = "Не фискальная ошибка (Zolvane.dll): \r\nНедопустимое имя экземпляра чека";
  const int32_t n = errorText(nullptr);
  ASSERT_GT(n, 0);
  std::vector<char> buf(static_cast<size_t>(n) + 1 + 16, '#');
  EXPECT_EQ(errorText(buf.data()), n);
  const std::string text(buf.data(), static_cast<size_t>(n));
  EXPECT_EQ(text.compare(0, pending.size(), pending), 0) << text;
  EXPECT_EQ(buf[static_cast<size_t>(n)], '\0');
  EXPECT_EQ(std::string(buf.begin() + n + 1, buf.end()), std::string(16, '#'));
  // Reported once: the next pair gets the register's text.
  const int32_t next = errorText(nullptr);
  std::vector<char> again(static_cast<size_t>(next) + 1);
  EXPECT_EQ(errorText(again.data()), next);
  EXPECT_EQ(std::string(again.data()).find("Не фискальная ошибка"), std::string::npos);
}

}  // namespace
