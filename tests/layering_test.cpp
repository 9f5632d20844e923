// The layers point one way: platform → support → logging → database → bridge. A source of a layer includes
// only from its own layer and those below it, and nothing outside `platform/` and `standins/` includes a
// header of the operating system. The stand-ins, the tests and the fuzz hosts may include any layer; test
// code beside a layer (a `_test` file, or one that includes GoogleTest) may include the test kit and the
// stand-ins too. The test reads the sources, as the foreign-calls test does.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/kit/TempFolder.h"

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kLayers = {"platform", "support", "logging", "database", "bridge"};
// Folders that may include any layer.
const std::vector<std::string> kFreeFolders = {"standins", "tests", "fuzz"};
// Folders whose sources may include the operating system's headers.
const std::vector<std::string> kSystemFolders = {"platform", "standins"};

// The headers of the operating systems (Windows, POSIX and Linux), not those of C or C++: any header under
// one of the prefixes, and the named ones.
const std::vector<std::string> kSystemPrefixes = {"sys/", "linux/", "asm/", "arpa/", "netinet/", "net/"};
const std::vector<std::string> kSystemHeaders = {
    "windows.h", "winbase.h",  "windef.h",  "winnt.h",   "winuser.h", "winsock2.h", "ws2tcpip.h", "objbase.h",
    "ole2.h",    "shlobj.h",   "shellapi.h", "commctrl.h", "psapi.h",  "tlhelp32.h", "excpt.h",   "io.h",
    "direct.h",  "process.h",  "dlfcn.h",   "unistd.h",  "pthread.h", "fcntl.h",    "dirent.h",   "iconv.h",
    "poll.h",    "termios.h",  "syslog.h",  "pwd.h",     "grp.h",     "sched.h",    "semaphore.h", "spawn.h",
    "link.h",    "elf.h",      "execinfo.h", "ucontext.h", "malloc.h", "langinfo.h"};

int LayerOf(const std::string& folder) {
  const auto it = std::find(kLayers.begin(), kLayers.end(), folder);
  return it == kLayers.end() ? -1 : static_cast<int>(it - kLayers.begin());
}

// The host header (include/zolvane/) is the bridge's face toward the host: it belongs to the bridge's layer.
int LayerOfInclude(const std::string& target) { return target == "zolvane" ? LayerOf("bridge") : LayerOf(target); }

bool Contains(const std::vector<std::string>& list, const std::string& s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

bool IsSystemHeader(const std::string& header) {
  for (const std::string& p : kSystemPrefixes)
    if (header.compare(0, p.size(), p) == 0) return true;
  return Contains(kSystemHeaders, header);
}

struct TInclude {
  int Line;
  bool System;  // <...>
  std::string Header;
};

// The includes of a source, outside block comments.
std::vector<TInclude> IncludesOf(const std::string& text) {
  std::vector<TInclude> out;
  const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  std::istringstream lines(text);
  std::string line;
  bool inComment = false;
  for (int n = 1; std::getline(lines, line); ++n) {
    if (inComment) {
      const size_t end = line.find("*/");
      if (end == std::string::npos) continue;
      inComment = false;
      line = line.substr(end + 2);
    }
    std::smatch m;
    if (std::regex_search(line, m, include)) out.push_back({n, m[1] == "<", m[2]});
    const size_t open = line.rfind("/*");
    if (open != std::string::npos && line.find("*/", open) == std::string::npos) inComment = true;
  }
  return out;
}

// Every include below Root that breaks the layering or brings in a header of the operating system.
std::vector<std::string> Violations(const fs::path& root) {
  std::vector<fs::path> files;
  for (const std::vector<std::string>* group : {&kLayers, &kFreeFolders}) {
    for (const std::string& folder : *group) {
      if (!fs::is_directory(root / folder)) continue;
      for (const fs::directory_entry& e : fs::recursive_directory_iterator(root / folder)) {
        const std::string ext = e.path().extension().string();
        if (e.is_regular_file() && (ext == ".cpp" || ext == ".h" || ext == ".c" || ext == ".hpp"))
          files.push_back(fs::relative(e.path(), root));
      }
    }
  }
  std::sort(files.begin(), files.end());

  std::vector<std::string> found;
  for (const fs::path& rel : files) {
    std::ifstream in(root / rel, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    const std::string name = rel.generic_string();
    const std::string folder = name.substr(0, name.find('/'));
    const std::vector<TInclude> includes = IncludesOf(s.str());
    const bool testCode = rel.stem().string().find("_test") != std::string::npos ||
                          std::any_of(includes.begin(), includes.end(),
                                      [](const TInclude& i) { return i.Header == "gtest/gtest.h"; });
    const int layer = LayerOf(folder);
    for (const TInclude& inc : includes) {
      const std::string at = name + ":" + std::to_string(inc.Line) + ": ";
      if (inc.System) {
        if (IsSystemHeader(inc.Header) && !Contains(kSystemFolders, folder))
          found.push_back(at + "system header <" + inc.Header + ">");
        continue;
      }
      if (layer < 0) continue;
      const std::string target = inc.Header.substr(0, inc.Header.find('/'));
      const int targetLayer = LayerOfInclude(target);
      if (targetLayer > layer)
        found.push_back(at + "higher layer \"" + inc.Header + "\"");
      else if (targetLayer < 0 && !testCode)
        found.push_back(at + "outside the layers \"" + inc.Header + "\"");
    }
  }
  return found;
}

TEST(Layering, NoSourceIncludesAHigherLayerOrASystemHeaderOutsideThePlatform) {
  const fs::path root = ZV_SOURCE_DIR;
  size_t read = 0;
  for (const std::string& folder : kLayers)
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root / folder))
      read += e.path().extension() == ".cpp";
  // The walk found the sources, so that an empty answer means a clean tree.
  ASSERT_GT(read, 100u);
  for (const std::string& v : Violations(root)) ADD_FAILURE() << v;
}

