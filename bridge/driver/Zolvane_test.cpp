#include "bridge/driver/Zolvane.h"

#include <gtest/gtest.h>

#include <atomic>
#include <charconv>
#include <cstring>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "bridge/BridgeFixture_test.h"
#include "bridge/BridgeState.h"
#include "bridge/driver/DriverFile.h"

namespace {

using zvtest::FakeDrivers;

// ---- every driver-file setting: key, section, default ----

using DriverSettingsTest = BridgeTest;

// One setting of a driver file: where it is written, where its value lands, its default, and a value that
// differs from the default and, Booleans apart, from every other row of its type, with what reading it gives.
struct DriverSetting {
  using Field = std::variant<std::string TFiscRegDriver::*, int32_t TFiscRegDriver::*, bool TFiscRegDriver::*,
                             double TFiscRegDriver::*, bool*, std::atomic<bool>*>;
  const char* Section;
  const char* Key;
  Field Target;
  std::string Default;  // as Shown renders it
  std::string Value;    // as written in the file
  std::optional<std::string> Read = std::nullopt;  // when not Value itself
  std::string Expected() const { return Read ? *Read : Value; }
};

std::string Shown(const DriverSetting::Field& F, const TFiscRegDriver& D) {
  struct {
    const TFiscRegDriver& D;
    std::string operator()(std::string TFiscRegDriver::*M) const { return D.*M; }
    std::string operator()(int32_t TFiscRegDriver::*M) const { return std::to_string(D.*M); }
    std::string operator()(bool TFiscRegDriver::*M) const { return D.*M ? "True" : "False"; }
    std::string operator()(double TFiscRegDriver::*M) const {
      char buf[32];
      return std::string(buf, std::to_chars(buf, buf + sizeof buf, D.*M).ptr);
    }
    std::string operator()(bool* G) const { return *G ? "True" : "False"; }
    std::string operator()(std::atomic<bool>* G) const { return *G ? "True" : "False"; }
  } show{D};
  return std::visit(show, F);
}

// A process-wide setting starts out opposite to what the read should give, so that a key that is never
// read cannot pass.
void SetOpposite(const DriverSetting::Field& F, const std::string& Expected) {
  if (auto* p = std::get_if<bool*>(&F)) **p = Expected != "True";
  if (auto* p = std::get_if<std::atomic<bool>*>(&F)) **p = Expected != "True";
}

TEST_F(DriverSettingsTest, EveryKeyHasItsSectionItsDefaultAndIsReadIntoItsOwnField) {
  using D = TFiscRegDriver;
  const char* M = "Main";
  const char* B = "Barcode";
  const std::string sub = std::string("sub") + zplat::kPathDelim + "x.msg";
  const std::vector<DriverSetting> rows = {
      {M, "ProtocolVersion", &D::ProtocolVersion, "46", "61"},
      {M, "ObjCode", &D::ObjCode, "0", "C<1>", "C&lt;1&gt;"},
      {M, "ObjName", &D::ObjName, "Abonement", "A&B", "A&amp;B"},
      {M, "OperatorId", &D::OperatorId, "0", "I'd", "I&apos;d"},
      {M, "OperatorCode", &D::OperatorCode, "0", "Op\"8\"", "Op&quot;8&quot;"},
      {M, "OperatorName", &D::OperatorName, "Abonement", "O&amp;N", "O&amp;amp;N"},  // escaped once, not twice
      {M, "StationId", &D::StationId, "0", "S>9", "S&gt;9"},
      {M, "StationCode", &D::StationCode, "0", "SC&1", "SC&amp;1"},
      {M, "StationName", &D::StationName, "Abonement", "Зал 2"},
      {M, "TextHeader", &D::TextHeader, "<![CDATA[Abonement]]>", "Top & <b>", "<![CDATA[Top & <b>]]>"},
      {M, "TaxIndexDef", &D::TaxIndexDef, "1", "3"},
      {M, "CashSumText", &D::CashSumText, "Наличными", "Нал"},
      {M, "CardSum1Text", &D::CardSum1Text, "CardSum1", "Visa"},
      {M, "CardSum2Text", &D::CardSum2Text, "CardSum2", "MC"},
      {M, "CardSum3Text", &D::CardSum3Text, "CardSum3", "Мир"},
      {M, "CardSum4Text", &D::CardSum4Text, "CardSum4", "Amex"},
      {M, "CashSumTypeIndex", &D::CashSumTypeIndex, "1", "11"},
      {M, "CardSum1TypeIndex", &D::CardSum1TypeIndex, "2", "12"},
      {M, "CardSum2TypeIndex", &D::CardSum2TypeIndex, "3", "13"},
      {M, "CardSum3TypeIndex", &D::CardSum3TypeIndex, "4", "14"},
      {M, "CardSum4TypeIndex", &D::CardSum4TypeIndex, "5", "15"},
      // Quotes keep the outer blanks, so that what is trimmed and what is not shows.
      {M, "ErrorText", &D::ErrorText, "Ошибка ФР, код ошибки: ", "\"FR error: \"", "FR error: "},
      {M, "RateValue0", &D::RateValue0, "0", "1000"},
      {M, "RateValue1", &D::RateValue1, "1800", "1100"},
      {M, "RateValue2", &D::RateValue2, "1800", "1200"},
      {M, "RateValue3", &D::RateValue3, "1800", "1300"},
      {M, "RateValue4", &D::RateValue4, "1800", "1400"},
      {M, "RateValue5", &D::RateValue5, "1800", "1500"},
      {M, "RateValue6", &D::RateValue6, "1800", "1600"},
      {M, "DefaultTaxValue", &D::DefaultTaxValue, "-10", "12.5"},
      {B, "Width", &D::Width, "2", "3"},
      {B, "Height", &D::Height, "100", "80"},
      {B, "Type", &D::Type, "Code-39", "QR"},
      {B, "TextPosition", &D::TextPosition, "Bottom", "Top"},
      {B, "CorrectionLevel", &D::CorrectionLevel, "15%", "30%"},
      {M, "VolumeQuantityUnitType", &D::VolumeQuantityUnitType, "41", "71"},
      {M, "GtinLen", &D::GtinLen, "14", "13"},
      {M, "EscCut", &D::EscCut, "<ESC CUT>", "[cut]"},
      {M, "FRSleep", &D::FRSleep, "20", "35"},
      {M, "PaymentName", &D::PaymentName, "Рубли", "Евро"},
      {M, "PaymentTypeIndex", &D::PaymentTypeIndex, "0", "9"},
      {M, "Kopecks", &D::Kopecks, "100", "10"},
      {M, "NullName", &D::NullName, "Null", "None"},
      {M, "AddItemDiscount", &D::AddItemDiscount, "True", "0", "False"},
      {M, "DiscWithTaxes", &D::DiscWithTaxes, "False", "1", "True"},
      {M, "DiscountText", &D::DiscountText, "Скидка:", "\" Off: \"", "Off:"},
      {M, "CashDrawerNumber", &D::CashDrawerNumber, "1", "2"},
      {M, "OpenCashDrawerAfterEndFiscal", &D::OpenCashDrawerAfterEndFiscal, "True", "0", "False"},
      {M, "DocNumberAdjustment", &D::DocNumberAdjustment, "1", "-4"},
      {B, "EscBarcodeEnable", &D::EscBarcodeEnable, "True", "0", "False"},
      {B, "BarcodeBegin", &D::BarcodeBegin, "<bc>", "[bc]"},
      {B, "BarcodeEnd", &D::BarcodeEnd, "</bc>", "[/bc]"},
      {M, "CodeAsDescIfCodeIsNull", &D::CodeAsDescIfCodeIsNull, "False", "1", "True"},
      {M, "IgnoreZeroPrice", &D::IgnoreZeroPrice, "True", "0", "False"},
      {M, "OFDWarningDays", &D::OFDWarningDays, "5", "9"},
      {M, "IsPrintLogo", &D::IsPrintLogo, "False", "1", "True"},
      {M, "IsUnfiscalPrintLogo", &D::IsUnfiscalPrintLogo, "False", "1", "True"},
      {M, "LogoName", &D::LogoName, "1", "logo2"},
      {M, "NoErrors", &D::NoErrors, " ", "\" - \"", " - "},
      {M, "AlwaysForAdvance", &D::AlwaysForAdvance, "0", "1"},
      {M, "MsgFile", &D::MsgFile, Path("zolvane.msg"), "\" " + sub + " \"", Path("x.msg")},
      {M, "CutAfterPrint", &BridgeState().CutAfterPrint, "True", "0", "False"},
      {M, "PaperStatusAlwaysOK", &BridgeState().PaperStatusAlwaysOK, "False", "1", "True"},
      {M, "CheckMarkingAlwaysOK", &BridgeState().CheckMarkingAlwaysOK, "False", "1", "True"},
      {M, "CheckResultAlwaysWrong", &BridgeState().CheckResultAlwaysWrong, "False", "1", "True"},
      {"userInterface", "showMessage", &BridgeState().ShowMessages, "True", "0", "False"},
  };
  // More values of some keys, each tried alone.
  const std::vector<DriverSetting> more = {
      {M, "MsgFile", &D::MsgFile, Path("zolvane.msg"), Path("other/q.msg")},  // absolute: unchanged
      {M, "AlwaysForAdvance", &D::AlwaysForAdvance, "0", "7", "1"},
      {M, "PaperStatusAlwaysOK", &BridgeState().PaperStatusAlwaysOK, "False", "2", "False"},
      {M, "CheckMarkingAlwaysOK", &BridgeState().CheckMarkingAlwaysOK, "False", "-1", "False"},
      {M, "CheckResultAlwaysWrong", &BridgeState().CheckResultAlwaysWrong, "False", "2", "False"},
      {"userInterface", "showMessage", &BridgeState().ShowMessages, "True", "2", "False"},
  };

  zvtest::AddFakeDriver(Env, "fr0", 0);
  Write("paramxml.xml", "<xmlConfig/>");
  int files = 0;
  // Writes a driver file holding Set, initialises it and checks every row: the setting that Set gives for
  // the row's key, else its default.
  auto check = [&](const std::vector<const DriverSetting*>& Set) {
    auto given = [&](const DriverSetting& r) -> const DriverSetting* {
      for (const DriverSetting* s : Set)
        if (std::strcmp(s->Section, r.Section) == 0 && std::strcmp(s->Key, r.Key) == 0) return s;
      return nullptr;
    };
    std::string main, rest;
    for (const char* section : {M, B, "userInterface"}) {
      std::string lines;
      for (const DriverSetting* s : Set)
        if (std::strcmp(s->Section, section) == 0) lines += std::string(s->Key) + "=" + s->Value + "\r\n";
      if (std::strcmp(section, M) == 0)
        main = lines;
      else if (!lines.empty())
        rest += "[" + std::string(section) + "]\r\n" + lines;
    }
    for (const DriverSetting& r : rows) {
      const DriverSetting* s = given(r);
      SetOpposite(r.Target, s ? s->Expected() : r.Default);
    }
    std::string name = "d" + std::to_string(files++) + ".ini";
    WriteDriver(name, "fr0", main, rest);
    ASSERT_TRUE(InitFisc(name));
    for (const DriverSetting& r : rows) {
      const DriverSetting* s = given(r);
      EXPECT_EQ(Shown(r.Target, *BridgeState().CurrentDriver), s ? s->Expected() : r.Default)
          << "[" << r.Section << "] " << r.Key << (s ? " set to " + s->Value : " absent");
    }
  };

  {
    SCOPED_TRACE("no setting: every default");
    check({});
  }
  {
    SCOPED_TRACE("every setting at once");
    std::vector<const DriverSetting*> all;
    for (const DriverSetting& r : rows) all.push_back(&r);
    check(all);
  }
  // One at a time, each key changes its own field only: this catches two fields read from one key, which
  // a file setting every key cannot show for Booleans.
  for (const std::vector<DriverSetting>* table : {&rows, &more})
    for (const DriverSetting& r : *table) {
      SCOPED_TRACE(std::string(r.Key) + "=" + r.Value + " alone");
      check({&r});
    }
}

}  // namespace
