/*
 * Turns a caught error into three things: a stored item, a log line and a text for the user. The
 * handler looks up the process-wide list, lets it record and log the error, then derives the text
 * from the error's message. Each list operation takes the list's own lock, while the pointer to
 * the process-wide list is atomic, so creating it needs no lock. Whoever reads the items directly
 * must pair LockList with UnlockList.
 */
#include "database/uixExceptions.h"

#include <cxxabi.h>

#include <atomic>
#include <cstdlib>
#include <typeinfo>

#include "database/IBClient.h"
#include "logging/QELlog.h"
#include "platform/Env.h"
#include "support/QELCase.h"
#include "support/QELParamStr.h"
#include "support/QELstr.h"

namespace {

std::atomic<TIBExceptionList*> gExceptionList{nullptr};

}  // namespace

// Falls back to the raw type name when demangling fails. The demangled buffer comes from malloc,
// so it is copied into the string and then freed; free accepts null.
std::string ExceptionClassName(const std::exception& E) {
  const char* raw = typeid(E).name();
  int status = 0;
  char* demangled = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : raw;
  std::free(demangled);
  return name;
}

std::string ExceptionMessage(const std::exception& E) {
  if (const Exception* own = dynamic_cast<const Exception*>(&E)) return own->Message();
  return E.what();
}

// ---- TIBExceptionList ----

TIBExceptionList::~TIBExceptionList() { Clear(); }

// The log line is written before the lock is taken and before the item is moved away, since it
// still reads the item's message. The lock is released again before Purge, which takes it itself.
void TIBExceptionList::Add(const std::string& ProcName, const std::exception* E, int32_t Code,
                           const std::string& SQLText) {
  if (!E) return;
  auto item = std::make_unique<TIBExceptionItem>();
  item->Message = ExceptionMessage(*E);
  item->Code = Code;
  item->SQLText = SQLText;
  item->Tick = zplat::GetEnv()->TickCount();
  item->Keep = false;

  std::string extra;
  if (const EIBInterBaseError* ib = dynamic_cast<const EIBInterBaseError*>(E))
    extra = "SQLCODE=" + std::to_string(ib->SQLCode) + ";\tGDSCODE=" + std::to_string(ib->IBErrorCode);
  Error(GetGlobalLog(), "EXCEPTION " + ExceptionClassName(*E) + " \r PROCNAME=" + ProcName + "; \r E.MESSAGE=" +
                            item->Message + "; \r SQLTEXT=" + SQLText + " " + extra);

  {
    std::lock_guard<zplat::Mutex> guard(lock_);
    items_.push_back(std::move(item));
  }
  Purge(10000);
}

void TIBExceptionList::Purge(uint32_t MaxAge) {
  uint32_t now = zplat::GetEnv()->TickCount();
  // Declared before the guard, so it is destroyed after it: the dropped items are freed once the
  // lock is released.
  std::vector<std::unique_ptr<TIBExceptionItem>> dropped;
  std::lock_guard<zplat::Mutex> guard(lock_);
  // Walking backwards keeps the indexes still to be visited valid after an erase.
  for (size_t i = items_.size(); i-- > 0;) {
    TIBExceptionItem* item = items_[i].get();
    // Unsigned subtraction survives the wrap of the tick count: recorded at 0xFFFFFF00 and checked
    // at 0x2610, an item is 10000 ms old and stays under a limit of 10000.
    if (!item->Keep && now - item->Tick > MaxAge) {
      dropped.push_back(std::move(items_[i]));
      items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
}

void TIBExceptionList::Clear() {
  // Freeing an item cannot fail (its destructor does not throw), so there is no error to report here.
  std::lock_guard<zplat::Mutex> guard(lock_);
  for (size_t i = items_.size(); i-- > 0;) items_[i].reset();
  items_.clear();
}

// Compares addresses only and never reads through Item, so a pointer whose item is already gone
// does no harm here.
void TIBExceptionList::Remove(TIBExceptionItem* Item) {
  std::unique_ptr<TIBExceptionItem> removed;
  {
    std::lock_guard<zplat::Mutex> guard(lock_);
    for (auto it = items_.begin(); it != items_.end(); ++it) {
      if (it->get() != Item) continue;
      removed = std::move(*it);
      items_.erase(it);
      break;
    }
  }
  // `removed` frees the item here, after the lock.
}

// The returned reference may be used only until UnlockList, because Add, Purge, Clear and Remove
// change the same vector under this lock.
std::vector<std::unique_ptr<TIBExceptionItem>>& TIBExceptionList::LockList() {
  lock_.lock();
  return items_;
}

void TIBExceptionList::UnlockList() { lock_.unlock(); }

// ---- the process-wide list ----

TIBExceptionList* GetIBExceptionList() { return gExceptionList.load(std::memory_order_acquire); }

void CreateIBExceptionList() {
  if (GetIBExceptionList()) return;
  auto* list = new TIBExceptionList;
  TIBExceptionList* expected = nullptr;
  // If another thread stored its list first, the exchange fails and this one is discarded, so a
  // published list is never replaced.
  if (!gExceptionList.compare_exchange_strong(expected, list)) delete list;
}

// The pointer becomes null before the list is deleted, so later lookups find none. A pointer
// fetched earlier must no longer be in use.
void FreeIBExceptionList() { delete gExceptionList.exchange(nullptr); }

// ---- the handler ----

void HandleDBException(const std::string& ProcName, const std::exception* E, std::string& Text) {
  // Cleared first, so that the caller's old text does not survive the return without a list.
  Text.clear();
  TIBExceptionList* list = GetIBExceptionList();
  if (!list) return;
  list->Add(ProcName, E, 0, std::string());
  Text = DescribeDBException(E);
}

std::string DescribeDBException(const std::exception* E) {
  if (!E) return std::string();
  std::string text = ExceptionMessage(*E);
  if (ParamExists(text, "msg")) {
    text = GetParamStrOrEmpty(text, "msg");
    // The position found in the upper-cased copy is used to cut the original text, so UpperCase
    // must keep byte offsets unchanged.
    size_t note = UpperCase(text).find(UpperCase("At procedure 'SYS$EXCEPTION'"));
    if (note != std::string::npos) text.resize(note);
  }
  return text;
}
