// The soak: 99 scripts at once on the real clock for a while (KESTRIX_SOAK_SECONDS, 30 by
// default), reading and writing each other's variables through script references,
// pausing, resuming, stopping and starting each other, calling procedures and resetting
// timers. It checks what must hold however slow the machine is: no script reports an
// inconsistency or fails, every script ends when stopped, and the sanitizers stay quiet.
// It then leaves 99 scripts waiting an hour and prints what they cost: processor time,
// memory per runner, and how long a stop takes to reach each of them. These figures are
// printed, not checked, except against bounds no machine could miss by slowness.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine_harness.h"

namespace kestrix::testing {
namespace {

using namespace std::chrono_literals;
using SteadyTime = std::chrono::steady_clock;

constexpr int kWorkers = 80;       // slots 0 to 79
constexpr int kControllers = 16;   // slots 80 to 95, each over five workers
constexpr int kEnder = 96;         // a script that ends by itself
constexpr int kEnderStarter = 97;  // starts it and waits for its end, again and again
constexpr int kSleeper = 98;       // waits an hour
constexpr int kScripts = 99;

// Counts what the scripts tell the user: in this soak any message is a failure.
class SoakHost : public SilentHost {
 public:
  void ShowMessageBox(TScanThread& r, const std::string&, const std::string& text) override {
    Keep(r, text);
  }
  void ShowTabHint(TScanThread& r, const std::string& text) override { Keep(r, text); }
  std::vector<std::string> Messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
  }

