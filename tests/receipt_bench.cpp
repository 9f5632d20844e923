// The receipt benchmark: receipts of 1, 10, 100 and 1000 items through the built library against a register
// that does nothing ("FRSleep" 0, the default log, database-less), each size beside a floor measured in the
// same run. Each receipt ends as a host ends it: after the closing, the host asks for the document's global
// id with its final request, which takes the receipt instance off the list.
//
// The floor is the work that the receipt requires, done with direct system calls (standins/nullfr/
// FloorFiles.h) on the files the library uses:
// - the opening: its two ini readings (the library's own ini file and zolvane.ini, which are one file here),
//   the instance folder tested and the head written;
// - each item: the two ini readings (zolvane.ini's extra parameters, the driver file's tax index), the
//   instance folder tested at each of the two file names, the instance file read whole and replaced whole
//   by a file written beside it and renamed;
// - the closing: its ini reading (zolvane.ini's error handling), the folder tested, the file read, the
//   document converted to UTF-8, the folder tested again and the file removed;
// - the final request: its two ini readings (zolvane.ini);
// - the log: every line the library wrote for the receipt, byte for byte, one write per line on one open
//   file, each among the steps where the library wrote it.
// The register's own work is nothing, so nothing of it is in either figure.
//
// Times are the process's CPU time, which other programs on the machine disturb less than the clock on the
// wall; run it on a memory file system (tools/bench.sh uses /dev/shm), so that the disk's writeback does not
// decide. The trials of both sides and all sizes run in shuffled order; each side's median and best of a
// trial per receipt are printed, and their ratios.
//
// Usage: receipt_bench <library> <register> [work folder [trace items]]
// With trace items, one receipt of that many items runs once after a warm-up receipt, and nothing is timed:
// for counting the system calls of a receipt (strace -c -f).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "standins/nullfr/FloorFiles.h"
#include "standins/simfr/Module.h"
#include "tests/kit/HostLibrary.h"
#include "tests/kit/TestFolder.h"
#include "zolvane/Zolvane.h"

namespace {

namespace fs = std::filesystem;
using WallClock = std::chrono::steady_clock;

struct Api {
  decltype(&::Init) Init;
  decltype(&::BeginFiscalReceipt) BeginFiscalReceipt;
  decltype(&::PrintReceiptItem) PrintReceiptItem;
  decltype(&::EndFiscalReceipt) EndFiscalReceipt;
  decltype(&::Command) Command;
};

// One receipt through the library, as a host sends it.
bool LibraryReceipt(const Api& api, int items, int serial) {
  std::string params = "&ReceiptInstanceGUID={BENCH-" + std::to_string(items) + "-" + std::to_string(serial) + "}";
  // The host's buffer for its final request, with room for the global id written back.
  std::string final = "&CMD=CURRENTGLOBALID" + params + "&isFinalRequest=1";
  final.resize(final.size() + 256, '\0');
  bool ok = api.BeginFiscalReceipt(params.c_str()) == 0;
  for (int i = 0; i < items; ++i)
    ok = api.PrintReceiptItem("Блюдо дня", 1.0 + i % 3, 12.34 + i % 7, 1, "шт", 1, params.c_str()) == 0 && ok;
  ok = api.EndFiscalReceipt(100000.0, 0, 0, 0, 0, params.c_str()) == 0 && ok;
  return api.Command(&final[0]) == 0 && ok;
}

// What the library appended to its log files (below the folder, the floor's own folder left out) since the
// last call: the files are followed by size, so that a rotation into a new file loses nothing.
class LogTail {
 public:
  explicit LogTail(fs::path dir) : dir_(std::move(dir)) { Take(); }
  std::string Take() {
    std::string added;
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(dir_)) {
      if (!e.is_regular_file() || e.path().parent_path().filename() == "floor") continue;
      std::string ext = e.path().extension().string();
      std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      if (ext == ".log") files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
      std::ifstream in(f, std::ios::binary);
      size_t& seen = seen_[f.string()];
      in.seekg(static_cast<std::streamoff>(seen));
      std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      added += bytes;
      seen += bytes.size();
    }
    return added;
  }

 private:
  fs::path dir_;
  std::map<std::string, size_t> seen_;
};

// The character classes of a stamp, so that a line start can be told from a line break inside a message.
std::string StampShape(const std::string& s) {
  std::string shape;
  for (char c : s) shape += c >= '0' && c <= '9' ? '9' : c == ' ' ? ' ' : 'x';
  return shape;
}

