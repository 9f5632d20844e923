#include "bridge/driver/DriverFile.h"

#include <cctype>
#include <charconv>
#include <cstring>
#include <system_error>
#include <vector>

#include "bridge/BridgeLog.h"
#include "bridge/BridgeState.h"
#include "bridge/BridgeText.h"
#include "bridge/driver/Callback.h"
#include "bridge/driver/Zolvane.h"
#include "bridge/xml/XmlText.h"
#include "platform/Env.h"
#include "platform/Library.h"
#include "support/DesX.h"
#include "support/QELCase.h"
#include "support/QELFiles.h"
#include "support/QELPassword.h"
#include "support/QELstr.h"

using bridgelog::CaughtMessage;
using bridgelog::LogError;
using bridgelog::LogInfo;

std::string GetDllFileName() { return GetModuleFileNameStr(); }

std::string GetDllIniFileName() {
  std::string name = GetDllFileName();
  size_t start = FileNameStart(name);
  size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot >= start) name.resize(dot);
  return name + ".ini";
}

std::string GetDllDirectory() {
  std::string name = GetDllFileName();
  size_t start = FileNameStart(name);
  return start > 0 ? name.substr(0, start - 1) : std::string();
}

int32_t ReadWholeFile(const std::string& FileName, std::string* Buffer) {
  std::string data;
  if (!zplat::GetEnv()->ReadWholeFile(FileName, data)) throw Exception("Cannot open file \"" + FileName + "\"");
  int32_t size = static_cast<int32_t>(data.size());
  if (Buffer) *Buffer = std::move(data);
  return size;
}

namespace {

// The driver file's reader, with the platform ini object's typed reads.
class TDriverIni {
 public:
  explicit TDriverIni(const std::string& FileName) : Ini_(FileName) {}

  std::string Str(const char* Section, const char* Key, const std::string& Default) {
    return Ini_.ReadString(Section, Key, Default);
  }
  int32_t Int(const char* Section, const char* Key, int32_t Default) { return Ini_.ReadInteger(Section, Key, Default); }
  bool Bool(const char* Section, const char* Key, bool Default) { return Int(Section, Key, Default ? 1 : 0) != 0; }
  // A decimal number with "." as the separator; anything else gives the default.
  double Float(const char* Section, const char* Key, double Default) {
    std::string text = TrimBlanks(Str(Section, Key, std::string()));
    size_t from = text.size() > 1 && text[0] == '+' && text[1] != '-' ? 1 : 0;
    const char* first = text.data() + from;
    const char* last = text.data() + text.size();
    bool digitFirst = first < last && (std::isdigit(static_cast<unsigned char>(*first)) || *first == '.' ||
                                       (*first == '-' && first + 1 < last));
    double value = 0;
    if (!digitFirst) return Default;
    auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
    return ec == std::errc() && end == last ? value : Default;
  }

