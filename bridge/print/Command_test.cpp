/*
 * Drives `DoCommand` with host strings against the fake register behind `fr()` and checks four
 * things: the code returned, the text left in the host's buffer, the log lines and the driver's
 * state. A test starts a driver with `Start`, sets the fake's replies, sends commands through
 * `Run` and reads what came back from `Buffer`. The driver, its pending count and the receipt list
 * live on between the commands of one test, so the order of the calls is part of what is tested.
 */
#include "bridge/print/Command.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bridge/driver/DriverFile.h"
#include "bridge/driver/Zolvane.h"
#include "bridge/print/PrintingFixture_test.h"
#include "bridge/receipt/Receipts.h"
#include "support/QELFiles.h"
#include "support/QELParamStr.h"

namespace {

// The library's own ini and zolvane.ini are one file: database-less, plus the lines given.
class CommandTest : public PrintingTest {
 protected:
  // The base set-up runs first. The default ini name is set after it and before a test writes
  // `zolvane.ini`, so that the sections given to `Start` are found.
  void SetUp() override {
    PrintingTest::SetUp();
    SetDefaultIniFileName(GetDllIniFileName());  // as the log's start-up makes it in the library
  }
  // The default ini name is process-wide, so it is cleared here and does not carry over into the
  // next test.
  void TearDown() override {
    PrintingTest::TearDown();
    SetDefaultIniFileName("");
  }
  // The ini is written before `Init`, which reads settings from it; the register's replies are set
  // after. With 41 and 7 as the last numbers used, the next ones to expect are 42 and 8.
  TFiscRegDriver* Start(const std::string& MainLines = "CutAfterPrint=0\r\n", const std::string& ZolvaneIni = "") {
    Folder.Write("zolvane.ini", "[Dravel]\r\nDravelWithOutDB=1\r\n" + ZolvaneIni);
    TFiscRegDriver* d = Init(MainLines);
    fr().Answer.LastDocNum = 41;
    fr().Answer.LastReceiptNum = 7;
    SetSerial("0128000000012345");
    return d;
  }
  // The serial number is a counted text: a length byte and the characters, with no zero byte
  // written. S must therefore fit both the 8-bit length and the `Chars` array.
  void SetSerial(const std::string& S) {
    fr().Answer.SerialNum.Length = static_cast<uint8_t>(S.size());
    std::memcpy(fr().Answer.SerialNum.Chars, S.data(), S.size());
  }
  // Runs the command on a host buffer holding ParamStr with room to spare; Buffer gets what it holds after.
  int32_t Run(TFiscRegDriver* D, const std::string& ParamStr) {
    // `DoCommand` is told no size, so the 4096 spare bytes must cover whatever keys and values a
    // command appends.
    std::vector<char> host(ParamStr.size() + 4096, '\0');
    std::memcpy(host.data(), ParamStr.c_str(), ParamStr.size() + 1);
    int32_t r = DoCommand(D, host.data());
    // The assignment stops at the first zero byte, so `Buffer` gets the string alone and none of
    // the spare room.
    Buffer = host.data();
    return r;
  }
  // An instance whose lower driver answered Answer.
  void Instance(const std::string& Guid, const std::string& Answer) {
    // `GuidAdd` needs a string to refer to, but its content is not used here. The instance is
    // fetched again by its GUID, and the result is dereferenced without a test because it was
    // added one line before.
    std::string inst;
    GetReceiptList()->GuidAdd(Guid, inst);
    GetReceiptList()->GuidFind(Guid)->ResultXML = Answer;
  }
  std::string Buffer;
};

// A number is the register's last one, plus 1 when no adjustment is set, plus the pending count:
// 41 + 1 + 0 = 42, then 41 + 1 + 1 = 43. GETNEXTBILL raises the count and GETCURRENTBILL does not,
// hence 2 after three commands. The first string also shows that the command name is trimmed and
// its case ignored, that a key already present is replaced in place, that new keys go to the end
// and that other pairs keep their escaped form.
TEST_F(CommandTest, ReceiptNumbersCountOnlyWithGetNextBill) {
  TFiscRegDriver* d = Start();
  EXPECT_EQ(Run(d, "&CMD= getnextbill &BILL=old&Other=a/Ab"), 0);
  EXPECT_EQ(Buffer, "&CMD= getnextbill &BILL=42&Other=a/Ab&ReceiptNum=8&SERIALNUMBER=0128000000012345");
  EXPECT_EQ(Run(d, "&CMD=GETNEXTBILL"), 0);
  EXPECT_EQ(Buffer, "&CMD=GETNEXTBILL&BILL=43&ReceiptNum=9&SERIALNUMBER=0128000000012345");
  EXPECT_EQ(Run(d, "&CMD=GETCURRENTBILL"), 0);
  EXPECT_EQ(Buffer, "&CMD=GETCURRENTBILL&BILL=44&ReceiptNum=10");
  EXPECT_EQ(d->PendingBills, 2);
  EXPECT_TRUE(Log.Has("[Command]: UPD ParamStr = &CMD=GETCURRENTBILL&BILL=44&ReceiptNum=10"));
  // A closing returns the count to 0; the register now reports the numbers it has used.
  EXPECT_EQ(Run(d, "&CMD=CASHINPUT&SUM=1&ReceiptInstanceGUID=G1"), 0);
  EXPECT_EQ(d->PendingBills, 0);
  // With the count at 0 and the register at 42 and 8, the next numbers are 43 and 9, the same pair
  // that the second request got while one bill was pending.
  fr().Answer.LastDocNum = 42;
  fr().Answer.LastReceiptNum = 8;
  EXPECT_EQ(Run(d, "&CMD=GETNEXTBILL"), 0);
  EXPECT_EQ(Buffer, "&CMD=GETNEXTBILL&BILL=43&ReceiptNum=9&SERIALNUMBER=0128000000012345");
}

// The adjustment takes the place of the 1: the bill is 41 + 5 + 0 = 46 and the receipt number 7 +
// 5 + 0 = 12. After GETNEXTBILL one bill is pending, so the last query gives 41 + 5 + 1 = 47. The
// zero switches change only what GETCURRENTBILL writes, not the count.
TEST_F(CommandTest, GetCurrentBillReadsItsZeroSwitchesAfreshAndGetNextBillIgnoresThem) {
  TFiscRegDriver* d = Start("CutAfterPrint=0\r\nDocNumberAdjustment=5\r\n",
                            "[GETCURRENTBILL]\r\nBillAlwaysZero=1\r\n");
  EXPECT_EQ(Run(d, "&CMD=GETCURRENTBILL"), 0);
  EXPECT_EQ(Buffer, "&CMD=GETCURRENTBILL&BILL=0&ReceiptNum=12");
  EXPECT_EQ(Run(d, "&CMD=GETNEXTBILL"), 0);
  EXPECT_EQ(Buffer, "&CMD=GETNEXTBILL&BILL=46&ReceiptNum=12&SERIALNUMBER=0128000000012345");
  // The file is rewritten without a new `Init`. The bill is counted again and the receipt number
  // turns to 0, which shows that the switches are read at each command and not kept from the
  // start.
  Folder.Write("zolvane.ini", "[Dravel]\r\nDravelWithOutDB=1\r\n[GETCURRENTBILL]\r\nReceiptNumAlwaysZero=1\r\n");
  EXPECT_EQ(Run(d, "&CMD=GETCURRENTBILL"), 0);
  EXPECT_EQ(Buffer, "&CMD=GETCURRENTBILL&BILL=47&ReceiptNum=0");
}

// A failure must leave no half-done state: the buffer keeps the host's string and the pending
// count stays 0, so a later GETNEXTBILL still starts from 42. The error's text goes to the log and
// into the last result text.
TEST_F(CommandTest, FailedSerialNumberQueryAnswers999AndCountsNothing) {
  TFiscRegDriver* d = Start();
  fr().StatusThrows = true;
  EXPECT_EQ(Run(d, "&CMD=GETNEXTBILL"), 999);
  EXPECT_EQ(Buffer, "&CMD=GETNEXTBILL") << "untouched";
  EXPECT_EQ(d->PendingBills, 0);
  EXPECT_EQ(d->LastResultText, "Bug in the lower dirver");
  EXPECT_EQ(Log.LinesStarting("[Command]: Error in the lower driver: ").size(), 1u);
  EXPECT_TRUE(Log.Has("[Command]: Bug in the lower dirver"));
  EXPECT_TRUE(Log.Has("[Command]: Result = 999"));
}

TEST_F(CommandTest, CurrentGlobalIdAndTheFinalRequest) {
  TFiscRegDriver* d = Start();
  // The three instances stand for an answer with an id, an answer without `DocumentInfo` and an
  // answer that cannot be parsed. The last two, like an unknown GUID, write an empty `GlobalId`
  // and still return 0.
  Instance("G1", R"(<Answer><DocumentInfo GlobalId="123" Other="x"/></Answer>)");
  Instance("G2", "<Answer/>");
  Instance("G3", "not xml");
  struct Case {
    const char* Params;
    const char* Written;
  };
  // The order of the cases matters: the fifth answers the id first and then removes G1 because of
  // its final request, so the sixth, with the same GUID, finds nothing and writes an empty value.
  const Case cases[] = {
      {"&CMD=CURRENTGLOBALID&ReceiptInstanceGUID=G1", "&CMD=CURRENTGLOBALID&ReceiptInstanceGUID=G1&GlobalId=123"},
      {"&CMD=CURRENTGLOBALID&ReceiptInstanceGUID=G2", "&CMD=CURRENTGLOBALID&ReceiptInstanceGUID=G2&GlobalId="},
      {"&CMD=CURRENTGLOBALID&ReceiptInstanceGUID=G3", "&CMD=CURRENTGLOBALID&ReceiptInstanceGUID=G3&GlobalId="},
      {"&CMD=CURRENTGLOBALID&ReceiptInstanceGUID=none", "&CMD=CURRENTGLOBALID&ReceiptInstanceGUID=none&GlobalId="},
      {"&CMD=CURRENTGLOBALID&GlobalId=old&ReceiptInstanceGUID=G1&isFinalRequest=1",
       "&CMD=CURRENTGLOBALID&GlobalId=123&ReceiptInstanceGUID=G1&isFinalRequest=1"},
      {"&CMD=CURRENTGLOBALID&ReceiptInstanceGUID=G1&isFinalRequest=1",
       "&CMD=CURRENTGLOBALID&ReceiptInstanceGUID=G1&isFinalRequest=1&GlobalId="},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(d, c.Params), 0) << c.Params;
    EXPECT_EQ(Buffer, c.Written);
  }
  EXPECT_EQ(GetReceiptList()->GuidFind("G1"), nullptr);
  // G2 was asked about without a final request, so it stays listed.
  EXPECT_NE(GetReceiptList()->GuidFind("G2"), nullptr);
}

