// The fiscal bridge's chief header, and that of its folder bridge/driver/: what the bridge keeps of each lower
// driver and says to it. Here the driver object and the driver list; beside it the lower driver's records
// (uKolfa_types.h), the reading of driver files (DriverFile.h), the lower driver's dialog callback
// (Callback.h), the status questions (Status.h), the error texts for the host (ErrorText.h) and the sending
// of every document (FiscalDocument.h).
//
// A `TFiscRegDriver` stands for one configured lower fiscal-register driver: the settings of one driver
// file (an ini file), the loaded lower-driver library with its entry points (each offered only as a guarded
// call), and the small state of the receipt being built. `InitFisc` makes a driver file ready; the driver list owns every object from its
// first `InitFisc` until `DoDone` frees it; `GetCurrentDriver` names the one that every export works on.
// The exported stdcall functions (bridge/exports.cpp) are thin wrappers around the bodies that each concept's
// header declares: bridge/Lifecycle.h, the driver folder's Status.h and ErrorText.h, bridge/hostdb/,
// bridge/receipt/ and bridge/print/. The process-wide state is bridge/BridgeState.h. Texts are 8-bit
// windows-1251.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bridge/driver/uKolfa_types.h"
#include "support/ForeignCall.h"

class TFiscRegDriver {
 public:
  // `Create`: the list key becomes `IniName`; everything else starts zero, empty or False.
  explicit TFiscRegDriver(const std::string& AIniName);
  TFiscRegDriver(const TFiscRegDriver&) = delete;
  TFiscRegDriver& operator=(const TFiscRegDriver&) = delete;

  // Forgets every entry point, as when no library is loaded.
  void ClearEntryPoints();

  std::string IniName;  // trimmed, lower-cased driver file name: the list key
  int32_t ProtocolVersion = 0;
  void* DrvHandle = nullptr;  // the loaded lower driver, nullptr when none
  int32_t ItemCount = 0;
  int32_t DiscountCount = 0;
  // Stored XML-escaped.
  std::string ObjCode, ObjName, OperatorId, OperatorCode, OperatorName, StationId, StationCode, StationName;
  std::string TextHeader;  // stored CDATA-wrapped
  int32_t TaxIndexDef = 0;
  std::string LastResultText;  // the last result code in decimal, or the last caught error message
  std::string CashSumText, CardSum1Text, CardSum2Text, CardSum3Text, CardSum4Text;
  std::string CashSumTypeIndex, CardSum1TypeIndex, CardSum2TypeIndex, CardSum3TypeIndex, CardSum4TypeIndex;
  std::string ErrorText;
  int32_t RateValue0 = 0, RateValue1 = 0, RateValue2 = 0, RateValue3 = 0, RateValue4 = 0, RateValue5 = 0,
          RateValue6 = 0;  // hundredths of a percent
  double DefaultTaxValue = 0;
  // Section "Barcode".
  std::string Width, Height, Type, TextPosition, CorrectionLevel;
  int32_t VolumeQuantityUnitType = 0;
  int32_t GtinLen = 0;
  std::string EscCut;
  int32_t FRSleep = 0;  // milliseconds
  std::string PaymentName, PaymentTypeIndex;
  int32_t Kopecks = 0;  // minor units per unit of money
  std::string DeleteDocType;  // "ReturnReceipt" or "Deletion", from the answer of ZFKInitXML
  std::string CurrentInstance;
  bool Initialized = false;
  std::string NullName;
  std::string ErrorMessageStr;  // the error text handed to the host last
  bool AddItemDiscount = false;
  bool DiscWithTaxes = false;
  std::string DiscountText;  // trimmed
  int32_t MenuParam = 0;
  int32_t CashDrawerNumber = 0;
  bool OpenCashDrawerAfterEndFiscal = false;
  int64_t Total = 0;  // minor units
  // The instance file's text while an item is added to it: read afresh at every item, its memory kept from
  // item to item, so that a long receipt does not make and fault in a new buffer of its size each time.
  std::string ItemDocument;
  int32_t DocNumberAdjustment = 0;
  bool EscBarcodeEnable = false;
  std::string BarcodeBegin, BarcodeEnd;
  bool CodeAsDescIfCodeIsNull = false;
  int32_t PendingBills = 0;
  bool IgnoreZeroPrice = false;
  int32_t OFDWarningDays = 0;  // days
  bool IsPrintLogo = false;
  bool IsUnfiscalPrintLogo = false;
  std::string LogoName;
  std::string NoErrors;
  std::string AlwaysForAdvance;  // "1" or "0"
  std::string MsgFile;           // full name of the message file
  // The lower driver's entry points; nullptr where the driver lacks one. Each is called only guarded, so
  // that an OS exception that escapes the driver is an `Exception` of the caller's (support/ForeignCall.h).
  TForeignEntry<TZFKInit> ZFKInit;
  TForeignEntry<TZFKInitXML> ZFKInitXML;
  TForeignEntry<TZFKStarted> ZFKStarted;
  TForeignEntry<TZFKUnfiscalPrint> ZFKUnfiscalPrint;
  TForeignEntry<TZFKFiscalDocument> ZFKFiscalDocument;
  TForeignEntry<TZFKGetLastLogicError> ZFKGetLastLogicError;
  TForeignEntry<TZFKMenuOperation> ZFKMenuOperation;
  TForeignEntry<TZFKOpenDrawer> ZFKOpenDrawer;
  TForeignEntry<TZFKGetStatus> ZFKGetStatus;
  TForeignEntry<TZFKDone> ZFKDone;
  TForeignEntry<TZFKPosInit> ZFKPosInit;
};

// The driver list: one line per driver file tried, keyed by the trimmed, lower-cased file name and looked
// up without regard to letter case; it owns its objects.
class TDriverList {
 public:
  TDriverList() = default;
  TDriverList(const TDriverList&) = delete;
  TDriverList& operator=(const TDriverList&) = delete;

  int32_t Count() const { return static_cast<int32_t>(Items_.size()); }
  // -1 when no line has that key.
  int32_t IndexOf(const std::string& Key) const;
  TFiscRegDriver* Objects(int32_t Index) const { return Items_[static_cast<size_t>(Index)].Object.get(); }
  const std::string& Strings(int32_t Index) const { return Items_[static_cast<size_t>(Index)].Key; }
  TFiscRegDriver* Add(const std::string& Key, std::unique_ptr<TFiscRegDriver> Object);
  // Frees the last object and drops its line.
  void DeleteLast();
  void Clear() { Items_.clear(); }

 private:
  struct TItem {
    std::string Key;
    std::unique_ptr<TFiscRegDriver> Object;
  };
  std::vector<TItem> Items_;
};

// The current driver, else the first object of the list, else nullptr.
TFiscRegDriver* GetCurrentDriver();
