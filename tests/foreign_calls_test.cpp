// No call into foreign code bypasses the guard (support/ForeignCall.h): the library's sources keep every
// entry point of the lower driver, the marking-check library, the host's callback and the database client
// in a `TForeignEntry`, which offers it only as a guarded call. The test reads the sources: a foreign entry
// type may be named only as the type of such an entry, or where an address found by name is bound to one;
// and entries are found by name only where they are bound.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The text without its comments, line ends kept, so that a position still names its line.
std::string WithoutComments(const std::string& text) {
  std::string out;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      if (c == '\\' && i + 1 < text.size()) {
        out += c;
        c = text[++i];
      } else if (c == '"') {
        inString = false;
      }
      out += c;
    } else if (c == '"') {
      inString = true;
      out += c;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      while (i < text.size() && text[i] != '\n') ++i;
      out += '\n';
    } else {
      out += c;
    }
  }
  return out;
}

// The function-pointer types of foreign entries that a header defines ("using TName = R(ZFK_STDCALL*)(...)").
std::set<std::string> ForeignTypes(const std::string& header, const std::set<std::string>& ours) {
  std::set<std::string> out;
  std::regex def(R"(using\s+(T\w+)\s*=\s*[\w:]+\s*\(ZFK_STDCALL\s*\*\))");
  for (std::sregex_iterator it(header.begin(), header.end(), def), end; it != end; ++it)
    if (!ours.count((*it)[1])) out.insert((*it)[1]);
  return out;
}

struct TSource {
  std::string Name;
  std::string Text;
};

// Every place that names a foreign entry type, or finds an entry by name, outside what the guard allows.
std::vector<std::string> Bypasses(const std::vector<TSource>& sources, const std::set<std::string>& types,
                                  const std::set<std::string>& binders) {
  std::vector<std::string> found;
  for (const TSource& src : sources) {
    const std::string code = WithoutComments(src.Text);
    std::istringstream lines(code);
    std::string line;
    for (int n = 1; std::getline(lines, line); ++n) {
      const std::string at = src.Name + ":" + std::to_string(n) + ": ";
      if (std::regex_search(line, std::regex(R"(using\s+T\w+\s*=)"))) continue;  // a type's own definition
      for (const std::string& t : types) {
        for (size_t pos = line.find(t); pos != std::string::npos; pos = line.find(t, pos + t.size())) {
          const bool whole = (pos == 0 || !(std::isalnum(static_cast<unsigned char>(line[pos - 1])) || line[pos - 1] == '_')) &&
                             (pos + t.size() >= line.size() || !(std::isalnum(static_cast<unsigned char>(line[pos + t.size()])) ||
                                                                 line[pos + t.size()] == '_'));
          if (!whole) continue;
          const std::string before = line.substr(0, pos);
          const bool entryType = before.size() >= 14 && before.compare(before.size() - 14, 14, "TForeignEntry<") == 0;
          // Bound straight into a guarded entry: "X = FindEntry<T>(" or "X = reinterpret_cast<T>(".
          const bool bound = std::regex_search(before, std::regex(R"(\w+\s*=\s*(FindEntry|reinterpret_cast)<$)"));
          if (!entryType && !bound) found.push_back(at + line);
        }
      }
      if (std::regex_search(line, std::regex(R"(decltype\(&::\w+\))")) &&
          !std::regex_search(line, std::regex(R"(TForeignEntry<decltype\(&::\w+\)>)")))
        found.push_back(at + line);
      if (line.find("FindSymbol(") != std::string::npos && !binders.count(src.Name)) found.push_back(at + line);
    }
  }
  return found;
}

const std::set<std::string> kOurs = {"TInterfaceCallbackProc"};  // the callback that the library hands out
// The files that bind entries found by name.
const std::set<std::string> kBinders = {"bridge/driver/DriverFile.cpp", "bridge/receipt/Marking.cpp", "database/IBClient.cpp"};

TEST(ForeignCalls, NoSourceOfTheLibraryBypassesTheGuard) {
  const fs::path root = ZV_SOURCE_DIR;
  std::set<std::string> types = ForeignTypes(Read(root / "bridge/driver/uKolfa_types.h"), kOurs);
  for (const std::string& t : ForeignTypes(Read(root / "bridge/BridgeState.h"), kOurs)) types.insert(t);
  // The lower driver's eleven entries, the marking-check entry and the host's callback.
  ASSERT_EQ(types.size(), 13u);

  std::vector<TSource> sources;
  for (const char* folder : {"bridge", "database", "support", "logging"}) {
    // The bridge keeps its concepts in folders of their own: the walk goes down into them.
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root / folder)) {
      const std::string name = e.path().filename().string();
      const std::string ext = e.path().extension().string();
      if ((ext != ".cpp" && ext != ".h") || name.find("_test") != std::string::npos) continue;
      sources.push_back({fs::relative(e.path(), root).generic_string(), Read(e.path())});
    }
  }
  ASSERT_GT(sources.size(), 50u);
  // The files that bind entries are among those read, wherever their folders put them.
  for (const std::string& binder : kBinders)
    ASSERT_TRUE(std::any_of(sources.begin(), sources.end(), [&](const TSource& s) { return s.Name == binder; }))
        << binder << " was not read";
  const std::vector<std::string> found = Bypasses(sources, types, kBinders);
  for (const std::string& f : found) ADD_FAILURE() << f;
}

// The check finds what it looks for.
TEST(ForeignCalls, RawEntriesAndUnboundLookupsAreFound) {
  const std::set<std::string> types = ForeignTypes("using TZFKDone = int32_t(ZFK_STDCALL*)(int32_t Number);", kOurs);
  ASSERT_EQ(types, std::set<std::string>{"TZFKDone"});
  const std::vector<TSource> sources = {
      {"bridge/Raw.cpp", "TZFKDone done = nullptr;\n"
                         "  reinterpret_cast<TZFKDone>(p)(1);\n"
                         "  decltype(&::isc_sqlcode) sqlcode;\n"
                         "  void* p = env->FindSymbol(h, \"ZFKDone\");\n"
                         "  // TZFKDone in a comment\n"},
      {"bridge/Guarded.cpp", "TForeignEntry<TZFKDone> ZFKDone;\n"
                             "  D->ZFKDone = FindEntry<TZFKDone>(handle, \"ZFKDone\");\n"
                             "  TForeignEntry<decltype(&::isc_sqlcode)> isc_sqlcode;\n"},
  };
  const std::vector<std::string> found = Bypasses(sources, types, kBinders);
  EXPECT_EQ(found, (std::vector<std::string>{"bridge/Raw.cpp:1: TZFKDone done = nullptr;",
                                             "bridge/Raw.cpp:2:   reinterpret_cast<TZFKDone>(p)(1);",
                                             "bridge/Raw.cpp:3:   decltype(&::isc_sqlcode) sqlcode;",
                                             "bridge/Raw.cpp:4:   void* p = env->FindSymbol(h, \"ZFKDone\");"}));
}

}  // namespace