// The removal belongs to the shared epilogue, so it also happens for a command name that the table
// does not know, which itself returns 0. The value must be 1: with `isFinalRequest=2` the instance
// stays.
TEST_F(CommandTest, AnyCommandRemovesTheInstanceOnTheFinalRequestButNotOnAnUninitialisedDriver) {
  TFiscRegDriver* d = Start();
  Instance("G1", "");
  Instance("G2", "");
  EXPECT_EQ(Run(d, "&CMD=NOSUCH&ReceiptInstanceGUID=G1&isFinalRequest=1"), 0);
  EXPECT_EQ(Buffer, "&CMD=NOSUCH&ReceiptInstanceGUID=G1&isFinalRequest=1");
  EXPECT_EQ(GetReceiptList()->GuidFind("G1"), nullptr);
  EXPECT_EQ(Run(d, "&ReceiptInstanceGUID=G2&isFinalRequest=2"), 0) << "no CMD at all";
  EXPECT_NE(GetReceiptList()->GuidFind("G2"), nullptr);
  // An uninitialised driver is turned away before the command and the epilogue, so G2 survives its
  // final request. The last result text is still cleared; "before" is put there to make that
  // visible.
  d->Initialized = false;
  d->LastResultText = "before";
  // Clearing the log lets the comparison below hold the complete output of the next call: two
  // lines and no closing lines.
  Log.Clear();
  EXPECT_EQ(Run(d, "&CMD=GETNEXTBILL&ReceiptInstanceGUID=G2&isFinalRequest=1"), 999);
  EXPECT_EQ(Log.Lines(), (std::vector<std::string>{"*", "Command (&CMD=GETNEXTBILL&ReceiptInstanceGUID=G2&isFinalRequest=1)"}));
  EXPECT_EQ(Buffer, "&CMD=GETNEXTBILL&ReceiptInstanceGUID=G2&isFinalRequest=1");
  EXPECT_NE(GetReceiptList()->GuidFind("G2"), nullptr);
  EXPECT_EQ(d->LastResultText, "");
  // Without a driver the call returns before it looks at the string, so a null buffer is accepted
  // here.
  EXPECT_EQ(DoCommand(nullptr, nullptr), 999);
}

