// The application model without a window: its announcements, the start request it
// makes of a slot, and the settings it holds going in and out.
#include "app/app_model.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "app/settings_ini.h"

namespace kestrix {
namespace {

TEST(AppModelTest, ChangesAreAnnouncedOnceAndUnchangedValuesNotAtAll) {
  AppModel model;
  std::vector<std::pair<ModelChange, int>> heard;
  // Announcements are kept in order with their slot; a change that belongs to no slot arrives with
  // -1.
  const int token = model.Subscribe([&](ModelChange c, int slot) { heard.emplace_back(c, slot); });
  model.SetDefaultLineDelay("250");
  model.SetDefaultLineDelay("250");
  model.ChangeSlot(7, [](ScriptSlot& s) { s.stepMode = true; });
  // The announcement must come once although the value asked for is not the value stored.
  model.SetScriptPriority(9);  // clamped to 3
  model.SetButtons(RunButtons{true, true, false});
  model.SetButtons(RunButtons{true, true, false});
  const std::vector<std::pair<ModelChange, int>> want = {{ModelChange::DefaultLineDelay, -1},
                                                         {ModelChange::Slot, 7},
                                                         {ModelChange::ScriptPriority, -1},
                                                         {ModelChange::RunButtons, -1}};
  EXPECT_EQ(heard, want);
  EXPECT_EQ(model.ScriptPriority(), 3);
  model.Unsubscribe(token);
  // 250 to 10 is a real change, so silence here can come only from the unsubscribing.
  model.SetDefaultLineDelay("10");
  EXPECT_EQ(heard.size(), want.size()) << "nothing after unsubscribing";
}

TEST(AppModelTest, AStartRequestCarriesTheSlotsDelayAndStepMode) {
  AppModel model;
  model.ResetSlot(4, "1s");
  // The step mode is set after the reset, because a reset slot starts without it, as the last
  // check of slot 4 shows.
  model.ChangeSlot(4, [](ScriptSlot& s) { s.stepMode = true; });
  RunRequest request = model.StartRequest(4, {"set #a 1"});
  EXPECT_EQ(request.lines, std::vector<std::string>{"set #a 1"});
  EXPECT_EQ(request.lineDelay, "1s");
  EXPECT_TRUE(request.stepMode);
  // The delay must travel with the slot: number 5 now answers "1s", though it was never given a
  // delay itself.
  model.MoveSlot(4, 5);
  EXPECT_EQ(model.StartRequest(5, {"x"}).lineDelay, "1s");
  EXPECT_FALSE(model.StartRequest(4, {"x"}).stepMode) << "the old number starts afresh";
}

TEST(AppModelTest, TheSettingsItHoldsGoInAndComeBack) {
  // The settings come from ini text in memory, so the test also covers the way from the file's key
  // names to the model's options.
  const Settings read = LoadSettings(
      TMyMemIniFile::FromText("[Script]\nScriptDelayDef=333\nScriptPriority=1\nSaveScriptsOnRun=1\n"
                              "[Kestrix]\nShowRuningScript=1\n"),
      nullptr);
  AppModel model;
  MouseOptions mouse;
  model.ApplySettings(read, mouse);
  EXPECT_EQ(model.DefaultLineDelay(), "333");
  EXPECT_EQ(model.ScriptPriority(), 1);
  EXPECT_TRUE(model.options().saveScriptsOnRun);
  EXPECT_TRUE(model.options().showRunningScripts);
  model.SetDefaultLineDelay("50");
  model.SetScriptPriority(0);
  // Collecting writes into a copy of what was read. The two values changed since must replace 333
  // and 1, while the saving option must come through as it was loaded.
  Settings written = read;
  model.CollectSettings(mouse, written);
  EXPECT_EQ(written.script.scriptDelayDef, "50");
  EXPECT_EQ(written.script.scriptPriority, 0);
  EXPECT_TRUE(written.script.saveScriptsOnRun);
}

}  // namespace
}  // namespace kestrix