 private:
  TIniFile Ini_;
};

// Only "Main", "Barcode" and "userInterface" of the driver file are read here.
void ReadDriverFile(TFiscRegDriver& D, const std::string& Path) {
  TDriverIni ini(Path);
  const char* M = "Main";
  D.ProtocolVersion = ini.Int(M, "ProtocolVersion", 46);
  D.ObjCode = XmlEscape(ini.Str(M, "ObjCode", "0"));
  D.ObjName = XmlEscape(ini.Str(M, "ObjName", "Abonement"));
  D.OperatorId = XmlEscape(ini.Str(M, "OperatorId", "0"));
  D.OperatorCode = XmlEscape(ini.Str(M, "OperatorCode", "0"));
  D.OperatorName = XmlEscape(ini.Str(M, "OperatorName", "Abonement"));
  D.StationId = XmlEscape(ini.Str(M, "StationId", "0"));
  D.StationCode = XmlEscape(ini.Str(M, "StationCode", "0"));
  D.StationName = XmlEscape(ini.Str(M, "StationName", "Abonement"));
  D.TextHeader = CDataWrap(ini.Str(M, "TextHeader", "Abonement"));
  D.TaxIndexDef = ini.Int(M, "TaxIndexDef", 1);
  D.CashSumText = ini.Str(M, "CashSumText", "Наличными");
  D.CardSum1Text = ini.Str(M, "CardSum1Text", "CardSum1");
  D.CardSum2Text = ini.Str(M, "CardSum2Text", "CardSum2");
  D.CardSum3Text = ini.Str(M, "CardSum3Text", "CardSum3");
  D.CardSum4Text = ini.Str(M, "CardSum4Text", "CardSum4");
  D.CashSumTypeIndex = ini.Str(M, "CashSumTypeIndex", "1");
  D.CardSum1TypeIndex = ini.Str(M, "CardSum1TypeIndex", "2");
  D.CardSum2TypeIndex = ini.Str(M, "CardSum2TypeIndex", "3");
  D.CardSum3TypeIndex = ini.Str(M, "CardSum3TypeIndex", "4");
  D.CardSum4TypeIndex = ini.Str(M, "CardSum4TypeIndex", "5");
  D.ErrorText = ini.Str(M, "ErrorText", "Ошибка ФР, код ошибки: ");
  D.RateValue0 = ini.Int(M, "RateValue0", 0);
  D.RateValue1 = ini.Int(M, "RateValue1", 1800);
  D.RateValue2 = ini.Int(M, "RateValue2", 1800);
  D.RateValue3 = ini.Int(M, "RateValue3", 1800);
  D.RateValue4 = ini.Int(M, "RateValue4", 1800);
  D.RateValue5 = ini.Int(M, "RateValue5", 1800);
  D.RateValue6 = ini.Int(M, "RateValue6", 1800);
  D.DefaultTaxValue = ini.Float(M, "DefaultTaxValue", -10.0);
  D.VolumeQuantityUnitType = ini.Int(M, "VolumeQuantityUnitType", 41);
  D.GtinLen = ini.Int(M, "GtinLen", 14);
  D.EscCut = ini.Str(M, "EscCut", "<ESC CUT>");
  D.FRSleep = ini.Int(M, "FRSleep", 20);
  D.PaymentName = ini.Str(M, "PaymentName", "Рубли");
  D.PaymentTypeIndex = ini.Str(M, "PaymentTypeIndex", "0");
  D.Kopecks = ini.Int(M, "Kopecks", 100);
  D.NullName = ini.Str(M, "NullName", "Null");
  D.AddItemDiscount = ini.Bool(M, "AddItemDiscount", true);
  D.DiscWithTaxes = ini.Bool(M, "DiscWithTaxes", false);
  D.DiscountText = TrimBlanks(ini.Str(M, "DiscountText", "Скидка: "));
  D.CashDrawerNumber = ini.Int(M, "CashDrawerNumber", 1);
  D.OpenCashDrawerAfterEndFiscal = ini.Bool(M, "OpenCashDrawerAfterEndFiscal", true);
  D.DocNumberAdjustment = ini.Int(M, "DocNumberAdjustment", 1);
  D.CodeAsDescIfCodeIsNull = ini.Bool(M, "CodeAsDescIfCodeIsNull", false);
  D.IgnoreZeroPrice = ini.Bool(M, "IgnoreZeroPrice", true);
  D.OFDWarningDays = ini.Int(M, "OFDWarningDays", 5);
  D.IsPrintLogo = ini.Bool(M, "IsPrintLogo", false);
  D.IsUnfiscalPrintLogo = ini.Bool(M, "IsUnfiscalPrintLogo", false);
  D.LogoName = ini.Str(M, "LogoName", "1");
  D.NoErrors = ini.Str(M, "NoErrors", " ");
  D.AlwaysForAdvance = ini.Bool(M, "AlwaysForAdvance", false) ? "1" : "0";
  D.MsgFile = ExpandToModuleDir(TrimBlanks(ini.Str(M, "MsgFile", "zolvane.msg")));
  BridgeState().CutAfterPrint = ini.Bool(M, "CutAfterPrint", true);
  BridgeState().PaperStatusAlwaysOK = ini.Int(M, "PaperStatusAlwaysOK", 0) == 1;
  BridgeState().CheckMarkingAlwaysOK = ini.Int(M, "CheckMarkingAlwaysOK", 0) == 1;
  BridgeState().CheckResultAlwaysWrong = ini.Int(M, "CheckResultAlwaysWrong", 0) == 1;

  const char* B = "Barcode";
  D.Width = ini.Str(B, "Width", "2");
  D.Height = ini.Str(B, "Height", "100");
  D.Type = ini.Str(B, "Type", "Code-39");
  D.TextPosition = ini.Str(B, "TextPosition", "Bottom");
  D.CorrectionLevel = ini.Str(B, "CorrectionLevel", "15%");
  D.EscBarcodeEnable = ini.Bool(B, "EscBarcodeEnable", true);
  D.BarcodeBegin = ini.Str(B, "BarcodeBegin", "<bc>");
  D.BarcodeEnd = ini.Str(B, "BarcodeEnd", "</bc>");
}

void ReadDatabaseSettings() {
  std::string own = GetDllIniFileName();
  BridgeState().DBName = TrimBlanks(IniReadString(own, kDatabaseSection, "dbname", ""));
  std::string defaultUser = IniReadString(own, kDatabaseSection, kDefaultDBUserKey, kShippedDefaultDBUser);
  BridgeState().DBUser = TrimBlanks(IniReadString(own, kDatabaseSection, "dbuser", defaultUser));
  BridgeState().DBCharSet = TrimBlanks(IniReadString(own, kDatabaseSection, "dbcharset", ""));
  std::string stored = TrimBlanks(IniReadString(own, kDatabaseSection, "DBPassword", ""));
  std::string password;
  if (!stored.empty()) {
    // The decoded bytes are cipher blocks, not text: trimming them would cut a block that begins or ends
    // with a byte of code 32 or below and make the password undecipherable.
    std::string cipher = Base64Decode(stored);
    if (!cipher.empty()) password = DecipherPassword(cipher);
  }
  BridgeState().DBPassword = password;
}

template <typename T>
T FindEntry(void* Lib, const char* Name) {
  return reinterpret_cast<T>(zplat::GetEnv()->FindSymbol(Lib, Name));
}

// The answer of ZFKInitXML, read no further than its buffer even when the driver left no zero byte.
std::string BufferText(const std::vector<char>& Buffer) {
  const char* p = Buffer.data();
  return std::string(p, strnlen(p, Buffer.size()));
}

constexpr size_t kInitAnswerSize = 524288;

// The driver file's own folder when the host names one, else the folder of this library: the path is
// decided once, and every later read of the driver file uses it.
std::string DriverFilePath(const std::string& Key) {
  size_t nameStart = FileNameStart(Key);
  std::string folder = TrimBlanks(Key.substr(0, nameStart > 0 ? nameStart - 1 : 0));
  return !folder.empty() && folder != "." ? Key : GetDllDirectory() + zplat::kPathDelim + Key.substr(nameStart);
}

// The one place the object takes a reference on its lower driver, so that it never holds two.
void* LoadLowerDriver(TFiscRegDriver* D, const std::string& DriverName) {
  zplat::Env* env = zplat::GetEnv();
  void* previous = D->DrvHandle;
  D->DrvHandle = nullptr;
  // An empty name would give the host program itself on some platforms; it names no driver.
  void* handle = DriverName.empty() ? nullptr : env->LoadModule(DriverName);
  // A retry after a failed initialisation: the object keeps only the reference just taken. Released after
  // the load, a library that is loaded again stays in memory between the two, as the lower driver knew it.
  if (previous) {
    D->ClearEntryPoints();
    env->UnloadModule(previous);
  }
  D->DrvHandle = handle;
  if (handle) zplat::KeepShutDownBeforeLoadedLibraries();
  LogInfo("[InitFisc]: LoadLibrary; Handle = " + std::to_string(reinterpret_cast<uintptr_t>(handle)));
  return handle;
}

// Every entry the library calls later is looked up here once; a missing one stays empty and its callers
// answer for it.
void FindEntryPoints(TFiscRegDriver* D, void* Handle) {
  D->ZFKInitXML = FindEntry<TZFKInitXML>(Handle, "ZFKInitXML");
  D->ZFKUnfiscalPrint = FindEntry<TZFKUnfiscalPrint>(Handle, "ZFKUnfiscalPrint");
  D->ZFKFiscalDocument = FindEntry<TZFKFiscalDocument>(Handle, "ZFKFiscalDocument");
  D->ZFKStarted = FindEntry<TZFKStarted>(Handle, "ZFKStarted");
  D->ZFKGetLastLogicError = FindEntry<TZFKGetLastLogicError>(Handle, "ZFKGetLastLogicError");
  D->ZFKMenuOperation = FindEntry<TZFKMenuOperation>(Handle, "ZFKMenuOperation");
  D->ZFKOpenDrawer = FindEntry<TZFKOpenDrawer>(Handle, "ZFKOpenDrawer");
  D->ZFKGetStatus = FindEntry<TZFKGetStatus>(Handle, "ZFKGetStatus");
  D->ZFKDone = FindEntry<TZFKDone>(Handle, "ZFKDone");
  D->ZFKPosInit = FindEntry<TZFKPosInit>(Handle, "ZFKPosInit");
  D->ZFKInit = nullptr;
}

// The XML start is its own step: the parameter file is completed before it goes down, and the driver's
// answer tells which document cancels a receipt.
int32_t StartByXML(TFiscRegDriver* D, const std::string& ParamFile, const std::string& ParamXmlFile) {
  zplat::Env* env = zplat::GetEnv();
  std::vector<char> answer(kInitAnswerSize, 0);
  std::string text = env->Utf8ToAnsi(ParamFile);
  text = bridgetext::ReplaceFirstText(text, "</xmlConfig>",
                                      "<ParamXMLFile>" + ParamXmlFile + "</ParamXMLFile>\r\n</xmlConfig>");
  if (text.find("ProtocolVersion") == std::string::npos) {
    LogInfo("[InitFisc]: ProtocolVersion not found");
    text = bridgetext::ReplaceFirstText(text, "xmlConfig",
                                        "xmlConfig ProtocolVersion=\"" + std::to_string(D->ProtocolVersion) + "\"");
    LogInfo("[InitFisc]: Added up ProtocolVersion");
  }
  LogInfo("[InitFisc]: Params = " + text);
  std::string utf8 = env->AnsiToUtf8(text);
  int32_t code = D->ZFKInitXML(1, utf8.c_str(), InterfaceCallbackProc, 0, answer.data());
  std::string reply = env->Utf8ToAnsi(BufferText(answer));
  LogInfo("[InitFisc]: InitXMLReturnBufferStr = " + reply);
  std::string lower = LowerCase(reply);
  if (lower.find("deletereceipt") != std::string::npos) D->DeleteDocType = "Deletion";
  if (lower.find("returnreceipt") != std::string::npos) D->DeleteDocType = "ReturnReceipt";
  return code;
}

}  // namespace