// The log text cut into the library's lines, one write each: every line begins with a stamp of the shape of
// the first line's ("date time ticks thread> "); a CR LF inside a message is not followed by one.
std::vector<std::string> LibraryLines(const std::string& log) {
  std::vector<std::string> lines;
  size_t mark = log.find("> ");
  if (mark == std::string::npos) return lines;
  const std::string shape = StampShape(log.substr(0, mark + 2));
  auto startsLine = [&](size_t p) {
    return p + shape.size() <= log.size() && log.compare(p + shape.size() - 2, 2, "> ") == 0 &&
           StampShape(log.substr(p, shape.size())) == shape;
  };
  size_t start = 0;
  for (size_t p = log.find("\r\n"); p != std::string::npos; p = log.find("\r\n", p + 2)) {
    if (p + 2 < log.size() && !startsLine(p + 2)) continue;
    lines.push_back(log.substr(start, p + 2 - start));
    start = p + 2;
  }
  if (start < log.size()) lines.push_back(log.substr(start));
  return lines;
}

// windows-1251 to UTF-8 by a table made once, as the floor's conversion.
class Utf8Table {
 public:
  Utf8Table() {
    // The upper half of windows-1251, by Unicode code point (0x98 has no character and becomes "?").
    static const unsigned short kHigh[128] = {
        0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
        0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x003F, 0x2122,
        0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
        0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
        0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};
    for (int c = 0; c < 256; ++c) {
      unsigned u = c < 0x80 ? static_cast<unsigned>(c) : c < 0xC0 ? kHigh[c - 0x80] : 0x0410u + (c - 0xC0);
      std::string& t = text_[c];
      if (u < 0x80) {
        t = static_cast<char>(u);
      } else if (u < 0x800) {
        t = {static_cast<char>(0xC0 | u >> 6), static_cast<char>(0x80 | (u & 0x3F))};
      } else {
        t = {static_cast<char>(0xE0 | u >> 12), static_cast<char>(0x80 | (u >> 6 & 0x3F)),
             static_cast<char>(0x80 | (u & 0x3F))};
      }
    }
  }
  void Convert(const std::string& in, std::string& out) const {
    out.clear();
    for (unsigned char c : in) out += text_[c];
  }

 private:
  std::string text_[256];
};

// What the floor replays for one receipt, taken from the library's run of it.
// Where the lines of one item fall among its steps: the lines before its first ini reading, before its
// second, before the instance file is read, before it is written, and the rest.
struct TItemLines {
  size_t Begin, Ini1, Ini2, Read, Write, End;
};

struct TRecord {
  std::string Head;                 // the instance file after the opening
  std::vector<std::string> Items;   // each item's element, in order
  std::string Document;             // the document sent, as the closing finished it
  std::vector<std::string> Lines;   // the log, one entry per write
  size_t OpeningLines = 0;          // the opening's lines, the first of Lines
  std::vector<TItemLines> ItemLines;  // the items' lines, in order; the closing's follow the last
};

// The index of the first line at or after From that holds Text, or Lines.size().
size_t FindLine(const std::vector<std::string>& Lines, size_t From, const char* Text) {
  while (From < Lines.size() && Lines[From].find(Text) == std::string::npos) ++From;
  return From;
}

TRecord Record(const std::string& log) {
  TRecord r;
  r.Lines = LibraryLines(log);
  // The lines fall among the steps as the library wrote them: each step of the floor follows the line the
  // library writes just before the same step.
  r.OpeningLines = std::min(FindLine(r.Lines, 0, "[BeginFiscalReceipt] :: EXIT") + 1, r.Lines.size());
  for (size_t at = r.OpeningLines;;) {
    TItemLines item;
    item.Begin = at;
    item.End = FindLine(r.Lines, at, "[PrintReceiptItem]: ***************End");
    if (item.End == r.Lines.size()) break;
    ++item.End;
    item.Ini1 = FindLine(r.Lines, at, "[PrintReceiptItem]: ParamStr = ") + 1;
    item.Ini2 = FindLine(r.Lines, item.Ini1, "[PrintReceiptItem]: After Total = ") + 1;
    item.Read = FindLine(r.Lines, item.Ini2, "[PrintReceiptItem]: GetFiscalXML; Instance = ") + 1;
    item.Write = FindLine(r.Lines, item.Read, "[PrintReceiptItem]: SetFiscalXML; Instance = ") + 1;
    r.ItemLines.push_back(item);
    at = item.End;
  }
  const std::string kSent = "[EndFiscalReceipt] : FiscalXML = ";
  size_t at = log.find(kSent);
  if (at == std::string::npos) return r;
  at += kSent.size();
  r.Document = log.substr(at, log.find("\r\n", at) - at);
  std::vector<size_t> cuts;
  for (size_t p = r.Document.find("<Item "); p != std::string::npos; p = r.Document.find("<Item ", p + 1))
    cuts.push_back(p);
  size_t itemsEnd = r.Document.rfind("</Item>");
  cuts.push_back(itemsEnd == std::string::npos ? r.Document.find("<Items>") + 7 : itemsEnd + 7);
  r.Head = r.Document.substr(0, cuts[0]);
  for (size_t i = 1; i < cuts.size(); ++i) r.Items.push_back(r.Document.substr(cuts[i - 1], cuts[i] - cuts[i - 1]));
  return r;
}

