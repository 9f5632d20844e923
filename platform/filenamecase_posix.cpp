// Letter case ignored in file names on POSIX, component by component.
#include <dirent.h>
#include <sys/stat.h>

#include <cstring>

#include "platform/FileNameCase.h"
#include "platform/asciicase_posix.h"

namespace zplat {
namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// The entry of `folder` that matches `name` without regard to case; "" when none does.
std::string MatchInFolder(const std::string& folder, const std::string& name) {
  std::string best;
  DIR* d = ::opendir(folder.c_str());
  if (!d) return best;
  while (struct dirent* e = ::readdir(d)) {
    if (SameAsciiName(e->d_name, name) && (best.empty() || std::strcmp(e->d_name, best.c_str()) < 0))
      best = e->d_name;
  }
  ::closedir(d);
  return best;
}

}  // namespace

std::string FindFileNameCase(const std::string& path) {
  // The usual case costs one look-up: the name is right as given, or nothing of that name exists at all.
  if (path.empty() || Exists(path)) return path;
  std::string done;  // the resolved components so far, ending in "/" when there are any
  size_t pos = 0;
  while (pos < path.size() && path[pos] == '/') ++pos;
  done = path.substr(0, pos);
  for (;;) {
    size_t slash = path.find('/', pos);
    std::string part = path.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
    std::string next = done + part;
    if (!part.empty() && part != "." && part != ".." && !Exists(next)) {
      std::string match = MatchInFolder(done.empty() ? "." : done, part);
      if (match.empty()) return done + path.substr(pos);
      next = done + match;
    }
    if (slash == std::string::npos) return next;
    done = next + "/";
    pos = slash + 1;
  }
}

}  // namespace zplat
