// The main window's plug-ins: those of its folder's "Plugins" are loaded when it is
// created, the plug-in commands of a script run as steps on the interface thread, and
// closing the window releases them.
#include <filesystem>

#include "app/ui/editor/plugin_sample_window.h"
#include "app/ui/plugin_hooks.h"
#include "ui_fixture.h"

namespace kestrix::ui::testing {
namespace {

class PluginWiringTest : public UiTest {
 protected:
  // A member, as the window that uses them lives until the fixture's tear-down, also
  // after a failed assertion has left the test.
  PluginHooks hooks;
};

TEST_F(PluginWiringTest, LoadedAtStartServedAsStepsReleasedAtClose) {
  const std::filesystem::path plugins = std::filesystem::path(Folder()) / "Plugins";
  std::filesystem::create_directories(plugins);
  // Under the name "tools" with this system's extension for plug-ins (".so", ".dll").
  const std::filesystem::path built(KESTRIX_TEST_PLUGIN);
  std::filesystem::copy_file(built, plugins / ("tools" + built.extension().string()));
  Open({}, nullptr, &hooks);
  ASSERT_EQ(services.plugins.Loaded().size(), 1u);
  // The report is the window's own line, on the common page and script 0's page.
  const std::vector<std::string>& common = window->log().book().Page("").lines();
  ASSERT_EQ(common.size(), 1u);
  EXPECT_NE(common[0].find(" : Plugin loaded: tools" + built.extension().string()),
            std::string::npos)
      << common[0];
  EXPECT_EQ(window->log().book().Page("0").lines().back(), common[0]);

  window->editor().SetLines({"msg tools.hello (a)", "pluginunload", "msg tools.hello (b)",
                             "pluginload", "msg tools.echo (2)", "end_script"});
  Start()->click();
  ASSERT_TRUE(Eventually([&] { return boxes.size() >= 3; }));
  EXPECT_EQ(boxes[0].text, "hello[a|1]");
  EXPECT_EQ(boxes[1].text, "tools.hello (b)");
  EXPECT_EQ(boxes[2].text, "ab");
  ASSERT_TRUE(SitsIn(0, SuspendPoint::Idle));
  EXPECT_EQ(services.plugins.Loaded().size(), 1u);

  window->close();
  EXPECT_TRUE(services.plugins.Loaded().empty());
}

// The sample window's sources are plug-ins that work: each is loaded as tools and called,
// and the editor's menu lists its functions.
TEST_F(PluginWiringTest, TheSamplePluginsLoadAndAnswer) {
  for (const char* sample : {KESTRIX_SAMPLE_PLUGIN_C, KESTRIX_SAMPLE_PLUGIN_CPP}) {
    const std::filesystem::path plugins = std::filesystem::path(Folder()) / "Plugins";
    std::filesystem::remove_all(plugins);
    std::filesystem::create_directories(plugins);
    std::filesystem::copy_file(
        sample, plugins / ("tools" + std::filesystem::path(sample).extension().string()));
    Open({}, nullptr, &hooks);
    ASSERT_EQ(services.plugins.Loaded().size(), 1u) << sample;
    window->editor().SetLines({"msg tools.hello (world)", "msg tools.length (abcd)", "end_script"});
    boxes.clear();
    Start()->click();
    ASSERT_TRUE(Eventually([&] { return boxes.size() >= 2; })) << sample;
    EXPECT_EQ(boxes[0].text, "Hello, world!") << sample;
    EXPECT_EQ(boxes[1].text, "4") << sample;
    ASSERT_TRUE(SitsIn(0, SuspendPoint::Idle));
    auto* menu = window->codeEditor().commandMenu().findChild<QMenu*>("miPlugins");
    ASSERT_NE(menu, nullptr);
    QMetaObject::invokeMethod(menu, "aboutToShow");
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), "tools");
    window->close();
  }
}

TEST_F(PluginWiringTest, TheSampleWindowShowsBothSourcesAndToggles) {
  Open();
  window->miPluginSampleClick();
  auto* sample = window->findChild<PluginSampleWindow*>("fmPluginSample");
  ASSERT_NE(sample, nullptr);
  EXPECT_TRUE(sample->isVisible());
  EXPECT_EQ(sample->size(), QSize(452, 584));
  EXPECT_TRUE(PluginSampleText("C").contains("InitPlugin"));
  EXPECT_TRUE(PluginSampleText("C++").contains("plugins/plugin_abi.h"));
  QTest::keyClick(sample, Qt::Key_Escape);
  EXPECT_FALSE(sample->isVisible());
  window->miPluginSampleClick();
  EXPECT_TRUE(sample->isVisible());
  window->miPluginSampleClick();
  EXPECT_FALSE(sample->isVisible());
}

}  // namespace
}  // namespace kestrix::ui::testing
