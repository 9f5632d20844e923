/*
 * Calls InterfaceCallbackProc the way the lower driver does, with records built by hand, and
 * checks the answer bytes, the boxes shown, the pauses and the log lines. A test sets
 * ShowMessages, installs a scripted operator and passes a record; the operator stores each box
 * request in boxes_, while Env.Sleeps and Log hold the rest of the trace. The dialog switch is
 * process-wide, so the fixture resets the bridge state before and after each test. Tests that
 * never set the switch rely on that reset leaving dialogs off.
 */
#include "bridge/driver/Callback.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

#include "bridge/BridgeState.h"
#include "logging/QELlog.h"
#include "platform/Dialogs.h"
#include "platform/Env.h"
#include "tests/kit/CaptureLog.h"
#include "tests/kit/TestEnv.h"

namespace {

class CallbackTest : public ::testing::Test {
 protected:
  // Resetting on both sides keeps a ShowMessages value set by one test from reaching the next.
  void SetUp() override { ResetBridgeState(); }
  void TearDown() override { ResetBridgeState(); }
  // An operator that presses the `press`-th offered button (-1: closes the box without a choice).
  zplat::ScopedDialogOperator Operator(int press) {
    // The lambda holds the fixture's address and a copy of press; the caller keeps the returned
    // object in a local so that the operator stays installed during the call.
    return zplat::ScopedDialogOperator([this, press](const zplat::DialogRequest& r) {
      boxes_.push_back(r);
      // n counts offered buttons only, because n++ runs just for a bit that is set. With Buttons
      // 0x0070 and press 1, bit 4 is counted as 0 and bit 5 matches, which is Retry. A press of -1
      // matches nothing and falls through to the closed box.
      int n = 0;
      for (int i = 0; i < zplat::kDialogButtonCount; ++i)
        if ((r.Buttons & (1u << i)) && n++ == press) return zplat::kDialogButtons[i].Result;
      return zplat::kDialogClosedWithoutChoice;
    });
  }

