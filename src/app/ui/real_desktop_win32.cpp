#include "app/ui/desktop_factory.h"
#include "platform/win32/win32_desktop.h"

namespace kestrix::ui {

// On Windows the desktop is always there.
std::unique_ptr<platform::Desktop> OpenRealDesktop() {
  return std::make_unique<win32::Win32Desktop>();
}

}  // namespace kestrix::ui
