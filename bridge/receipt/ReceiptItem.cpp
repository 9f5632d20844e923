#include "bridge/receipt/ReceiptItem.h"

#include <vector>

#include "bridge/BridgeLog.h"
#include "bridge/BridgeState.h"
#include "bridge/driver/Zolvane.h"
#include "bridge/receipt/ItemTLV.h"
#include "bridge/receipt/Marking.h"
#include "bridge/receipt/Money.h"
#include "bridge/receipt/Receipts.h"
#include "bridge/xml/XmlText.h"
#include "support/QELFiles.h"
#include "support/QELParamStr.h"
#include "support/QELstr.h"

using bridgelog::CaughtMessage;
using bridgelog::LogError;
using bridgelog::LogInfo;

namespace {

constexpr char kTag[] = "[PrintReceiptItem]: ";

void LogLine(std::string_view Name, std::string_view Value) { LogInfo({kTag, Name, Value}); }
void LogLine(std::string_view Name, int64_t Value) { LogInfo({kTag, Name, TLogNumber(Value)}); }

// The setting's value for a tax index, 0 outside 0 to 6.
int32_t RateValueOf(TFiscRegDriver* Driver, int32_t TaxIndex) {
  const int32_t rates[] = {Driver->RateValue0, Driver->RateValue1, Driver->RateValue2, Driver->RateValue3,
                           Driver->RateValue4, Driver->RateValue5, Driver->RateValue6};
  return TaxIndex >= 0 && TaxIndex <= 6 ? rates[TaxIndex] : 0;
}

std::string TaxesXML(TFiscRegDriver* Driver, int32_t TaxIndex, int32_t RateValue, bool WithTaxValue) {
  std::string taxValue;
  if (WithTaxValue && Driver->DefaultTaxValue != -10.0)
    taxValue = " TaxValue=\"" + ParamFloatToStr(Driver->DefaultTaxValue) + "\" ";
  return "<Taxes><Tax TaxRateIndex=\"" + std::to_string(TaxIndex) + "\" RateValue = \"" + std::to_string(RateValue) +
         "\"" + taxValue + "/></Taxes>";
}

}  // namespace

bool recalcPriceAndDiscountCost(int64_t& IntUnitPrice, int64_t& DiscountValue, int64_t IntRawValue,
                                int64_t IntQuantity) {
  bool changed = false;
  // Each round raises the price by one until the product reaches the line value; the caller guarantees a
  // positive quantity, so the product grows and the loop ends. The products may pass 64 bits where the
  // price and the discount do not.
  const TInt128 line =
      TInt128::Product(FitMoney(TInt128(DiscountValue).Abs() + IntRawValue, "|DiscountValue| + IntRawValue"), 1000);
  for (;;) {
    const TInt128 diff = line - TInt128::Product(IntQuantity, IntUnitPrice);
    if (diff == TInt128()) return changed;
    changed = true;
    if (diff > TInt128()) {
      IntUnitPrice = FitMoney(TInt128(IntUnitPrice) + 1, "IntUnitPrice + 1");
      continue;
    }
    DiscountValue = FitMoney(TInt128(DiscountValue) + IntRawValue -
                                 TInt128::Product(IntQuantity, IntUnitPrice).DivideRounding(1000),
                             "DiscountValue + IntRawValue - IntQuantity * IntUnitPrice / 1000");
    return true;
  }
}

int32_t TranslateVATNumberToTaxIndex(TFiscRegDriver* Driver, int32_t VATNumber) {
  int32_t index = IniReadInteger(BridgeState().FiscRegIniFileName, "TranslateVATNumberToTaxIndex",
                                 std::to_string(VATNumber), VATNumber);
  return index < 0 ? Driver->TaxIndexDef : index;
}

std::string GetExtraParams(const std::string& Section) {
  std::vector<std::string> lines;
  IniReadSectionValues(BridgeState().DLLIniFile, Section, lines);
  std::string params;
  for (const std::string& line : lines) {
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    SetParamStr(params, line.substr(0, eq), line.substr(eq + 1));
  }
  return params;
}

