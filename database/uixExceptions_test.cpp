/*
 * Checks the error record from the text functions up to the process-wide list. Most list tests
 * build a local TIBExceptionList, set the test environment's tick count by hand instead of
 * waiting, and read the log through a capturing global log. The handler tests need the
 * process-wide list to be present or absent, so one of them uses a fixture and another asserts
 * that no list exists. Reads of the items go through LockList and must be followed by UnlockList
 * before the list is used again.
 */
#include "database/uixExceptions.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "database/DBFixture_test.h"
#include "database/IBX.h"
#include "database/uIxDB.h"
#include "platform/Thread.h"
#include "support/QELstr.h"
#include "tests/kit/TestEnv.h"

namespace {

using dbtest::DatabaseAccess;

// Takes the size while the lock is held and unlocks before returning, so the result is a snapshot.
size_t ItemCount(TIBExceptionList& list) {
  size_t n = list.LockList().size();
  list.UnlockList();
  return n;
}

// Copies the messages, so the caller can compare them after the lock is released; their order is
// the order of recording.
std::vector<std::string> Messages(TIBExceptionList& list) {
  std::vector<std::string> m;
  for (auto& item : list.LockList()) m.push_back(item->Message);
  list.UnlockList();
  return m;
}

// Each row pairs a message with the user text expected from it. In "a/Ab#59;c" the escape "/A"
// stands for "&" and "#59;" for ";", which gives "a&b;c". An empty "msg" value gives an empty
// text, not the whole message, and "xmsg" does not count as the key.
TEST(DescribeDBException, TakesTheMsgKeyAndCutsTheProcedureNote) {
  struct Case {
    const char* message;
    const char* described;
  } cases[] = {
      // The text keeps the blank before the note.
      {"&msg=Guest not found At procedure 'SYS$EXCEPTION' line: 4, col: 3", "Guest not found "},
      // The key at the start, in capitals.
      {"MSG=Guest not found", "Guest not found"},
      {"exception 1\r\nE_USER\r\n&msg=No access\r\nAt procedure 'SYS$EXCEPTION' line: 4, col: 3",
       "No access\r\n"},
      // The note matches without regard to case and is cut in the text's own letters.
      {"&msg=Stop at PROCEDURE 'sys$exception' here", "Stop "},
      // The value ends at the next pair and is decoded.
      {"&code=5&msg=a/Ab#59;c&x=1", "a&b;c"},
      {"&msg=", ""},
      {"&msg=Ошибка кассы", "Ошибка кассы"},
      // Without the key the message is answered whole, note or not.
      {"lock conflict At procedure 'SYS$EXCEPTION' line: 1, col: 1",
       "lock conflict At procedure 'SYS$EXCEPTION' line: 1, col: 1"},
      {"xmsg=not a key", "xmsg=not a key"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EQEL e(c.message, 0);
    EXPECT_EQ(DescribeDBException(&e), c.described) << c.message;
  }
}

TEST(DescribeDBException, MissingErrorAndStandardErrors) {
  EXPECT_EQ(DescribeDBException(nullptr), "");
  // A standard exception is not an Exception, so its text is taken from what() and then searched
  // for the key in the same way.
  std::runtime_error e("&msg=from the library");
  EXPECT_EQ(DescribeDBException(&e), "from the library");
}

TEST(ExceptionClassName, IsTheDynamicType) {
  EIBInterBaseError ib(-902, 335544472, "login");
  EQEL q("x", 1);
  std::runtime_error r("y");
  // The reference passed on has the base type, so the name can come only from the object's
  // run-time type.
  const std::exception* asBase = &ib;
  EXPECT_EQ(ExceptionClassName(*asBase), "EIBInterBaseError");
  EXPECT_EQ(ExceptionClassName(q), "EQEL");
  EXPECT_EQ(ExceptionClassName(r), "std::runtime_error");
  EXPECT_EQ(ExceptionMessage(*asBase), "login");
}

// The percent signs in the procedure name, message and SQL text show that none of them is treated
// as a format string. The first line ends with a blank because the separator before the error
// codes is written even when there are none.
TEST(TIBExceptionList, AddWritesOneErrorLine) {
  zvtest::TestEnv env;
  zvtest::GlobalCaptureLog log{kLevelDetail};
  TIBExceptionList list;
  EQEL plain("100% wrong", 0);
  EIBInterBaseError ib(-902, 335544472, "Your user name and password are not defined");
  list.Add("Proc%s", &plain, 7, "select 1 %d");
  list.Add("ReConnectToDB", &ib, 0, "");
  std::vector<std::string> lines = log.Lines();
  ASSERT_EQ(lines.size(), 2u);
  // The class, then carriage returns without line feeds between the parts; "%" stays as it is.
  EXPECT_EQ(lines[0], "EXCEPTION EQEL \r PROCNAME=Proc%s; \r E.MESSAGE=100% wrong; \r SQLTEXT=select 1 %d ");
  EXPECT_EQ(lines[1],
            "EXCEPTION EIBInterBaseError \r PROCNAME=ReConnectToDB; \r E.MESSAGE=Your user name and password are "
            "not defined; \r SQLTEXT= SQLCODE=-902;\tGDSCODE=335544472");
  // Written at error level.
  log.MsgLevel = kLevelError - 1;
  // With the log level below error no third line appears, yet the item is recorded: two lines
  // against three items.
  list.Add("P", &plain, 0, "");
  EXPECT_EQ(log.Lines().size(), 2u);

  auto& items = list.LockList();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0]->Message, "100% wrong");
  EXPECT_EQ(items[0]->Code, 7);
  EXPECT_EQ(items[0]->SQLText, "select 1 %d");
  EXPECT_EQ(items[0]->Tick, env.Tick);
  EXPECT_FALSE(items[0]->Keep);
  list.UnlockList();
}

