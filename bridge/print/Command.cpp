#include "bridge/print/Command.h"

#include <cstring>
#include <string>

#include "bridge/BridgeLog.h"
#include "bridge/BridgeState.h"
#include "bridge/driver/Status.h"
#include "bridge/driver/Zolvane.h"
#include "bridge/print/CreateOrder.h"
#include "bridge/print/Unfiscal.h"
#include "bridge/receipt/Marking.h"
#include "bridge/receipt/ReceiptClose.h"
#include "bridge/receipt/ReceiptOpen.h"
#include "bridge/receipt/Receipts.h"
#include "bridge/xml/XmlDocument.h"
#include "support/QELCase.h"
#include "support/QELFiles.h"
#include "support/QELParamStr.h"
#include "support/QELstr.h"

using bridgelog::CaughtMessage;
using bridgelog::LogDetail;
using bridgelog::LogError;
using bridgelog::LogInfo;

namespace {

// One call of `Command`: the host's buffer, its string as read at the start, the working copy that is
// written back, and what the commands leave for the epilogue.
struct TCommandCall {
  TFiscRegDriver* Driver;
  char* Host;
  std::string ParamStr;
  std::string Working;
  std::string CMD = {};
  int32_t EnableCut = 0;
  std::string BarCode = {};
  bool Print = false;  // CUTCHECK or BARCODE asks for the epilogue's print
  int32_t Result = 999;
};

// The working copy, whole, with its zero byte, into the host's buffer.
void CopyBack(TCommandCall& C) { std::memcpy(C.Host, C.Working.c_str(), C.Working.size() + 1); }

// Sets Key to a value from the register's answer, cut to kMaxRegisterValue characters as written; the
// register, or whatever shaped its answer, must not be able to overrun the host's buffer.
void SetRegisterValue(std::string& Working, const std::string& Key, const std::string& Value) {
  const std::string kept = EscapedPrefix(Value, kMaxRegisterValue);
  if (kept.size() < Value.size())
    LogError("[Command]: " + Key + " cut to " + std::to_string(kept.size()) + " of its " +
             std::to_string(Value.size()) + " characters");
  SetParamStr(Working, Key, kept);
}

void LogUpdated(const TCommandCall& C) { LogInfo("[Command]: UPD ParamStr = " + std::string(C.Host)); }

// The lower driver's number plus the adjustment and the numbers handed out, in 32-bit arithmetic.
int32_t NextNumber(int32_t Last, const TFiscRegDriver* Driver) {
  return static_cast<int32_t>(static_cast<uint32_t>(Last) + static_cast<uint32_t>(Driver->DocNumberAdjustment) +
                              static_cast<uint32_t>(Driver->PendingBills));
}

// The lower driver's questions of GETNEXTBILL and GETCURRENTBILL; any failure becomes the one error.
template <typename Fn>
void AskLowerDriver(Fn Work) {
  try {
    Work();
  } catch (...) {
    LogError("[Command]: Error in the lower driver: " + CaughtMessage());
    throw Exception(kLowerDriverBugText);
  }
}

void PrintText(TCommandCall& C) {
  std::string text = TrimBlanks(GetParamStr(C.ParamStr, "TEXT", ""));
  DoPrintText(C.Driver, text.c_str(), C.ParamStr.c_str());
  C.Result = 0;
}

void GetNextBill(TCommandCall& C) {
  LogInfo("[Command]:Begin GETNEXTBILL");
  AskLowerDriver([&] {
    SetParamInt(C.Working, "BILL", NextNumber(DoGetLastDocNumberFromDrv(C.Driver), C.Driver));
    SetParamInt(C.Working, "ReceiptNum", NextNumber(GetLastReceiptNumberFromDrv(C.Driver), C.Driver));
    std::string serial;
    GetFiscalSerialNum(C.Driver, serial);
    SetRegisterValue(C.Working, "SERIALNUMBER", serial);
  });
  CopyBack(C);
  ++C.Driver->PendingBills;
  LogUpdated(C);
  LogInfo("[Command]:End GETNEXTBILL");
  C.Result = 0;
}

void GetCurrentBill(TCommandCall& C) {
  LogInfo("[Command]:Begin GETCURRENTBILL");
  AskLowerDriver([&] {
    bool billZero = IniReadInteger(BridgeState().DLLIniFile, "GETCURRENTBILL", "BillAlwaysZero", 0) == 1;
    SetParamInt(C.Working, "BILL", billZero ? 0 : NextNumber(DoGetLastDocNumberFromDrv(C.Driver), C.Driver));
    bool receiptZero = IniReadInteger(BridgeState().DLLIniFile, "GETCURRENTBILL", "ReceiptNumAlwaysZero", 0) == 1;
    SetParamInt(C.Working, "ReceiptNum",
                receiptZero ? 0 : NextNumber(GetLastReceiptNumberFromDrv(C.Driver), C.Driver));
  });
  CopyBack(C);
  LogUpdated(C);
  LogInfo("[Command]:End GETCURRENTBILL");
  C.Result = 0;
}

void CurrentGlobalId(TCommandCall& C) {
  std::string guid, globalId;
  GetGuidFromParamstr(C.ParamStr, guid);
  if (TReceipt* receipt = GetReceiptList()->GuidFind(guid)) {
    try {
      pugi::xml_document doc;
      LoadXmlDocument(doc, receipt->ResultXML);
      DocumentInfoGlobalId(doc, "", globalId);
    } catch (...) {
      globalId.clear();  // no answer, or not one naming the document: no identifier
    }
  }
  SetRegisterValue(C.Working, "GlobalId", globalId);
  CopyBack(C);
  LogInfo("[Command]: frcCurrentGlobalId ParamStr = " + std::string(C.Host));
  C.Result = 0;
}

void CreateOrder(TCommandCall& C) {
  std::string orderNum;
  ZdfkCreateOrder(C.Driver, C.ParamStr, orderNum);
  SetRegisterValue(C.Working, "ORDERNUM", orderNum);
  CopyBack(C);
  LogUpdated(C);
}

void GetSerialNumber(TCommandCall& C) {
  std::string serial;
  GetFiscalSerialNum(C.Driver, serial);
  SetRegisterValue(C.Working, "SERIALNUMBER", serial);
  CopyBack(C);
  LogUpdated(C);
}

void OpenCashDrawer(TCommandCall& C) { C.Result = DoOpenDrawer(C.Driver, C.Driver->CashDrawerNumber); }

void MenuOperation(TCommandCall& C, const char* Text) {
  C.Driver->MenuParam = 0;
  LogInfo(std::string("[Command]:") + Text);
  if (!C.Driver->ZFKMenuOperation) {
    C.Result = 999;
    return;
  }
  int32_t code = C.Driver->ZFKMenuOperation(1, Text, &C.Driver->MenuParam);
  C.Result = code;
  LogInfo("[Command]: ZFKMenuOperation = " + std::to_string(code));
}
void PrintControlTape(TCommandCall& C) { MenuOperation(C, kPrintControlTape); }
void ShowControlTape(TCommandCall& C) { MenuOperation(C, kShowControlTape); }

void CutCheck(TCommandCall& C) {
  C.EnableCut = 1;
  C.Print = !BridgeState().CutAfterPrint;  // otherwise every block cuts already
}

void BarCode(TCommandCall& C) {
  C.Print = true;
  C.BarCode = TrimBlanks(GetParamStr(C.ParamStr, "CODE", ""));
}

void CashInOut(TCommandCall& C, bool Output) {
  const std::string name = Output ? "CASHOUTPUT" : "CASHINPUT";
  LogInfo("[Command]: CMD = " + name);
  DoBeginFiscalReceipt(C.Driver, C.ParamStr.c_str());
  long double sum = GetParamFloat(C.ParamStr, "SUM", 0.0L);
  if (Output) sum = sum * -1.0L;
  LogInfo("[Command]: SUM = " + ParamFloatToStr(sum));
  C.Result = DoEndFiscalReceipt(C.Driver, static_cast<double>(sum), 0.0, 0.0, 0.0, 0.0, C.ParamStr.c_str());
  LogInfo("[Command]: " + name + "; Result = " + std::to_string(C.Result));
  LogInfo("[Command]: " + name + "; LastError = " + C.Driver->LastResultText);
}
void CashOutput(TCommandCall& C) { CashInOut(C, true); }
void CashInput(TCommandCall& C) { CashInOut(C, false); }

void CheckMarkingCommand(TCommandCall& C) {
  CheckMarking(C.Driver, C.ParamStr, C.Working);
  // Both keys carry the register's verdict as it gave it.
  for (const char* key : {"Result", "Message"}) SetRegisterValue(C.Working, key, GetParamStr(C.Working, key, ""));
  CopyBack(C);
  LogInfo("[Command]: CheckMarking ParamStr = " + std::string(C.Host));
}

// The commands in the order in which they are tested. The first group runs before the log lines of
// EnableCut and BarCode, the second after them; a command marked Done ends with its own work, the others
// go on to the epilogue's print or result 0.
struct TCommand {
  const char* Name;
  void (*Run)(TCommandCall&);
  bool SecondGroup;
  bool Done;
};
const TCommand kCommands[] = {
    {"PRINTTEXT", PrintText, false, true},
    {"GETNEXTBILL", GetNextBill, false, true},
    {"GETCURRENTBILL", GetCurrentBill, false, true},
    {"CURRENTGLOBALID", CurrentGlobalId, false, true},
    {"CREATEORDER", CreateOrder, false, false},
    {"GETSERIALNUMBER", GetSerialNumber, false, false},
    {"OPENCASHDRAWER", OpenCashDrawer, false, true},
    {"PRINTCONTROLTAPE", PrintControlTape, false, true},
    {"GETCONTROLTAPE", ShowControlTape, false, true},
    {"SHOWCONTROLTAPE", ShowControlTape, false, true},
    {"CUTCHECK", CutCheck, false, false},
    {"BARCODE", BarCode, false, false},
    {"CASHOUTPUT", CashOutput, true, true},
    {"CASHINPUT", CashInput, true, true},
    {"CHECKMARKING", CheckMarkingCommand, true, false},
};

const TCommand* FindCommand(const std::string& CMD) {
  for (const TCommand& c : kCommands)
    if (CMD == c.Name) return &c;
  return nullptr;
}

// The commands' own work, up to the result.
void RunCommand(TCommandCall& C) {
  const TCommand* command = FindCommand(C.CMD);
  if (command && !command->SecondGroup) {
    command->Run(C);
    if (command->Done) return;
  }
  LogInfo("[Command]: EnableCut = " + std::to_string(C.EnableCut));
  LogInfo("[Command]: BarCode = " + C.BarCode);
  if (command && command->SecondGroup) {
    command->Run(C);
    if (command->Done) return;
  }
  if (C.Print) {
    int32_t code = UnfiscalPrint(C.Driver, "", C.BarCode, C.EnableCut);
    LogInfo("[Command]: ZFKUnfiscalPrintResult = " + std::to_string(code));
    C.Driver->LastResultText = std::to_string(code);
    C.Result = code;
  } else {
    C.Result = 0;
  }
}

// The receipt instance leaves the list when the host's buffer, as it now stands, says its request was
// the last.
void FinalRequest(TCommandCall& C) {
  try {
    std::string host = C.Host;
    if (GetParamInt(host, "isFinalRequest", 0) == 1) {
      std::string guid;
      GetGuidFromParamstr(host, guid);
      GetReceiptList()->GuidDelete(guid);
    }
  } catch (...) {
    std::string msg = CaughtMessage();
    LogError("[Command]: " + msg);
    C.Driver->LastResultText = msg;
  }
}

}  // namespace

int32_t DoCommand(TFiscRegDriver* Driver, char* ParamStr) {
  if (!Driver || !ParamStr) return 999;
  TCommandCall c{Driver, ParamStr, ParamStr, ParamStr};
  LogInfo("*");
  LogDetail("Command (" + c.ParamStr + ")");
  Driver->LastResultText = "";
  if (!Driver->Initialized) return 999;
  c.CMD = UpperCase(TrimBlanks(GetParamStr(c.ParamStr, "CMD", "")));
  LogDetail("[Command] :: CMD=" + c.CMD + "; CALL");
  try {
    RunCommand(c);
  } catch (...) {
    std::string msg = CaughtMessage();
    LogError("[Command]: " + msg);
    Driver->LastResultText = msg;
  }
  FinalRequest(c);
  LogInfo("[Command]: Result = " + std::to_string(c.Result));
  LogDetail("[Command] :: CMD=" + c.CMD + "; EXIT");
  return c.Result;
}
