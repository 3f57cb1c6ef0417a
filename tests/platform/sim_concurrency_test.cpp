// Several threads acting on one simulated desktop at once.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "sim_test_support.h"

namespace kestrix::sim {
namespace {

// The trace is read back only after every thread has joined, so nothing still writes to the stream
// that Lines() parses. The lambda takes id by value because the loop variable changes while
// earlier threads run.
TEST(SimConcurrencyTest, ThreadsPostingAtOnceWriteWholeLinesInTheirOrder) {
  constexpr int kThreads = 8, kPerThread = 300;
  testing::TracedDesktop t(R"({"windows": [{"handle": 1, "rect": [0, 0, 50, 50]}]})");
  std::vector<std::thread> threads;
  for (int id = 0; id < kThreads; ++id) {
    threads.emplace_back([&, id] {
      for (int i = 0; i < kPerThread; ++i) {
        t.desktop.PostMessage(1, 0x200, static_cast<uint64_t>(id), i);
        t.desktop.SetCursorPos(id, i);  // state changes interleave with the trace
        platform::Image img;
        t.desktop.CaptureScreen({0, 0, 8, 8}, img);
      }
    });
  }
  for (std::thread& th : threads) th.join();

  std::vector<int> next(kThreads, 0);
  int posts = 0;
  for (const nlohmann::json& line : t.Lines()) {  // each line parses on its own
    if (line["op"] != "post") continue;
    int id = line["wparam"].get<int>();
    // Only the order within one thread is fixed; threads may mix freely. After posts 0 and 1 of
    // thread 3, next[3] is 2, so a lost, repeated or swapped line stops the test here.
    ASSERT_EQ(line["lparam"].get<int>(), next[id]) << "thread " << id << " out of order";
    ++next[id];
    ++posts;
  }
  EXPECT_EQ(posts, kThreads * kPerThread);
}

TEST(SimConcurrencyTest, OneNamedLockHolderAtATime) {
  SimDesktop d{Scenario{}};
  std::atomic<int> inside{0}, overlaps{0}, entries{0};
  std::vector<std::thread> threads;
  for (int id = 0; id < 6; ++id) {
    threads.emplace_back([&] {
      for (int i = 0; i < 500; ++i) {
        auto lock = d.TryLockNamed("shared");
        // A refused attempt is skipped, not retried, so entries may end well below 3000 and the
        // test asks only for more than zero.
        if (!lock) continue;
        // fetch_add returns the value before the addition: 0 for a sole holder, more if another
        // thread is inside. The lock lives until the iteration ends, so fetch_sub runs before its
        // release.
        if (inside.fetch_add(1) != 0) overlaps.fetch_add(1);
        entries.fetch_add(1);
        inside.fetch_sub(1);
      }
    });
  }
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(overlaps.load(), 0);
  EXPECT_GT(entries.load(), 0);
}

}  // namespace
}  // namespace kestrix::sim
