#include "platform/Env.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <ctime>
#include <string>
#include <system_error>

#ifndef _WIN32
#include <sys/resource.h>

#include <csignal>
#endif

#include "tests/kit/TempFolder.h"

namespace zplat {
namespace {

TEST(DateTime, EncodeKnownDays) {
  // Before the epoch the time of day counts away from zero: 29 December 1899 at 06:00 is day -1
  // less 0.25, so -1.25 and not -0.75.
  struct Case {
    int y, m, d, h, mi;
    double want;
  } cases[] = {
      {1899, 12, 30, 0, 0, 0.0}, {1900, 1, 1, 0, 0, 2.0}, {2000, 1, 1, 12, 0, 36526.5},
      {2173, 10, 13, 0, 0, 99999.0}, {4637, 11, 25, 0, 0, 999999.0}, {1899, 12, 29, 6, 0, -1.25},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(EncodeDateTime(c.y, c.m, c.d, c.h, c.mi, 0, 0), c.want) << c.y << "-" << c.m << "-" << c.d;
    DateTimeParts p = DecodeDateTime(c.want);
    EXPECT_EQ(p.year, c.y);
    EXPECT_EQ(p.month, c.m);
    EXPECT_EQ(p.day, c.d);
    EXPECT_EQ(p.hour, c.h);
  }
}

TEST(DateTime, RoundTripsEveryDayOfLeapYears) {
  for (int y : {1900, 2000, 2024, 2026}) {
    for (int m = 1; m <= 12; ++m) {
      // Days 1 to 28 exist in every month; the leap day is checked after the loops. The last
      // millisecond of the day shows whether rounding spills into the next one.
      for (int d = 1; d <= 28; ++d) {
        DateTimeParts p = DecodeDateTime(EncodeDateTime(y, m, d, 23, 59, 59, 999));
        ASSERT_EQ(p.year * 10000 + p.month * 100 + p.day, y * 10000 + m * 100 + d);
        ASSERT_EQ(p.hour * 10000 + p.minute * 100 + p.second, 235959);
      }
    }
  }
  EXPECT_EQ(DecodeDateTime(EncodeDateTime(2024, 2, 29, 0, 0, 0, 0) + 1).month, 3);
}

TEST(Env, SharedFileHoldsOffSecondWriterButNotReaders) {
  zvtest::TempFolder folder;
  Env* env = GetEnv();
  std::string path = folder.Path("share.txt");
  uint32_t err = 0;
  FileHandle a = env->OpenShared(path, true, false, err);
  ASSERT_NE(a, kInvalidFile) << err;
  ASSERT_TRUE(env->Write(a, "abc", 3));
  FileHandle b = env->OpenShared(path, true, false, err);
  EXPECT_EQ(b, kInvalidFile);
  EXPECT_EQ(err, kErrorSharingViolation);
  std::string data;
  EXPECT_TRUE(env->ReadWholeFile(path, data));
  EXPECT_EQ(data, "abc");
  EXPECT_TRUE(env->Close(a));
  FileHandle c = env->OpenShared(path, false, false, err);
  ASSERT_NE(c, kInvalidFile) << err;
  env->Close(c);
  EXPECT_TRUE(env->ReadWholeFile(path, data));
  EXPECT_EQ(data, "");  // opened afresh
}

TEST(Env, WholeFileIsReplacedOnlyWhenWrittenWhole) {
  zvtest::TempFolder folder;
  Env* env = Env::Default();
  const std::string file = folder.Write("r.xml", std::string(1000, 'a'));
  EXPECT_TRUE(env->WriteWholeFile(file, "bb"));
  EXPECT_EQ(zvtest::TempFolder::Read(file), "bb");
  // An empty suffix matches every name, so a leftover "r.xml.part" would show here.
  EXPECT_EQ(env->ListFiles(folder.Dir(), ""), std::vector<std::string>{"r.xml"});
#ifndef _WIN32
  // A disk that fills up in the middle of the write, made with the file-size limit: the old contents stay.
  ASSERT_TRUE(env->WriteWholeFile(file, std::string(1000, 'a')));
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit small = old;
  // 1500 lies between the 1000 bytes already there and the 2000 to come, so the write can start
  // but not finish. Only the soft limit is lowered, so an ordinary process may raise it again.
  small.rlim_cur = 1500;
  // Passing the limit raises SIGXFSZ, which by default ends the process; with the signal ignored,
  // the write fails with an error instead.
  void (*oldSignal)(int) = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  bool written = env->WriteWholeFile(file, std::string(2000, 'b'));
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldSignal);
  EXPECT_FALSE(written);
  EXPECT_EQ(zvtest::TempFolder::Read(file), std::string(1000, 'a'));
  EXPECT_EQ(env->ListFiles(folder.Dir(), ""), std::vector<std::string>{"r.xml"});  // nothing left beside it
#endif
}

TEST(Env, WholeFileTellsTheSystemsReason) {
  zvtest::TempFolder folder;
  Env* env = Env::Default();
  // A folder in the file's place: the system refuses to put the written file there.
  const std::string file = folder.Write("r.xml/keep", "x");
  const std::string target = file.substr(0, file.size() - 5);
  std::string reason;
  EXPECT_FALSE(env->WriteWholeFile(target, "bb", reason));
  EXPECT_FALSE(reason.empty());
  EXPECT_NE(reason.back(), '.');
  EXPECT_EQ(reason.find("r.xml"), std::string::npos);  // the reason alone, without the name
#ifndef _WIN32
  EXPECT_EQ(reason, std::generic_category().message(EISDIR));
#endif
  EXPECT_EQ(env->ListFiles(folder.Dir(), ""), std::vector<std::string>{});  // nothing left beside it
}

TEST(Env, WholeFileTakesTheLongestNameThatTheSystemTakes) {
  zvtest::TempFolder folder;
  Env* env = Env::Default();
#ifdef _WIN32
  // The whole path within MAX_PATH.
  const size_t longest = 259 - folder.Dir().size() - 1;
#else
  // One folder level within NAME_MAX.
  const size_t longest = 255;
#endif
  const std::string name = std::string(longest - 4, 'n') + ".xml";
  const std::string file = folder.Dir() + kPathDelim + name;
  ASSERT_TRUE(env->WriteWholeFile(file, "a"));
  ASSERT_TRUE(env->WriteWholeFile(file, "bb"));
  EXPECT_EQ(zvtest::TempFolder::Read(file), "bb");
  EXPECT_EQ(env->ListFiles(folder.Dir(), ""), std::vector<std::string>{name});
  EXPECT_EQ(PartFileName(file), file.substr(0, file.size() - 1) + "~");
  EXPECT_EQ(PartFileName("a.xm~"), "a.xm_");
}

TEST(Env, WholeFileReadGivesTheFileWhateverTheTextHeldBefore) {
  zvtest::TempFolder folder;
  Env* env = Env::Default();
  const std::string small = folder.Write("small.xml", "abc");
  const std::string empty = folder.Write("empty.xml", "");
  std::string text(5000, 'x');
  ASSERT_TRUE(env->ReadWholeFile(small, text));
  EXPECT_EQ(text, "abc");
  ASSERT_TRUE(env->ReadWholeFile(empty, text));
  EXPECT_EQ(text, "");
  // Longer than what the text held, and then shorter than it.
  std::string big(70000, 'b');
  for (size_t i = 0; i < big.size(); i += 7) big[i] = static_cast<char>('0' + i % 10);
  const std::string bigFile = folder.Write("big.xml", big);
  text = "ab";
  ASSERT_TRUE(env->ReadWholeFile(bigFile, text));
  EXPECT_EQ(text, big);
  ASSERT_TRUE(env->ReadWholeFile(small, text));
  EXPECT_EQ(text, "abc");
  text = "stale";
  EXPECT_FALSE(env->ReadWholeFile(folder.Path("missing.xml"), text));
  EXPECT_EQ(text, "");
  EXPECT_FALSE(env->ReadWholeFile(folder.Dir(), text));  // a folder is no file
  EXPECT_EQ(text, "");
}

// Every windows-1251 character comes back from UTF-8 as it was, and a few of the upper half have the code
// points of the windows-1251 table.
TEST(Env, TextConversionOfEveryByteRoundTrips) {
  Env* env = GetEnv();
  std::string all;
  for (int c = 1; c < 256; ++c)
    if (c != 0x98) all += static_cast<char>(c);  // 0x98 has no character
  EXPECT_EQ(env->Utf8ToAnsi(env->AnsiToUtf8(all)), all);
  struct Case {
    const char* ansi;
    const char* utf8;
  } cases[] = {
      {"\x88", "\xE2\x82\xAC"}, {"\xA8", "\xD0\x81"}, {"\xB9", "\xE2\x84\x96"},
      {"\xFF", "\xD1\x8F"},      {"\x80", "\xD0\x82"}, {"a<b>", "a<b>"},
  };
  for (const Case& c : cases) EXPECT_EQ(env->AnsiToUtf8(c.ansi), c.utf8) << c.ansi;
  EXPECT_EQ(env->AnsiToUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
}

TEST(Env, TextConversionMarksMissingCharacters) {
  Env* env = GetEnv();
  EXPECT_EQ(env->AnsiToUtf8("\xC0\xE1\xE2 z"), "\xD0\x90\xD0\xB1\xD0\xB2 z");
  EXPECT_EQ(env->Utf8ToAnsi("\xD0\x90\xD0\xB1\xD0\xB2 z"), "\xC0\xE1\xE2 z");
  // A CJK character and a broken sequence have no windows-1251 form.
  EXPECT_EQ(env->Utf8ToAnsi("a\xE4\xB8\xAD" "b"), "a?b");
  // The length is given because a plain literal would end at the zero byte, which the conversion
  // must carry through.
  EXPECT_EQ(env->Utf8ToAnsi(std::string("a\0b", 3)), std::string("a\0b", 3));
}


#ifndef _WIN32
// Readings within one second share one calendar conversion: each reading, up to and past the next
// second, still names the second that the system clock shows around it.
TEST(Env, ClockShowsEachNewSecond) {
  auto wall = [] {
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return ts.tv_sec;
  };
  auto calendar = [](time_t secs) {
    struct tm t;
    localtime_r(&secs, &t);
    return EncodeDateTime(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, 0);
  };
  const double kSecond = 1.0 / 86400;
  time_t start = wall();
  // Spins until a pass begins after the starting second, so the last reading checked lies beyond
  // the change.
  for (time_t before = start; before == start;) {
    before = wall();
    double now = GetEnv()->Now();
    time_t after = wall();
    // The lower bound allows a ten-thousandth of a second for rounding; the upper one allows a
    // whole second, because the system time is cut to full seconds.
    ASSERT_GE(now, calendar(before) - kSecond / 10000);
    ASSERT_LT(now, calendar(after) + kSecond);
  }
}
#endif

}  // namespace
}  // namespace zplat