// PRINTTEXT returns 0 even when the print gave 12, which can be seen only in the last result text.
// CUTCHECK and OPENCASHDRAWER pass the lower driver's code on to the host.
TEST_F(CommandTest, PrintsCutsBarcodesDrawerAndControlTape) {
  TFiscRegDriver* d = Start("CutAfterPrint=0\r\nCashDrawerNumber=3\r\n");
  const std::string tb = R"(<TextBlock FontNum="1"  Bold="0"  BigHeight="0"  BigWidth="0"  Inverted="0"  Tapes="1">)";
  fr().UnfiscalResult = 0;
  fr().UnfiscalResult.Then(12);
  EXPECT_EQ(Run(d, "&CMD=PRINTTEXT&TEXT= Итого "), 0) << "whatever the print gave";
  EXPECT_EQ(d->LastResultText, "12");
  EXPECT_EQ(Run(d, "&CMD=CUTCHECK"), 0);
  EXPECT_EQ(Run(d, "&CMD=BARCODE&CODE= 4601234567890 "), 0);
  EXPECT_EQ(Run(d, "&CMD=BARCODE"), 0);
  // One block per command. The text and the barcode value are trimmed, CUTCHECK is an empty block
  // with the cut switched on, and BARCODE without a code still prints an empty block.
  EXPECT_EQ(Blocks(), (std::vector<std::string>{
                          R"(<Unfiscal Slip="0" CutAfter="0">)" + tb + "<![CDATA[Итого]]></TextBlock></Unfiscal>",
                          R"(<Unfiscal Slip="0" CutAfter="1">)" + tb + "</TextBlock></Unfiscal>",
                          R"(<Unfiscal Slip="0" CutAfter="0">)" + tb +
                              R"(</TextBlock><BarCode Width="2"  Height="100"  Type="Code-39"  TextPosition="Bottom"  CorrectionLevel="15%"  Value = "4601234567890"/></Unfiscal>)",
                          R"(<Unfiscal Slip="0" CutAfter="0">)" + tb + "</TextBlock></Unfiscal>",
                      }));
  EXPECT_TRUE(Log.Has("[Command]: BarCode = "));
  fr().UnfiscalResult = 7;
  EXPECT_EQ(Run(d, "&CMD=CUTCHECK"), 7);
  EXPECT_EQ(d->LastResultText, "7");

  fr().DrawerResult = 4;
  EXPECT_EQ(Run(d, "&CMD=OPENCASHDRAWER"), 4);
  EXPECT_EQ(fr().Drawers, std::vector<int32_t>{3});

  // The reply leaves 9 in the menu parameter, while the driver object holds 5 beforehand. Each
  // call below receives 0, so the 5 is not handed down, and afterwards the driver object holds 9.
  fr().Menu = zvtest::MenuReply{.Result = 33, .Param = 9};
  d->MenuParam = 5;
  EXPECT_EQ(Run(d, "&CMD=PRINTCONTROLTAPE"), 33);
  EXPECT_EQ(d->MenuParam, 9) << "kept as the lower driver left it";
  EXPECT_EQ(Run(d, "&CMD=GETCONTROLTAPE"), 33);
  EXPECT_EQ(Run(d, "&CMD=showcontroltape"), 33);
  ASSERT_EQ(fr().MenuOperations.size(), 3u);
  // The requests are spelled out instead of taken from the header's constants, so a change to a
  // constant fails here.
  EXPECT_EQ(fr().MenuOperations[0].Operation,
            R"(<MENUOPERATION operationId="{ED78AB6A-A988-4693-BF20-73592E6B5FCC}" parameter="0"/>)");
  EXPECT_EQ(fr().MenuOperations[1].Operation,
            R"(<MENUOPERATION operationId="{0C3283CF-DCA6-482F-9A71-A981E9A9D115}" parameter="1"/>)");
  EXPECT_EQ(fr().MenuOperations[2].Operation, fr().MenuOperations[1].Operation);
  for (const zvtest::MenuCall& m : fr().MenuOperations) EXPECT_EQ(m.Param, 0);
  // The 7 that CUTCHECK left is gone: the control-tape commands leave the last result text empty
  // and return their code only to the host.
  EXPECT_EQ(d->LastResultText, "");
  EXPECT_TRUE(Log.Has("[Command]: ZFKMenuOperation = 33"));
}