TEST(TIBExceptionList, MissingErrorRecordsNothing) {
  zvtest::GlobalCaptureLog log{kLevelDetail};
  TIBExceptionList list;
  list.Add("P", nullptr, 1, "sql");
  EXPECT_EQ(ItemCount(list), 0u);
  EXPECT_EQ(log.Text(), "");
}

// Recording must not depend on logging. The previous global log is put back before the check, so a
// failed expectation cannot leave later tests without it.
TEST(TIBExceptionList, WithoutLogTheItemIsStillRecorded) {
  aTLog* previous = SetGlobalLog(nullptr);
  TIBExceptionList list;
  EQEL e("m", 0);
  list.Add("P", &e, 0, "");
  SetGlobalLog(previous);
  EXPECT_EQ(Messages(list), std::vector<std::string>{"m"});
}

// The limit is exclusive: an age of exactly 10000 ms stays and 10001 goes. The last two rows cross
// the wrap: 0xFFFFFF00 + 10001 becomes 0x2611, and subtracting the recorded tick still gives
// 10001. The second item has age 0 when its own Add purges, so it is expected in every row.
TEST(TIBExceptionList, AddPurgesItemsOlderThanTenSeconds) {
  struct Case {
    uint32_t recorded;  // tick of the first Add
    uint32_t next;      // tick of the second Add
    bool firstStays;
  } cases[] = {
      {1000, 1000 + 9999, true},
      {1000, 1000 + 10000, true},
      {1000, 1000 + 10001, false},
      // The tick count wraps at 2^32; ages are taken modulo 2^32.
      {0xFFFFFF00u, 0xFFFFFF00u + 10000u, true},
      {0xFFFFFF00u, 0xFFFFFF00u + 10001u, false},
  };
  for (const Case& c : cases) {
    zvtest::TestEnv env;
    zvtest::GlobalCaptureLog log{kLevelDetail};
    TIBExceptionList list;
    EQEL first("first", 0), second("second", 0);
    env.Tick = c.recorded;
    list.Add("P", &first, 0, "");
    env.Tick = c.next;
    list.Add("P", &second, 0, "");
    std::vector<std::string> expected = c.firstStays ? std::vector<std::string>{"first", "second"}
                                                     : std::vector<std::string>{"second"};
    EXPECT_EQ(Messages(list), expected) << c.recorded << " -> " << c.next;
  }
}

TEST(TIBExceptionList, PurgeSparesKeptItems) {
  zvtest::TestEnv env;
  zvtest::GlobalCaptureLog log{kLevelDetail};
  TIBExceptionList list;
  EQEL a("a", 0), b("b", 0), c("c", 0);
  env.Tick = 100;
  list.Add("P", &a, 0, "");
  list.Add("P", &b, 0, "");
  // LockList leaves the lock held after this statement; the next line releases it.
  list.LockList()[0]->Keep = true;
  list.UnlockList();
  // When "c" is added, "a" and "b" are both 60000 ms old. Only "b" goes, because "a" is marked
  // Keep.
  env.Tick = 100 + 60000;
  list.Add("P", &c, 0, "");
  EXPECT_EQ(Messages(list), (std::vector<std::string>{"a", "c"}));
  // No 32-bit age can exceed this limit, so nothing is dropped.
  list.Purge(0xFFFFFFFFu);
  EXPECT_EQ(ItemCount(list), 2u);
  // One tick is needed because the comparison is strict: at age 0 item "c" would survive Purge(0),
  // at age 1 it goes. "a" is still spared.
  env.Tick += 1;
  list.Purge(0);
  EXPECT_EQ(Messages(list), std::vector<std::string>{"a"});
}

