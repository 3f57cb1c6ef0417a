#include "app/ui/desktop_factory.h"

namespace kestrix::ui {

// A build without a desktop of the system acts on the simulated one.
std::unique_ptr<platform::Desktop> OpenRealDesktop() { return nullptr; }

}  // namespace kestrix::ui
