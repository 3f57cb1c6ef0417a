#include "app/ui/desktop_factory.h"

#include "base/clock.h"
#include "platform/sim/scenario.h"
#include "platform/sim/sim_desktop.h"

namespace kestrix::ui {

std::unique_ptr<platform::Desktop> MakeProgramDesktop(const std::string& scenario,
                                                      std::string& error) {
  if (scenario.empty()) {
    if (auto desktop = OpenRealDesktop()) return desktop;
  }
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
