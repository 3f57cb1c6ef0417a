#pragma once
// Named locks of this process alone, for when no lock file can be made.
#include <mutex>
#include <set>
#include <string>

#include "platform/x11/x11_desktop.h"

namespace kestrix::x11 {

struct X11Desktop::LocalLocks {
  std::mutex mutex;
  std::set<std::string> held;
};

}  // namespace kestrix::x11
