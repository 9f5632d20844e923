#include "platform/Dialogs.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace zplat {
namespace {

TEST(Dialogs, ButtonTableGivesTheMessageDialogAnswers) {
  const int32_t want[kDialogButtonCount] = {6, 7, 1, 2, 3, 4, 5, 8, 9, 10, 0};
  const char* const captions[kDialogButtonCount] = {"&Да",  "&Нет",         "OK",          "Отмена",
                                                    "&Прервать", "&Повторить", "&Игнорировать", "&Все",
                                                    "Нет для всех", "Да для всех", "&Помощь"};
  for (int i = 0; i < kDialogButtonCount; ++i) {
    EXPECT_EQ(kDialogButtons[i].Result, want[i]) << i;
    EXPECT_STREQ(kDialogButtons[i].Caption, captions[i]) << i;
  }
}

// The operator presses the n-th offered button; the box answers that button's result.
TEST(Dialogs, ConfirmationAnswersThePressedButton) {
  struct Case {
    uint16_t buttons;
    int press;  // index among the offered buttons
    uint16_t offered;
    int32_t want;
  } cases[] = {
      {0x0003, 0, 0x0003, 6},   {0x0003, 1, 0x0003, 7},   {0x000C, 0, 0x000C, 1},  {0x000C, 1, 0x000C, 2},
      {0x0070, 0, 0x0070, 3},   {0x0070, 1, 0x0070, 4},   {0x0070, 2, 0x0070, 5},  {0x0380, 0, 0x0380, 8},
      {0x0380, 1, 0x0380, 9},   {0x0380, 2, 0x0380, 10},  {0xF803, 1, 0x0003, 7},  // bits 11 to 15 dropped
  };
  for (const Case& c : cases) {
    std::vector<DialogRequest> seen;
    ScopedDialogOperator op([&](const DialogRequest& r) {
      seen.push_back(r);
      int n = 0;
      // The count goes up only on offered buttons, because the bit test comes first. For 0x0070
      // and press 1, bit 4 brings it from 0 to 1 and bit 5 then matches, giving result 4.
      for (int i = 0; i < kDialogButtonCount; ++i)
        if (r.Buttons & (1u << i) && n++ == c.press) return kDialogButtons[i].Result;
      return kDialogClosedWithoutChoice;
    });
    EXPECT_EQ(MessageDlg("Снять отчёт?", c.buttons), c.want) << c.buttons;
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Kind, DialogKind::Confirmation);
    EXPECT_EQ(seen[0].Title, "Подтверждение");
    EXPECT_EQ(seen[0].Text, "Снять отчёт?");
    EXPECT_EQ(seen[0].Buttons, c.offered);
  }
}

TEST(Dialogs, PlainBoxOffersOkWithTheModuleName) {
  std::vector<DialogRequest> seen;
  ScopedDialogOperator op([&](const DialogRequest& r) {
    seen.push_back(r);
    return 1;
  });
  ShowMessage("Визуализация формы с типом 7 не поддерживается.");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Kind, DialogKind::Plain);
  EXPECT_EQ(seen[0].Text, "Визуализация формы с типом 7 не поддерживается.");
  EXPECT_EQ(seen[0].Buttons, kButtonOK);
  // The title is the test program's file name without folder and extension, so renaming that
  // program breaks this check.
  EXPECT_EQ(seen[0].Title, "platform_tests");
}

TEST(Dialogs, ScopedOperatorPutsBackTheOneBefore) {
  ScopedDialogOperator outer([](const DialogRequest&) { return 6; });
  {
    ScopedDialogOperator inner([](const DialogRequest&) { return 7; });
    EXPECT_EQ(MessageDlg("a", kButtonYes | kButtonNo), 7);
  }
  EXPECT_EQ(MessageDlg("a", kButtonYes | kButtonNo), 6);
}

TEST(Dialogs, OperatorMayReplaceItselfWhileAnswering) {
  ScopedDialogOperator outer([](const DialogRequest&) {
    SetDialogOperator([](const DialogRequest&) { return 4; });
    return 3;
  });
  EXPECT_EQ(MessageDlg("a", 0x0070), 3);
  EXPECT_EQ(MessageDlg("a", 0x0070), 4);
}

// At an unload the operator function goes, with what it holds; a later box finds none.
TEST(Dialogs, ReleasingTheOperatorFreesTheFunction) {
  auto held = std::make_shared<int>(7);
  SetDialogOperator([held](const DialogRequest&) { return *held; });
  EXPECT_EQ(MessageDlg("a", kButtonYes), 7);
  EXPECT_EQ(held.use_count(), 2);
  ReleaseDialogOperator();
  EXPECT_EQ(held.use_count(), 1);
  EXPECT_FALSE(SetDialogOperator(nullptr));
}

#ifndef _WIN32
// Without a desktop and without an operator every box counts as closed without a choice.
TEST(Dialogs, LinuxWithoutOperatorAnswersClosedWithoutChoice) {
  DialogOperator before = SetDialogOperator(nullptr);
  EXPECT_EQ(MessageDlg("a", kButtonYes | kButtonNo), 2);
  EXPECT_EQ(MessageDlg("a", 0), 2);
  ShowMessage("b");
  SetDialogOperator(std::move(before));
}
#endif

}  // namespace
}  // namespace zplat
