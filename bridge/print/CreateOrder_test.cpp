/*
 * Checks the order document that `ZdfkCreateOrder` sends and the id it makes of different answers.
 * The fake register supplies the answer or the refusal and records the call; the tests compare the
 * recorded document, the returned value and the log. The value often starts as "stale", so that an
 * untouched result cannot pass for an empty one.
 */
#include "bridge/Lifecycle.h"
#include "bridge/driver/Zolvane.h"
#include "bridge/print/CreateOrder.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "bridge/print/PrintingFixture_test.h"

namespace {

using CreateOrderTest = PrintingTest;

// The order's GUID of a sent document: its first Guid attribute.
std::string GuidOf(const std::string& Document) {
  // `regex_search` stops at the first match, which is the receipt's GUID. Without a match `m` is
  // empty, and the size test keeps `m[1]` from being used.
  std::smatch m;
  std::regex_search(Document, m, std::regex("Guid=\"([^\"]*)\""));
  return m.size() > 1 ? m[1].str() : "";
}

TEST_F(CreateOrderTest, DocumentWholeUnderOneNewGuidWithItsOwnAnswerBuffer) {
  TFiscRegDriver* d = Init("FRSleep=35\r\nIsPrintLogo=1\r\n");
  fr().Document = zvtest::DocumentReply{.Answer = R"(<Answer><DocumentInfo GlobalId="A-17"/></Answer>)"};
  std::string value = "stale";
  ZdfkCreateOrder(d, "&CASHIERID=7&CASHIERCODE=12&CASHIERNAME=Op1&CASHIERINN=123", value);
  EXPECT_EQ(value, "A-17");
  ASSERT_EQ(Documents().size(), 1u);
  std::string g = GuidOf(Documents()[0]);
  // The GUID is new on each run, so its form is checked here: braces and upper-case hexadecimal
  // digits. It is then set into the expected text twice, which proves that the receipt and the
  // order share it.
  EXPECT_TRUE(std::regex_match(g, std::regex("\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}"))) << g;
  EXPECT_EQ(Documents()[0],
            R"(<FiscalDocument DocType="CreateOrder" Options=""><Header> <Restaurant Code="0" Name="Abonement"/> <Operator Id="7" Code="12" Name="Op1" TaxPayerIdNum="123"/> <Station Id="0" Code="0" Name="Abonement"/><CustomProperties></CustomProperties> </Header><Receipt Guid=")" +
                g + R"(" LastBill="1" Time="2026-12-19T11:47:00"> <Order Guid=")" + g +
                R"(" >      <Operator Id="7" Code="12" Name="Op1" TaxPayerIdNum="123"/> </Order>  <Items>  </Items> </Receipt>  </FiscalDocument>)");
  const zvtest::DocumentCall& call = fr().Documents[0];
  EXPECT_EQ(call.BufferSize, 512000);
  EXPECT_TRUE(call.BufferBlank);
  EXPECT_TRUE(call.StatusFresh);
  EXPECT_EQ(call.FieldsFilled, 0);
  // The one pause is the 35 of `FRSleep`; a register that is not busy adds no waiting of its own.
  EXPECT_EQ(Env.Sleeps, std::vector<uint32_t>{35});
  EXPECT_TRUE(Log.Has("ZdfkCreateOrder : XMLBuffer=<Answer><DocumentInfo GlobalId=\"A-17\"/></Answer>"));
  EXPECT_TRUE(Log.Has("ZdfkCreateOrder : ResultValue = A-17; Result =True"));
  EXPECT_EQ(d->LastResultText, "0") << "untouched since the initialisation";
}

// The Id falls back to 0, the name to the ini's `OperatorName` and the tax number to an empty
// text. Values from the ini and from the host are both escaped for XML.
TEST_F(CreateOrderTest, OperatorDefaultsAndTwoCallsTwoGuids) {
  TFiscRegDriver* d = Init("OperatorName=A&B\r\n");
  std::string value;
  ZdfkCreateOrder(d, "&CASHIERCODE=<5>", value);
  ZdfkCreateOrder(d, "", value);
  ASSERT_EQ(Documents().size(), 2u);
  EXPECT_NE(Documents()[0].find(R"( <Operator Id="0" Code="&lt;5&gt;" Name="A&amp;B" TaxPayerIdNum=""/>)"),
            std::string::npos);
  EXPECT_NE(GuidOf(Documents()[0]), GuidOf(Documents()[1]));
}