bool InitFisc(const std::string& FileName) {
  LogInfo("[InitFisc]");
  std::string key = LowerCase(TrimBlanks(FileName));
  TDriverList& list = BridgeState().DriverList;
  int32_t index = list.IndexOf(key);
  TFiscRegDriver* D = nullptr;
  if (index < 0) {
    D = list.Add(key, std::make_unique<TFiscRegDriver>(key));
  } else {
    D = list.Objects(index);
    if (D->Initialized) {
      BridgeState().CurrentDriver = D;
      return true;
    }
  }

  std::string paramFile;
  try {
    D->MenuParam = 0;
    int32_t code = 999;
    D->LastResultText = "";
    D->DeleteDocType = "ReturnReceipt";

    std::string path = DriverFilePath(key);
    BridgeState().FiscRegIniFileName = path;
    LogInfo("[InitFisc]: IniFileName = " + path);

    ReadDriverFile(*D, path);
    TDriverIni ini(path);
    std::string driverName = ini.Str("Main", "DriverName", "");
    std::string paramXmlFile = ini.Str("Main", "ParamXMLFile", "paramxml.xml");
    ReadDatabaseSettings();
    BridgeState().ShowMessages = ini.Int("userInterface", "showMessage", 1) == 1;

    ReadWholeFile(paramXmlFile, &paramFile);

    void* handle = LoadLowerDriver(D, driverName);
    if (!handle) return false;
    FindEntryPoints(D, handle);

    if (D->ZFKInitXML) {
      code = StartByXML(D, paramFile, paramXmlFile);
    } else {
      LogInfo("[InitFisc]: Using ZFKInit");
      D->ZFKInit = FindEntry<TZFKInit>(handle, "ZFKInit");
      if (!D->ZFKInit) return false;
      code = D->ZFKInit(1, paramFile.c_str(), InterfaceCallbackProc, 0);
    }

    LogInfo("[InitFisc]: DeleteDocType = " + D->DeleteDocType);
    LogInfo("[InitFisc]: ZFKInitXMLResult = " + std::to_string(code));
    D->LastResultText = std::to_string(code);
    if (code == 0 && D->ZFKStarted) D->ZFKStarted(1);

    D->Initialized = code == 0;
    if (D->Initialized) BridgeState().CurrentDriver = D;
    return D->Initialized;
  } catch (...) {
    LogError("[InitFisc]: " + CaughtMessage());
    D->Initialized = false;
    return false;
  }
}

