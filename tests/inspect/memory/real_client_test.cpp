// The game client's words against a real process that holds a client's memory at a
// version's own addresses: a script reads the character and writes the last target.
#include <gtest/gtest.h>

#include "engine_harness.h"
#include "inspect/memory/client_words.h"
#include "memory_child.h"
#include "posix_memory_desktop.h"

namespace kestrix::testing {
namespace {

using Lines = std::vector<std::string>;

// Has to agree with the version text passed to the child, since the addresses the words use depend
// on it.
constexpr int kVersion = 17;

sim::Scenario ClientWindowOf(uint32_t pid) {
  std::string json = R"({"windows": [{"handle": 1001, "class": "Ultima Online", "pid": )" +
                     std::to_string(pid) + "}]}";
  return sim::ParseScenario(json).scenario;
}

TEST(RealClientTest, AScriptReadsTheCharacterAndWritesTheLastTarget) {
  MemoryChild child(KESTRIX_CLIENT_CHILD, "17");
  ASSERT_TRUE(child.Started()) << "the client child did not start or could not map its memory";
  VirtualClock clock;
  PosixMemoryDesktop desktop{ClientWindowOf(child.Pid()), clock};
  RecordingHost host;
  RunnerOptions options;
  options.SetLineDelayText("0");
  options.clientVersion = kVersion;
  ValueEvaluator evaluator;
  RegisterClientWords(evaluator);
  SetTargets targets;
  // Reading and writing a client word are registered apart: the evaluator serves the msg lines,
  // this table the set line.
  RegisterClientSetTargets(targets);
  CommandHandlers commands = DefaultCommandHandlers();
  RunnerEnvironment environment{desktop, host, options, evaluator, commands};
  // Set before the runner table is built from the environment. It is a plain pointer, so targets
  // must outlive the runners.
  environment.setTargets = &targets;
  RunnerTable table{environment};
  TestControls controls;
  controls.lines = {"msg name hits coordx coordy coordz lastmsg", "set lasttarget 0x12345678",
                    "msg lasttarget", "end_script"};
  ASSERT_TRUE(StartRunner(table, 0, controls));
  TScanThread& r = table.Create(0);
  ASSERT_TRUE(
      Eventually([&] { return !r.Running() && r.suspension().Where() == SuspendPoint::Idle; }));
  // One box per msg line, the words joined by spaces. The hexadecimal 0x12345678 comes back as
  // decimal 305419896.
  EXPECT_EQ(host.Texts("message_box"), (Lines{"Hero 51 1500 1600 -5 You see: a dog", "305419896"}));
  // The child's own view of the written value, low byte first.
  EXPECT_EQ(child.Show(), "78563412");
  // Ends the runners before the locals go; controls, declared after the table, would be destroyed
  // before it.
  table.ShutdownAll();
}

}  // namespace
}  // namespace kestrix::testing
