// readmem, writemem and the module functions run as scripts through the real runner,
// against a real child process: the work window is a simulated one whose process is the
// child.
#include <gtest/gtest.h>

#include <sstream>

#include "engine_harness.h"
#include "inspect/memory/memory_commands.h"
#include "memory_child.h"
#include "posix_memory_desktop.h"

namespace kestrix::testing {
namespace {

using Lines = std::vector<std::string>;

// The window carries the real child's pid, which is how commands aimed at the work window reach
// the child's memory.
sim::Scenario ClientOf(uint32_t pid) {
  std::string json = R"({"windows": [{"handle": 1001, "class": "Ultima Online", "pid": )" +
                     std::to_string(pid) + "}]}";
  return sim::ParseScenario(json).scenario;
}

std::string Hex(uint64_t v) {
  std::ostringstream out;
  out << "0x" << std::hex << v;
  return out.str();
}

class RealChildScriptTest : public ::testing::Test {
 protected:
  RealChildScriptTest() {
    RegisterMemoryCommands(commands);
    RegisterMemoryFunctions(evaluator.words());
    options.SetLineDelayText("0");
  }
  // Stops the runners while the host, controls and desktop they use still exist; members are
  // destroyed only after this body.
  ~RealChildScriptTest() override { table.ShutdownAll(); }
  void SetUp() override { ASSERT_TRUE(child.Started()) << "the memory test child did not start"; }

  // The message boxes of one run of the script.
  Lines Run(Lines lines) {
    // Each script ends itself, so the wait below can finish.
    lines.push_back("end_script");
    controls.lines = std::move(lines);
    EXPECT_TRUE(StartRunner(table, 0, controls));
    TScanThread& r = table.Create(0);
    // Both conditions must hold before the boxes are read: the script is no longer running and its
    // thread has come to rest.
    EXPECT_TRUE(
        Eventually([&] { return !r.Running() && r.suspension().Where() == SuspendPoint::Idle; }));
    return host.Texts("message_box");
  }

  MemoryChild child;
  VirtualClock clock;
  // Takes the pid from child, so child must stay declared above it; members are built in the order
  // of declaration.
  PosixMemoryDesktop desktop{ClientOf(child.Pid()), clock};
  RecordingHost host;
  RunnerOptions options;
  ValueEvaluator evaluator;
  CommandHandlers commands = DefaultCommandHandlers();
  RunnerEnvironment environment{desktop, host, options, evaluator, commands};
  RunnerTable table{environment};
  TestControls controls;
};

TEST_F(RealChildScriptTest, ReadmemAndWritememRoundTripInTheChild) {
  std::string at = Hex(child.address);
  // 305419896 is 0x12345678. The first read comes before the write, the second after it, and #n
  // receives the 4 bytes written. The string read allows 20 characters but stops at the zero after
  // "child".
  Lines boxes = Run({"readmem #a " + at + " d", "writemem 305419896 " + at + " d #n",
                     "readmem #b " + at + " d", "readmem $s " + Hex(child.address + 16) + " s 20",
                     "msg #a #n #b $s"});
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "319951120 4 305419896 child");  // 0x13121110, then 0x12345678
  // The value lies in memory low byte first.
  EXPECT_EQ(child.Show().substr(0, 8), "78563412");
}

TEST_F(RealChildScriptTest, ModuleAddressesOfTheChild) {
  // With a module name, readmem takes an offset from that module's base. This one leads back to
  // the child's first known byte, 0x10, shown as 16.
  std::string offset = Hex(child.address - child.base);
  Lines boxes =
      Run({"set #base moduleaddress(kestrix_memory_child)",
           "readmem #v " + offset + " b kestrix_memory_child",
           "set #rel absoluteaddress2relative(kestrix_memory_child " +
               std::to_string(child.address) + ")",
           // by process id, which may lie above 32000 on Linux
           "set #byid moduleaddress(kestrix_memory_child " + std::to_string(child.Pid()) + ")",
           "msg #base #v #rel #byid"});
  // Fatal, because the next check indexes the first box.
  ASSERT_EQ(boxes.size(), 1u);
  std::string base = std::to_string(child.base);
  EXPECT_EQ(boxes[0], base + " 16 " + std::to_string(child.address - child.base) + " " + base);
}

}  // namespace
}  // namespace kestrix::testing
