#include "bridge/driver/ErrorText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bridge/BridgeFixture_test.h"
#include "bridge/BridgeState.h"
#include "bridge/driver/DriverFile.h"
#include "bridge/driver/Zolvane.h"
#include "platform/Dialogs.h"
#include "platform/SharedHeap.h"

namespace {

using zvtest::FakeDrivers;

template <size_t N>
void SetShort(ShortString<N>& S, const std::string& Text) {
  S.Length = static_cast<uint8_t>(Text.size());
  std::memset(S.Chars, 0, sizeof S.Chars);
  std::memcpy(S.Chars, Text.data(), std::min(Text.size(), sizeof S.Chars));
}

std::set<std::string> WithoutLogicError() {
  std::set<std::string> e = zvtest::kAllEntries;
  e.erase("ZFKGetLastLogicError");
  return e;
}

using ErrorTextTest = BridgeTest;

TEST_F(ErrorTextTest, PendingErrorWaitsForAnInitialisedDriverAndIsReportedOnce) {
  zvtest::AddFakeDriver(Env, "fr0", 0);
  WriteDriver("a.ini", "fr0");
  Write("paramxml.xml", "<xmlConfig/>");
  FakeDrivers[0].InitResult = 3;
  ASSERT_FALSE(InitFisc("a.ini"));
  SetNonFiscalError("Файл недоступен (tmp\\x.xml)");
  Log.Clear();
  EXPECT_EQ(GetLastErrorText(GetCurrentDriver()), "ФР не инициализирован");
  EXPECT_TRUE(BridgeState().NonFiscalErrorPending);
  EXPECT_EQ(Log.Text(), "");  // nothing logged for a driver that is not initialised

  FakeDrivers[0].InitResult = 0;
  ASSERT_TRUE(InitFisc("a.ini"));
  EXPECT_EQ(GetLastErrorText(BridgeState().CurrentDriver), "Не фискальная ошибка (Zolvane.dll): \r\nФайл недоступен (tmp\\x.xml)");
  EXPECT_FALSE(BridgeState().NonFiscalErrorPending);
  EXPECT_EQ(BridgeState().NonFiscalErrorText, "");
  EXPECT_EQ(GetLastErrorText(BridgeState().CurrentDriver), " ");  // the lower driver's blank texts: NoErrors
  EXPECT_EQ(GetLastErrorText(nullptr), "ФР не инициализирован");
}

TEST_F(ErrorTextTest, LogicErrorTextsAndTheMessageFile) {
  struct Case {
    int32_t Code;
    std::string Utf8;
    std::string Ansi;
    std::string Text;
  };
  const Case cases[] = {
      {12, U8(u8"Нет бумаги"), "", "Нет бумаги [12]"},
      {3, "   ", "Крышка открыта", "Крышка открыта [3]"},
      {3, "", "\t", " "},
      {0, "", "", " "},
      {-7, " x ", "ignored", " x  [-7]"},
      {20, U8(u8"Сбой €"), "", "Сбой \x88 [20]"},
      {21, std::string(255, 'u'), std::string(255, 'a'), std::string(255, 'u') + " [21]"},
  };
  TFiscRegDriver* d = InitDriver("a.ini", 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    FakeDrivers[0].LogicError.LogicError = c.Code;
    SetShort(FakeDrivers[0].LogicError.Utf8Text, c.Utf8);
    SetShort(FakeDrivers[0].LogicError.AnsiText, c.Ansi);
    Log.Clear();
    EXPECT_EQ(GetLastErrorText(d), c.Text);
    EXPECT_TRUE(Log.Has("[GetLastErrorMessage]: @ZFKGetLastLogicError <> nil"));
    EXPECT_TRUE(Log.Has("[GetLastErrorMessage]: LogicError = " + std::to_string(c.Code)));
    EXPECT_TRUE(Log.Has("[GetLastErrorMessage]: LastZFKErrorText [ANSI] = " + c.Ansi));
  }
  EXPECT_TRUE(FakeDrivers[0].LogicRecordFresh);
  EXPECT_EQ(FakeDrivers[0].Numbers, (std::set<int32_t>{1}));

  // A value under the code in section "Errors.FR" replaces the whole text; blank texts never consult it.
  Write("zolvane.msg", "[Errors.FR]\r\n12=Заправьте бумагу\r\n0=never\r\n");
  FakeDrivers[0].LogicError.LogicError = 12;
  SetShort(FakeDrivers[0].LogicError.Utf8Text, U8(u8"Нет бумаги"));
  EXPECT_EQ(GetLastErrorText(d), "Заправьте бумагу");
  FakeDrivers[0].LogicError.LogicError = 0;
  SetShort(FakeDrivers[0].LogicError.Utf8Text, "");
  SetShort(FakeDrivers[0].LogicError.AnsiText, "");
  EXPECT_EQ(GetLastErrorText(d), " ");
  FakeDrivers[0].LogicError.LogicError = 13;
  SetShort(FakeDrivers[0].LogicError.AnsiText, "Other");
  EXPECT_EQ(GetLastErrorText(d), "Other [13]");
}

TEST_F(ErrorTextTest, WithoutLogicErrorEntryTheConfiguredTextAndTheLastResult) {
  TFiscRegDriver* d = InitDriver("a.ini", 0, WithoutLogicError());
  struct Case {
    std::string LastResult;
    std::string Text;
  };
  const Case cases[] = {
      {"0", "Ошибка ФР, код ошибки:  [0]"},
      {"205", "Ошибка ФР, код ошибки:  [205]"},
      {"", " "},
      {"  ", " "},
      {" 5 ", "Ошибка ФР, код ошибки:  [ 5 ]"},
  };
  for (const Case& c : cases) {
    d->LastResultText = c.LastResult;
    EXPECT_EQ(GetLastErrorText(d), c.Text) << c.LastResult;
  }
  EXPECT_TRUE(Log.Has("[GetLastErrorMessage]: @ZFKGetLastLogicError = nil"));

  TFiscRegDriver* e = InitDriver("b.ini", 1, WithoutLogicError(), "ErrorText=Сбой:\r\nNoErrors=OK\r\n");
  e->LastResultText = "9";
  EXPECT_EQ(GetLastErrorText(e), "Сбой: [9]");
  e->LastResultText = "";
  EXPECT_EQ(GetLastErrorText(e), "OK");
}

TEST_F(ErrorTextTest, ExCopiesOrAnswersTheLengthOnly) {
  TFiscRegDriver* d = InitDriver("a.ini", 0, WithoutLogicError());
  d->LastResultText = "205";
  const std::string text = "Ошибка ФР, код ошибки:  [205]";
  Log.Clear();
  EXPECT_EQ(DoGetLastErrorMessageEx(d, nullptr), static_cast<int32_t>(text.size()));
  EXPECT_TRUE(Log.Has("[GetLastErrorMessageEx] ErrorMessage = nil"));
  EXPECT_EQ(d->ErrorMessageStr, text);

  std::vector<char> buf(text.size() + 1 + 8, '#');
  EXPECT_EQ(DoGetLastErrorMessageEx(d, buf.data()), static_cast<int32_t>(text.size()));
  EXPECT_EQ(std::string(buf.data()), text);
  EXPECT_EQ(buf[text.size() + 1], '#');  // nothing beyond the text and its zero byte
  EXPECT_TRUE(Log.Has("[GetLastErrorMessageEx] ErrorMessageStrLength = " + std::to_string(text.size())));
  EXPECT_TRUE(Log.Has("[GetLastErrorMessageEx] ErrorMessage = " + text));
  EXPECT_TRUE(Log.Has("[GetLastErrorMessageEx] end"));

  // No driver at all: the text of a driver that is not initialised.
  const std::string none = "ФР не инициализирован";
  EXPECT_EQ(DoGetLastErrorMessageEx(nullptr, nullptr), static_cast<int32_t>(none.size()));
}

TEST_F(ErrorTextTest, TheBufferedCallDeliversTheTextThatTheSizeQueryMeasured) {
  TFiscRegDriver* d = InitDriver("a.ini", 0, WithoutLogicError());
  const std::string prefix = std::string(kNonFiscalErrorPrefix) + "\r\n";
  // The text after the pending one is longer in the first case (it would run past the host's buffer) and
  // shorter in the second (the host would never see the pending error).
  const struct {
    std::string Pending, LastResult;
  } cases[] = {{"X", std::string(120, '7')}, {std::string(120, 'P'), "1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Pending.substr(0, 1) + " pending, last result " + c.LastResult.substr(0, 1));
    d->LastResultText = c.LastResult;
    SetNonFiscalError(c.Pending);
    const std::string text = prefix + c.Pending;
    Log.Clear();
    const int32_t n = DoGetLastErrorMessageEx(d, nullptr);
    ASSERT_EQ(n, static_cast<int32_t>(text.size()));
    std::vector<char> buf(static_cast<size_t>(n) + 1 + 16, '#');
    EXPECT_EQ(DoGetLastErrorMessageEx(d, buf.data()), n);
    EXPECT_EQ(std::string(buf.data(), static_cast<size_t>(n)), text);
    EXPECT_EQ(buf[static_cast<size_t>(n)], '\0');
    EXPECT_EQ(std::string(buf.begin() + n + 1, buf.end()), std::string(16, '#'));
    EXPECT_EQ(d->ErrorMessageStr, text);
    // Every line of both calls is written; the text is built once.
    EXPECT_EQ(Log.Count("[GetLastErrorMessageEx] begin"), 2u);
    EXPECT_TRUE(Log.Has("[GetLastErrorMessageEx] ErrorMessage = nil"));
    EXPECT_TRUE(Log.Has("[GetLastErrorMessageEx] ErrorMessageStrLength = " + std::to_string(n)));
    EXPECT_TRUE(Log.Has("[GetLastErrorMessageEx] ErrorMessageStr = " + text));
    EXPECT_TRUE(Log.Has("[GetLastErrorMessageEx] ErrorMessage = " + text));
    EXPECT_TRUE(Log.Has("[GetLastErrorMessageEx] end"));
    // Reported once: the next text is the register's.
    EXPECT_EQ(GetLastErrorText(d), d->ErrorText + " [" + c.LastResult + "]");
    // A buffered call without a size query before it builds its text anew.
    SetNonFiscalError(c.Pending);
    std::vector<char> fresh(text.size() + 1);
    EXPECT_EQ(DoGetLastErrorMessageEx(d, fresh.data()), n);
    EXPECT_EQ(std::string(fresh.data()), text);
  }
}

TEST_F(ErrorTextTest, OtherWritersAfterASizeQueryBuildTheirOwnText) {
  TFiscRegDriver* d = InitDriver("a.ini", 0, WithoutLogicError());
  d->LastResultText = "205";
  SetNonFiscalError("Файл недоступен");
  ASSERT_EQ(DoGetLastErrorMessageEx(d, nullptr),
            static_cast<int32_t>(std::string(kNonFiscalErrorPrefix).size() + 2 + std::string("Файл недоступен").size()));
  char buf[128];
  EXPECT_EQ(DoGetErrorMessage(d, 0, buf), static_cast<int32_t>(std::strlen("Ошибка ФР, код ошибки:  [205]")));
  EXPECT_STREQ(buf, "Ошибка ФР, код ошибки:  [205]");
}

TEST_F(ErrorTextTest, GetErrorMessageIgnoresTheErrorNumber) {
  TFiscRegDriver* d = InitDriver("a.ini", 0, WithoutLogicError());
  d->LastResultText = "17";
  char a[64], b[64];
  std::memset(a, '#', sizeof a);
  std::memset(b, '#', sizeof b);
  int32_t na = DoGetErrorMessage(d, 7, a);
  int32_t nb = DoGetErrorMessage(d, 0, b);
  EXPECT_EQ(na, nb);
  EXPECT_STREQ(a, b);
  EXPECT_STREQ(a, "Ошибка ФР, код ошибки:  [17]");
  EXPECT_EQ(na, static_cast<int32_t>(std::strlen(a)));
  EXPECT_EQ(d->ErrorMessageStr, a);
  EXPECT_TRUE(Log.Has("[GetErrorMessage]: Error = 7"));
  // No buffer: the length only.
  EXPECT_EQ(DoGetErrorMessage(d, 1, nullptr), na);
  char c[64] = {};
  EXPECT_EQ(DoGetErrorMessage(nullptr, 1, c), static_cast<int32_t>(std::strlen("ФР не инициализирован")));
  EXPECT_STREQ(c, "ФР не инициализирован");
}

TEST_F(ErrorTextTest, ShowErrorShowsThePlainBoxEvenWithDialogsOff) {
  TFiscRegDriver* d = InitDriver("a.ini", 0, WithoutLogicError());
  std::vector<zplat::DialogRequest> shown;
  zplat::ScopedDialogOperator op([&](const zplat::DialogRequest& r) {
    shown.push_back(r);
    return 1;
  });
  BridgeState().ShowMessages = false;
  d->LastResultText = "3";
  EXPECT_TRUE(DoShowError(d, 44));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].Kind, zplat::DialogKind::Plain);
  EXPECT_EQ(shown[0].Text, "Ошибка ФР, код ошибки:  [3]");
  EXPECT_EQ(d->ErrorMessageStr, shown[0].Text);
  EXPECT_TRUE(Log.Has("[ShowError]: Error = 44"));
  EXPECT_TRUE(Log.Has("[ShowError]: ErrorMessageStr = Ошибка ФР, код ошибки:  [3]"));