// The item's amounts are a computation of their own, so that the money rule can be checked without a
// receipt; the log lines stay in the order the item has always written them.
TItemMoney ComputeItemMoney(const TItemMoneyInput& In, bool Logged) {
  const auto logLine = [Logged](std::string_view Name, int64_t Value) {
    if (Logged) LogLine(Name, Value);
  };
  const auto logFlag = [Logged](std::string_view Name, bool Value) {
    if (Logged) LogLine(Name, TrueFalseText(Value));
  };
  TItemMoney money;
  const int32_t kopecks = In.Kopecks;
  int64_t discountValue = RoundProduct(In.DiscountCost, kopecks);
  logLine("DiscountValue = ", discountValue);
  int64_t intRawUnitPrice = RoundProduct(kopecks, In.UnitPrice);
  if (intRawUnitPrice == 0 && In.IgnoreZeroPrice) {
    money.Skipped = true;
    return money;
  }
  bool addItemDiscount = In.AddItemDiscount;
  logFlag("AddItemDiscountGlobal = ", addItemDiscount);
  int64_t intQuantity = RoundProduct(In.Quantity, 1000);
  // The price per unit divides by the quantity and is then raised until it covers the line: neither
  // ends for a quantity that is not positive.
  if (intQuantity <= 0)
    throw Exception("Недопустимое количество товара: " + ParamFloatToStr(In.Quantity) +
                    " (должно быть не меньше 0.0005)");
  int32_t quantityUnitType = intQuantity % 1000 != 0 ? In.VolumeQuantityUnitType : 0;
  int64_t intRawValue = RoundProduct(In.Cost, kopecks);
  if (intRawValue == 0)
    intRawValue = FitMoney(TInt128::Product(intQuantity, intRawUnitPrice).DivideTruncating(1000),
                           "IntQuantity * IntRawUnitPrice / 1000");
  logLine("DiscountValue = ", discountValue);
  if (!addItemDiscount) discountValue = 0;

  int64_t intValue = FitMoney(TInt128(discountValue).Abs() + intRawValue, "|DiscountValue| + IntRawValue");
  int64_t intUnitPrice = RoundQuotient(intValue, intQuantity, 1000);
  logLine("Before recalcPriceAndDiscountCost IntValue = ", intValue);
  logLine("Before recalcPriceAndDiscountCost IntUnitPrice = ", intUnitPrice);
  logLine("Before recalcPriceAndDiscountCost DiscountValue = ", discountValue);
  recalcPriceAndDiscountCost(intUnitPrice, discountValue, intRawValue, intQuantity);
  intValue = FitMoney(TInt128(discountValue).Abs() + intRawValue, "|DiscountValue| + IntRawValue");
  if (discountValue != 0) addItemDiscount = true;
  logFlag("AddItemDiscount = ", addItemDiscount);
  logLine("IntRawUnitPrice = ", intRawUnitPrice);
  logLine("IntQuantity = ", intQuantity);
  logLine("IntRawValue = ", intRawValue);
  logLine("Before Total = ", In.Total);
  logLine("After recalcPriceAndDiscountCost IntValue = ", intValue);
  logLine("After recalcPriceAndDiscountCost IntUnitPrice = ", intUnitPrice);
  logLine("After recalcPriceAndDiscountCost DiscountValue = ", discountValue);
  // The receipt's counters change only once the item is written, so a failed item is not paid for.
  int64_t total = FitMoney(TInt128(In.Total) + intRawValue, "Total + IntRawValue");
  logLine("After Total = ", total);

  money.AddItemDiscount = addItemDiscount;
  money.IntQuantity = intQuantity;
  money.IntRawUnitPrice = intRawUnitPrice;
  money.IntRawValue = intRawValue;
  money.IntUnitPrice = intUnitPrice;
  money.IntValue = intValue;
  money.DiscountValue = discountValue;
  money.QuantityUnitType = quantityUnitType;
  money.Total = total;
  return money;
}

