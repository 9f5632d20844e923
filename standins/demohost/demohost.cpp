// The demo host: a point-of-sale host in miniature. It loads the bridge library by its file name, resolves
// the exports by name and runs a whole shift against the simulated register: Init, its attachment (PosInit
// with its callback and, when it has one, its own database connection), the status and warning queries, the
// drawer, the shift-opening report, the number of the next receipt, a sale of a few items and the return of
// one, a slip with a barcode, a cash deposit, the X and Z reports, the error texts and Done. Then it prints
// what each register received (its journal).
//
//   demohost [folder [connection.conf]]
//       folder           holds the library, its ini files and the registers (default: the current folder)
//       connection.conf  the settings of a database server that tools/firebird.sh runs; the host attaches
//                        to it and hands the connection over. Without it the host has no database.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dirent.h>
#include <dlfcn.h>
#include <iconv.h>
#endif

#include "standins/host/HostDatabase.h"
#include "standins/host/ServerSettings.h"
#include "tests/kit/Journal.h"
#include "tests/kit/TestFolder.h"
#include "zolvane/Zolvane.h"

namespace {

#if defined(_WIN32)
const char kLibrary[] = "Zolvane.dll";
const char kSep[] = "\\";
const char kJournalSuffix[] = ".journal";
void* Load(const std::string& path) { return reinterpret_cast<void*>(LoadLibraryA(path.c_str())); }
void* Find(void* lib, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(lib), name));
}
void Unload(void* lib) { FreeLibrary(static_cast<HMODULE>(lib)); }
std::string LoadError() { return "error " + std::to_string(GetLastError()); }
std::vector<std::string> Journals(const std::string& folder) {
  std::vector<std::string> out;
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((folder + kSep + "*" + kJournalSuffix).c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return out;
  do out.push_back(fd.cFileName);
  while (FindNextFileA(h, &fd));
  FindClose(h);
  return out;
}
// Texts of the library in the console's own code page, or in UTF-8 without a console (under Wine, a pipe
// to a Unix terminal).
std::string Show(const std::string& ansi) {
  UINT cp = GetConsoleOutputCP();
  if (cp == 0) cp = CP_UTF8;
  if (ansi.empty() || cp == 1251) return ansi;
  int n = MultiByteToWideChar(1251, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(1251, 0, ansi.data(), static_cast<int>(ansi.size()), wide.data(), n);
  int m = WideCharToMultiByte(cp, 0, wide.data(), n, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(m), '\0');
  WideCharToMultiByte(cp, 0, wide.data(), n, out.data(), m, nullptr, nullptr);
  return out;
}
#else
const char kLibrary[] = "zolvane.so";
const char kSep[] = "/";
const char kJournalSuffix[] = ".journal";
void* Load(const std::string& path) { return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); }
void* Find(void* lib, const char* name) { return dlsym(lib, name); }
void Unload(void* lib) { dlclose(lib); }
std::string LoadError() {
  const char* e = dlerror();
  return e ? e : "unknown error";
}
std::vector<std::string> Journals(const std::string& folder) {
  std::vector<std::string> out;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n.size() > strlen(kJournalSuffix) && n.compare(n.size() - strlen(kJournalSuffix), std::string::npos, kJournalSuffix) == 0)
        out.push_back(n);
    }
    closedir(d);
  }
  return out;
}
// The terminal wants UTF-8; the library and the journal speak windows-1251.
std::string Show(const std::string& ansi) {
  iconv_t cd = iconv_open("UTF-8", "CP1251");
  if (cd == reinterpret_cast<iconv_t>(-1)) return ansi;
  std::string out(ansi.size() * 3 + 4, '\0');
  char* in = const_cast<char*>(ansi.data());
  size_t inLeft = ansi.size(), outLeft = out.size();
  char* o = out.data();
  iconv(cd, &in, &inLeft, &o, &outLeft);
  iconv_close(cd);
  out.resize(out.size() - outLeft);
  return out;
}
#endif

