// The host's counted strings over the bound shared heap.
#include "platform/SharedHeap.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "platform/Mutex.h"

namespace zplat {
namespace {

constexpr size_t kHeader = 8;  // reference count, then length

Mutex g_bindLock;
std::atomic<bool> g_bound{false};
detail::SharedHeapBackend g_heap{};

const detail::SharedHeapBackend& Heap() {
  if (!g_bound.load(std::memory_order_acquire)) BindSharedHeap();
  return g_heap;
}

int32_t* CountOf(char* s) { return reinterpret_cast<int32_t*>(s - kHeader); }

}  // namespace

void BindSharedHeap() {
  std::lock_guard<zplat::Mutex> hold(g_bindLock);
  if (g_bound.load(std::memory_order_relaxed)) return;
  g_heap = detail::BindHeapBackend();
  g_bound.store(true, std::memory_order_release);
}

void UseSharedHeapForTests(const detail::SharedHeapBackend* backend) {
  std::lock_guard<zplat::Mutex> hold(g_bindLock);
  g_heap = backend ? *backend : detail::BindHeapBackend();
  g_bound.store(true, std::memory_order_release);
}

bool SharedHeapIsHost() { return Heap().Host; }

void* SharedGetMem(size_t size) { return Heap().GetMem(size); }

void SharedFreeMem(void* block) {
  if (block) Heap().FreeMem(block);
}

char* NewHostString(const std::string& text) {
  if (text.empty()) return nullptr;
  // The length field is 32-bit signed; a longer text cannot be represented.
  if (text.size() > static_cast<size_t>(INT32_MAX) - kHeader - 1) return nullptr;
  char* block = static_cast<char*>(SharedGetMem(kHeader + text.size() + 1));
  if (!block) return nullptr;
  int32_t count = 1, length = static_cast<int32_t>(text.size());
  memcpy(block, &count, 4);
  memcpy(block + 4, &length, 4);
  memcpy(block + kHeader, text.data(), text.size());
  block[kHeader + text.size()] = '\0';
  return block + kHeader;
}

void HostStringAddRef(char* s) {
  if (!s) return;
  std::atomic_ref<int32_t> count(*CountOf(s));
  if (count.load() > 0) count.fetch_add(1);
}

void ReleaseHostString(char** var) {
  if (!var || !*var) return;
  char* s = *var;
  *var = nullptr;
  std::atomic_ref<int32_t> count(*CountOf(s));
  if (count.load() > 0 && count.fetch_sub(1) == 1) SharedFreeMem(s - kHeader);
}

void AssignHostString(char** var, const std::string& text) {
  if (!var) return;
  char* fresh = NewHostString(text);
  char* old = *var;
  *var = fresh;
  ReleaseHostString(&old);
}

int32_t HostStringRefCount(const char* s) {
  if (!s) return 0;
  int32_t v;
  memcpy(&v, s - kHeader, 4);
  return v;
}

int32_t HostStringLength(const char* s) {
  if (!s) return 0;
  int32_t v;
  memcpy(&v, s - 4, 4);
  return v;
}

}  // namespace zplat
