// Shared base state used from several runner threads at once: the virtual clock and the
// message catalog. Run under ThreadSanitizer these catch missing synchronisation.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "base/clock.h"
#include "base/message_catalog.h"

namespace kestrix {
namespace {

TEST(VirtualClockThreads, EverySleepOfEveryThreadCounts) {
  VirtualClock clock;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&clock] {
      for (int i = 0; i < 1000; ++i) clock.SleepMs(3);
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(clock.NowMs(), 4u * 1000u * 3u);
}

TEST(VirtualClockThreads, AWaiterSeesTimeThatAnotherThreadAdvances) {
  VirtualClock clock;
  std::thread sleeper([&clock] {
    for (int i = 0; i < 100; ++i) clock.SleepMs(10);
  });
  // Polls as a runner's wait does; it ends only because the other thread moves time on.
  while (clock.NowMs() < 1000) clock.YieldOnce();
  sleeper.join();
  EXPECT_EQ(clock.NowMs(), 1000u);
}

TEST(MessageCatalogThreads, ReadersWhileTextsAreAddedAndTheLanguageChanges) {
  MessageCatalog::SetLanguageBase(kLanguageBuiltIn);
  const std::string builtIn = MessageCatalog::Text(425);
  MessageCatalog::SetLanguageBase(kLanguageEnglish);
  const std::string english = MessageCatalog::Text(425);
  ASSERT_NE(builtIn, english);

  std::atomic<bool> done{false};
  std::atomic<int> wrong{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 3; ++t) {
    readers.emplace_back([&] {
      while (!done.load()) {
        std::string text = MessageCatalog::Text(425);
        if (text != builtIn && text != english) ++wrong;
      }
    });
  }
  for (int i = 0; i < 200; ++i) {
    MessageCatalog::AddTexts(kLanguageGerman, {{950 + i % 10, "text"}});
    MessageCatalog::SetLanguageBase(i % 2 ? kLanguageEnglish : kLanguageBuiltIn);
  }
  done = true;
  for (auto& t : readers) t.join();
  MessageCatalog::SetLanguageBase(kLanguageBuiltIn);
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace kestrix