template <typename Fn>
Fn Resolve(void* lib, const char* name) {
  void* p = Find(lib, name);
  if (!p) std::printf("  export %s is missing\n", name);
  return reinterpret_cast<Fn>(p);
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder = argc > 1 ? argv[1] : ".";
  std::string conf = argc > 2 ? argv[2] : "";
  std::string path = folder + kSep + kLibrary;
  std::printf("== Loading %s\n", path.c_str());
  void* lib = Load(path);
  if (!lib) {
    std::printf("cannot load the library: %s\n", LoadError().c_str());
    return 1;
  }
  auto init = Resolve<decltype(&::Init)>(lib, "Init");
  auto done = Resolve<decltype(&::Done)>(lib, "Done");
  auto paper = Resolve<decltype(&::GetPaperStatus)>(lib, "GetPaperStatus");
  auto lastDoc = Resolve<decltype(&::GetLastDocNumberFromDrv)>(lib, "GetLastDocNumberFromDrv");
  auto warning = Resolve<decltype(&::GetLastWarningMessage)>(lib, "GetLastWarningMessage");
  auto drawer = Resolve<decltype(&::OpenDrawer)>(lib, "OpenDrawer");
  auto errorEx = Resolve<decltype(&::GetLastErrorMessageEx)>(lib, "GetLastErrorMessageEx");
  auto errorMsg = Resolve<decltype(&::GetErrorMessage)>(lib, "GetErrorMessage");
  auto errorStr = Resolve<decltype(&::GetLastErrorMessage)>(lib, "GetLastErrorMessage");
  auto begin = Resolve<decltype(&::BeginFiscalReceipt)>(lib, "BeginFiscalReceipt");
  auto item = Resolve<decltype(&::PrintReceiptItem)>(lib, "PrintReceiptItem");
  auto end = Resolve<decltype(&::EndFiscalReceipt)>(lib, "EndFiscalReceipt");
  auto returnGoods = Resolve<decltype(&::ReturnGoods)>(lib, "ReturnGoods");
  auto posInit = Resolve<decltype(&::PosInit)>(lib, "PosInit");
  auto openShift = Resolve<decltype(&::PrintOpenShiftReport)>(lib, "PrintOpenShiftReport");
  auto xReport = Resolve<decltype(&::PrintXReport)>(lib, "PrintXReport");
  auto zReport = Resolve<decltype(&::PrintZReport)>(lib, "PrintZReport");
  auto printText = Resolve<decltype(&::PrintText)>(lib, "PrintText");
  auto command = Resolve<decltype(&::Command)>(lib, "Command");
  if (!init || !done || !paper || !lastDoc || !warning || !drawer || !errorEx || !errorMsg || !errorStr || !begin ||
      !item || !end || !returnGoods || !posInit || !openShift || !xReport || !zReport || !printText || !command) {
    Unload(lib);
    return 1;
  }

  std::printf("== Session\n");
  std::printf("Init -> %s\n", init() ? "True" : "False");
  // The host's own connection, which it hands over with its callback.
  standin::HostDatabase database;
  std::string attach = "&callback=" + standin::HostDatabase::CallbackText() + "&DBHandle=0";
  if (!conf.empty()) {
    standin::ServerSettings server = standin::ServerSettings::Read(conf);
    if (server.loaded && database.Attach(server.Dsn(), server.user, server.password)) {
      std::printf("database: the host attached to %s\n", server.Dsn().c_str());
      attach = database.PosInitParams();
    } else {
      std::printf("database: cannot attach to the server of %s\n", conf.c_str());
    }
  } else {
    std::printf("database: none\n");
  }
  std::printf("PosInit(\"%s\") -> %s\n", attach.c_str(), posInit(attach.c_str()) ? "True" : "False");
  std::printf("GetPaperStatus -> %d\n", paper());
  std::printf("GetLastDocNumberFromDrv -> %d\n", lastDoc());
  char text[1024] = {};
  int32_t w = warning(text);
  std::printf("GetLastWarningMessage -> %d \"%s\"\n", w, Show(w == 0 ? text : "").c_str());
  std::printf("OpenDrawer(1) -> %d\n", drawer(1));

  // The shift opens, and the host asks for the number of the receipt it is about to print. Command writes
  // its answer back into the host's own buffer.
  std::printf("PrintOpenShiftReport -> %d\n", openShift("&CASHIERNAME=Иванова"));
  char request[1024] = "&CMD=GETNEXTBILL";
  int32_t nextBill = command(request);
  std::printf("Command(GETNEXTBILL) -> %d \"%s\"\n", nextBill, Show(request).c_str());

  // A sale of three lines paid in cash with change, then the return of one line of it (the literals are
  // the host's 8-bit text already).
  const std::string sale = "&ReceiptInstanceGUID={SALE-0001}&CASHIERNAME=Иванова&Payer=1";
  std::printf("BeginFiscalReceipt(sale) -> %d\n", begin(sale.c_str()));
  std::printf("PrintReceiptItem(%s, 1 x 250.00) -> %d\n", Show("Борщ").c_str(), item("Борщ", 1.0, 250.0, 1, "", 1, sale.c_str()));
  std::printf("PrintReceiptItem(%s, 2 x 15.50) -> %d\n", Show("Хлеб").c_str(), item("Хлеб", 2.0, 15.5, 1, "", 1, sale.c_str()));
  std::printf("PrintReceiptItem(%s, 0.333 x 120.00) -> %d\n", Show("Морс").c_str(),
              item("Морс", 0.333, 120.0, 2, "", 2, sale.c_str()));
  std::printf("EndFiscalReceipt(cash 500.00) -> %d\n", end(500.0, 0, 0, 0, 0, sale.c_str()));
  const std::string back = "&ReceiptInstanceGUID={RETURN-0001}&typecheck=-1";
  std::printf("BeginFiscalReceipt(return) -> %d\n", begin(back.c_str()));
  std::printf("PrintReceiptItem(%s, 2 x 15.50) -> %d\n", Show("Хлеб").c_str(), item("Хлеб", 2.0, 15.5, 1, "", 1, back.c_str()));
  std::printf("ReturnGoods(cash 31.00) -> %d\n", returnGoods(31.0, 0, 0, 0, 0, back.c_str()));

  // A printed slip with a barcode between the markers, a cash deposit, and the two reports of the day.
  std::printf("PrintText(slip with a barcode) -> %d\n",
              printText("Стол 5, спасибо!<bc>4601234567890</bc>", ""));
  char deposit[1024] = "&CMD=CASHINPUT&SUM=1000&ReceiptInstanceGUID={CASH-0001}";
  std::printf("Command(CASHINPUT 1000.00) -> %d\n", command(deposit));
  std::printf("PrintXReport -> %d\n", xReport(""));
  std::printf("PrintZReport -> %d\n", zReport(""));
  int32_t need = errorEx(nullptr);
  std::vector<char> buf(static_cast<size_t>(need > 0 ? need : 0) + 1);
  int32_t got = errorEx(buf.data());
  std::printf("GetLastErrorMessageEx -> %d \"%s\"\n", got, Show(buf.data()).c_str());
  char* hostString = nullptr;
  errorStr(&hostString);
  std::printf("GetLastErrorMessage -> \"%s\"\n", Show(hostString ? hostString : "").c_str());
  // The host's run time would release the string; the demo leaves it to the process end.
  done();
  char after[256] = {};
  errorMsg(0, after);
  std::printf("after Done: GetErrorMessage -> \"%s\"\n", Show(after).c_str());
  Unload(lib);

  std::vector<std::string> journals = Journals(folder);
  std::sort(journals.begin(), journals.end());
  for (const std::string& name : journals) {
    std::printf("\n== What the register received: %s\n", name.c_str());
    for (const zvtest::JournalEntry& e : zvtest::ParseJournal(zvtest::ReadFileBytes(folder + kSep + name))) {
      std::printf("%s", e.Call.c_str());
      for (const auto& [k, v] : e.Fields) std::printf(" %s=%s", k.c_str(), v.c_str());
      std::printf("\n");
      for (const auto& [k, v] : e.Texts) {
        std::printf("  %s:\n", k.c_str());
        std::string shown = Show(v);
        size_t pos = 0;
        while (pos < shown.size()) {
          size_t eol = shown.find('\n', pos);
          if (eol == std::string::npos) eol = shown.size();
          std::string line = shown.substr(pos, eol - pos);
          if (!line.empty() && line.back() == '\r') line.pop_back();
          std::printf("    | %s\n", line.c_str());
          pos = eol + 1;
        }
      }
    }
  }
  return 0;
}
