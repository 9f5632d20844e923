#include "platform/Mutex.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "platform/Thread.h"

namespace {

template <typename M>
bool FreeForAnotherThread(M& m) {
  bool free = false;
  zplat::Thread other([&] {
    if (m.try_lock()) {
      free = true;
      m.unlock();
    }
  });
  other.join();
  return free;
}

TEST(Mutex, HeldByOneThreadIsRefusedToAnother) {
  zplat::Mutex m;
  EXPECT_TRUE(FreeForAnotherThread(m));
  {
    std::lock_guard<zplat::Mutex> hold(m);
    EXPECT_FALSE(FreeForAnotherThread(m));
  }
  EXPECT_TRUE(FreeForAnotherThread(m));
}

TEST(Mutex, RecursiveOneIsTakenAgainByItsHolder) {
  zplat::RecursiveMutex m;
  std::lock_guard<zplat::RecursiveMutex> outer(m);
  EXPECT_TRUE(m.try_lock());
  m.unlock();
  EXPECT_FALSE(FreeForAnotherThread(m));
}

TEST(Thread, CountsOfManyThreadsAllArrive) {
  zplat::Mutex m;
  int count = 0;
  {
    std::vector<zplat::Thread> threads;
    for (int i = 0; i < 8; ++i)
      threads.emplace_back([&] {
        for (int k = 0; k < 1000; ++k) {
          std::lock_guard<zplat::Mutex> hold(m);
          ++count;
        }
      });
    for (zplat::Thread& t : threads) t.join();
  }
  EXPECT_EQ(count, 8000);
}

}  // namespace
