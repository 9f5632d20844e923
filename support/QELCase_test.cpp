/*
 * Checks both case rules and the case-blind replacement on mixed Latin and Cyrillic text.
 */
#include "support/QELCase.h"

#include <gtest/gtest.h>

TEST(QELCaseTest, UpperCaseChangesAsciiLettersOnly) {
  EXPECT_EQ(UpperCase("abz AZ 09 <esc cut> ёжик"), "ABZ AZ 09 <ESC CUT> ёжик");
}

TEST(QELCaseTest, AnsiUpperCaseChangesEveryLetterOfTheCodePage) {
  // The literals must be windows-1251 bytes at run time; in UTF-8 each of these Cyrillic letters
  // would be two bytes and the table would not fit.
  EXPECT_EQ(AnsiUpperCase("abz ёжик яа ђѓљњќћџўјґєїіѕ № 1"), "ABZ ЁЖИК ЯА ЂЃЉЊЌЋЏЎЈҐЄЇІЅ № 1");
  EXPECT_EQ(AnsiUpperCase("ABZ ЁЖИК"), "ABZ ЁЖИК");
}

TEST(QELCaseTest, ReplaceAllTextIgnoresCaseOfEveryLetter) {
  EXPECT_EQ(ReplaceAllText("a<Esc Cut>b<ESC CUT>c<esc cut>", "<ESC CUT>", ""), "abc");
  EXPECT_EQ(ReplaceAllText("Код КОД код", "кОд", "x"), "x x x");
  EXPECT_EQ(ReplaceAllText("aaa", "aa", "a"), "aa");  // the inserted text is not searched again
  EXPECT_EQ(ReplaceAllText("abc", "", "x"), "abc");
  EXPECT_EQ(ReplaceAllText("", "a", "x"), "");
}
