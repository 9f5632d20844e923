// Calls into code that the library does not own (the lower driver, the marking-check library, the host's
// callback, the database client), made so that an OS exception raised inside the callee becomes the
// library's own `Exception`, with a message that names the exception code (and for an access violation the
// address), which the caller's handlers take as any other error (platform/ForeignCall.h has the frame).
//
// `TForeignEntry` holds one entry point of such code and offers it only as a guarded call: it is tested and
// compared as the entry's address, bound by assigning one, and called as the entry itself. The library
// keeps every foreign entry point in one of these; none is kept, or called, as a bare function pointer.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

#include "platform/ForeignCall.h"
#include "support/QELstr.h"

// Runs Body (a callable without arguments that holds nothing needing destruction) guarded.
template <typename B>
void RunForeign(B& Body) {
  zplat::ForeignFault fault;
  if (!zplat::RunGuarded([](void* body) { (*static_cast<B*>(body))(); }, &Body, &fault))
    throw Exception(zplat::DescribeForeignFault(fault));
}

// Entry(Args...), guarded; its result.
template <typename F, typename... A>
auto CallForeign(F Entry, A&&... Args) {
  using R = decltype(Entry(std::forward<A>(Args)...));
  if constexpr (std::is_void_v<R>) {
    auto body = [&] { Entry(std::forward<A>(Args)...); };
    RunForeign(body);
  } else {
    R result{};
    auto body = [&] { result = Entry(std::forward<A>(Args)...); };
    RunForeign(body);
    return result;
  }
}

template <typename F>
class TForeignEntry {
  static_assert(std::is_pointer_v<F> && std::is_function_v<std::remove_pointer_t<F>>,
                "a foreign entry is a function pointer type");

 public:
  using TEntry = F;

  TForeignEntry() = default;
  TForeignEntry(std::nullptr_t) {}
  TForeignEntry(F Entry) : Entry_(Entry) {}

  explicit operator bool() const { return Entry_ != nullptr; }
  bool operator==(std::nullptr_t) const { return Entry_ == nullptr; }
  bool operator==(F Other) const { return Entry_ == Other; }
  // The entry's address, for the log.
  const void* Address() const { return reinterpret_cast<const void*>(Entry_); }

  template <typename... A>
  auto operator()(A&&... Args) const {
    return CallForeign(Entry_, std::forward<A>(Args)...);
  }

 private:
  F Entry_ = nullptr;
};
