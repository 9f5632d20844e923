// The lookups that need no database: phone rules and custom properties. The database lookups themselves
// run against the test server (DBLookupsServer_test.cpp).
#include "bridge/hostdb/DBLookups.h"

#include <gtest/gtest.h>

#include <string>

#include "bridge/hostdb/HostAttachFixture_test.h"
#include "support/QELParamStr.h"

namespace {

class PhoneTest : public HostAttachTest {
 protected:
  static std::string Replaced(std::string Phone) {
    ReplacePhonePrefix(Phone);
    return Phone;
  }
};

TEST_F(PhoneTest, BuiltInRulesWithoutASection) {
  const std::pair<const char*, const char*> cases[] = {
      {"8 916 123 45 67", "+79161234567"}, {"9161234567", "+79161234567"}, {"+7 916 1234567", "+79161234567"},
      {"81049891234", "+49891234"},        {"12345", "+12345"},            {"8(916)123-45-67", "+7(916)123-45-67"},
      {"", ""},                            {"   ", ""},                     {"\t8", "+\t8"}};
  DriverFile();  // a driver file without the section
  for (const auto& [in, out] : cases) EXPECT_EQ(Replaced(in), out) << '"' << in << '"';
}

TEST_F(PhoneTest, AConfiguredSectionReplacesTheBuiltInRules) {
  DriverFile("[ReplacePhonePrefix]\r\n8=\r\n");
  EXPECT_EQ(Replaced("89161234567"), "+9161234567");
  EXPECT_EQ(Replaced("9161234567"), "+9161234567");  // the built-in "9" rule is not used

  // Rules in file order, names and values trimmed, the first match only.
  DriverFile("[ReplacePhonePrefix]\r\n 00 = + \r\n0=+380\r\n+380=+38\r\n");
  EXPECT_EQ(Replaced("0049891234"), "+49891234");
  EXPECT_EQ(Replaced("0441234567"), "+380441234567");
}

TEST_F(PhoneTest, ASectionOfUnusableLinesReplacesNothing) {
  DriverFile("[ReplacePhonePrefix]\r\nno equals sign\r\n=+7\r\n  =+79\r\n");
  EXPECT_EQ(Replaced("89161234567"), "+89161234567");
  EXPECT_EQ(Replaced("+79161234567"), "+79161234567");
}

using CustomPropertiesTest = HostAttachTest;

TEST_F(CustomPropertiesTest, EmailPhoneAndTheWish) {
  const std::string email = "<CustomProp><Name>{44727918-5294-40F8-9FF8-65270A8E2C9C}</Name><Data>";
  const std::string phone = "<CustomProp><Name>{A598C6FD-E347-414C-8E40-E5B846973ACF}</Name><Data>";
  const std::string end = "</Data></CustomProp>";
  const std::string wish = "<CustomProp><Name>{2A8EF470-821B-43B6-B16E-2517DDD1F768}</Name><Data>1</Data></CustomProp>";
  DriverFile();

  Folder.Write("zolvane.ini", "[CustomProp]\r\nElectronicCheckDesirable=1\r\n");
  EXPECT_EQ(GetCustomProperties("&EMAIL= guest@example.com &Phone="),
            "<CustomProperties>" + email + "guest@example.com" + end + wish + "</CustomProperties>");
  EXPECT_EQ(GetCustomProperties("&Phone=8 916 123 45 67"),
            "<CustomProperties>" + phone + "+79161234567" + end + wish + "</CustomProperties>");
  // Neither e-mail nor phone (blanks only): no wish either.
  EXPECT_EQ(GetCustomProperties("&EMAIL=  &Phone=   "), "<CustomProperties></CustomProperties>");
  EXPECT_EQ(GetCustomProperties(""), "<CustomProperties></CustomProperties>");

  // The setting is read at every call; 0, missing or not a number: no wish.
  for (const char* ini : {"[CustomProp]\r\nElectronicCheckDesirable=0\r\n", "", "[CustomProp]\r\nElectronicCheckDesirable=x\r\n"}) {
    Folder.Write("zolvane.ini", ini);
    EXPECT_EQ(GetCustomProperties("&EMAIL=a@b.ru&Phone=9161234567"),
              "<CustomProperties>" + email + "a@b.ru" + end + phone + "+79161234567" + end + "</CustomProperties>");
  }
}

TEST_F(CustomPropertiesTest, HostTextsCannotChangeTheDocumentsStructure) {
  DriverFile();
  std::string params;
  SetParamStr(params, "EMAIL", "o'hara</Data></CustomProp><CustomProp>@x.ru");
  SetParamStr(params, "Phone", "8<9>&amp;");
  std::string props = GetCustomProperties(params);
  EXPECT_EQ(props,
            "<CustomProperties><CustomProp><Name>{44727918-5294-40F8-9FF8-65270A8E2C9C}</Name><Data>"
            "o&apos;hara&lt;/Data&gt;&lt;/CustomProp&gt;&lt;CustomProp&gt;@x.ru</Data></CustomProp>"
            "<CustomProp><Name>{A598C6FD-E347-414C-8E40-E5B846973ACF}</Name><Data>+7&lt;9&gt;&amp;amp;</Data>"
            "</CustomProp></CustomProperties>");
}

}  // namespace