TEST(TIBExceptionList, RemoveAndClear) {
  zvtest::TestEnv env;
  zvtest::GlobalCaptureLog log{kLevelDetail};
  TIBExceptionList list;
  EQEL a("a", 0), b("b", 0), c("c", 0);
  list.Add("P", &a, 0, "");
  list.Add("P", &b, 0, "");
  list.Add("P", &c, 0, "");
  // The pointer is taken under the lock and afterwards serves only to identify the item; Remove
  // frees it, so it must not be read again.
  TIBExceptionItem* middle = list.LockList()[1].get();
  list.UnlockList();
  list.Remove(middle);
  EXPECT_EQ(Messages(list), (std::vector<std::string>{"a", "c"}));
  // This item lives on the stack, so Remove must neither free it nor change the list when it finds
  // no match.
  TIBExceptionItem stranger;
  list.Remove(&stranger);
  EXPECT_EQ(ItemCount(list), 2u);
  list.Clear();
  EXPECT_EQ(ItemCount(list), 0u);
}

// Four threads add 50 errors each, so 200 items and 200 log lines must be there. The test never
// moves the tick count, which keeps the purge in each Add from dropping items and spoiling the
// count.
TEST(TIBExceptionList, ThreadsAddAtOnce) {
  zvtest::TestEnv env;
  zvtest::GlobalCaptureLog log{kLevelDetail};
  TIBExceptionList list;
  std::vector<zplat::Thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&list, t] {
      for (int i = 0; i < 50; ++i) {
        // The error is local to one pass of the loop; the list keeps a copy of its message, not
        // the error itself.
        EQEL e("t" + std::to_string(t), 0);
        list.Add("P", &e, 0, "");
      }
    });
  for (zplat::Thread& t : threads) t.join();
  EXPECT_EQ(ItemCount(list), 200u);
  EXPECT_EQ(log.LinesStarting("EXCEPTION EQEL").size(), 200u);
}

// The handler reads the process-wide list, which the tests of this class use without creating it,
// so the base fixture has to provide it.
class HandleDBExceptionTest : public DatabaseAccess {};

TEST_F(HandleDBExceptionTest, RecordsLogsAndDescribes) {
  zvtest::TestEnv env;
  zvtest::GlobalCaptureLog log{kLevelDetail};
  EIBInterBaseError e(-836, 335544517, "exception 1 E_USER &msg=Нет такого гостя At procedure 'SYS$EXCEPTION'");
  // Starts with an old value to show that the handler replaces the text rather than appending to
  // it.
  std::string text = "old";
  HandleDBException("GetDocType", &e, text);
  EXPECT_EQ(text, "Нет такого гостя ");
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_NE(log.Lines()[0].find(" PROCNAME=GetDocType; "), std::string::npos);
  EXPECT_NE(log.Lines()[0].find("SQLCODE=-836;\tGDSCODE=335544517"), std::string::npos);
  auto& items = GetIBExceptionList()->LockList();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]->Code, 0);
  EXPECT_EQ(items[0]->SQLText, "");
  // The stored item keeps the full message, with the prefix and the procedure note; only the text
  // for the user is cut.
  EXPECT_EQ(items[0]->Message, e.Message());
  GetIBExceptionList()->UnlockList();

  // A missing error still clears the text, but adds no log line.
  HandleDBException("P", nullptr, text);
  EXPECT_EQ(text, "");
  EXPECT_EQ(log.Lines().size(), 1u);
}

TEST(HandleDBException, DoesNothingWithoutTheList) {
  // Stops the test if a list was left behind, since the handler would then record the error and
  // the checks below would mean nothing.
  ASSERT_EQ(GetIBExceptionList(), nullptr);
  zvtest::GlobalCaptureLog log{kLevelDetail};
  EQEL e("&msg=x", 0);
  std::string text = "old";
  HandleDBException("P", &e, text);
  EXPECT_EQ(text, "");
  EXPECT_EQ(log.Text(), "");
}

TEST(DatabaseStartUp, MakesTheListAndTheIdleTimer) {
  zvtest::TestEnv env;
  // CreateIBExceptionList returns early when a list exists, so without this check the next
  // expectation could pass on a leftover list.
  ASSERT_EQ(GetIBExceptionList(), nullptr);
  DatabaseStartUp();
  EXPECT_NE(GetIBExceptionList(), nullptr);
  EXPECT_EQ(env.TimerStarts, std::vector<uint32_t>{60000});
  EXPECT_EQ(env.TimerStops, 0);
  // Shut-down must undo both steps: the list pointer is null again and the timer has been stopped
  // exactly once.
  DatabaseShutDown();
  EXPECT_EQ(GetIBExceptionList(), nullptr);
  EXPECT_EQ(env.TimerStops, 1);
}

}  // namespace