// No `CutAfterPrint` line is given, and then a print cuts by itself, as the barcode block below
// shows with `CutAfter="1"`. A separate cut would be one too many, so CUTCHECK returns 0 without
// printing.
TEST_F(CommandTest, CutCheckUnderCutAfterPrintPrintsNothing) {
  TFiscRegDriver* d = Start("");
  EXPECT_EQ(Run(d, "&CMD=CUTCHECK"), 0);
  EXPECT_TRUE(fr().Prints.empty());
  EXPECT_EQ(Run(d, "&CMD=BARCODE&CODE=1"), 0);
  ASSERT_EQ(Blocks().size(), 1u);
  // `rfind` with position 0 can match only at the start of the text, so a result of 0 means that
  // the block begins with this tag.
  EXPECT_EQ(Blocks()[0].rfind(R"(<Unfiscal Slip="0" CutAfter="1">)", 0), 0u);
}

// `Init` is called directly because `Start` has no way to pass a reduced set of entries. The
// request is logged even though there is no entry to send it to.
TEST_F(CommandTest, WithoutTheMenuEntryTheControlTapeAnswers999) {
  std::set<std::string> entries = zvtest::kAllEntries;
  entries.erase("ZFKMenuOperation");
  Folder.Write("zolvane.ini", "[Dravel]\r\nDravelWithOutDB=1\r\n");
  TFiscRegDriver* d = Init("", entries);
  EXPECT_EQ(Run(d, "&CMD=PRINTCONTROLTAPE"), 999);
  EXPECT_TRUE(Log.Has(std::string("[Command]:") + kPrintControlTape));
  EXPECT_EQ(d->LastResultText, "");
}