  zvtest::TestEnv Env;
  zvtest::GlobalCaptureLog Log{10};
  std::vector<zplat::DialogRequest> boxes_;
};

// Writes the length and the characters but no terminator, so the bytes after the text keep their
// earlier contents. The length is in bytes, not letters, and the text has to fit both N and the
// one-byte Length.
template <size_t N>
void SetShort(ShortString<N>& s, const std::string& text) {
  s.Length = static_cast<uint8_t>(text.size());
  memcpy(s.Chars, text.data(), text.size());
}

// Builds a question whose answer fields start at values the callback does not give as answers:
// Result -1, ShowHere 0 and Timeout 30. With dialogs off they become 2, 1 and 250, so a missed
// write shows at once.
DlgInfo MakeInfo(const std::string& message, const std::string& header, uint16_t buttons) {
  DlgInfo info;
  memset(&info, 0xA5, sizeof info);  // bytes that must come back as they went
  info.Size = sizeof info;
  SetShort(info.Message, message);
  SetShort(info.Header, header);
  info.DlgType = 3;
  info.ShowHere = 0;
  info.Buttons = buttons;
  info.Result = -1;
  info.Timeout = 30;
  return info;
}

TEST(DlgButtonsToStr, NamesEachSetBitInOrder) {
  struct Case {
    uint16_t buttons;
    const char* want;
  } cases[] = {
      {0x0000, ""},
      {0x0003, "[ Yes ] [ No ] "},
      {0x000C, "[ OK ] [ Cancel ] "},
      {0x0400, "[ Help ] "},
      {0x07FF,
       "[ Yes ] [ No ] [ OK ] [ Cancel ] [ Abort ] [ Retry ] [ Ignore ] [ All ] [ NoToAll ] [ YesToAll ] [ Help ] "},
      {0xF800, ""},  // bits 11 to 15 name no button
      {0x8201, "[ Yes ] [ YesToAll ] "},
  };
  for (const Case& c : cases) EXPECT_EQ(DlgButtonsToStr(c.buttons), c.want) << c.buttons;
}

// The values sit at the edges of their types: a Timeout of 4000000000 would print as -294967296 if
// it were taken as signed, and Result has to keep its minus sign.
TEST(DlgInfoToStr, NineLinesWithFixedLabels) {
  DlgInfo info = MakeInfo("Продолжить?", "Вопрос", 0x0003);
  info.Result = -7;
  info.Timeout = 4000000000u;
  EXPECT_EQ(DlgInfoToStr(info),
            "DlgInfo:            \r\n"
            "  Size:               528\r\n"
            "  Message:            Продолжить?\r\n"
            "  Header:             Вопрос\r\n"
            "  DlgType:             3\r\n"
            "  ShowHere:             False\r\n"
            "  Buttons:             [ Yes ] [ No ] \r\n"
            "  Result:             -7\r\n"
            "  Timeout:             4000000000");
  // With no button set the line remains, ending in the blanks of its label.
  info.Buttons = 0;
  info.ShowHere = 2;  // any non-zero byte is true
  std::string dump = DlgInfoToStr(info);
  EXPECT_NE(dump.find("\r\n  Buttons:             \r\n"), std::string::npos);
  EXPECT_NE(dump.find("\r\n  ShowHere:             True\r\n"), std::string::npos);
}

// Each row is one question. With dialogs on only Result changes, so ShowHere stays 0 and Timeout
// 30; with dialogs off no box appears and the fixed answer comes back after the pause. A single
// blank counts as a message, so it does not bring in the header.
TEST_F(CallbackTest, QuestionIsAnsweredByTheOperatorOrByCancelWhenDialogsAreOff) {
  struct Case {
    const char* name;
    bool show;
    std::string message, header;
    uint16_t buttons;
    int press;
    int32_t wantResult;
    uint8_t wantShowHere;
    uint32_t wantTimeout;
    std::string wantBoxText;  // empty: no box
    uint16_t wantBoxButtons;
    bool wantHeaderLine;
  } cases[] = {
      {"off", false, "Продолжить?", "Вопрос", 0x0003, 0, 2, 1, 250, "", 0, false},
      {"second button", true, "Продолжить?", "Вопрос", 0x0003, 1, 7, 0, 30, "Продолжить?", 0x0003, false},
      {"first button", true, "Продолжить?", "", 0x0003, 0, 6, 0, 30, "Продолжить?", 0x0003, false},
      {"retry", true, "Бумага?", "", 0x0070, 1, 4, 0, 30, "Бумага?", 0x0070, false},
      {"header instead of empty message", true, "", "Заголовок", 0x000C, 0, 1, 0, 30, "Заголовок", 0x000C, true},
      {"blanks are text", true, " ", "Заголовок", 0x000C, 0, 1, 0, 30, " ", 0x000C, false},
      {"closed without a choice", true, "Да?", "", 0x0001, -1, 2, 0, 30, "Да?", 0x0001, false},
      {"high bits ignored", true, "Да?", "", 0xF802, 0, 7, 0, 30, "Да?", 0x0002, false},
      {"off with empty message", false, "", "Заголовок", 0x0003, 0, 2, 1, 250, "", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Log.Clear();
    boxes_.clear();
    Env.Sleeps.clear();
    BridgeState().ShowMessages = c.show;
    auto op = Operator(c.press);
    DlgInfo info = MakeInfo(c.message, c.header, c.buttons);
    // Copied before the call, because the callback writes its answer into info itself.
    const DlgInfo before = info;
    InterfaceCallbackProc(7, 1, 1, 46, &info);

    // The unary plus passes a temporary, so no reference to a field of the record is bound, and
    // the one-byte ShowHere is compared as a number.
    EXPECT_EQ(+info.Result, c.wantResult);
    EXPECT_EQ(+info.ShowHere, c.wantShowHere);
    EXPECT_EQ(+info.Timeout, c.wantTimeout);
    // No byte outside the answer fields changed.
    DlgInfo masked = info;
    // With the three answer fields put back, the records must match byte for byte, including the
    // 0xA5 filling behind the short texts.
    masked.Result = before.Result;
    masked.ShowHere = before.ShowHere;
    masked.Timeout = before.Timeout;
    EXPECT_EQ(memcmp(&masked, &before, sizeof before), 0);

    if (c.wantBoxText.empty()) {
      EXPECT_TRUE(boxes_.empty());
      EXPECT_EQ(Env.Sleeps, std::vector<uint32_t>{1000});
    } else {
      ASSERT_EQ(boxes_.size(), 1u);
      EXPECT_EQ(boxes_[0].Kind, zplat::DialogKind::Confirmation);
      EXPECT_EQ(boxes_[0].Title, "Подтверждение");
      EXPECT_EQ(boxes_[0].Text, c.wantBoxText);
      // Bits that name no button are gone by the time the box is asked for: 0xF802 arrives as
      // 0x0002.
      EXPECT_EQ(boxes_[0].Buttons, c.wantBoxButtons);
      EXPECT_TRUE(Env.Sleeps.empty());
    }
    EXPECT_TRUE(Log.Logged("[InterfaceCallbackProc]: | Message = " + c.message));
    // The header line is logged only when the message is empty, with dialogs on or off.
    EXPECT_EQ(Log.Logged("[InterfaceCallbackProc]: | Header = " + c.header), c.wantHeaderLine);
    EXPECT_TRUE(Log.Logged("[InterfaceCallbackProc] : call DlgInfo = " + DlgInfoToStr(before)));
    // The exit dump must show the answered record, so it is rebuilt from the copy and the expected
    // fields and not from what came back.
    DlgInfo answered = before;
    answered.Result = c.wantResult;
    answered.ShowHere = c.wantShowHere;
    answered.Timeout = c.wantTimeout;
    EXPECT_TRUE(Log.Logged("[InterfaceCallbackProc] : exit DlgInfo = " + DlgInfoToStr(answered)));
  }
}

TEST_F(CallbackTest, DialogsOffExitDumpShowsTheFixedAnswer) {
  DlgInfo info = MakeInfo("Продолжить?", "", 0x0003);
  InterfaceCallbackProc(7, 1, 1, 46, &info);
  std::string exitLine;
  // The call dump has the same layout, so the exit dump is picked out by its prefix before its
  // fields are searched.
  for (const auto& l : Log.Entries())
    if (l.second.rfind("[InterfaceCallbackProc] : exit DlgInfo = ", 0) == 0) exitLine = l.second;
  EXPECT_NE(exitLine.find("\r\n  Result:             2\r\n"), std::string::npos);
  EXPECT_NE(exitLine.find("\r\n  ShowHere:             True\r\n"), std::string::npos);
  EXPECT_NE(exitLine.find("\r\n  Timeout:             250"), std::string::npos);
}

TEST_F(CallbackTest, NoticeIsLoggedInTheTracedOrder) {
  BridgeState().ShowMessages = true;
  auto op = Operator(0);
  std::string text = "Смена открыта";
  // The record carries the text as a 32-bit address, so text has to live until the call returns
  // and its address has to fit in 32 bits.
  DlgNotice notice{0x11, 0x22, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(text.c_str())), 0x33, 0x44};
  const DlgNotice before = notice;
  // A module handle of -1 is logged unsigned, as 4294967295.
  InterfaceCallbackProc(-1, 1, 5, 46, &notice);
  char params[16];
  std::snprintf(params, sizeof params, "%08X", static_cast<unsigned>(reinterpret_cast<uintptr_t>(&notice)));
  std::vector<std::pair<int, std::string>> want = {
      {5, "[InterfaceCallbackProc]:: CALL"},
      {4, std::string("[InterfaceCallbackProc]: | ModuleHandle=4294967295 Number=1 FuncID=5 ProtocolVersion=46 "
                      "FuncParams=") + params},
      {4, "[InterfaceCallbackProc]: | ShowMessage = True"},
      {4, "[InterfaceCallbackProc]: | Message = Смена открыта"},
      {5, "[InterfaceCallbackProc]:: EXIT"},
  };
  // Comparing the full list fixes the order and the levels, 5 for the CALL and EXIT lines and 4
  // for the others, and rules out extra lines.
  EXPECT_EQ(Log.Entries(), want);
  // A notice is only logged, even with dialogs on.
  EXPECT_TRUE(boxes_.empty());
  EXPECT_TRUE(Env.Sleeps.empty());
  EXPECT_EQ(memcmp(&notice, &before, sizeof notice), 0);
}

TEST_F(CallbackTest, FuncParamsAddressIsEightUpperCaseHexDigits) {
  BridgeState().ShowMessages = true;
  auto op = Operator(0);
  // FuncID 9 is neither a question nor a notice, so this made-up address is printed but never
  // read.
  InterfaceCallbackProc(3, 1, 9, 46, reinterpret_cast<void*>(static_cast<uintptr_t>(0xAB12)));
  EXPECT_TRUE(Log.Logged(
      "[InterfaceCallbackProc]: | ModuleHandle=3 Number=1 FuncID=9 ProtocolVersion=46 FuncParams=0000AB12"));
}

TEST_F(CallbackTest, UnsupportedFormIsShownPlainlyWhenDialogsAreOn) {
  struct Case {
    bool show;
    int32_t funcId;
    size_t wantBoxes;
    std::vector<uint32_t> wantSleeps;
  } cases[] = {{true, 7, 1, {}}, {false, 7, 0, {1000}}, {true, -3, 1, {}}, {false, 0, 0, {1000}}};
  for (const Case& c : cases) {
    Log.Clear();
    boxes_.clear();
    Env.Sleeps.clear();
    BridgeState().ShowMessages = c.show;
    auto op = Operator(0);
    int guard = 0x5A5A5A5A;  // never read
    InterfaceCallbackProc(1, 1, c.funcId, 46, &guard);
    ASSERT_EQ(boxes_.size(), c.wantBoxes) << c.funcId;
    std::string text = "Визуализация формы с типом " + std::to_string(c.funcId) + " не поддерживается.";
    if (c.wantBoxes) {
      EXPECT_EQ(boxes_[0].Kind, zplat::DialogKind::Plain);
      EXPECT_EQ(boxes_[0].Text, text);
    }
    // The text of the box goes to the operator alone and leaves no trace in the log.
    for (const auto& l : Log.Entries()) EXPECT_EQ(l.second.find("Визуализация"), std::string::npos);
    EXPECT_EQ(Env.Sleeps, c.wantSleeps);
    EXPECT_EQ(Log.Entries().size(), 4u);  // CALL, arguments, switch, EXIT
  }
}

// FuncParams 0 for a question or a notice: nothing is read, shown or written; the trace stays whole and the
// pause with dialogs off stays.
TEST_F(CallbackTest, NullFuncParamsIsLoggedAndReadsNothing) {
  struct Case {
    int32_t funcId;
    bool show;
    std::vector<uint32_t> wantSleeps;
  } cases[] = {{1, true, {}}, {1, false, {1000}}, {5, true, {}}, {5, false, {1000}}};
  // The null check comes before the dispatch on FuncID, so even with dialogs on there is no box,
  // while the pause depends on the switch alone.
  for (const Case& c : cases) {
    Log.Clear();
    boxes_.clear();
    Env.Sleeps.clear();
    BridgeState().ShowMessages = c.show;
    auto op = Operator(0);
    InterfaceCallbackProc(1, 1, c.funcId, 46, nullptr);
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(Env.Sleeps, c.wantSleeps);
    EXPECT_TRUE(Log.Logged("[InterfaceCallbackProc]: | FuncParams = nil")) << c.funcId;
    EXPECT_TRUE(Log.Logged("[InterfaceCallbackProc]:: EXIT"));
  }
}

TEST_F(CallbackTest, NoticeWithoutTextLogsAnEmptyMessage) {
  DlgNotice notice{0, 0, 0, 0, 0};
  InterfaceCallbackProc(1, 1, 5, 46, &notice);
  EXPECT_TRUE(Log.Logged("[InterfaceCallbackProc]: | Message = "));
  EXPECT_EQ(Env.Sleeps, std::vector<uint32_t>{1000});
}

TEST_F(CallbackTest, WorksWithoutALog) {
  SetGlobalLog(nullptr);
  DlgInfo info = MakeInfo("a", "", 0x0001);
  InterfaceCallbackProc(1, 1, 1, 46, &info);
  // A result of 2 shows that the whole path ran without a log; an error on the way would have left
  // -1.
  EXPECT_EQ(+info.Result, 2);
  // Puts the fixture's log back, so that its teardown finds the state it set up.
  SetGlobalLog(&Log);
}

}  // namespace

// Whatever fails inside the callback stays on the library's side: the lower driver's frames above it belong
// to another run time, which a C++ error must never unwind.
TEST_F(CallbackTest, ErrorInsideTheCallbackIsLoggedAndNeverReachesTheDriver) {
  BridgeState().ShowMessages = true;
  // The return type is spelled out because a body that only throws would be deduced as void.
  zplat::ScopedDialogOperator op([](const zplat::DialogRequest&) -> int32_t { throw std::runtime_error("box failed"); });
  DlgInfo info = MakeInfo("Да?", "", 0x0001);
  const DlgInfo before = info;
  EXPECT_NO_THROW(InterfaceCallbackProc(7, 1, 1, 46, &info));
  EXPECT_EQ(Log.LinesStarting("[InterfaceCallbackProc]: box failed").size(), 1u);
  bool atErrorLevel = false;
  for (const auto& [level, text] : Log.Entries()) atErrorLevel |= text == "[InterfaceCallbackProc]: box failed" && level == 2;
  EXPECT_TRUE(atErrorLevel);
  // The callback works on its own copy and writes back after the box has answered, so an error
  // from the box leaves even Result at -1.
  EXPECT_EQ(std::memcmp(&info, &before, sizeof info), 0);
}
