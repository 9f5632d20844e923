// The items of a receipt: `PrintReceiptItem` reads the instance file, appends one `Item` element and
// writes the file back; nothing goes to the lower driver here.
//
// The host hands over floating-point quantity, price, cost and discount; the item carries integers of
// minor units and thousandths (Money.h), with the price per unit raised until it covers the line's value
// and the rounding difference written as a discount. On the way the host's VAT number becomes a tax index
// (section "TranslateVATNumberToTaxIndex" of the driver file read last), and the item gets its barcode,
// the committent (agent) TLVs, the marking-code TLV with its companions (section "RawTLVAttributes"), the
// marking data and the discount. Pairs of section "PrintReceiptItem.ExtraParams" of zolvane.ini replace or
// add the host's keys. The receipt's counters (`ItemCount`, `DiscountCount`, `Total`) change only when the
// item is written.
#pragma once

#include <cstdint>
#include <string>

class TFiscRegDriver;

// 0 when the item is written, skipped for a zero price, or the driver is not initialised (nothing done);
// the marking-check library's code when it refuses the item's code; 999 for any other failure.
int32_t DoPrintReceiptItem(TFiscRegDriver* Driver, const char* Description, double Quantity, double UnitPrice,
                           int32_t VATNumber, const char* UnitMeasure, int32_t Section, const char* ParamStr);

// The host's amounts of one item, as the item reads them, and the settings that shape them.
struct TItemMoneyInput {
  long double Quantity = 1;  // never 0: the item counts a missing quantity as one
  long double UnitPrice = 0;
  long double Cost = 0;          // the line's value, 0 for quantity x price
  long double DiscountCost = 0;  // negative for a discount
  int32_t Kopecks = 100;
  bool AddItemDiscount = true;
  bool IgnoreZeroPrice = true;
  int32_t VolumeQuantityUnitType = 41;
  int64_t Total = 0;  // the receipt's total before the item
};

// The integer amounts of the item's element, and the receipt's total once it is written.
struct TItemMoney {
  bool Skipped = false;  // a zero price the settings ignore: no item, nothing else computed
  bool AddItemDiscount = false;
  int64_t IntQuantity = 0, IntRawUnitPrice = 0, IntRawValue = 0, IntUnitPrice = 0, IntValue = 0;
  int64_t DiscountValue = 0;
  int32_t QuantityUnitType = 0;
  int64_t Total = 0;
};

// The item's amounts under the money rule; with Logged, the item's log lines of each step. Raises
// `Exception` for a quantity that is not positive or an amount beyond 64 bits.
TItemMoney ComputeItemMoney(const TItemMoneyInput& In, bool Logged);

// Raises the price until IntQuantity x IntUnitPrice reaches (|DiscountValue| + IntRawValue) x 1000, and
// puts a rounding difference into the discount. True when it changed anything. Needs a positive
// IntQuantity.
bool recalcPriceAndDiscountCost(int64_t& IntUnitPrice, int64_t& DiscountValue, int64_t IntRawValue,
                                int64_t IntQuantity);

// The tax index of the host's VAT number: the driver file's mapping, else the number itself; a negative
// index gives `TaxIndexDef`.
int32_t TranslateVATNumberToTaxIndex(TFiscRegDriver* Driver, int32_t VATNumber);
// The lines of Section of zolvane.ini as a parameter string.
std::string GetExtraParams(const std::string& Section);