// The check finds what it looks for, in a small tree of its own.
TEST(Layering, HigherLayersAndSystemHeadersAreFound) {
  zvtest::TempFolder tree;
  tree.Write("platform/Env.cpp", "#include <windows.h>\n#include \"platform/Env.h\"\n#include \"support/QELstr.h\"\n");
  tree.Write("support/QELstr.cpp", "#include <string>\n#include <cstdio>\n#include \"platform/Env.h\"\n"
                                   "  #  include \"bridge/Zolvane.h\"\n");
  tree.Write("logging/QELlog.cpp", "// #include <unistd.h>\n/* a comment\n#include <pthread.h>\n*/\n"
                                   "#include <unistd.h>\n#include \"database/IBX.h\"\n");
  tree.Write("database/IBX.h", "#include <sys/stat.h>\n#include \"logging/QELlog.h\"\n#include \"zolvane/Zolvane.h\"\n");
  tree.Write("bridge/Zolvane.cpp", "#include \"database/IBX.h\"\n#include \"tests/kit/TestEnv.h\"\n"
                                   "#include \"zolvane/Zolvane.h\"\n");
  tree.Write("bridge/Zolvane_test.cpp", "#include \"tests/kit/TestEnv.h\"\n#include \"standins/host/HostDatabase.h\"\n"
                                        "#include <dlfcn.h>\n");
  tree.Write("bridge/sub/Deep.cpp", "#include <excpt.h>\n");
  tree.Write("standins/simfr/simfr.cpp", "#include <dlfcn.h>\n#include \"bridge/Zolvane.h\"\n");
  tree.Write("tests/e2e_test.cpp", "#include \"bridge/Zolvane.h\"\n#include <fcntl.h>\n");
  tree.Write("fuzz/Host.cpp", "#include \"bridge/Zolvane.h\"\n#include <windows.h>\n");
  EXPECT_EQ(Violations(tree.Dir()),
            (std::vector<std::string>{
                "bridge/Zolvane.cpp:2: outside the layers \"tests/kit/TestEnv.h\"",
                "bridge/Zolvane_test.cpp:3: system header <dlfcn.h>",
                "bridge/sub/Deep.cpp:1: system header <excpt.h>",
                "database/IBX.h:1: system header <sys/stat.h>",
                "database/IBX.h:3: higher layer \"zolvane/Zolvane.h\"",
                "fuzz/Host.cpp:2: system header <windows.h>",
                "logging/QELlog.cpp:5: system header <unistd.h>",
                "logging/QELlog.cpp:6: higher layer \"database/IBX.h\"",
                "platform/Env.cpp:3: higher layer \"support/QELstr.h\"",
                "support/QELstr.cpp:4: higher layer \"bridge/Zolvane.h\"",
                "tests/e2e_test.cpp:2: system header <fcntl.h>",
            }));
}

// The folders inside a layer belong to it: the bridge's concept folders are the bridge's layer.
TEST(Layering, FoldersInsideALayerBelongToIt) {
  zvtest::TempFolder tree;
  tree.Write("bridge/receipt/Money.cpp", "#include \"bridge/driver/Zolvane.h\"\n#include \"database/IBX.h\"\n"
                                         "#include \"tests/kit/TestEnv.h\"\n");
  tree.Write("bridge/driver/Zolvane_test.cpp", "#include \"tests/kit/FakeDriver.h\"\n");
  tree.Write("database/IBX.cpp", "#include \"bridge/receipt/Money.h\"\n");
  tree.Write("support/text/Trim.cpp", "#include \"logging/QELlog.h\"\n#include \"support/QELstr.h\"\n");
  EXPECT_EQ(Violations(tree.Dir()),
            (std::vector<std::string>{
                "bridge/receipt/Money.cpp:3: outside the layers \"tests/kit/TestEnv.h\"",
                "database/IBX.cpp:1: higher layer \"bridge/receipt/Money.h\"",
                "support/text/Trim.cpp:1: higher layer \"logging/QELlog.h\"",
            }));
}

}  // namespace