 private:
  void Keep(TScanThread& r, const std::string& text) {
    std::lock_guard lock(mutex_);
    if (messages_.size() < 20) messages_.push_back(r.ScriptName + ": " + text);
  }
  mutable std::mutex mutex_;
  std::vector<std::string> messages_;
};

std::vector<std::string> WorkerScript(int slot) {
  const std::string peer = std::to_string((slot + 1) % kWorkers);
  std::vector<std::string> lines = {
      "set #n #n + 1",
      "set #copy #n",
      "if #copy <> #n",
      "  msg inconsistent #n #copy",
      "end_if",
      "set $peer #n." + peer,
      "set $note." + peer + " from " + std::to_string(slot),
      "set %cells [3 3] " + std::to_string(slot),
      "set $cell %cells." + peer + " [2 2]",
      "if timer1 > 50",
      "  set timer1",
      "end_if",
      "set timer2." + peer,
      "wait 50",
  };
  if (slot % 4 == 0) {
    lines.insert(lines.end(), {"call bump #n", "if $bump <> #n", "  msg procedure lost #n",
                               "end_if", "proc bump #v", "set $result #v", "wait 1", "end_proc"});
  }
  return lines;
}

std::vector<std::string> ControllerScript(int slot) {
  const int first = (slot - kWorkers) * 5;
  return {
      "for #t " + std::to_string(first) + " " + std::to_string(first + 4),
      "  pause_script #t",
      "  wait 20",
      "  resume_script #t",
      "  wait 20",
      "  stop_script #t",
      "  wait 10",
      "  start_script #t",
      "end_for",
  };
}

std::vector<std::string> ScriptOf(int slot) {
  if (slot < kWorkers) return WorkerScript(slot);
  if (slot < kWorkers + kControllers) return ControllerScript(slot);
  if (slot == kEnder) return {"set #x 1", "wait 20", "end_script"};
  if (slot == kEnderStarter) return {"start_script " + std::to_string(kEnder) + " wait", "wait 1"};
  return {"wait 1hour"};
}

int SoakSeconds() {
  const char* text = std::getenv("KESTRIX_SOAK_SECONDS");
  const int seconds = text ? std::atoi(text) : 0;
  return seconds > 0 ? seconds : 30;
}

// Resident memory of the process, in bytes.
long ResidentBytes() {
  long pages = 0, resident = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

double ProcessorSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

bool IdleNow(TScanThread& r) {
  return !r.Running() && r.suspension().Where() == SuspendPoint::Idle;
}

class Soak {
 public:
  Soak() : environment_{desktop_, host, options_, evaluator_, commands_}, table(environment_) {
    options_.SetLineDelayText("0");
  }
  ~Soak() { table.ShutdownAll(); }

  // Started as the Start button starts a tab, then moved to the background: only one
  // tab is shown at a time, and a shown script's countdown would wake its waits.
  void Start(int slot, std::vector<std::string> lines) {
    NoWindowControls controls(std::move(lines), "0");
    ASSERT_TRUE(StartRunner(table, slot, controls)) << slot;
    table.At(slot)->ShownInEditor = false;
  }
  // The scripts that start others first: a worker stopped before them could be started
  // again.
  bool StopAll(std::chrono::seconds limit) {
    return StopSlots(kWorkers, kScripts, limit) && StopSlots(0, kWorkers, limit);
  }

  // The scripts that are not idle, with their state, for a failure's message.
  std::string Busy() {
    std::string text;
    for (int slot = 0; slot < kScripts; ++slot) {
      TScanThread& r = *table.At(slot);
      if (IdleNow(r)) continue;
      text += " " + std::to_string(slot) + "(running " + std::to_string(r.Running()) + " paused " +
              std::to_string(r.Paused()) + " stop " + std::to_string(r.StopRequested()) + " line " +
              std::to_string(r.LineIndex) + " at " +
              std::to_string(static_cast<int>(r.suspension().Where())) + ")";
    }
    return text;
  }

  SoakHost host;

 private:
  bool StopSlots(int first, int end, std::chrono::seconds limit) {
    NoWindowControls controls({}, "0");
    for (int slot = first; slot < end; ++slot) StopRunner(*table.At(slot), controls);
    return Eventually(
        [&] {
          for (int slot = first; slot < end; ++slot) {
            if (!IdleNow(*table.At(slot))) return false;
          }
          return true;
        },
        limit);
  }

  sim::SimDesktop desktop_{sim::ParseScenario("{}").scenario, SystemClock()};
  RunnerOptions options_;
  ValueEvaluator evaluator_;
  CommandHandlers commands_ = DefaultCommandHandlers();
  RunnerEnvironment environment_;

 public:
  RunnerTable table;
};

TEST(Soak, NinetyNineScriptsControlEachOtherAndThenWaitForNothing) {
  Soak soak;
  const long before = ResidentBytes();
  // Every slot has its runner before the first script looks at its neighbour's.
  for (int slot = 0; slot < kScripts; ++slot) soak.table.Create(slot);
  for (int slot = 0; slot < kScripts; ++slot) soak.Start(slot, ScriptOf(slot));
  const long perRunner = (ResidentBytes() - before) / kScripts;
  const int seconds = SoakSeconds();
  std::printf("soak: 99 scripts for %d s\n", seconds);
  std::this_thread::sleep_for(std::chrono::seconds(seconds));

  ASSERT_TRUE(soak.StopAll(120s)) << "every script ends when stopped; not idle:" << soak.Busy();
  EXPECT_EQ(soak.host.Messages(), std::vector<std::string>{}) << "no script reported anything";
  for (int slot = 0; slot < kScripts; ++slot) {
    EXPECT_FALSE(soak.table.At(slot)->EndedWithError()) << slot;
  }

  // 99 idle scripts: each waits an hour.
  for (int slot = 0; slot < kScripts; ++slot) soak.Start(slot, {"wait 1hour"});
  std::this_thread::sleep_for(1s);
  const double cpuStart = ProcessorSeconds();
  const auto wallStart = SteadyTime::now();
  std::this_thread::sleep_for(3s);
  const double wall = std::chrono::duration<double>(SteadyTime::now() - wallStart).count();
  const double idleCorePercent = 100.0 * (ProcessorSeconds() - cpuStart) / wall;

  std::vector<double> latencies;
  NoWindowControls controls({}, "0");
  for (int slot = 0; slot < kScripts; ++slot) {
    TScanThread& r = *soak.table.At(slot);
    const auto stopped = SteadyTime::now();
    StopRunner(r, controls);
    while (!IdleNow(r)) {
      ASSERT_LT(SteadyTime::now() - stopped, 60s) << "script " << slot << " ends when stopped";
      std::this_thread::sleep_for(20us);
    }
    latencies.push_back(
        std::chrono::duration<double, std::milli>(SteadyTime::now() - stopped).count());
  }
  std::sort(latencies.begin(), latencies.end());
  std::printf("soak: processor time of 99 idle scripts: %.2f %% of one core\n", idleCorePercent);
  std::printf("soak: stop latency: median %.2f ms, maximum %.2f ms\n",
              latencies[latencies.size() / 2], latencies.back());
  std::printf("soak: memory per runner: %ld KiB\n", perRunner / 1024);
  // Idle scripts that polled would cost more than a whole core between them.
  EXPECT_LT(idleCorePercent, 50.0);
}

}  // namespace
}  // namespace kestrix::testing