// The floor's files: the ini files the library reads and the floor's own instance file and log.
struct TFloorFiles {
  std::string OwnIni, DriverIni, Folder, Instance, Part;
};

// Buffers of the floor, kept from receipt to receipt as any careful implementation keeps them.
struct TFloorBuffers {
  std::string Ini, Text, Utf8;
};

void FloorReceipt(const TRecord& r, const TFloorFiles& f, const Utf8Table& utf8, TFloorBuffers& b,
                  benchfloor::LogFile& log) {
  using namespace benchfloor;
  auto lines = [&](size_t from, size_t to) {
    for (size_t i = from; i < to && i < r.Lines.size(); ++i) log.Write(r.Lines[i].data(), r.Lines[i].size());
  };
  // The opening: the library's own ini file (database-less or not) and zolvane.ini (custom properties),
  // then the head.
  ReadAll(f.OwnIni.c_str(), b.Ini);
  ReadAll(f.OwnIni.c_str(), b.Ini);
  FolderExists(f.Folder.c_str());
  ReplaceBeside(f.Instance.c_str(), f.Part.c_str(), r.Head.data(), r.Head.size());
  lines(0, r.OpeningLines);
  for (size_t i = 0; i < r.Items.size(); ++i) {
    const TItemLines& at = i < r.ItemLines.size() ? r.ItemLines[i] : TItemLines{0, 0, 0, 0, 0, 0};
    lines(at.Begin, at.Ini1);
    ReadAll(f.OwnIni.c_str(), b.Ini);
    lines(at.Ini1, at.Ini2);
    ReadAll(f.DriverIni.c_str(), b.Ini);
    lines(at.Ini2, at.Read);
    FolderExists(f.Folder.c_str());
    ReadAll(f.Instance.c_str(), b.Text);
    b.Text += r.Items[i];
    lines(at.Read, at.Write);
    FolderExists(f.Folder.c_str());
    ReplaceBeside(f.Instance.c_str(), f.Part.c_str(), b.Text.data(), b.Text.size());
    lines(at.Write, at.End);
  }
  // The closing and the final request, their lines after them.
  FolderExists(f.Folder.c_str());
  ReadAll(f.Instance.c_str(), b.Text);
  ReadAll(f.OwnIni.c_str(), b.Ini);
  utf8.Convert(r.Document, b.Utf8);
  FolderExists(f.Folder.c_str());
  Remove(f.Instance.c_str());
  ReadAll(f.OwnIni.c_str(), b.Ini);
  ReadAll(f.OwnIni.c_str(), b.Ini);
  lines(r.ItemLines.empty() ? r.OpeningLines : r.ItemLines.back().End, r.Lines.size());
}

// One trial: a batch of receipts of one size, on one side. Seconds of CPU time and of the wall clock.
struct TTrial {
  int Items;
  bool Floor;
  double Cpu = 0, Wall = 0;
};