// "0" and the empty text mean different things. An answer with no element at all, or a
// `DocumentInfo` without an id, gives "0"; a root without `DocumentInfo`, text that is not XML and
// a refusal give the empty text.
TEST_F(CreateOrderTest, WhatTheAnswerGives) {
  struct Case {
    int32_t Result;
    std::string Answer;  // UTF-8
    const char* Value;
    const char* Line;
  };
  const Case cases[] = {
      {0, R"(<Answer><DocumentInfo GlobalId="A-17"/></Answer>)", "A-17", "ZdfkCreateOrder : ResultValue = A-17; Result =True"},
      {0, U8(u8R"(<Other><DocumentInfo GlobalId="Заказ 5"/></Other>)"), "Заказ 5", "ZdfkCreateOrder : XML load true"},
      {0, "<Answer><DocumentInfo/></Answer>", "0", "ZdfkCreateOrder : ResultValue = 0; Result =True"},
      {0, "<Answer/>", "", "ZdfkCreateOrder : ResultValue = ; Result =False"},
      {0, "", "0", "ZdfkCreateOrder : XML load true"},
      {0, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "0", "ZdfkCreateOrder : ResultValue = 0; Result =True"},
      {0, "<!-- no order -->", "0", "ZdfkCreateOrder : ResultValue = 0; Result =True"},
      {0, "<?xml version=\"1.0\"?>\r\n<!-- none --> ", "0", "ZdfkCreateOrder : XML load true"},
      {0, "not xml", "", "ZdfkCreateOrder : ResultValue = ; Result =False"},
      {12, R"(<Answer><DocumentInfo GlobalId="A-17"/></Answer>)", "", "ZdfkCreateOrder : ResultValue = ; Result =False"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Answer);
    // The library and the fake keep their state for the whole process, so each case shuts the one
    // down and resets the other before a new `Init`.
    DoDone();
    zvtest::ResetFakeDrivers();
    TFiscRegDriver* d = Init("");
    fr().Document = zvtest::DocumentReply{.Result = c.Result, .Answer = c.Answer};
    std::string value = "stale";
    ZdfkCreateOrder(d, "", value);
    EXPECT_EQ(value, c.Value);
    EXPECT_TRUE(Log.Has(c.Line));
  }
}

// The fake supplies an answer along with code 12, so the missing `Buf CALL` line shows that the
// answer was passed over and not merely absent.
TEST_F(CreateOrderTest, RefusalLogsTheLastErrorTextAndReadsNoAnswer) {
  TFiscRegDriver* d = Init("");
  fr().Document = zvtest::DocumentReply{.Result = 12, .Answer = "<A/>"};
  fr().LogicError.LogicError = 12;
  std::string value;
  ZdfkCreateOrder(d, "", value);
  EXPECT_EQ(value, "");
  EXPECT_EQ(Log.LinesStarting("ZdfkCreateOrder : ErrorMessage = ").size(), 1u);
  EXPECT_FALSE(Log.Has("ZdfkCreateOrder : Buf CALL"));
}

// An element that is never closed is an error, unlike an answer without any element, and is logged
// on the line for errors.
TEST_F(CreateOrderTest, AnswerThatIsNotXmlIsLogged) {
  TFiscRegDriver* d = Init("");
  fr().Document = zvtest::DocumentReply{.Answer = "<A>"};
  std::string value;
  ZdfkCreateOrder(d, "", value);
  EXPECT_EQ(value, "");
  EXPECT_EQ(Log.LinesStarting("ZdfkCreateOrder : Error: ").size(), 1u);
}

// The busy wait is still gone through, as its closing line shows, but neither the pause nor the
// send follows. The old value is cleared all the same.
TEST_F(CreateOrderTest, WithoutTheDocumentEntryNothingIsSent) {
  std::set<std::string> entries = zvtest::kAllEntries;
  entries.erase("ZFKFiscalDocument");
  TFiscRegDriver* d = Init("", entries);
  std::string value = "stale";
  ZdfkCreateOrder(d, "", value);
  EXPECT_EQ(value, "");
  EXPECT_TRUE(Env.Sleeps.empty());
  EXPECT_TRUE(Log.Has("[ZdfkCreateOrder]: End WaitForBusy"));
  EXPECT_TRUE(Log.Has("ZdfkCreateOrder : ResultValue = ; Result =False"));
}

// The error passes through to the caller, and by then the result has already been emptied.
TEST_F(CreateOrderTest, ErrorOfTheLowerDriverReachesTheCaller) {
  TFiscRegDriver* d = Init("");
  fr().Document = zvtest::DocumentReply{.Throws = true};
  std::string value = "stale";
  EXPECT_THROW(ZdfkCreateOrder(d, "", value), std::exception);
  EXPECT_EQ(value, "");
}

}  // namespace
