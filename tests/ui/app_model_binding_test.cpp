// The main window shows the application model and keeps nothing of its own: the default
// line delay of the options reaches a new script's runner through the model alone, and
// the fields of the shown script edit that script's slot.
#include "ui_fixture.h"

namespace kestrix::ui::testing {
namespace {

class AppModelBindingTest : public UiTest {
 protected:
  QLineEdit* Delay() { return Find<QLineEdit>("edPause"); }
};

TEST_F(AppModelBindingTest, TheOptionsDefaultLineDelayReachesANewScriptsRunner) {
  Open();
  EXPECT_EQ(window->findChild<QLineEdit*>("eScriptDelayDef"), nullptr) << "no hidden field";
  window->model().SetDefaultLineDelay("250");
  EXPECT_EQ(window->runnerOptions().LineDelayText(), "250") << "held once, in the options";
  window->bAddClick();
  ASSERT_EQ(window->SelectedNumber(), 1);
  EXPECT_EQ(Delay()->text(), "250") << "the new tab's field shows the model's slot";
  window->editor().SetLines({"set #n #n + 1"});
  Start()->click();
  ASSERT_TRUE(Eventually([&] { return Runner(1).EverStarted(); }));
  EXPECT_EQ(Runner(1).LineDelay.Get(), "250");
  Start()->click();
  ASSERT_TRUE(SitsIn(1, SuspendPoint::Idle));
  // The tab that was there before keeps the delay it had.
  EXPECT_EQ(window->model().Slot(0).lineDelay, "0");
}

TEST_F(AppModelBindingTest, TheShownScriptsFieldsEditItsSlotAndFollowTheTabs) {
  Open();
  window->bAddClick();
  Delay()->setText("40");
  Find<QCheckBox>("cbLoggingCommands")->setChecked(true);
  EXPECT_EQ(window->model().Slot(1).lineDelay, "40");
  EXPECT_TRUE(window->model().Slot(1).logCommands);
  window->SelectTabAt(0);
  EXPECT_EQ(Delay()->text(), "0");
  EXPECT_FALSE(Find<QCheckBox>("cbLoggingCommands")->isChecked());
  // A change of the model is shown at once.
  window->model().ChangeSlot(0, [](ScriptSlot& s) { s.lineDelay = "75"; });
  EXPECT_EQ(Delay()->text(), "75");
  window->SelectTabAt(1);
  EXPECT_EQ(Delay()->text(), "40");
  EXPECT_TRUE(Find<QCheckBox>("cbLoggingCommands")->isChecked());
  EXPECT_EQ(window->model().Slot(0).lineDelay, "75") << "the tab left keeps its slot";
}

}  // namespace
}  // namespace kestrix::ui::testing
