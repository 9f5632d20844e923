#include "bridge/xml/XmlText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TextCase {
  std::string In;
  std::string Out;
};

TEST(XmlEscapeTest, ReplacesTheFiveCharactersOnce) {
  const TextCase cases[] = {
      {"a<b>&\"c'", "a&lt;b&gt;&amp;&quot;c&apos;"},
      {"&lt;", "&amp;lt;"},
      {"", ""},
      {"&&", "&amp;&amp;"},
      {"\t\x01 \xFF\xC0", "\t\x01 \xFF\xC0"},  // control and 8-bit characters stay
      {"<<>>", "&lt;&lt;&gt;&gt;"},
      // Each alone, and a text of none of them.
      {"'", "&apos;"}, {"\"", "&quot;"}, {">", "&gt;"}, {"<", "&lt;"}, {"x&", "x&amp;"},
      {"Блюдо дня 12", "Блюдо дня 12"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(XmlEscape(c.In), c.Out) << c.In;
  EXPECT_EQ(XmlEscape(XmlEscape("&")), "&amp;amp;");
}

TEST(CDataWrapTest, BlankGivesNothingAndTerminatorsAreSplit) {
  const TextCase cases[] = {
      {"", ""},
      {"   ", ""},
      {"\t\r\n", ""},
      {" x ", "<![CDATA[ x ]]>"},
      {"a]]>b", "<![CDATA[a]]]]><![CDATA[>b]]>"},
      {"]]>]]>", "<![CDATA[]]]]><![CDATA[>]]]]><![CDATA[>]]>"},
      {"]]]>", "<![CDATA[]]]]]><![CDATA[>]]>"},
      {"Привет", "<![CDATA[Привет]]>"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(CDataWrap(c.In), c.Out) << c.In;
}

TEST(StrToHexStrTest, UpperCaseDigitsPaddedInFront) {
  struct HexCase {
    std::string In;
    int32_t MinLen;
    std::string Out;
  };
  const HexCase cases[] = {
      {"AB", 12, "000000004142"},
      {"", 12, "000000000000"},
      {"ABCDEFG", 12, "41424344454647"},
      {"AB", 0, "4142"},
      {"AB", -5, "4142"},
      {"", 0, ""},
      {std::string(1, '\xFF'), 0, "FF"},
      {"\n", 0, "0A"},
      {std::string("\0z", 2), 3, "007A"},
      {"ABC", 5, "414243"},
  };
  for (const HexCase& c : cases) EXPECT_EQ(StrToHexStr(c.In, c.MinLen), c.Out) << c.In << " " << c.MinLen;
}

}  // namespace
