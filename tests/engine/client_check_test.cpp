// The check before each line that the work window's process still answers.
#include <gtest/gtest.h>

#include "base/message_catalog.h"
#include "engine_harness.h"

namespace kestrix::testing {
namespace {

// Describes a simulated desktop as JSON, on which the tests start a script and watch the check of
// its work window's process. The shared pid 4242 ties the window to its process, and the idle
// text, put in unescaped, decides how that process answers. An answering client lets the script
// end, while others pause it with a message.
std::string ClientScenario(const std::string& idle) {
  return R"({"windows": [{"handle": 1001, "class": "Ultima Online", "title": "Ultima Online",
               "pid": 4242, "rect": [0, 0, 800, 600], "client": [0, 0, 800, 600]}],
             "processes": [{"pid": 4242, "name": "client.exe", "idle": ")" +
         idle + R"("}]})";
}

class ClientCheckTest : public ::testing::Test {
 protected:
  void SetUp() override { MessageCatalog::SetLanguageBase(kLanguageEnglish); }
  void TearDown() override { MessageCatalog::SetLanguageBase(kLanguageBuiltIn); }
};

TEST_F(ClientCheckTest, StartBindsTheGameClientWindow) {
  EngineHarness h(true, ClientScenario("idle"));
  ASSERT_TRUE(h.Start({"end_script"}));
  ASSERT_TRUE(h.WaitIdle());
  EXPECT_EQ(h.Runner().WorkWindow, 1001u);
  EXPECT_EQ(h.Runner().WorkProcessId, 4242u);
  ASSERT_NE(h.Runner().WorkProcess(), nullptr);
  EXPECT_EQ(h.Runner().WorkProcess()->Access(), 0x438u);
}

TEST_F(ClientCheckTest, IdleClientPasses) {
  EngineHarness h(true, ClientScenario("idle"));
  h.options.pauseOnClientClose = true;
  ASSERT_TRUE(h.Start({"end_script"}));
  ASSERT_TRUE(h.WaitIdle());
  EXPECT_TRUE(h.host.Texts("message_box").empty());
}

TEST_F(ClientCheckTest, ClientThatDoesNotAnswerPausesOnTheSameLine) {
  struct Case {
    std::string scenario;
    std::string message;
  };
  const Case cases[] = {
      {ClientScenario("timeout"), "Client sooner dead, than alive..."},
      {ClientScenario("dead"), "Cliend dead..."},
      {"{}", "Cliend dead..."},  // no work process at all
  };
  for (const Case& c : cases) {
    EngineHarness h(true, c.scenario);
    h.options.pauseOnClientClose = true;
    ASSERT_TRUE(h.Start({"", "end_script"}));
    ASSERT_TRUE(h.WaitPausedSuspended()) << c.message;
    TScanThread& r = h.Runner();
    EXPECT_EQ(h.host.Texts("message_box"), std::vector<std::string>{c.message});
    // Every resume meets the same check on the same line again.
    h.controls.caretLine = r.LineIndex;
    EXPECT_EQ(r.LineIndex, 1);
    uint64_t waits = r.suspension().WaitsEntered();
    ReleasePauseRunner(r, h.controls);
    ASSERT_TRUE(Eventually([&] {
      return r.suspension().WaitsEntered() > waits &&
             r.suspension().Where() == SuspendPoint::Paused;
    }));
    EXPECT_EQ(h.host.Texts("message_box").size(), 2u);
    EXPECT_TRUE(r.Running()) << "end_script never ran";
  }
}

}  // namespace
}  // namespace kestrix::testing
