// Suspension and resumption between real threads: no resume is ever lost.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/suspension.h"
#include "engine_harness.h"

namespace kestrix::testing {
namespace {

// A waiter that decides to suspend on a flag, and a waker that clears the flag and
// resumes, racing each other thousands of times: a lost resume would hang the waiter.
TEST(SuspensionTest, ResumeSentOnTheWayIntoTheWaitIsNotLost) {
  Suspension suspension;
  std::atomic<bool> mustWait{false};
  std::atomic<int> rounds{0};
  constexpr int kRounds = 20000;
  std::thread waiter([&] {
    for (int i = 0; i < kRounds; ++i) {
      auto ticket = suspension.Take();
      if (mustWait) suspension.Wait(ticket, SuspendPoint::Paused);
      // Hand the next round to the waker.
      while (mustWait) std::this_thread::yield();
      rounds = i + 1;
      mustWait = true;
    }
  });
  for (int i = 0; i < kRounds; ++i) {
    while (!mustWait) std::this_thread::yield();
    mustWait = false;
    suspension.Resume();
  }
  waiter.join();
  EXPECT_EQ(rounds, kRounds);
}

TEST(SuspensionTest, ResumeBeforeTheTicketDoesNotCancelALaterWait) {
  Suspension suspension;
  suspension.Resume();
  auto ticket = suspension.Take();
  std::atomic<bool> woke{false};
  std::thread waiter([&] {
    suspension.Wait(ticket, SuspendPoint::Idle);
    woke = true;
  });
  ASSERT_TRUE(Eventually([&] { return suspension.Where() == SuspendPoint::Idle; }));
  EXPECT_FALSE(woke);
  suspension.Resume();
  waiter.join();
  EXPECT_TRUE(woke);
}

// Pause and release from another thread while a script runs flat out: every pause is
// reached and every release continues the script.
TEST(RunnerConcurrencyTest, PauseAndReleaseStress) {
  EngineHarness h;
  ASSERT_TRUE(h.Start({"", ":a", "", ":b"}));
  TScanThread& r = h.Runner();
  for (int i = 0; i < 300; ++i) {
    PauseRunner(r);
    ASSERT_TRUE(h.WaitPausedSuspended()) << "round " << i;
    h.controls.caretLine = i % 4;
    ReleasePauseRunner(r, h.controls);
  }
  StopRunner(r, h.controls);
  EXPECT_TRUE(h.WaitIdle());
}

// Several scripts start, stop and restart at once on their own threads.
TEST(RunnerConcurrencyTest, ManyRunnersStartAndStop) {
  EngineHarness h;
  for (int round = 0; round < 20; ++round) {
    for (int slot = 0; slot < 8; ++slot) {
      h.controls.lines = {"", ":x", "wait 5"};
      ASSERT_TRUE(StartRunner(h.table, slot, h.controls));
    }
    for (int slot = 0; slot < 8; ++slot) StopRunner(h.Runner(slot), h.controls);
    for (int slot = 0; slot < 8; ++slot) ASSERT_TRUE(h.WaitIdle(slot)) << slot;
  }
}

// Starting a paused script stops it first and starts it afresh, with new variables.
TEST(RunnerConcurrencyTest, StartOfAPausedScriptBeginsAfresh) {
  ClearRecords();
  EngineHarness h;
  AddTestCommands(h);
  ASSERT_TRUE(h.Start({"say"}));
  ASSERT_TRUE(Eventually([] { return Recorded().size() >= 3; }));
  PauseRunner(h.Runner());
  ASSERT_TRUE(h.WaitPausedSuspended());
  ASSERT_GE(RecordedCounts().back(), 3);
  ClearRecords();
  ASSERT_TRUE(h.Start({"say", "end_script"}));
  ASSERT_TRUE(h.WaitIdle());
  EXPECT_EQ(RecordedCounts(), std::vector<int64_t>{1});
  EXPECT_FALSE(h.Runner().Paused());
}

// A counting loop on the prepared line path while other threads read the control flags,
// set the line delay and the work process and replace the lines, and a second script
// reads and writes the counter through a script reference: the loop still ends, and no
// line fails.
TEST(RunnerConcurrencyTest, PreparedLinesRunWhileOthersReadAndWrite) {
  EngineHarness h;
  // Script 0 keeps its variables until script 1, which reads them, says it is done.
  const std::vector<std::string> loop = {"set #done 0",   "set #i 0",  "while #i < 20000",
                                         "set #i #i + 1", "end_while", "while #done = 0",
                                         "end_while",     "end_script"};
  ASSERT_TRUE(h.Start(loop));
  TScanThread& r = h.Runner();
  h.controls.lines = {"while #i.0 < 1", "end_while",         "set #n 0",      "while #n < 500",
                      "set #seen #i.0", "set #i.0 #i.0 + 0", "set #n #n + 1", "end_while",
                      "set #done.0 1",  "end_script"};
  ASSERT_TRUE(StartRunner(h.table, 1, h.controls));
  std::atomic<bool> done{false};
  std::thread reader([&] {
    int64_t sum = 0;
    for (int round = 0; !done; ++round) {
      sum += r.LineIndex + r.Running() + r.Paused() + r.StopRequested() +
             static_cast<int>(r.suspension().Where());
      r.LineDelay.Set("0");
      r.SetWorkProcess(nullptr);
      if (round % 64 == 0) r.SetLines(loop);
      std::this_thread::yield();
    }
    EXPECT_GE(sum, 0);
  });
  EXPECT_TRUE(h.WaitIdle(0));
  EXPECT_TRUE(h.WaitIdle(1));
  done = true;
  reader.join();
  for (const std::string& text : h.host.Texts("message_box")) ADD_FAILURE() << text;
}

// The real clock, counting how often a runner slept on it.
class CountingClock : public Clock {
 public:
  uint64_t NowMs() override { return SystemClock().NowMs(); }
  void SleepMs(uint32_t ms) override {
    ++sleeps;
    SystemClock().SleepMs(ms);
  }
  void YieldOnce() override { SystemClock().YieldOnce(); }
  void WaitUntil(std::condition_variable& changed, std::unique_lock<std::mutex>& lock,
                 uint64_t deadlineMs, const std::function<bool()>& done) override {
    ++sleeps;
    SystemClock().WaitUntil(changed, lock, deadlineMs, done);
  }
  std::atomic<int> sleeps{0};
};

// A script waiting an hour, and a caller waiting for such a procedure, sleep until they
// are woken: however long the test looks, they do not wake by themselves. A stop ends
// the wait at once (the script goes idle long before the hour is up).
TEST(RunnerWaitTest, LongWaitsSleepUntilAStopWakesThem) {
  struct Case {
    std::vector<std::string> script;
    // A wait: its first 1 ms sleep, then the sleep until woken; a caller: only the
    // sleep until its procedure's end or a stop wakes it.
    int sleepsOnTheWayIn;
  };
  const Case cases[] = {
      {{"wait 1hour"}, 2},
      {{"call nap", "end_script", "proc nap", "wait 1hour", "end_proc"}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script[0]);
    CountingClock clock;
    EngineHarness h(clock, "{}");
    h.options.showRemainingWait = false;  // the countdown of the shown script wakes it
    ASSERT_TRUE(h.Start(c.script));
    ASSERT_TRUE(Eventually([&] { return clock.sleeps >= c.sleepsOnTheWayIn; })) << clock.sleeps;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(clock.sleeps, c.sleepsOnTheWayIn) << "the waits woke by themselves";
    StopRunner(h.Runner(), h.controls);
    EXPECT_TRUE(h.WaitIdle());
  }
}

// A pause during a long wait does not end it; the stop that follows does.
TEST(RunnerWaitTest, APauseWakesTheWaitWithoutEndingIt) {
  CountingClock clock;
  EngineHarness h(clock, "{}");
  h.options.showRemainingWait = false;
  ASSERT_TRUE(h.Start({"wait 1hour", "set #after 1"}));
  TScanThread& r = h.Runner();
  ASSERT_TRUE(Eventually([&] { return clock.sleeps >= 2; })) << "in the wait";
  PauseRunner(r);
  // A pause that ended the wait would have the runner paused at the next line by now.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(r.LineIndex, 0) << "still in the wait";
  EXPECT_NE(r.suspension().Where(), SuspendPoint::Paused);
  StopRunner(r, h.controls);
  EXPECT_TRUE(h.WaitIdle());
}

// One script starts another that never ran, while this thread asks whether that runner
// was ever started: the question and the start do not race.
TEST(RunnerConcurrencyTest, AskingWhetherARunnerStartedRacesNoStartOfIt) {
  for (int round = 0; round < 20; ++round) {
    EngineHarness h;
    h.Runner(1).SetLines({"end_script"});
    ASSERT_TRUE(h.Start({"start_script 1", "end_script"}));
    ASSERT_TRUE(Eventually([&] { return h.Runner(1).EverStarted(); }));
    EXPECT_TRUE(h.WaitIdle(0));
    EXPECT_TRUE(h.WaitIdle(1));
  }
}

// At shutdown a script still writes into another script's variables: every runner ends
// before any is freed, so no write reaches a freed runner.
TEST(RunnerConcurrencyTest, ShutdownEndsEveryRunnerBeforeFreeingAny) {
  for (int round = 0; round < 10; ++round) {
    EngineHarness h(false);
    h.controls.lines = {"wait 10"};
    ASSERT_TRUE(StartRunner(h.table, 0, h.controls));
    h.controls.lines = {"set #v.0 #v.0", "set #v.0 1", "set %a.0 [2 2] x"};
    ASSERT_TRUE(StartRunner(h.table, 1, h.controls));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    h.table.ShutdownAll();
    EXPECT_EQ(h.table.At(0), nullptr);
  }
}

}  // namespace
}  // namespace kestrix::testing
