#include "app/ui/desktop_factory.h"

#include <cstdlib>

#include "base/clock.h"
#include "client/game_client.h"
#include "platform/sim/scenario.h"
#include "platform/sim/sim_desktop.h"

#ifdef KESTRIX_HAVE_X11
#include "platform/host/posix/linux_processes.h"
#include "platform/x11/x11_backend.h"
#endif

namespace kestrix::ui {

namespace {

#ifdef KESTRIX_HAVE_X11
// The X display the program runs on, with the Linux process services; null when there
// is no display or it does not open.
std::unique_ptr<platform::Desktop> OpenRealDesktop() {
  static posix::LinuxProcessServices processes;
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return nullptr;
  x11::X11Options options;
  options.clientClass = std::string(client::kWindowClass);
  std::string ignored;
  return x11::OpenX11Desktop(options, processes, SystemClock(), ignored);
}
#endif

}  // namespace

std::unique_ptr<platform::Desktop> MakeProgramDesktop(const std::string& scenario,
                                                      std::string& error) {
#ifdef KESTRIX_HAVE_X11
  if (scenario.empty()) {
    if (auto desktop = OpenRealDesktop()) return desktop;
  }
#endif
  sim::Scenario loaded;
  if (!scenario.empty()) {
    sim::ScenarioResult result = sim::LoadScenarioFile(scenario);
    if (!result.ok) {
      error = result.error;
      return nullptr;
    }
    loaded = std::move(result.scenario);
  }
  auto desktop = std::make_unique<sim::SimDesktop>(std::move(loaded), SystemClock(), nullptr);
  desktop->UseSystemLocks(true);
  return desktop;
}

}  // namespace kestrix::ui
