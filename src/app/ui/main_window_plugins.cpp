// The plug-ins of the main window: those of the program folder's "Plugins", handed the
// window's handle; their report goes to script 0's log.
#include "app/ui/main_window.h"
#include "plugins/plugin_commands.h"

namespace kestrix::ui {

void TfmMain::StepPluginCommand(PluginCommand command) {
  const plugins::LoadSetup setup =
      plugins::ProgramLoadSetup(*table_, model_.runOptions(), static_cast<uint32_t>(winId()));
  services_.plugins.Run(command, setup);
}

}  // namespace kestrix::ui
