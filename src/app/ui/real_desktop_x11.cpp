#include <cstdlib>

#include "app/ui/desktop_factory.h"
#include "base/clock.h"
#include "client/game_client.h"
#include "platform/host/posix/linux_processes.h"
#include "platform/x11/x11_backend.h"

namespace kestrix::ui {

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

}  // namespace kestrix::ui