TEST_F(CommandTest, SerialNumberAndOrderNumberAreWrittenBack) {
  TFiscRegDriver* d = Start();
  EXPECT_EQ(Run(d, "&CMD=GETSERIALNUMBER&A=1"), 0);
  EXPECT_EQ(Buffer, "&CMD=GETSERIALNUMBER&A=1&SERIALNUMBER=0128000000012345");
  // The XML holds the id `A&17`. Since `&` separates pairs in the host's string, it is written
  // back as `/A`, giving `A/A17`.
  fr().Document = zvtest::DocumentReply{.Answer = R"(<Answer><DocumentInfo GlobalId="A&amp;17"/></Answer>)"};
  EXPECT_EQ(Run(d, "&CMD=CREATEORDER&A=1"), 0);
  EXPECT_EQ(Buffer, "&CMD=CREATEORDER&A=1&ORDERNUM=A/A17");
  // A refusal by the lower driver does not become the command's result. The host sees it as an
  // empty ORDERNUM, and the old value must not survive, or it would look like a new order.
  fr().Document = zvtest::DocumentReply{.Result = 12};
  EXPECT_EQ(Run(d, "&CMD=CREATEORDER&ORDERNUM=old"), 0);
  EXPECT_EQ(Buffer, "&CMD=CREATEORDER&ORDERNUM=");
}

