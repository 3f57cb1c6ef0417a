// The plug-ins of the main window: those of the program folder's "Plugins", handed the
// window's handle; their report is the window's own log line, on script 0's page, which no
// script's log level holds up.
#include "app/ui/main_window.h"
#include "plugins/plugin_commands.h"

namespace kestrix::ui {

void TfmMain::StepPluginCommand(PluginCommand command) {
  plugins::LoadSetup setup =
      plugins::ProgramLoadSetup(*table_, model_.runOptions(), static_cast<uint32_t>(winId()));
  setup.log = [this](const std::string& line) {
    if (model_.runOptions().logPluginLoading) log_->WriteSystemLine(line, "0");
  };
  services_.plugins.Run(command, setup);
}

}  // namespace kestrix::ui
