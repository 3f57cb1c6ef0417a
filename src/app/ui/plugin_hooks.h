#pragma once
// The plug-ins at start-up and shutdown: loaded when the main window is created, unloaded
// when it closes.
#include "app/ui/main_window.h"
#include "app/ui/startup_hooks.h"

namespace kestrix::ui {

class PluginHooks : public FeatureHooks {
 public:
  void LoadPlugins(TfmMain& window) override { window.StepPluginCommand(PluginCommand::Load); }
  void UnloadPlugins(TfmMain& window) override { window.StepPluginCommand(PluginCommand::Unload); }
};

}  // namespace kestrix::ui
