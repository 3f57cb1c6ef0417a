#pragma once
// Opening the X11 desktop without seeing Xlib (whose macros clash with ordinary names).
#include <filesystem>
#include <memory>
#include <string>

#include "base/clock.h"
#include "platform/desktop.h"

namespace kestrix::x11 {

struct X11Options {
  std::string displayName;   // empty: $DISPLAY
  std::string clientXClass;  // X class (or instance name) of the game client; empty: none
  std::string clientClass = "Ultima Online";  // the Win32 class reported for it
  std::filesystem::path registryFile;         // empty: RegistryStore::DefaultPath()
  bool sharedMemory = true;                   // false: captures by XGetImage alone
};

// Null, with the reason in error, when the display cannot be opened.
std::unique_ptr<platform::Desktop> OpenX11Desktop(const X11Options& options,
                                                  platform::ProcessServices& processes,
                                                  Clock& clock, std::string& error);

}  // namespace kestrix::x11
