// One object per thread, destroyed as its thread ends, while its memory is still its own.
#include "base/per_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace kestrix {
namespace {

std::atomic<int> destroyed{0}, destroyedOverwritten{0};

// Its destructor tells whether the object's memory was freed or reused before it ran.
struct Marked {
  static constexpr unsigned kMark = 0xC0FFEEu;
  unsigned mark = kMark;
  std::vector<int> values = std::vector<int>(16, 7);
  ~Marked() {
    ++destroyed;
    if (mark != kMark || values.size() != 16 || values[15] != 7) ++destroyedOverwritten;
    mark = 0;
  }
};

TEST(PerThreadTest, EachThreadHasItsOwnObjectDestroyedIntactWhenItEnds) {
  static PerThread<Marked> objects;
  Marked& mine = objects.Get();
  EXPECT_EQ(&objects.Get(), &mine) << "the same object on every use";
  mine.values[0] = 1;
  const int before = destroyed.load();
  constexpr int kRounds = 25, kThreads = 4;
  std::atomic<int> sharedObjects{0};
  for (int round = 0; round < kRounds; ++round) {
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        Marked& own = objects.Get();
        if (own.values[0] != 7) ++sharedObjects;  // set by another thread
        own.values[0] = t + 10;
        // Memory taken and given back after the first use, as a thread's later work does.
        std::vector<char> later(64, 'x');
      });
    }
    for (std::thread& thread : threads) thread.join();
  }
  EXPECT_EQ(sharedObjects.load(), 0);
  EXPECT_EQ(destroyed.load() - before, kRounds * kThreads);
  EXPECT_EQ(destroyedOverwritten.load(), 0);
  EXPECT_EQ(mine.values[0], 1) << "the other threads' objects were others";
}

}  // namespace
}  // namespace kestrix