  // A box that fails to show: still true, the log says why.
  zplat::ScopedDialogOperator failing([](const zplat::DialogRequest&) -> int32_t { throw Exception("no desktop"); });
  EXPECT_TRUE(DoShowError(nullptr, 0));
  EXPECT_TRUE(Log.Has("[ShowError]: no desktop"));
}

TEST_F(ErrorTextTest, GetLastErrorMessageHandsOutACountedStringAndReleasesTheOldOne) {
  TFiscRegDriver* d = InitDriver("a.ini", 0, WithoutLogicError());
  d->LastResultText = "8";
  const std::string text = "Ошибка ФР, код ошибки:  [8]";

  char* old = zplat::NewHostString("previous");
  zplat::HostStringAddRef(old);  // the host holds it elsewhere too
  char* var = old;
  DoGetLastErrorMessage(d, &var);
  ASSERT_NE(var, nullptr);
  EXPECT_EQ(std::string(var), text);
  EXPECT_EQ(zplat::HostStringLength(var), static_cast<int32_t>(text.size()));
  EXPECT_EQ(zplat::HostStringRefCount(var), 1);
  EXPECT_EQ(zplat::HostStringRefCount(old), 1);  // released once
  EXPECT_EQ(d->ErrorMessageStr, "");             // not touched

  // An empty NoErrors gives the empty string: a variable of 0.
  d->NoErrors = "";
  d->LastResultText = "";
  DoGetLastErrorMessage(d, &var);
  EXPECT_EQ(var, nullptr);
  zplat::ReleaseHostString(&old);
}

}  // namespace
