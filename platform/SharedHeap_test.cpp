#include "platform/SharedHeap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>

#ifdef _WIN32
#include <windows.h>
#endif

namespace zplat {
namespace {

// A heap that counts its blocks, so that a test sees what is freed and when.
struct CountingHeap {
  static inline std::set<void*> live;
  static inline int gets = 0, frees = 0;
  static void* Get(size_t n) {
    ++gets;
    void* p = std::malloc(n);
    live.insert(p);
    return p;
  }
  static void Free(void* p) {
    ++frees;
    EXPECT_EQ(live.erase(p), 1u) << "freed a block the heap never gave";
    std::free(p);
  }
};

class SharedHeapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CountingHeap::live.clear();
    CountingHeap::gets = CountingHeap::frees = 0;
    static const detail::SharedHeapBackend heap{CountingHeap::Get, CountingHeap::Free, false};
    UseSharedHeapForTests(&heap);
  }
  void TearDown() override {
    EXPECT_TRUE(CountingHeap::live.empty()) << "a string was not released";
    UseSharedHeapForTests(nullptr);
  }
};

TEST_F(SharedHeapTest, NewStringHasCountLengthCharactersAndZero) {
  const std::string texts[] = {"a", "Ошибка ФР, код ошибки:  [0]", std::string("x\0y", 3), std::string(300, 'z')};
  for (const std::string& t : texts) {
    char* s = nullptr;
    AssignHostString(&s, t);
    ASSERT_NE(s, nullptr);
    int32_t count, length;
    memcpy(&count, s - 8, 4);
    memcpy(&length, s - 4, 4);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(length, static_cast<int32_t>(t.size()));
    EXPECT_EQ(std::string(s, t.size()), t);
    EXPECT_EQ(s[t.size()], '\0');
    EXPECT_EQ(HostStringLength(s), length);
    EXPECT_EQ(HostStringRefCount(s), 1);
    ReleaseHostString(&s);
    EXPECT_EQ(s, nullptr);
  }
  EXPECT_EQ(CountingHeap::gets, 4);
  EXPECT_EQ(CountingHeap::frees, 4);
}

TEST_F(SharedHeapTest, EmptyTextIsANullVariable) {
  char* s = nullptr;
  AssignHostString(&s, "");
  EXPECT_EQ(s, nullptr);
  EXPECT_EQ(CountingHeap::gets, 0);
  EXPECT_EQ(HostStringLength(nullptr), 0);
}

TEST_F(SharedHeapTest, AssignReleasesTheStringHeldBefore) {
  struct Case {
    int extraHolders;  // other holders of the old string
    int wantFrees;
  } cases[] = {{0, 1}, {1, 0}, {2, 0}};
  for (const Case& c : cases) {
    CountingHeap::frees = 0;
    char* var = nullptr;
    AssignHostString(&var, "old");
    char* old = var;
    for (int i = 0; i < c.extraHolders; ++i) HostStringAddRef(old);
    AssignHostString(&var, "new");
    EXPECT_STREQ(var, "new");
    EXPECT_EQ(HostStringRefCount(var), 1);
    EXPECT_EQ(CountingHeap::frees, c.wantFrees) << c.extraHolders;
    if (c.extraHolders > 0) {
      EXPECT_EQ(HostStringRefCount(old), c.extraHolders);
      for (int i = 0; i < c.extraHolders; ++i) {
        char* holder = old;
        ReleaseHostString(&holder);
      }
    }
    ReleaseHostString(&var);
  }
}

TEST_F(SharedHeapTest, AssignToEmptyReleasesOnly) {
  char* var = nullptr;
  AssignHostString(&var, "text");
  AssignHostString(&var, "");
  EXPECT_EQ(var, nullptr);
  EXPECT_EQ(CountingHeap::frees, 1);
}

TEST_F(SharedHeapTest, ConstantStringsAreNeverFreedNorCounted) {
  // The host's literals carry count -1.
  struct {
    int32_t count = -1;
    int32_t length = 3;
    char chars[4] = "abc";
  } constant;
  char* var = constant.chars;
  HostStringAddRef(var);
  EXPECT_EQ(constant.count, -1);
  AssignHostString(&var, "new");
  EXPECT_EQ(constant.count, -1);
  EXPECT_EQ(CountingHeap::frees, 0);
  ReleaseHostString(&var);
  ReleaseHostString(nullptr);
  AssignHostString(nullptr, "x");  // no variable: nothing allocated
  EXPECT_EQ(CountingHeap::gets, 1);
}

TEST(SharedHeap, RealHeapRoundTrip) {
  UseSharedHeapForTests(nullptr);
  char* s = nullptr;
  AssignHostString(&s, "Ошибка");
  EXPECT_EQ(HostStringRefCount(s), 1);
  EXPECT_EQ(HostStringLength(s), 6);
  ReleaseHostString(&s);
#ifndef _WIN32
  EXPECT_FALSE(SharedHeapIsHost());
#endif
}

#if defined(_WIN32) && defined(ZV_BORLNDMM_STANDIN)
// With the host's shared memory manager loaded, strings come from it and go back to it.
TEST(SharedHeap, BindsTheHostsMemoryManagerWhenLoaded) {
  std::string path = ZV_BORLNDMM_STANDIN;
  if (!path.empty() && path[0] == '/') {  // a Unix path under Wine: drive Z: is the root
    for (char& ch : path)
      if (ch == '/') ch = '\\';
    path = "Z:" + path;
  }
  HMODULE mm = LoadLibraryA(path.c_str());
  ASSERT_NE(mm, nullptr) << path;
  using CountsFn = void(__stdcall*)(int32_t*, int32_t*, int32_t*);
  auto counts = reinterpret_cast<CountsFn>(reinterpret_cast<void*>(GetProcAddress(mm, "StandinCounts")));
  ASSERT_NE(counts, nullptr);
  UseSharedHeapForTests(nullptr);
  EXPECT_TRUE(SharedHeapIsHost());
  int32_t gets = 0, frees = 0, lastSize = 0;
  char* s = nullptr;
  AssignHostString(&s, "Ошибка ФР");
  counts(&gets, &frees, &lastSize);
  EXPECT_EQ(gets, 1);
  EXPECT_EQ(lastSize, 8 + 9 + 1);  // the size arrived in the register the manager reads
  AssignHostString(&s, "");
  counts(&gets, &frees, &lastSize);
  EXPECT_EQ(frees, 1);
  FreeLibrary(mm);
  UseSharedHeapForTests(nullptr);
  EXPECT_FALSE(SharedHeapIsHost());
}
#endif

}  // namespace
}  // namespace zplat
