#pragma once
// The X atoms the desktop uses, interned once per connection.
#include <X11/Xlib.h>

#include "platform/x11/x11_desktop.h"

namespace kestrix::x11 {

struct X11Desktop::Atoms {
  explicit Atoms(Display* display);
  Atom netClientListStacking, netClientList, netSupportingWmCheck, netActiveWindow;
  Atom netWmName, netWmPid, netFrameExtents, netWmState, netWmStateHidden;
  Atom netWmStateAbove, netWmStateMaxVert, netWmStateMaxHorz, netMoveResizeWindow;
  Atom utf8String, wmState, wmChangeState;
};

}  // namespace kestrix::x11