int32_t DoPrintReceiptItem(TFiscRegDriver* Driver, const char* Description, double Quantity, double UnitPrice,
                           int32_t VATNumber, const char* UnitMeasure, int32_t Section, const char* ParamStr) {
  int32_t result = 0;
  BridgeState().MarkingErrorCode = 0;
  if (!Driver || !Driver->Initialized) return 0;
  std::string description = Description ? Description : "";
  std::string params = ParamStr ? ParamStr : "";
  try {
    std::string guid, instance;
    GetGuidFromParamstr(params, guid);
    GetInstanceReceipt(guid, instance);
    std::string name = TrimBlanks(description);
    if (name.empty()) name = Driver->NullName;
    if (Quantity == 0.0) Quantity = 1.0;

    LogInfo("[PrintReceiptItem]: ***************Begin****************");
    LogLine("Description = ", name);
    LogLine("Quantity = ", ParamFloatToStr(Quantity));
    LogLine("UnitPrice = ", ParamFloatToStr(UnitPrice));
    LogLine("VATNumber = ", VATNumber);
    LogLine("UnitMeasure = ", UnitMeasure ? UnitMeasure : "");
    LogLine("Section = ", Section);
    LogLine("ParamStr = ", params);
    std::string extra = GetExtraParams("PrintReceiptItem.ExtraParams");
    LogLine("ExtraParamStr = ", extra);
    MergeParams(params, extra, true);
    LogLine("FinalParamStr = ", params);

    TItemMoneyInput in;
    in.Quantity = Quantity;
    in.UnitPrice = UnitPrice;
    in.Cost = GetParamFloat(params, "Cost", 0);
    in.DiscountCost = GetParamFloat(params, "DiscountCost", 0);
    in.Kopecks = Driver->Kopecks;
    in.AddItemDiscount = Driver->AddItemDiscount;
    in.IgnoreZeroPrice = Driver->IgnoreZeroPrice;
    in.VolumeQuantityUnitType = Driver->VolumeQuantityUnitType;
    in.Total = Driver->Total;
    const TItemMoney money = ComputeItemMoney(in, true);
    if (money.Skipped) {
      LogInfo("[PrintReceiptItem]: Result = 0 (Result=True)");
      LogInfo("[PrintReceiptItem]: ***************End****************");
      return 0;
    }
    const int64_t intQuantity = money.IntQuantity, intUnitPrice = money.IntUnitPrice;
    const int64_t intRawUnitPrice = money.IntRawUnitPrice, intValue = money.IntValue;
    const int64_t discountValue = money.DiscountValue, total = money.Total;
    const bool addItemDiscount = money.AddItemDiscount;
    const int32_t quantityUnitType = money.QuantityUnitType;
    bool weighed = quantityUnitType == 41;

    int32_t taxIndex = TranslateVATNumberToTaxIndex(Driver, VATNumber);
    int32_t rateValue = RateValueOf(Driver, taxIndex);
    std::string code =
        XmlEscape(GetParamStr(params, "Code", Driver->CodeAsDescIfCodeIsNull ? name : std::string()));
    std::string escapedName = XmlEscape(name);
    std::string operationInfo = GetParamStr(params, "OperationInfo", "");
    std::string itemKind = GetParamStr(operationInfo, "FFD_ITEMKIND_CODE", "");
    std::string paymentKind = GetParamStr(operationInfo, "FFD_PAYMENTKIND_CODE", "");
    std::string markCode = GetParamStr(params, "FFD_TRUEMARK_CODE", "");
    std::string markData = GetParamStr(params, "trueMarkData", "");

    LogLine("GetFiscalXML; Instance = ", instance);
    std::string& doc = Driver->ItemDocument;
    GetFiscalXML(instance, doc);
    if (doc.empty()) throw Exception("FiscalXML is none");
    const size_t readSize = doc.size();  // read up to its first zero byte: none in it

    std::string kind = Driver->ProtocolVersion >= 46 && !itemKind.empty() && !paymentKind.empty()
                           ? " ItemKind=\"" + itemKind + "\" PaymentKind=\"" + paymentKind + "\""
                           : " ForAdvance=\"" + Driver->AlwaysForAdvance + "\"";
    std::string section = std::to_string(Section);
    doc += "<Item Id=\"" + std::to_string(Driver->ItemCount) + "\" Name=\"" + escapedName + "\" Code=\"" + code +
           "\" Department=\"" + section + "\" DepartmentName=\"" + section + "\" Quantity=\"" +
           std::to_string(intQuantity) + "\" PricePerOne=\"" + std::to_string(intUnitPrice) + "\" PriceToPay=\"" +
           std::to_string(intRawUnitPrice) + "\" QuantityUnitType=\"" + std::to_string(quantityUnitType) + "\"" +
           kind + " Value=\"" + std::to_string(intValue) + "\">";
    std::string barcode = TrimBlanks(XmlEscape(GetParamStr(operationInfo, "BARCODE", "")));
    if (!barcode.empty()) doc += "<Barcodes><Barcode Value=\"" + barcode + "\" Multiplier=\"1.000\"/></Barcodes>";

    std::string rawTLV = CommittentTLV(params);
    TMarkingTLV marking = MarkingTLV(Driver, markCode, markData, weighed, doc, description);
    rawTLV += marking.RawTLV;
    doc += MarkingDataElement(markData, weighed, marking.NoOnline);
    doc += "<CustomData></CustomData> <RawTLVAttributes> " + rawTLV + " </RawTLVAttributes> ";
    doc += TaxesXML(Driver, taxIndex, rateValue, true);

    bool discounted = discountValue != 0 && addItemDiscount;
    if (discounted) {
      std::string discountCode = XmlEscape(GetParamStr(params, "DiscountCode", "0"));
      std::string discountName = !Driver->DiscountText.empty() ? Driver->DiscountText
                                                                : GetParamStr(params, "DiscountProcent", "00") + "%";
      doc += "<Discounts> <Discount Id=\"" + std::to_string(Driver->DiscountCount) + "\" Code=\"" + discountCode +
             "\" Name=\"" + discountName + "\" Value=\"" + std::to_string(discountValue) + "\" ";
      // The discount's taxes go inside the element, so that the document stays well-formed.
      doc += Driver->DiscWithTaxes ? ">" + TaxesXML(Driver, taxIndex, rateValue, false) + "</Discount></Discounts>"
                                   : "/></Discounts>";
    }
    doc += "</Item>";
    LogLine("SetFiscalXML; Instance = ", instance);
    result = SetFiscalXML(instance, doc, readSize);
    if (result == 0) {
      Driver->Total = total;
      ++Driver->ItemCount;
      if (discounted) ++Driver->DiscountCount;
    }
    LogInfo({"[PrintReceiptItem]: Result = ", TLogNumber(result), " (Result=", TrueFalseText(result == 0), ")"});
    LogInfo("[PrintReceiptItem]: ***************End****************");
  } catch (...) {
    std::string msg = CaughtMessage();
    result = BridgeState().MarkingErrorCode != 0 ? BridgeState().MarkingErrorCode : 999;
    LogError(kTag + msg);
    Driver->LastResultText = msg;
  }
  return result;
}
