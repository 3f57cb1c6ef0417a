// The main window's plug-ins: those of its folder's "Plugins" are loaded when it is
// created, the plug-in commands of a script run as steps on the interface thread, and
// closing the window releases them.
#include <filesystem>

#include "app/ui/plugin_hooks.h"
#include "ui_fixture.h"

namespace kestrix::ui::testing {
namespace {

class PluginWiringTest : public UiTest {};

TEST_F(PluginWiringTest, LoadedAtStartServedAsStepsReleasedAtClose) {
  const std::filesystem::path plugins = std::filesystem::path(Folder()) / "Plugins";
  std::filesystem::create_directories(plugins);
  // Under the name "tools" with this system's extension for plug-ins (".so", ".dll").
  const std::filesystem::path built(KESTRIX_TEST_PLUGIN);
  std::filesystem::copy_file(built, plugins / ("tools" + built.extension().string()));
  PluginHooks hooks;
  Open({}, nullptr, &hooks);
  ASSERT_EQ(services.plugins.Loaded().size(), 1u);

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

}  // namespace
}  // namespace kestrix::ui::testing