int Batch(int items) { return items == 1 ? 40 : items == 10 ? 8 : items == 100 ? 2 : 1; }
int Trials(int items) { return items == 1000 ? 7 : 25; }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}
double Best(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <library> <register> [work folder [trace items]]\n", argv[0]);
    return 2;
  }
  fs::path dir = argc > 3 ? fs::path(argv[3]) : fs::temp_directory_path() / "zv-receipt-bench";
  const int traceItems = argc > 4 ? std::atoi(argv[4]) : -1;
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir / "floor" / "tmp");
  // Under its own name whatever the file given is called: its own ini file is named after it.
  std::string lib = zvtest::kLibraryName;
  std::string reg = std::string("fr") + zvtest::kLibSuffix;
  fs::copy_file(zvtest::NativePath(argv[1]), dir / lib, fs::copy_options::overwrite_existing);
  fs::copy_file(zvtest::NativePath(argv[2]), dir / reg, fs::copy_options::overwrite_existing);
  const std::string driverIni = "[Main]\r\nDriverName=" + reg +
                                "\r\nParamXMLFile=paramxml.xml\r\nFRSleep=0\r\n[userInterface]\r\nshowMessage=0\r\n";
  const std::string ownIni = "[Merge]\r\nfr=fr.ini\r\n[Dravel]\r\nDravelWithOutDB=1\r\n";
  zvtest::WriteFileBytes((dir / "fr.ini").string(), driverIni);
  zvtest::WriteFileBytes((dir / "zolvane.ini").string(), ownIni);
  zvtest::WriteFileBytes((dir / "paramxml.xml").string(), "<xmlConfig></xmlConfig>");
  // The floor reads files of the same contents in its own folder.
  zvtest::WriteFileBytes((dir / "floor" / "fr.ini").string(), driverIni);
  zvtest::WriteFileBytes((dir / "floor" / "zolvane.ini").string(), ownIni);

  auto module = std::make_unique<simfr::Module>((dir / lib).string());
  if (!module->Loaded()) {
    std::fprintf(stderr, "cannot load %s\n", (dir / lib).string().c_str());
    return 1;
  }
  Api api{module->Get<decltype(api.Init)>("Init"), module->Get<decltype(api.BeginFiscalReceipt)>("BeginFiscalReceipt"),
          module->Get<decltype(api.PrintReceiptItem)>("PrintReceiptItem"),
          module->Get<decltype(api.EndFiscalReceipt)>("EndFiscalReceipt"),
          module->Get<decltype(api.Command)>("Command")};
  if (!api.Init || !api.BeginFiscalReceipt || !api.PrintReceiptItem || !api.EndFiscalReceipt || !api.Command) {
    std::fprintf(stderr, "%s lacks an export\n", lib.c_str());
    return 1;
  }
  if (!api.Init()) {
    std::fprintf(stderr, "Init failed\n");
    return 1;
  }
  int serial = 0;
  if (traceItems >= 0) {
    bool ok = LibraryReceipt(api, traceItems, serial++);
    ok = LibraryReceipt(api, traceItems, serial++) && ok;
    return ok ? 0 : 1;
  }

  const fs::path floorDir = dir / "floor";
  TFloorFiles files{(floorDir / "zolvane.ini").string(), (floorDir / "fr.ini").string(), (floorDir / "tmp").string(),
                    (floorDir / "tmp" / "instance.xml").string(), (floorDir / "tmp" / "instance.xml.part").string()};
  benchfloor::LogFile floorLog((floorDir / "floor.log").string().c_str());
  if (!floorLog.Open()) {
    std::fprintf(stderr, "cannot open the floor's log\n");
    return 1;
  }
  const Utf8Table utf8;
  TFloorBuffers buffers;

  // A receipt of each size first, untimed: what the floor replays, and the library's caches warmed.
  LogTail tail(dir);
  const int kSizes[] = {1, 10, 100, 1000};
  std::map<int, TRecord> records;
  int status = 0;
  for (int items : kSizes) {
    if (!LibraryReceipt(api, items, serial++)) status = 1;
    records[items] = Record(tail.Take());
    if (records[items].Lines.empty() || records[items].Document.empty() ||
        records[items].ItemLines.size() != records[items].Items.size()) {
      std::fprintf(stderr, "no log or no document for %d items\n", items);
      return 1;
    }
  }

  std::vector<TTrial> trials;
  for (int items : kSizes)
    for (int t = 0; t < Trials(items); ++t) {
      trials.push_back({items, false});
      trials.push_back({items, true});
    }
  std::mt19937 shuffle(20);
  std::shuffle(trials.begin(), trials.end(), shuffle);
  for (TTrial& t : trials) {
    const int n = Batch(t.Items);
    const double cpu0 = benchfloor::CpuSeconds();
    const WallClock::time_point wall0 = WallClock::now();
    for (int r = 0; r < n; ++r) {
      if (t.Floor)
        FloorReceipt(records[t.Items], files, utf8, buffers, floorLog);
      else if (!LibraryReceipt(api, t.Items, serial++))
        status = 1;
    }
    t.Cpu = (benchfloor::CpuSeconds() - cpu0) / n;
    t.Wall = std::chrono::duration<double>(WallClock::now() - wall0).count() / n;
  }

  std::printf("CPU time per receipt (ms); %s\n", "median and best of the trials, ratio library / floor");
  std::printf("%6s %7s %10s %10s %10s %10s %8s %8s %11s\n", "items", "trials", "lib med", "lib best", "floor med",
              "floor best", "ratio", "best", "wall best");
  for (int items : kSizes) {
    std::vector<double> libCpu, floorCpu, libWall, floorWall;
    for (const TTrial& t : trials)
      if (t.Items == items) {
        (t.Floor ? floorCpu : libCpu).push_back(t.Cpu);
        (t.Floor ? floorWall : libWall).push_back(t.Wall);
      }
    const double lm = Median(libCpu) * 1000, lb = Best(libCpu) * 1000;
    const double fm = Median(floorCpu) * 1000, fb = Best(floorCpu) * 1000;
    std::printf("%6d %7zu %10.3f %10.3f %10.3f %10.3f %8.2f %8.2f %11.2f\n", items, libCpu.size(), lm, lb, fm, fb,
                lm / std::max(fm, 1e-9), lb / std::max(fb, 1e-9), Best(libWall) / std::max(Best(floorWall), 1e-12));
  }
  if (status) std::printf("some receipts failed\n");
  module.reset();
  return status;
}
