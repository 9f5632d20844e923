/*
 * Checks the filling of the correction template and the code handed back, with the fake register
 * recording what was sent. Each test initialises a driver, writes a template into the test folder,
 * calls `DoPrintCorrectionReceipt` and compares the recorded document and the log lines.
 */
#include "bridge/driver/Zolvane.h"
#include "bridge/print/CorrectionReceipt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/print/PrintingFixture_test.h"

namespace {

class CorrectionReceiptTest : public PrintingTest {
 protected:
  // The template is read at each call, so it may be written after `Init`.
  void Template(const std::string& Utf8) { Folder.Write(kCorrectionReceiptFile, Utf8); }
};

// The chain runs in pair order: `{{A}}` becomes `{{b}}`, and the later pair B turns that into
// `bee`. A name that neither the host nor the station settings supply keeps its placeholder.
TEST_F(CorrectionReceiptTest, PlaceholdersFilledWithoutRegardToCaseHostKeysFirstStationLast) {
  TFiscRegDriver* d = Init("StationId=S&1\r\nStationName=Зал\r\n");
  // The last character has no counterpart in the 8-bit text and arrives as `?`, while the euro
  // sign has one and survives.
  Template(U8(u8"<Correction Sum=\"{{sum}}\" Кассир=\"{{Кассир}}\" Id=\"{{STATIONID}}\" Code=\"{{stationCode}}\" "
              u8"Name=\"{{StationName}}\" Other=\"{{Unknown}}\" Chain=\"{{A}}\" Twice=\"{{Sum}}{{SUM}}\">€中</Correction>"));
  // The host's "STATIONID" fills its placeholder before the station value can; "A" holds a placeholder of
  // a key that comes later.
  std::string params = "&SUM=10.50&stationid=H7&A={{b}}&B=bee&КАССИР=Иванов";
  EXPECT_EQ(DoPrintCorrectionReceipt(d, params.c_str()), 0);
  ASSERT_EQ(Documents().size(), 1u);
  EXPECT_EQ(Documents()[0],
            "<Correction Sum=\"10.50\" Кассир=\"Иванов\" Id=\"H7\" Code=\"0\" Name=\"Зал\" Other=\"{{Unknown}}\" "
            "Chain=\"bee\" Twice=\"10.5010.50\">€?</Correction>");
  // A size of 0 shows that no answer buffer is offered to the lower driver.
  EXPECT_EQ(fr().Documents[0].BufferSize, 0);
  EXPECT_EQ(fr().Documents[0].FieldsFilled, 0);
  EXPECT_TRUE(fr().Documents[0].StatusFresh);
  EXPECT_TRUE(Env.Sleeps.empty()) << "no busy wait, no pause";
  EXPECT_EQ(fr().Masks.size(), 0u);
  EXPECT_TRUE(Log.Has("[PrintCorrectionReceipt]: Param = SUM; Val = 10.50"));
  EXPECT_TRUE(Log.Has("[PrintCorrectionReceipt]: StationId = S&amp;1"));
  EXPECT_TRUE(Log.Has("[PrintCorrectionReceipt]: ZFKFiscalDocumentResult = 0"));
}

// A host string of many thousands of keys: each one is logged and fills its placeholders, in pair order,
// the first occurrence's value for a key given twice.
TEST_F(CorrectionReceiptTest, ManyThousandKeysEachFillTheirPlaceholders) {
  TFiscRegDriver* d = Init("StationCode=77\r\n");
  const int n = 20000;
  std::string params = "&Twice=first";
  // `/A` is the escaped `&`, so each value ends in `&` once the pairs are taken apart.
  for (int i = 1; i <= n; ++i) params += "&k" + std::to_string(i) + "=v" + std::to_string(i) + "/A";
  // By the time `Last` is filled in, the pass for `k1` is over, so the `{{k1}}` it brings stays in
  // the document.
  params += "&TWICE=second&Last={{k1}}";
  Template("<C a=\"{{K1}}\" b=\"{{k10000}}\" c=\"{{K20000}}\" t=\"{{twice}}\" l=\"{{Last}}\" s=\"{{StationCode}}\"/>");
  EXPECT_EQ(DoPrintCorrectionReceipt(d, params.c_str()), 0);
  EXPECT_EQ(Documents(), std::vector<std::string>{
                             "<C a=\"v1&\" b=\"v10000&\" c=\"v20000&\" t=\"first\" l=\"{{k1}}\" s=\"77\"/>"});
  std::vector<std::string> lines = Log.LinesStarting("[PrintCorrectionReceipt]: Param = ");
  // The lines are `Twice`, the n keys, `TWICE` and `Last`, 20003 in all. With `Twice` at index 0,
  // key number i stands at index i.
  ASSERT_EQ(lines.size(), static_cast<size_t>(n + 3));
  EXPECT_EQ(lines[0], "[PrintCorrectionReceipt]: Param = TWICE; Val = first");
  for (int i = 1; i <= n; ++i)
    ASSERT_EQ(lines[i], "[PrintCorrectionReceipt]: Param = K" + std::to_string(i) + "; Val = v" + std::to_string(i) + "&");
  EXPECT_EQ(lines[n + 1], "[PrintCorrectionReceipt]: Param = TWICE; Val = first");
  EXPECT_EQ(lines[n + 2], "[PrintCorrectionReceipt]: Param = LAST; Val = {{k1}}");
}

// The lower driver's 17 is returned unchanged, and unlike `DoCommand` this entry neither asks for
// an initialised driver nor clears the last result text.
TEST_F(CorrectionReceiptTest, LowerDriverCodeComesBackAndTheLastResultStays) {
  TFiscRegDriver* d = Init("");
  Template("<C/>");
  d->Initialized = false;  // not tested
  d->LastResultText = "kept";
  fr().Document = zvtest::DocumentReply{.Result = 17};
  EXPECT_EQ(DoPrintCorrectionReceipt(d, ""), 17);
  EXPECT_EQ(Documents(), std::vector<std::string>{"<C/>"});
  EXPECT_EQ(d->LastResultText, "kept");
}

// No template is written here. The third line is already the error, so the size line is never
// reached.
TEST_F(CorrectionReceiptTest, MissingTemplateGives999AndSendsNothing) {
  TFiscRegDriver* d = Init("");
  EXPECT_EQ(DoPrintCorrectionReceipt(d, "&A=1"), 999);
  EXPECT_TRUE(fr().Documents.empty());
  std::vector<std::string> lines = Log.Lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "[PrintCorrectionReceipt]: ParamStr = &A=1");
  EXPECT_EQ(lines[1].rfind("[PrintCorrectionReceipt]: FileName = ", 0), 0u);
  EXPECT_NE(lines[1].find(kCorrectionReceiptFile), std::string::npos);
  EXPECT_EQ(lines[2].rfind("[PrintCorrectionReceipt]: Cannot open file", 0), 0u);
}

TEST_F(CorrectionReceiptTest, WithoutTheEntryOrWithoutADriverNothingIsSent) {
  std::set<std::string> entries = zvtest::kAllEntries;
  entries.erase("ZFKFiscalDocument");
  TFiscRegDriver* d = Init("", entries);
  Template("<C/>");
  EXPECT_EQ(DoPrintCorrectionReceipt(d, ""), 999);
  // The line is missing because the send is skipped altogether; the 999 is only the starting
  // value.
  EXPECT_FALSE(Log.Has("[PrintCorrectionReceipt]: ZFKFiscalDocumentResult = 999"));
  EXPECT_EQ(DoPrintCorrectionReceipt(nullptr, ""), 999);
  EXPECT_TRUE(fr().Documents.empty());
}

}  // namespace
