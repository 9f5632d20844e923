// The built library loaded and unloaded again and again in one process, as a host may do over a day.
//
//   load_cycles CYCLES [bare|database]
//
// Each cycle loads the library from a folder laid out as a host's (zolvane.ini with one driver on the
// simulated register, database-less), runs Init, the status questions, a printed line and text, an X
// report, a sale of two items, the host's commands that follow it (the next receipt number, the global id
// with the final request), a Z report, the error texts and Done, and unloads it; with "bare" it only loads and
// unloads. On Linux each cycle also shows the host an error in a box (there is no desktop: the box counts as
// closed) and, with "database", opens a debtor's invoice and resets it through the library's own connection
// to the test server of tools/firebird.sh (ZV_FIREBIRD_SETTINGS names it). Under valgrind this shows what
// the cycles leave behind; on Windows it prints how the process's private memory grew.
// Answers 1 when a cycle fails.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bridge/uKolfa_types.h"
#include "standins/host/ServerSettings.h"
#include "standins/simfr/ProcessMemory.h"
#include "standins/simfr/TestFolder.h"

namespace {

#if defined(_WIN32)
const char kLibraryName[] = "Zolvane.dll";
#else
const char kLibraryName[] = "zolvane.so";
#endif

bool Shift(const simfr::Module& lib) {
  auto Init = lib.Get<bool(ZFK_STDCALL*)()>("Init");
  auto Done = lib.Get<void(ZFK_STDCALL*)()>("Done");
  auto GetPaperStatus = lib.Get<int32_t(ZFK_STDCALL*)()>("GetPaperStatus");
  auto GetLastWarningMessage = lib.Get<int32_t(ZFK_STDCALL*)(char*)>("GetLastWarningMessage");
  auto PrintLine = lib.Get<int32_t(ZFK_STDCALL*)(const char*, const char*)>("PrintLine");
  auto PrintText = lib.Get<int32_t(ZFK_STDCALL*)(const char*, const char*)>("PrintText");
  auto PrintXReport = lib.Get<int32_t(ZFK_STDCALL*)(const char*)>("PrintXReport");
  auto GetLastErrorMessageEx = lib.Get<int32_t(ZFK_STDCALL*)(char*)>("GetLastErrorMessageEx");
  auto SetFiscReg = lib.Get<bool(ZFK_STDCALL*)(const char*)>("SetFiscReg");
  auto BeginFiscalReceipt = lib.Get<int32_t(ZFK_STDCALL*)(const char*)>("BeginFiscalReceipt");
  auto PrintReceiptItem =
      lib.Get<int32_t(ZFK_STDCALL*)(const char*, double, double, int32_t, const char*, int32_t, const char*)>(
          "PrintReceiptItem");
  auto EndFiscalReceipt =
      lib.Get<int32_t(ZFK_STDCALL*)(double, double, double, double, double, const char*)>("EndFiscalReceipt");
  auto Command = lib.Get<int32_t(ZFK_STDCALL*)(char*)>("Command");
  auto PrintZReport = lib.Get<int32_t(ZFK_STDCALL*)(const char*)>("PrintZReport");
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

#if !defined(_WIN32)
// The error text in the host's box: the dialogs' own records are made for it.
bool ShowADialog(const simfr::Module& lib) {
  auto ShowError = lib.Get<bool(ZFK_STDCALL*)(int32_t)>("ShowError");
  return ShowError && ShowError(0);
}

// A debtor's invoice opened and reset: its lookups connect the library by itself.
bool UseTheDatabase(const simfr::Module& lib) {
  auto Init = lib.Get<bool(ZFK_STDCALL*)()>("Init");
  auto Done = lib.Get<void(ZFK_STDCALL*)()>("Done");
  auto BeginFiscalReceipt = lib.Get<int32_t(ZFK_STDCALL*)(const char*)>("BeginFiscalReceipt");
  auto ResetReceipt = lib.Get<int32_t(ZFK_STDCALL*)(const char*)>("ResetReceipt");
  if (!Init || !Done || !BeginFiscalReceipt || !ResetReceipt || !Init()) return false;
  bool ok = BeginFiscalReceipt("&ReceiptInstanceGUID=debtor&Payer=2&OrderId=100") == 0 &&
            ResetReceipt("&ReceiptInstanceGUID=debtor") == 0;
  Done();
  return ok;
}
#endif

// Section "Dravel" and, with the database, section "database" of the library's own ini.
std::string DatabaseSettings(bool database) {
  if (!database) return "[Dravel]\r\nDravelWithOutDB=1\r\n";
  return "[Dravel]\r\nDravelWithOutDB=0\r\n" + standin::ServerSettings::Get().DatabaseSection();
}

}  // namespace

int main(int argc, char** argv) {
  int cycles = argc > 1 ? std::atoi(argv[1]) : 10;
  bool bare = argc > 2 && std::strcmp(argv[2], "bare") == 0;
  bool database = argc > 2 && std::strcmp(argv[2], "database") == 0;
  if (database && !standin::ServerSettings::Get().loaded) {
    std::fprintf(stderr, "no server settings: ZV_FIREBIRD_SETTINGS names none\n");
    return 1;
  }
  simfr::TestFolder folder("load_cycles");
  folder.Install(ZV_ZOLVANE_PATH, kLibraryName);
  folder.Install(ZV_SIMFR_PATH, std::string("fr") + simfr::kLibSuffix);
  folder.Write("zolvane.ini", "[Merge]\r\nfr=fr.ini\r\n" + DatabaseSettings(database));
  folder.Write("fr.ini", std::string("[Main]\r\nDriverName=fr") + simfr::kLibSuffix +
                             "\r\nParamXMLFile=paramxml.xml\r\nFRSleep=0\r\n[userInterface]\r\nshowMessage=0\r\n");
  folder.Write("paramxml.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<xmlConfig>\r\n</xmlConfig>\r\n");

  uint64_t before = 0;
  for (int i = 0; i < cycles; ++i) {
    {
      simfr::Module lib(folder.File(kLibraryName));
      if (!lib.Loaded() || (!bare && !Shift(lib))) {
        std::fprintf(stderr, "cycle %d failed\n", i + 1);
        return 1;
      }
#if !defined(_WIN32)
      if (!bare && (!ShowADialog(lib) || (database && !UseTheDatabase(lib)))) {
        std::fprintf(stderr, "cycle %d failed\n", i + 1);
        return 1;
      }
#endif
    }
    // The first cycle settles what the process keeps once (the loader's own records, the C runtime).
    if (i == 0) before = simfr::PrivateBytes();
  }
  uint64_t after = simfr::PrivateBytes();
  if (before && cycles > 1)
    std::printf("private memory: %llu bytes after the first cycle, %llu after %d; %.1f bytes a cycle\n",
                static_cast<unsigned long long>(before), static_cast<unsigned long long>(after), cycles,
                (static_cast<double>(after) - static_cast<double>(before)) / (cycles - 1));
  return 0;
}
