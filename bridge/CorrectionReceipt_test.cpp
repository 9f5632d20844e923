/*
 * Writes a template into the test folder, runs `DoPrintCorrectionReceipt` on it and compares the
 * document that reached the fake lower driver, the code returned and the log. The failing cases
 * check that nothing was sent.
 */
#include "bridge/CorrectionReceipt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/PrintingFixture_test.h"

namespace {

class CorrectionReceiptTest : public PrintingTest {
 protected:
  void Template(const std::string& Utf8) { folder.Write(kCorrectionReceiptFile, Utf8); }
};

TEST_F(CorrectionReceiptTest, PlaceholdersFilledWithoutRegardToCaseHostKeysFirstStationLast) {
  TFiscRegDriver* d = Init("StationId=S&1\r\nStationName=Зал\r\n");
  // {{Unknown}} has no value from either source and must stay as it stands. {{Sum}}{{SUM}} shows
  // that a key fills every placeholder of its name, and the last character has no ANSI form, so it
  // arrives as "?".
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
  // Size 0 means that no answer buffer is offered to the lower driver, in keeping with an answer
  // that is not read.
  EXPECT_EQ(fr().Documents[0].BufferSize, 0);
  EXPECT_EQ(fr().Documents[0].FieldsFilled, 0);
  EXPECT_TRUE(fr().Documents[0].StatusFresh);
  EXPECT_TRUE(env.Sleeps.empty()) << "no busy wait, no pause";
  EXPECT_EQ(fr().Masks.size(), 0u);
  EXPECT_TRUE(log.Has("[PrintCorrectionReceipt]: Param = SUM; Val = 10.50"));
  EXPECT_TRUE(log.Has("[PrintCorrectionReceipt]: StationId = S&amp;1"));
  EXPECT_TRUE(log.Has("[PrintCorrectionReceipt]: ZFKFiscalDocumentResult = 0"));
}

TEST_F(CorrectionReceiptTest, LowerDriverCodeComesBackAndTheLastResultStays) {
  TFiscRegDriver* d = Init("");
  Template("<C/>");
  d->Initialized = false;  // not tested
  // A marker text: the function returns the 17 without storing it, so the marker must survive.
  d->LastResultText = "kept";
  fr().Document = zvtest::DocumentReply{.Result = 17};
  EXPECT_EQ(DoPrintCorrectionReceipt(d, ""), 17);
  EXPECT_EQ(Documents(), std::vector<std::string>{"<C/>"});
  EXPECT_EQ(d->LastResultText, "kept");
}

TEST_F(CorrectionReceiptTest, MissingTemplateGives999AndSendsNothing) {
  TFiscRegDriver* d = Init("");
  EXPECT_EQ(DoPrintCorrectionReceipt(d, "&A=1"), 999);
  EXPECT_TRUE(fr().Documents.empty());
  std::vector<std::string> lines = log.Lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "[PrintCorrectionReceipt]: ParamStr = &A=1");
  EXPECT_EQ(lines[1].rfind("[PrintCorrectionReceipt]: FileName = ", 0), 0u);
  EXPECT_NE(lines[1].find(kCorrectionReceiptFile), std::string::npos);
  // The read fails before the size is logged, so the error is the third line, right after the file
  // name.
  EXPECT_EQ(lines[2].rfind("[PrintCorrectionReceipt]: Cannot open file", 0), 0u);
}

TEST_F(CorrectionReceiptTest, WithoutTheEntryOrWithoutADriverNothingIsSent) {
  std::set<std::string> entries = zvtest::kAllEntries;
  entries.erase("ZFKFiscalDocument");
  TFiscRegDriver* d = Init("", entries);
  Template("<C/>");
  EXPECT_EQ(DoPrintCorrectionReceipt(d, ""), 999);
  // The 999 here is the starting value and not an answer, so no result line may appear in the log.
  EXPECT_FALSE(log.Has("[PrintCorrectionReceipt]: ZFKFiscalDocumentResult = 999"));
  EXPECT_EQ(DoPrintCorrectionReceipt(nullptr, ""), 999);
  EXPECT_TRUE(fr().Documents.empty());
}

}  // namespace