// The two commands differ in the sign: CASHOUTPUT turns 150.5 into -150.5, which appears in the
// document in hundredths as -15050. The lower driver's code, here 5, comes back as the result.
TEST_F(CommandTest, CashDepositsAndWithdrawalsAreClosedReceipts) {
  TFiscRegDriver* d = Start();
  EXPECT_EQ(Run(d, "&CMD=CASHOUTPUT&SUM=150.5&ReceiptInstanceGUID=G1"), 0);
  fr().Document = zvtest::DocumentReply{.Result = 5};
  EXPECT_EQ(Run(d, "&CMD=cashinput&SUM=150.5&ReceiptInstanceGUID=G2"), 5);
  ASSERT_EQ(Documents().size(), 2u);
  EXPECT_NE(Documents()[0].find(R"(DocType="CashInOut")"), std::string::npos);
  EXPECT_NE(Documents()[0].find("-15050"), std::string::npos);
  EXPECT_NE(Documents()[1].find("15050"), std::string::npos);
  // "15050" would also be found inside "-15050", so the deposit needs this second check for the
  // missing minus sign.
  EXPECT_EQ(Documents()[1].find("-15050"), std::string::npos);
  EXPECT_EQ(Buffer, "&CMD=cashinput&SUM=150.5&ReceiptInstanceGUID=G2") << "not written back";
  EXPECT_TRUE(Log.Has("[Command]: SUM = -150.5"));
  EXPECT_TRUE(Log.Has("[Command]: CASHINPUT; Result = 5"));
  EXPECT_NE(GetReceiptList()->GuidFind("G1"), nullptr) << "listed until a final request";
}

// `Env.Sleeps` holds unsigned 32-bit values, in which -5 would wrap to 4294967291. The setting
// must be raised to 0 before it gets there.
TEST_F(CommandTest, CashDepositWithANegativePauseSettingPausesNotAtAll) {
  TFiscRegDriver* d = Start("FRSleep=-5\r\n");
  EXPECT_EQ(Run(d, "&CMD=CASHINPUT&SUM=1&ReceiptInstanceGUID=G1"), 0);
  EXPECT_EQ(Env.Sleeps, std::vector<uint32_t>{0});
}

// CHECKMARKING replaces the host's whole string with its two keys instead of adding to it.
// `isFinalRequest` is among the pairs dropped, and G1 stays listed although the host asked for its
// removal.
TEST_F(CommandTest, CheckMarkingLeavesOnlyResultAndMessageAndRemovesNoInstance) {
  TFiscRegDriver* d = Start();
  Instance("G1", "");
  EXPECT_EQ(Run(d, "&CMD=CHECKMARKING&trueMarkData=short&ReceiptInstanceGUID=G1&isFinalRequest=1"), 0);
  EXPECT_EQ(GetParamStr(Buffer, "isFinalRequest", "none"), "none");
  EXPECT_TRUE(ParamExists(Buffer, "Result"));
  EXPECT_TRUE(ParamExists(Buffer, "Message"));
  EXPECT_EQ(PipeListCount(ParamNames(Buffer)), 2);
  EXPECT_NE(GetReceiptList()->GuidFind("G1"), nullptr);
}

