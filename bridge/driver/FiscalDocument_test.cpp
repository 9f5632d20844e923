#include "bridge/driver/FiscalDocument.h"
#include "bridge/driver/Zolvane.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/Env.h"

namespace {

// What one ZFKFiscalDocument call received, and what it does to the record and the answer buffer.
struct Received {
  int32_t Number = -1;
  std::string Utf8;
  ZFKStatus Status{};
  bool BufferBlank = false;
  int32_t FieldsIn = -1;
  // Played back by the fake.
  std::string Answer;          // written into the offered buffer with its zero byte
  const char* OwnAnswer = nullptr;  // named in the record when no buffer was offered
  int32_t AnswerSize = -1;     // put into XMLBufferSize when not -1
  int32_t FieldsOut = 0;
  int32_t Result = 0;
};
Received R;

int32_t ZFK_STDCALL FakeDocument(int32_t Number, const char* Document, ZFKStatus* Status, int32_t* FieldsFilled) {
  R.Number = Number;
  R.Utf8 = Document;
  R.Status = *Status;
  R.FieldsIn = *FieldsFilled;
  char* buf = reinterpret_cast<char*>(static_cast<uintptr_t>(Status->XMLBuffer));
  if (buf) {
    size_t size = static_cast<size_t>(Status->XMLBufferSize);
    R.BufferBlank = buf[size] == '\0' && std::strspn(buf, " ") == size;
    std::memcpy(buf, R.Answer.data(), R.Answer.size());
    if (R.Answer.size() < size) buf[R.Answer.size()] = '\0';
  } else if (R.OwnAnswer) {
    Status->XMLBuffer = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(R.OwnAnswer));
  }
  if (R.AnswerSize != -1) Status->XMLBufferSize = R.AnswerSize;
  *FieldsFilled = R.FieldsOut;
  return R.Result;
}

class FiscalDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    R = Received{};
    Driver.ZFKFiscalDocument = FakeDocument;
  }
  TFiscRegDriver Driver{"kassa.ini"};
};

bool IsFreshBesidesBuffer(ZFKStatus s) {
  ZFKStatus fresh;
  std::memset(&fresh, 0, sizeof fresh);
  fresh.Size = 108;
  s.XMLBuffer = 0;
  s.XMLBufferSize = 0;
  return std::memcmp(&s, &fresh, sizeof fresh) == 0;
}

TEST_F(FiscalDocumentTest, WithoutBufferTheDocumentGoesInUtf8WithAFreshRecord) {
  ZFKStatus status;
  std::memset(&status, 0x5A, sizeof status);  // left over from an earlier question
  R.Result = 205;
  EXPECT_EQ(SendFiscalDocument(&Driver, "<FiscalDocument Name=\"Отчёт\"/>", status), 205);
  EXPECT_EQ(R.Number, 1);
  EXPECT_EQ(R.Utf8, "<FiscalDocument Name=\"\xD0\x9E\xD1\x82\xD1\x87\xD1\x91\xD1\x82\"/>");
  EXPECT_TRUE(IsFreshBesidesBuffer(R.Status));
  EXPECT_EQ(uint32_t{R.Status.XMLBuffer}, 0u);
  EXPECT_EQ(int32_t{R.Status.XMLBufferSize}, 0);
  EXPECT_EQ(R.FieldsIn, 0);
  EXPECT_EQ(AnswerText(status), "");
}

TEST_F(FiscalDocumentTest, WithBufferTheDriverGetsBlanksAndTheAnswerComesBackIn8Bit) {
  ZFKStatus status;
  TAnswerBuffer buffer;
  R.Answer = "<Answer Text=\"\xD0\x93\xD0\xBE\xD1\x82\xD0\xBE\xD0\xB2\xD0\xBE\"/>";  // "Готово"
  EXPECT_EQ(SendFiscalDocument(&Driver, "<FiscalDocument/>", status, &buffer), 0);
  EXPECT_NE(uint32_t{R.Status.XMLBuffer}, 0u);
  EXPECT_EQ(int32_t{R.Status.XMLBufferSize}, 512000);
  EXPECT_TRUE(R.BufferBlank);
  EXPECT_TRUE(IsFreshBesidesBuffer(R.Status));
  EXPECT_EQ(AnswerText(status), "<Answer Text=\"Готово\"/>");
}

TEST_F(FiscalDocumentTest, FieldsFilledGoesInAsGivenAndComesBack) {
  ZFKStatus status;
  int32_t fields = 32;
  R.FieldsOut = 7;
  SendFiscalDocument(&Driver, "<FiscalDocument/>", status, nullptr, &fields);
  EXPECT_EQ(R.FieldsIn, 32);
  EXPECT_EQ(fields, 7);
}

TEST_F(FiscalDocumentTest, TheAnswerIsReadNoFurtherThanItsSizeOrItsFirstZeroByte) {
  struct Case {
    const char* Name;
    std::string Answer;
    int32_t AnswerSize;
    std::string Expected;
  };
  const Case cases[] = {
      {"ends at its zero byte", std::string("abc\0def", 7), -1, "abc"},
      {"the driver shortens the size", "abcdef", 3, "abc"},
      {"fills the whole buffer", std::string(512000, 'x'), -1, std::string(512000, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    R = Received{};
    R.Answer = c.Answer;
    R.AnswerSize = c.AnswerSize;
    ZFKStatus status;
    TAnswerBuffer buffer;
    SendFiscalDocument(&Driver, "<FiscalDocument/>", status, &buffer);
    EXPECT_EQ(AnswerText(status), c.Expected);
  }
}

TEST_F(FiscalDocumentTest, AnAnswerInTheDriversOwnMemoryIsReadToItsZeroByte) {
  static const char own[] = "<Result Id=\"1\"/>";
  R.OwnAnswer = own;
  ZFKStatus status;
  SendFiscalDocument(&Driver, "<FiscalDocument/>", status);
  EXPECT_EQ(AnswerText(status), own);
}

}  // namespace
