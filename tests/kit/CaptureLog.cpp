/*
 * Collects log output in memory in two forms: WriteText appends to the raw text, and AfterWrite
 * adds a level and message pair to the entries. The readers copy one of these under Mutex_ and
 * then split or search the copy with the lock released, so a slow check does not hold up threads
 * that are logging. The failure switches make the hooks and the output throw.
 */
#include "tests/kit/CaptureLog.h"

#include <stdexcept>
#include "platform/Thread.h"

namespace zvtest {

// "a\r\n\r\nb" gives "a", "" and "b": blank lines are kept. Empty text gives no lines.
std::vector<std::string> Lines(const std::string& Text) {
  std::vector<std::string> out;
  size_t pos = 0;
  while (pos < Text.size()) {
    size_t eol = Text.find("\r\n", pos);
    if (eol == std::string::npos) {
      out.push_back(Text.substr(pos));
      break;
    }
    out.push_back(Text.substr(pos, eol - pos));
    pos = eol + 2;
  }
  return out;
}

CaptureLog::CaptureLog(int8_t Level) {
  MsgLevel = Level;
  StampOn = false;
}

std::string CaptureLog::Text() const {
  std::lock_guard<zplat::Mutex> guard(Mutex_);
  return Text_;
}

std::vector<std::string> CaptureLog::Lines() const {
  std::vector<std::string> out = zvtest::Lines(Text());
  for (std::string& l : out)
    if (l.compare(0, 2, "> ") == 0) l.erase(0, 2);
  return out;
}

std::vector<std::string> CaptureLog::LinesStarting(const std::string& Prefix) const {
  std::vector<std::string> found;
  for (const std::string& l : Lines())
    if (l.compare(0, Prefix.size(), Prefix) == 0) found.push_back(l);
  return found;
}

bool CaptureLog::Has(const std::string& Msg) const { return Count(Msg) > 0; }

size_t CaptureLog::Count(const std::string& Msg) const {
  std::string text = Text();
  // The line end is part of the search, so "Done" is not counted in "> Done now".
  std::string line = "> " + Msg + "\r\n";
  size_t n = 0;
  for (size_t p = text.find(line); p != std::string::npos; p = text.find(line, p + 1)) ++n;
  return n;
}

std::vector<std::pair<int, std::string>> CaptureLog::Entries() const {
  std::lock_guard<zplat::Mutex> guard(Mutex_);
  return Entries_;
}

std::vector<std::string> CaptureLog::Messages() const {
  std::vector<std::string> out;
  for (const auto& e : Entries()) out.push_back(e.second);
  return out;
}

bool CaptureLog::Logged(const std::string& Msg) const {
  for (const auto& e : Entries())
    if (e.second == Msg) return true;
  return false;
}

void CaptureLog::Clear() {
  std::lock_guard<zplat::Mutex> guard(Mutex_);
  Text_.clear();
  Entries_.clear();
  Flushes = 0;
  Closes = 0;
}

bool CaptureLog::FreeForOthers() {
  bool free = false;
  // The attempt needs a second thread, because the caller may itself hold CritSect and its own try
  // would not show what others meet. The join comes before free is read.
  zplat::Thread t([&] {
    if (CritSect.try_lock()) {
      free = true;
      CritSect.unlock();
    }
  });
  t.join();
  return free;
}

void CaptureLog::BeforeWrite(const std::string&, int8_t) {
  if (FailBefore) throw std::runtime_error("before");
}

void CaptureLog::AfterWrite(const std::string& Msg, int8_t Level) {
  {
    std::lock_guard<zplat::Mutex> guard(Mutex_);
    Entries_.emplace_back(Level, Msg);
  }
  if (FailAfter) throw std::runtime_error("after");
}

void CaptureLog::WriteText(const std::string& Text) {
  // Thrown before the append, so a failed write leaves Text_ as it was.
  if (FailWrite) throw std::runtime_error("disk full");
  std::lock_guard<zplat::Mutex> guard(Mutex_);
  Text_ += Text;
}

void CaptureLog::Flush() { ++Flushes; }

bool CaptureLog::Close() {
  ++Closes;
  return true;
}

}  // namespace zvtest