// The README's rule for the host's buffer: its own string, "&", the key and "=" for each key that the
// command sets, at most this many characters for each value taken from the register's answer, and the
// zero byte.
constexpr size_t kRegisterValueBound = 255;

// N characters that show where they were cut: the digits 0 to 9 over and over.
std::string Digits(size_t N) {
  std::string s;
  for (size_t i = 0; i < N; ++i) s += static_cast<char>('0' + i % 10);
  return s;
}

// The bound counts characters as written, after escaping, while the log line counts those of the
// value itself. 254 x's and `&y` are 256 characters; `&` needs two when written, and 254 + 2 is
// more than 255, so the cut falls before it. 253 x's and `&` come to exactly 255 and stay whole.
TEST_F(CommandTest, ValuesFromTheRegisterAreWrittenBackWithinTheBoundTheHostSizesItsBufferBy) {
  TFiscRegDriver* d = Start();
  const std::string mark = "&trueMarkData=010460043993125621AbCdEf";
  auto globalId = [](const std::string& Id) { return "<Answer><DocumentInfo GlobalId=\"" + Id + "\"/></Answer>"; };
  auto verdict = [](const std::string& Result, const std::string& Message) {
    return "<Answer><CheckMarkingInfo Result=\"" + Result + "\" Message=\"" + Message + "\"/></Answer>";
  };
  const std::string x254(254, 'x'), x253(253, 'x'), controls(35, '\x1F');
  struct Case {
    const char* Name;
    std::string Params;
    std::string Answer;  // of the closed receipt for CURRENTGLOBALID, else of the document sent
    std::vector<std::string> Keys;  // the keys the command sets with a value from the register
    std::string Written;
    std::vector<std::string> Cut;  // the error lines
    std::string Serial = "0128000000012345";
  };
  const Case cases[] = {
      {"global id", "&CMD=CURRENTGLOBALID&ReceiptInstanceGUID=G1", globalId(Digits(5000)), {"GlobalId"},
       "&CMD=CURRENTGLOBALID&ReceiptInstanceGUID=G1&GlobalId=" + Digits(255),
       {"[Command]: GlobalId cut to 255 of its 5000 characters"}},
      {"order number", "&CMD=CREATEORDER&A=1", globalId(Digits(5000)), {"ORDERNUM"},
       "&CMD=CREATEORDER&A=1&ORDERNUM=" + Digits(255), {"[Command]: ORDERNUM cut to 255 of its 5000 characters"}},
      {"order number in place of the host's", "&CMD=CREATEORDER&ORDERNUM=&A=1", globalId(Digits(600)), {"ORDERNUM"},
       "&CMD=CREATEORDER&ORDERNUM=" + Digits(255) + "&A=1", {"[Command]: ORDERNUM cut to 255 of its 600 characters"}},
      {"marking verdict", "&CMD=CHECKMARKING" + mark, verdict(Digits(300), Digits(5000)), {"Result", "Message"},
       "&Result=" + Digits(255) + "&Message=" + Digits(255),
       {"[Command]: Result cut to 255 of its 300 characters", "[Command]: Message cut to 255 of its 5000 characters"}},
      {"an escape is never cut in half", "&CMD=CREATEORDER", globalId(x254 + "&amp;y"), {"ORDERNUM"},
       "&CMD=CREATEORDER&ORDERNUM=" + x254, {"[Command]: ORDERNUM cut to 254 of its 256 characters"}},
      {"a message with escapes", "&CMD=CHECKMARKING" + mark, verdict("1", x253 + "a=b"), {"Result", "Message"},
       "&Result=1&Message=" + x253 + "a", {"[Command]: Message cut to 254 of its 256 characters"}},
      {"exactly the bound", "&CMD=CREATEORDER", globalId(Digits(255)), {"ORDERNUM"},
       "&CMD=CREATEORDER&ORDERNUM=" + Digits(255), {}},
      {"exactly the bound, escaped", "&CMD=CURRENTGLOBALID&ReceiptInstanceGUID=G1", globalId(x253 + "&amp;"),
       {"GlobalId"}, "&CMD=CURRENTGLOBALID&ReceiptInstanceGUID=G1&GlobalId=" + x253 + "/A", {}},
      {"ordinary global id", "&CMD=CURRENTGLOBALID&ReceiptInstanceGUID=G1", globalId("123"), {"GlobalId"},
       "&CMD=CURRENTGLOBALID&ReceiptInstanceGUID=G1&GlobalId=123", {}},
      {"ordinary verdict", "&CMD=CHECKMARKING" + mark, verdict(" 1 ", U8(u8" нет &amp; всё ")), {"Result", "Message"},
       "&Result=1&Message=нет /A всё", {}},
      {"a serial number of control characters fits", "&CMD=GETSERIALNUMBER", "", {"SERIALNUMBER"},
       "&CMD=GETSERIALNUMBER&SERIALNUMBER=" + EscapeParamText(controls), {}, controls},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The closed receipt, the document reply and the serial number are all set for each case,
    // whichever of them its command reads, so nothing is left over from the case before.
    Instance("G1", c.Answer);
    fr().Document = zvtest::DocumentReply{.Answer = c.Answer};
    SetSerial(c.Serial);
    // For `&CMD=CREATEORDER&A=1` this is 20 + 1 characters, plus 1 + 8 + 1 + 255 for ORDERNUM, 286
    // in all. The string written is 20 + 10 + 255 = 285 characters and its zero byte, so it fills
    // the buffer to the last byte.
    size_t size = c.Params.size() + 1;
    for (const std::string& key : c.Keys) size += 1 + key.size() + 1 + kRegisterValueBound;
    std::vector<char> host(size + 8192, '#');  // the host's buffer, then a guard
    std::memcpy(host.data(), c.Params.c_str(), c.Params.size() + 1);
    Log.Clear();
    EXPECT_EQ(DoCommand(d, host.data()), 0);
    EXPECT_EQ(std::string(host.data()), c.Written);
    // The guard is compared through its full length, so a single byte written past the computed
    // size shows.
    EXPECT_EQ(std::string(host.data() + size, 8192), std::string(8192, '#')) << "the guard after the buffer";
    std::vector<std::string> errors;
    // Only error lines are gathered, in the order logged. A case with an empty `Cut` therefore
    // also proves that an uncut value logs no error.
    for (const auto& [level, message] : Log.Entries())
      if (level == kLevelError) errors.push_back(message);
    EXPECT_EQ(errors, c.Cut);
  }
}

TEST_F(CommandTest, LongerStringThanTheHostSentIsWrittenWholeIntoABufferThatFitsIt) {
  TFiscRegDriver* d = Start();
  const std::string sent = "&CMD=GETNEXTBILL";
  const std::string written = "&CMD=GETNEXTBILL&BILL=42&ReceiptNum=8&SERIALNUMBER=0128000000012345";
  std::vector<char> host(written.size() + 1 + 8, '#');  // exactly room for it, then a guard
  std::memcpy(host.data(), sent.c_str(), sent.size() + 1);
  EXPECT_EQ(DoCommand(d, host.data()), 0);
  // The buffer was filled with '#', so this comparison holds only if `DoCommand` wrote the zero
  // byte itself; otherwise the text would run on into the guard.
  EXPECT_EQ(std::string(host.data()), written);
  EXPECT_EQ(std::string(host.data() + written.size() + 1, 8), "########");
}

}  // namespace
