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

// Process services for a desktop that has none yet: every call fails (no process can be
// opened, listed or started).
class NoProcessServices : public platform::ProcessServices {
 public:
  platform::ProcessRef OpenProcess(uint32_t, uint32_t) override { return nullptr; }
  bool ReadMemory(const platform::ProcessRef&, uint64_t, void*, size_t, size_t* done) override;
  bool WriteMemory(const platform::ProcessRef&, uint64_t, const void*, size_t,
                   size_t* done) override;
  int ProcessBits(const platform::ProcessRef&) override { return 0; }
  std::vector<platform::ModuleInfo> Modules(const platform::ProcessRef&) override { return {}; }
  std::vector<platform::ProcessInfo> Processes() override { return {}; }
  uint32_t WaitForInputIdle(const platform::ProcessRef&, uint32_t) override {
    return platform::kWaitFailed;
  }
  platform::StartedProcess StartProcess(const std::string&, const std::string&, int) override;
  bool TerminateProcess(const platform::ProcessRef&, uint32_t) override { return false; }
  bool SetThreadPriority(int) override { return false; }
};

}  // namespace kestrix::x11
