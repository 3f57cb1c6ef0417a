// Several runners call plug-in functions at once while the interface thread reloads the
// plug-ins: every call sees its own parameters and a clean result buffer, and a reload
// waits for the calls under way.
#include <map>

#include "plugin_fixture.h"

namespace kestrix::testing {
namespace {

constexpr int kRunners = 4;
constexpr int kCalls = 60;

std::string TextOf(int runner) {
  return "runner" + std::to_string(runner) + "text";
}

// Each runner calls Slow with its own text and shows every answer that is not that text.
std::vector<std::string> CallingScript(int runner) {
  return {
      "for #i 1 " + std::to_string(kCalls),
      "  set $r tools.slow (" + TextOf(runner) + ")",
      "  if $r <> " + TextOf(runner),
      "    msg $r",
      "  end_if",
      "end_for",
      "end_script",
  };
}

bool AnyRunning(EngineHarness& harness) {
  for (int slot = 1; slot <= kRunners; ++slot) {
    TScanThread& r = harness.Runner(slot);
    if (r.Running() || r.suspension().Where() != SuspendPoint::Idle) return true;
  }
  return false;
}

TEST_F(PluginTest, CallsOfSeveralRunnersAndReloadsKeepApart) {
  Install(KESTRIX_TEST_PLUGIN, PluginFile("tools"));
  Load();
  for (int slot = 1; slot <= kRunners; ++slot) {
    harness.Runner(slot);
    ASSERT_TRUE(harness.Start(CallingScript(slot), slot));
  }
  // Reloads from this thread, as the interface thread serves pluginreload, for as long as
  // the scripts call.
  int loads = 1;
  const bool ended = Eventually([&] {
    Load();
    ++loads;
    return !AnyRunning(harness);
  });
  ASSERT_TRUE(ended);
  // A call that met the plug-in unloaded keeps its name as written; any other answer
  // would be another call's text or a result buffer that was not cleared.
  for (const HostEvent& event : harness.host.Events()) {
    if (event.step != "message_box") continue;
    EXPECT_EQ(event.text, "tools.slow (" + TextOf(std::stoi(event.script)) + ")");
  }
  // Every load was matched by exactly one unload.
  manager.UnloadPlugins();
  std::vector<std::string> log = PluginLog();
  EXPECT_EQ(std::count(log.begin(), log.end(), "init 2.19 4242 0"), loads);
  EXPECT_EQ(std::count(log.begin(), log.end(), "done 0"), loads);
}

}  // namespace
}  // namespace kestrix::testing
