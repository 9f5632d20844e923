// One shift of a host through the built library, for the load-cycle measurements (tests/load_cycles.cpp
// and tests/load_memory_test.cpp): a folder laid out as a host's (zolvane.ini with one driver on the
// simulated register, database-less), and on a loaded library Init, the status questions, a printed line
// and text, an X report, a sale of two items, the host's commands that follow it (the next receipt number,
// the global id with the final request), a Z report, the error texts and Done.
#pragma once

#include <cstdint>
#include <string>

#include "standins/simfr/Module.h"
#include "tests/kit/HostLibrary.h"
#include "tests/kit/TestFolder.h"
#include "zolvane/Zolvane.h"

namespace loadshift {

using zvtest::kLibraryName;

// The library and the register installed from their built files, with their settings; dravel holds the
// sections "Dravel" and "database" of the library's own ini.
inline void LayOut(const zvtest::TestFolder& folder, const std::string& library, const std::string& register_,
                   const std::string& dravel = "[Dravel]\r\nDravelWithOutDB=1\r\n") {
  folder.Install(library, kLibraryName);
  folder.Install(register_, std::string("fr") + zvtest::kLibSuffix);
  folder.Write("zolvane.ini", "[Merge]\r\nfr=fr.ini\r\n" + dravel);
  folder.Write("fr.ini", std::string("[Main]\r\nDriverName=fr") + zvtest::kLibSuffix +
                             "\r\nParamXMLFile=paramxml.xml\r\nFRSleep=0\r\n[userInterface]\r\nshowMessage=0\r\n");
  folder.Write("paramxml.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<xmlConfig>\r\n</xmlConfig>\r\n");
}

// Init and Done alone.
inline bool InitDone(const simfr::Module& lib) {
  auto Init = lib.Get<decltype(&::Init)>("Init");
  auto Done = lib.Get<decltype(&::Done)>("Done");
  if (!Init || !Done) return false;
  bool ok = Init();
  Done();
  return ok;
}

inline bool Shift(const simfr::Module& lib) {
  auto Init = lib.Get<decltype(&::Init)>("Init");
  auto Done = lib.Get<decltype(&::Done)>("Done");
  auto GetPaperStatus = lib.Get<decltype(&::GetPaperStatus)>("GetPaperStatus");
  auto GetLastWarningMessage = lib.Get<decltype(&::GetLastWarningMessage)>("GetLastWarningMessage");
  auto PrintLine = lib.Get<decltype(&::PrintLine)>("PrintLine");
  auto PrintText = lib.Get<decltype(&::PrintText)>("PrintText");
  auto PrintXReport = lib.Get<decltype(&::PrintXReport)>("PrintXReport");
  auto GetLastErrorMessageEx = lib.Get<decltype(&::GetLastErrorMessageEx)>("GetLastErrorMessageEx");
  auto SetFiscReg = lib.Get<decltype(&::SetFiscReg)>("SetFiscReg");
  auto BeginFiscalReceipt = lib.Get<decltype(&::BeginFiscalReceipt)>("BeginFiscalReceipt");
  auto PrintReceiptItem = lib.Get<decltype(&::PrintReceiptItem)>("PrintReceiptItem");
  auto EndFiscalReceipt = lib.Get<decltype(&::EndFiscalReceipt)>("EndFiscalReceipt");
  auto Command = lib.Get<decltype(&::Command)>("Command");
  auto PrintZReport = lib.Get<decltype(&::PrintZReport)>("PrintZReport");
  if (!Init || !Done || !GetPaperStatus || !GetLastWarningMessage || !PrintLine || !PrintText || !PrintXReport ||
      !GetLastErrorMessageEx || !SetFiscReg || !BeginFiscalReceipt || !PrintReceiptItem || !EndFiscalReceipt ||
      !Command || !PrintZReport)
    return false;
  if (!Init()) return false;
  char text[512];
  const char* receipt = "&ReceiptInstanceGUID=cycle";
  bool ok = GetPaperStatus() == 0 && PrintLine("line", "") == 0 &&
            PrintText("text\r\n<bc>4600000000000</bc>", "") == 0 && PrintXReport("&CASHIERNAME=x") == 0 &&
            BeginFiscalReceipt(receipt) == 0 && PrintReceiptItem("tea", 2.0, 1.5, 1, "pcs", 1, receipt) == 0 &&
            PrintReceiptItem("soup", 1.0, 10.0, 1, "pcs", 1, "&ReceiptInstanceGUID=cycle&DiscountCost=-1.0") == 0 &&
            EndFiscalReceipt(20.0, 0, 0, 0, 0, receipt) == 0;
  // The host's buffers leave room for the keys that the commands write back.
  char next[512] = "&CMD=GETNEXTBILL";
  char final[512] = "&CMD=CURRENTGLOBALID&ReceiptInstanceGUID=cycle&isFinalRequest=1";
  ok = ok && Command(next) == 0 && Command(final) == 0 && PrintZReport("&CASHIERNAME=x") == 0 && SetFiscReg("fr");
  GetLastWarningMessage(text);
  ok = GetLastErrorMessageEx(nullptr) >= 0 && ok;
  Done();
  return ok;
}

}  // namespace loadshift
