// Top-level windows, their facts, placement and activation.
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <iterator>

#include "base/cp1251.h"
#include "platform/x11/error_trap.h"
#include "platform/x11/x11_atoms.h"
#include "platform/x11/x11_desktop.h"

namespace kestrix::x11 {

using platform::Hwnd;
using platform::Point;
using platform::Rect;

namespace {

// The first value of a window's WM_STATE property while the window is minimised; IsWindowVisible
// compares against it.
constexpr long kWmIconicState = 3;
constexpr long kSourcePager = 2;  // EWMH: the request comes from a pager, not an application
// Fills the low byte of the flags word in the move-and-resize message that SetWindowPos sends.
constexpr int kNorthWestGravity = 1;
constexpr std::chrono::seconds kFlashLength{1};

// Latin-1 byte values equal their Unicode code points, so a byte from 0x80 up becomes exactly two
// UTF-8 bytes: the top two bits go into the lead byte, the low six into the next. 0xE9 gives 0xC0
// | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
std::string Latin1ToUtf8(const unsigned char* text, size_t size) {
  std::string out;
  for (size_t i = 0; i < size; ++i) {
    if (text[i] < 0x80) {
      out += static_cast<char>(text[i]);
    } else {
      out += static_cast<char>(0xC0 | (text[i] >> 6));
      out += static_cast<char>(0x80 | (text[i] & 0x3F));
    }
  }
  return out;
}

// A request to the window manager is an event about window sent to the root, with five long values
// whose meaning depends on type. No answer comes back, so callers learn at most that the sending
// raised no error, not that the manager complied.
void SendRootMessage(Display* display, Window root, Window window, Atom type, long l0, long l1,
                     long l2, long l3, long l4) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = type;
  event.xclient.format = 32;
  event.xclient.data.l[0] = l0;
  event.xclient.data.l[1] = l1;
  event.xclient.data.l[2] = l2;
  event.xclient.data.l[3] = l3;
  event.xclient.data.l[4] = l4;
  // The manager is the client that selects substructure redirection on the root, so this mask is
  // what makes the event reach it.
  XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

}  // namespace

// Takes no lock itself; the public methods that use it hold mutex_. The manager's list and the
// root's children both come bottom first, so both are reversed: A, B, C from the server is
// returned as C, B, A. With a manager the entries are client windows, not the frames around them.
std::vector<Window> X11Desktop::StackingTopFirst() {
  std::vector<Window> windows;
  if (HasWindowManager()) {
    std::vector<unsigned long> list =
        CardinalProperty(root_, atoms_->netClientListStacking, XA_WINDOW);
    // This list is ordered by when windows were first mapped, not by stacking, so after this
    // fallback the reversed result is newest first.
    if (list.empty()) list = CardinalProperty(root_, atoms_->netClientList, XA_WINDOW);
    windows.assign(list.rbegin(), list.rend());
    return windows;
  }
  ErrorTrap trap(display_);
  Window rootReturn = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display_, root_, &rootReturn, &parent, &children, &count)) return windows;
  // Counts down from count - 1 to 0 without the unsigned index wrapping; with a count of 0 the
  // body never runs. A window destroyed since the tree was read fails the attribute query and is
  // left out.
  for (unsigned int i = count; i-- > 0;) {
    XWindowAttributes attributes;
    // Input-only windows (selection owners, grabs) are never drawn: no window of the user.
    if (XGetWindowAttributes(display_, children[i], &attributes) &&
        attributes.c_class == InputOutput) {
      windows.push_back(children[i]);
    }
  }
  if (children) XFree(children);
  return windows;
}

// IsViewable needs the window and its ancestors to be mapped, so a window that is mapped inside an
// unmapped parent does not count as shown.
bool X11Desktop::IsShown(Window window) {
  ErrorTrap trap(display_);
  XWindowAttributes attributes;
  return XGetWindowAttributes(display_, window, &attributes) && trap.Ok() &&
         attributes.map_state == IsViewable;
}

// The top-level window holding a window: the last ancestor below the root, or the listed
// client inside a window manager's frame.
Window X11Desktop::TopLevelOf(Window window) {
  // The list is read once, then the climb starts at the window itself, so a top-level window is
  // its own answer. Under a manager the climb stops at the listed client before it reaches the
  // frame. It ends with 0 at the root, or when ParentOf finds a window gone.
  std::vector<Window> tops = StackingTopFirst();
  for (Window w = window; w && w != root_; w = ParentOf(w)) {
    if (std::find(tops.begin(), tops.end(), w) != tops.end()) return w;
  }
  return 0;
}

// Expects mutex_ held. The X parent (the root for a top-level window); 0 when the window
// is gone.
Window X11Desktop::ParentOf(Window window) {
  ErrorTrap trap(display_);
  Window rootReturn = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display_, window, &rootReturn, &parent, &children, &count)) return 0;
  if (children) XFree(children);
  return trap.Ok() ? parent : 0;
}

// The instance half of the WM_CLASS property, in code page 1251; empty when the window has none.
// Unlike ClassOf it never substitutes the configured client class, so FindWindow can still match
// the real instance name.
std::string X11Desktop::ResNameOf(Window window) {
  ErrorTrap trap(display_);
  XClassHint hint{};
  std::string name;
  if (XGetClassHint(display_, window, &hint)) {
    if (hint.res_name) name = Utf8ToCp1251(hint.res_name);
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
  }
  return name;
}

// Gives the class half of WM_CLASS, except for the game client: when either half equals
// options_.clientXClass, ignoring case, the name in options_.clientClass is reported instead. An
// empty clientXClass switches the substitution off.
std::string X11Desktop::ClassOf(Window window) {
  ErrorTrap trap(display_);
  XClassHint hint{};
  std::string className, resName;
  if (!XGetClassHint(display_, window, &hint)) return className;
  if (hint.res_class) className = Utf8ToCp1251(hint.res_class);
  if (hint.res_name) resName = Utf8ToCp1251(hint.res_name);
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  const std::string& wanted = options_.clientXClass;
  if (!wanted.empty() &&
      (EqualsNoCase1251(className, wanted) || EqualsNoCase1251(resName, wanted))) {
    // Wine's input-method window carries the executable's class too; it is not the client.
    if (TitleOf(window) != "Default IME") return options_.clientClass;
  }
  return className;
}

// Tries the UTF-8 property _NET_WM_NAME first and the older WM_NAME second, whose bytes are
// decoded by their declared encoding. Everything passes through UTF-8 and leaves as code page
// 1251.
std::string X11Desktop::TitleOf(Window window) {
  ErrorTrap trap(display_);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string utf8;
  // Separates a title that is set but empty from one that is not set: only the second falls back
  // to WM_NAME.
  bool found = false;
  // The length is counted in 32-bit units, so 65536 reads at most 262144 bytes of title.
  if (XGetWindowProperty(display_, window, atoms_->netWmName, 0, 65536, False, atoms_->utf8String,
                         &type, &format, &count, &after, &data) == Success &&
      data && type == atoms_->utf8String && format == 8) {
    utf8.assign(reinterpret_cast<const char*>(data), count);
    found = true;
  }
  // Freed outside the test above, because a property of another type or format can also come with
  // a buffer.
  if (data) XFree(data);
  if (!found) {
    XTextProperty property{};
    if (XGetWMName(display_, window, &property) && property.value) {
      if (property.encoding == XA_STRING) {
        utf8 = Latin1ToUtf8(property.value, property.nitems);
      } else if (property.encoding == atoms_->utf8String) {
        utf8.assign(reinterpret_cast<const char*>(property.value), property.nitems);
      } else {
        char** list = nullptr;
        int items = 0;
        // A positive result is the number of characters that could not be converted, and the list
        // is still usable; only negative values are errors.
        if (Xutf8TextPropertyToTextList(display_, &property, &list, &items) >= Success && list) {
          if (items > 0) utf8 = list[0];
          XFreeStringList(list);
        }
      }
      XFree(property.value);
    }
  }
  return Utf8ToCp1251(utf8);
}

// Fills extents in the order left, right, top, bottom, and with zeros unless the property holds
// exactly four values. Callers can therefore ignore the result and treat a window without a frame
// like any other.
bool X11Desktop::FrameExtents(Window window, long extents[4]) {
  std::vector<unsigned long> values =
      CardinalProperty(window, atoms_->netFrameExtents, XA_CARDINAL);
  for (int i = 0; i < 4; ++i) {
    extents[i] = values.size() == 4 ? static_cast<long>(values[i]) : 0;
  }
  return values.size() == 4;
}

// The server adds up the offsets of all ancestors, so this works for a child at any depth. rootX
// and rootY are meaningful only when the result is true.
bool X11Desktop::TranslateToRoot(Window window, int x, int y, int& rootX, int& rootY) {
  ErrorTrap trap(display_);
  Window child = 0;
  return XTranslateCoordinates(display_, window, root_, x, y, &rootX, &rootY, &child) && trap.Ok();
}

// The outer rectangle on the root, frame included; right and bottom lie one past the last pixel. A
// 640 by 480 client at (100, 130) with extents 4, 4, 26, 4 gives left 96, top 104, right 744,
// bottom 614.
bool X11Desktop::WindowRectOf(Window window, Rect& rect) {
  ErrorTrap trap(display_);
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display_, window, &attributes) || !trap.Ok()) return false;
  int x = 0, y = 0;
  // The x and y in the attributes are relative to the X parent, which may be a manager's frame, so
  // the position is asked for in root coordinates.
  if (!TranslateToRoot(window, 0, 0, x, y)) return false;
  long frame[4];  // left, right, top, bottom
  FrameExtents(window, frame);
  rect = Rect{static_cast<int32_t>(x - frame[0]), static_cast<int32_t>(y - frame[2]),
              static_cast<int32_t>(x + attributes.width + frame[1]),
              static_cast<int32_t>(y + attributes.height + frame[3])};
  return true;
}

// Returns the topmost match. Names must be equal as a whole, ignoring case, and className may
// match either the reported class or the instance name. A criterion not given accepts every
// window, so with neither the topmost window is returned.
Hwnd X11Desktop::FindWindow(const std::optional<std::string>& className,
                            const std::optional<std::string>& title) {
  std::lock_guard lock(mutex_);
  for (Window window : StackingTopFirst()) {
    if (className && !EqualsNoCase1251(ClassOf(window), *className) &&
        !EqualsNoCase1251(ResNameOf(window), *className)) {
      continue;
    }
    if (title && !EqualsNoCase1251(TitleOf(window), *title)) continue;
    return window;
  }
  return 0;
}

std::vector<Hwnd> X11Desktop::TopLevelWindows() {
  std::lock_guard lock(mutex_);
  std::vector<Window> windows = StackingTopFirst();
  return std::vector<Hwnd>(windows.begin(), windows.end());
}

bool X11Desktop::IsWindow(Hwnd hwnd) {
  if (hwnd == 0) return false;
  std::lock_guard lock(mutex_);
  // An id whose window is gone makes the server report an error, which Xlib's default handler
  // answers by ending the process; hence the trap around the query.
  ErrorTrap trap(display_);
  XWindowAttributes attributes;
  return XGetWindowAttributes(display_, hwnd, &attributes) && trap.Ok();
}

std::string X11Desktop::WindowClass(Hwnd hwnd) {
  if (hwnd == 0) return {};
  std::lock_guard lock(mutex_);
  return ClassOf(hwnd);
}

std::string X11Desktop::WindowText(Hwnd hwnd) {
  if (hwnd == 0) return {};
  std::lock_guard lock(mutex_);
  return TitleOf(hwnd);
}

// Writes both title properties: TitleOf and current managers prefer _NET_WM_NAME, older programs
// read only WM_NAME. Both carry UTF-8, which TitleOf also accepts in WM_NAME.
bool X11Desktop::SetWindowText(Hwnd hwnd, const std::string& text) {
  if (hwnd == 0) return false;
  std::lock_guard lock(mutex_);
  ErrorTrap trap(display_);
  std::string utf8 = Cp1251ToUtf8(text);
  const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
  int size = static_cast<int>(utf8.size());
  XChangeProperty(display_, hwnd, atoms_->netWmName, atoms_->utf8String, 8, PropModeReplace, bytes,
                  size);
  XChangeProperty(display_, hwnd, XA_WM_NAME, atoms_->utf8String, 8, PropModeReplace, bytes, size);
  return trap.Ok();
}

// Visible as Win32 means it: shown, even when minimised.
bool X11Desktop::IsWindowVisible(Hwnd hwnd) {
  if (hwnd == 0) return false;
  std::lock_guard lock(mutex_);
  if (IsShown(hwnd)) return true;
  // A minimised window is unmapped, so IsShown alone would call it hidden. WM_STATE tells it from
  // a withdrawn one. The atom is passed twice because the property's type has the same name as the
  // property.
  std::vector<unsigned long> state = CardinalProperty(hwnd, atoms_->wmState, atoms_->wmState);
  return !state.empty() && static_cast<long>(state[0]) == kWmIconicState;
}

// The owner is the window named by the WM_TRANSIENT_FOR hint. A hint naming the root means no
// particular window, so it is reported as 0.
Hwnd X11Desktop::Owner(Hwnd hwnd) {
  if (hwnd == 0) return 0;
  std::lock_guard lock(mutex_);
  ErrorTrap trap(display_);
  Window owner = 0;
  if (!XGetTransientForHint(display_, hwnd, &owner) || !trap.Ok()) return 0;
  return owner == root_ ? 0 : owner;
}

Hwnd X11Desktop::Parent(Hwnd hwnd) {
  if (hwnd == 0) return 0;
  std::lock_guard lock(mutex_);
  std::vector<Window> tops = StackingTopFirst();
  // A listed client may have a manager's frame as its X parent; this test keeps that frame from
  // being returned as its parent.
  if (std::find(tops.begin(), tops.end(), hwnd) != tops.end()) return 0;
  Window parent = ParentOf(hwnd);
  return parent == root_ ? 0 : parent;
}

// Expects mutex_ held. X lists children bottom first.
std::vector<Window> X11Desktop::ChildrenTopFirst(Window window) {
  std::vector<Window> children;
  ErrorTrap trap(display_);
  Window rootReturn = 0, parent = 0;
  Window* list = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display_, window, &rootReturn, &parent, &list, &count)) return children;
  // Walks the array backwards to give the topmost child first. Without children both iterators are
  // equal and the result is empty.
  children.assign(std::make_reverse_iterator(list + count), std::make_reverse_iterator(list));
  if (list) XFree(list);
  return children;
}

// Expects mutex_ held. The window that holds window on the root: a window manager's frame,
// or the window itself where none frames it.
Window X11Desktop::FrameOf(Window window) {
  for (Window w = window;;) {
    Window parent = ParentOf(w);
    // 0 comes back for a vanished window and also for the root itself, which has no parent; either
    // ends the climb.
    if (parent == 0) return 0;
    if (parent == root_) return w;
    w = parent;
  }
}

// Z-order is top first, as Win32 gives it: the top-level windows in the stacking list
// (the manager's client list), child windows among their parent's children.
Hwnd X11Desktop::GetWindow(Hwnd hwnd, uint32_t relation) {
  if (hwnd == 0) return 0;
  std::lock_guard lock(mutex_);
  {
    // An id that names no window ends here, whatever the relation.
    ErrorTrap trap(display_);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display_, hwnd, &attributes) || !trap.Ok()) return 0;
  }
  if (relation == platform::gw::kOwner) {
    ErrorTrap trap(display_);
    Window owner = 0;
    if (!XGetTransientForHint(display_, hwnd, &owner) || !trap.Ok()) return 0;
    return owner == root_ ? 0 : owner;
  }
  if (relation == platform::gw::kChild) {
    std::vector<Window> children = ChildrenTopFirst(hwnd);
    return children.empty() ? 0 : children.front();
  }
  std::vector<Window> level = StackingTopFirst();
  // Chooses the level on which siblings are sought. The stacking list is tried first, since a
  // framed client's X siblings would be the contents of its frame rather than the other top-level
  // windows.
  if (std::find(level.begin(), level.end(), hwnd) == level.end()) {
    Window parent = ParentOf(hwnd);
    if (parent == 0) return 0;
    level = ChildrenTopFirst(parent);
  }
  return platform::gw::Sibling(level, static_cast<Window>(hwnd), relation);
}

bool X11Desktop::GetWindowRect(Hwnd hwnd, Rect& rect) {
  if (hwnd == 0) return false;
  std::lock_guard lock(mutex_);
  return WindowRectOf(hwnd, rect);
}

// Only the size varies: the origin is always (0, 0), and the X width and height include neither
// the border nor a manager's frame.
bool X11Desktop::GetClientRect(Hwnd hwnd, Rect& rect) {
  if (hwnd == 0) return false;
  std::lock_guard lock(mutex_);
  ErrorTrap trap(display_);
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display_, hwnd, &attributes) || !trap.Ok()) return false;
  rect = Rect{0, 0, attributes.width, attributes.height};
  return true;
}

// point is both input and output and is overwritten only on success.
bool X11Desktop::ClientToScreen(Hwnd hwnd, Point& point) {
  if (hwnd == 0) return false;
  std::lock_guard lock(mutex_);
  int x = 0, y = 0;
  if (!TranslateToRoot(hwnd, point.x, point.y, x, y)) return false;
  point = Point{x, y};
  return true;
}

bool X11Desktop::ScreenToClient(Hwnd hwnd, Point& point) {
  if (hwnd == 0) return false;
  std::lock_guard lock(mutex_);
  ErrorTrap trap(display_);
  int x = 0, y = 0;
  Window child = 0;
  if (!XTranslateCoordinates(display_, root_, hwnd, point.x, point.y, &x, &y, &child) ||
      !trap.Ok()) {
    return false;
  }
  point = Point{x, y};
  return true;
}

// The topmost shown top-level window whose rectangle holds the point, then its deepest
// mapped child there.
Hwnd X11Desktop::WindowFromPoint(Point screen) {
  std::lock_guard lock(mutex_);
  for (Window window : StackingTopFirst()) {
    Rect rect;
    // Minimised windows stay in the manager's list, so they are skipped before their rectangle can
    // catch the point.
    if (!IsShown(window) || !WindowRectOf(window, rect) || !rect.Contains(screen)) continue;
    ErrorTrap trap(display_);
    Window found = window;
    // Each call names the mapped child of found that holds the point, so the loop goes down one
    // level per turn until there is none, at most 64 levels. Over a title bar the client has no
    // child, and the client itself is returned.
    for (int depth = 0; depth < 64; ++depth) {
      int x = 0, y = 0;
      Window child = 0;
      if (!XTranslateCoordinates(display_, root_, found, screen.x, screen.y, &x, &y, &child) ||
          child == None) {
        break;
      }
      found = child;
    }
    // If a window disappeared during the descent, the top-level window stands in for the deeper
    // one.
    return trap.Ok() ? found : window;
  }
  return 0;
}

// The client itself sets this property, so a window that never did yields 0.
uint32_t X11Desktop::WindowProcessId(Hwnd hwnd) {
  if (hwnd == 0) return 0;
  std::lock_guard lock(mutex_);
  std::vector<unsigned long> pid = CardinalProperty(hwnd, atoms_->netWmPid, XA_CARDINAL);
  return pid.empty() ? 0 : static_cast<uint32_t>(pid[0]);
}

// With a manager its active window is the answer. Without one, the keyboard focus may be on a
// child, so TopLevelOf climbs from there; None and PointerRoot are special focus values, not
// windows.
Hwnd X11Desktop::GetForegroundWindow() {
  std::lock_guard lock(mutex_);
  if (HasWindowManager()) {
    std::vector<unsigned long> active = CardinalProperty(root_, atoms_->netActiveWindow, XA_WINDOW);
    return active.empty() ? 0 : active[0];
  }
  ErrorTrap trap(display_);
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(display_, &focus, &revert);
  if (focus == None || focus == PointerRoot || !trap.Ok()) return 0;
  return TopLevelOf(focus);
}

bool X11Desktop::SetForegroundWindow(Hwnd hwnd) {
  if (hwnd == 0) return false;
  std::lock_guard lock(mutex_);
  // The server refuses the input focus to a window that is not viewable.
  if (!IsShown(hwnd)) return false;
  ErrorTrap trap(display_);
  if (HasWindowManager()) {
    SendRootMessage(display_, root_, hwnd, atoms_->netActiveWindow, kSourcePager, CurrentTime, 0, 0,
                    0);
  } else {
    XRaiseWindow(display_, hwnd);
    XSetInputFocus(display_, hwnd, RevertToParent, CurrentTime);
  }
  return trap.Ok();
}

// The message action is 1 to add and 0 to remove. Two states can change in one request, as
// maximising needs; second is 0 when only one does.
void X11Desktop::SendWmState(Window window, bool add, Atom first, Atom second) {
  SendRootMessage(display_, root_, window, atoms_->netWmState, add ? 1 : 0,
                  static_cast<long>(first), static_cast<long>(second), kSourcePager, 0);
}

// The result tells whether the requests passed without an error, not whether the window was
// visible before. A command not listed changes nothing and returns false.
bool X11Desktop::ShowWindow(Hwnd hwnd, int command) {
  if (hwnd == 0) return false;
  std::lock_guard lock(mutex_);
  ErrorTrap trap(display_);
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display_, hwnd, &attributes) || !trap.Ok()) return false;
  bool managed = HasWindowManager();
  int screen = XScreenNumberOfScreen(attributes.screen);
  switch (command) {
    case platform::sw::kHide:
      // Besides unmapping, this notifies the manager with an event of its own, so a window that is
      // already unmapped because it is minimised is withdrawn too.
      XWithdrawWindow(display_, hwnd, screen);
      break;
    case platform::sw::kShowMinimized:
    case platform::sw::kMinimize:
    case 7:   // SW_SHOWMINNOACTIVE
    case 11:  // SW_FORCEMINIMIZE
      // Minimising is a request to the manager; with none running nobody would act on it, so the
      // window is unmapped directly.
      if (managed) {
        XIconifyWindow(display_, hwnd, screen);
      } else {
        XUnmapWindow(display_, hwnd);
      }
      break;
    case platform::sw::kMaximize:
      // Mapped before the state is requested, because a manager acts on state messages for windows
      // it already manages.
      XMapRaised(display_, hwnd);
      if (managed) {
        SendWmState(hwnd, true, atoms_->netWmStateMaxVert, atoms_->netWmStateMaxHorz);
      } else {
        XMoveResizeWindow(display_, hwnd, 0, 0, DisplayWidth(display_, screen),
                          DisplayHeight(display_, screen));
      }
      break;
    case platform::sw::kRestore:
    case platform::sw::kShowNormal:
      if (managed) SendWmState(hwnd, false, atoms_->netWmStateMaxVert, atoms_->netWmStateMaxHorz);
      XMapRaised(display_, hwnd);
      break;
    case platform::sw::kShow:
    case 4:   // SW_SHOWNOACTIVATE
    case 8:   // SW_SHOWNA
    case 10:  // SW_SHOWDEFAULT
      // Maps without raising, so the window keeps its place in the stacking order.
      XMapWindow(display_, hwnd);
      break;
    default:
      return false;
  }
  return trap.Ok();
}

// Expects mutex_ held.
bool X11Desktop::SetUrgency(Window window, bool urgent) {
  // Reads the hints, changes one bit and writes them back, so the window's other hints survive.
  // Flags of 1 become 257 when urgency (256) is set and 1 again when it is cleared.
  ErrorTrap trap(display_);
  XWMHints* hints = XGetWMHints(display_, window);
  if (!trap.Ok()) {
    if (hints) XFree(hints);
    return false;
  }
  // With no error trapped, null means the window has no hints yet; the allocated structure starts
  // zeroed, so only the urgency bit will count.
  if (!hints) hints = XAllocWMHints();
  if (!hints) return false;
  if (urgent) {
    hints->flags |= XUrgencyHint;
  } else {
    hints->flags &= ~XUrgencyHint;
  }
  XSetWMHints(display_, window, hints);
  XFree(hints);
  XFlush(display_);
  return trap.Ok();
}

// The urgency hint is how an X window asks for attention. A flash is one blink: the hint
// is set, and taken back a second later (a later flash of the window starts the second
// again).
bool X11Desktop::FlashWindow(Hwnd hwnd) {
  if (hwnd == 0) return false;
  std::lock_guard lock(mutex_);
  if (!SetUrgency(hwnd, true)) return false;
  // The callback takes mutex_ itself, as it runs after this method has released it. It captures
  // this, so it must not run once the desktop is destroyed. A window closed meanwhile only makes
  // SetUrgency return false, which is ignored.
  flashes_->After(kFlashLength, hwnd, [this, hwnd] {
    std::lock_guard later(mutex_);
    SetUrgency(hwnd, false);
  });
  return true;
}

// Leaves the callback of an earlier FlashWindow pending; it will clear the hint once more.
bool X11Desktop::StopFlashWindow(Hwnd hwnd) {
  if (hwnd == 0) return false;
  std::lock_guard lock(mutex_);
  return SetUrgency(hwnd, false);
}

bool X11Desktop::SetWindowPos(Hwnd hwnd, Hwnd insertAfter, int32_t x, int32_t y, int32_t width,
                              int32_t height, uint32_t flags) {
  if (hwnd == 0) return false;
  std::lock_guard lock(mutex_);
  bool managed = HasWindowManager();
  long frame[4];  // left, right, top, bottom: the rectangle asked for includes the frame
  FrameExtents(hwnd, frame);
  ErrorTrap trap(display_);
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display_, hwnd, &attributes) || !trap.Ok()) return false;
  bool move = !(flags & platform::swp::kNoMove), size = !(flags & platform::swp::kNoSize);
  // The requested size includes the frame, so the extents are taken off: 648 by 510 with extents
  // 4, 4, 26, 4 leaves 640 by 480. The floor of 1 is needed because X rejects a size of zero; a
  // width of 5 would give -3.
  int clientW =
      size ? std::max(1, static_cast<int>(width - frame[0] - frame[1])) : attributes.width;
  int clientH =
      size ? std::max(1, static_cast<int>(height - frame[2] - frame[3])) : attributes.height;
  if ((move || size) && managed) {
    // North-west gravity: x and y are where the frame's outer corner goes, whatever the
    // frame and the client's own border; the size is the client's.
    long present = (move ? (1 << 8) | (1 << 9) : 0) | (1 << 10) | (1 << 11);
    // Bits 8 to 11 mark x, y, width and height as present, and bit 12 up holds the source. A move
    // sends 0x2F01, a resize alone 0x2C01. The size is always marked; with kNoSize it is the
    // current one.
    SendRootMessage(display_, root_, hwnd, atoms_->netMoveResizeWindow,
                    kNorthWestGravity | present | (kSourcePager << 12), x, y, clientW, clientH);
  } else if (move || size) {
    XWindowChanges changes{};
    // Without a manager the client is placed directly, so its corner is the requested outer corner
    // moved in by the left and top extents. The mask makes the server ignore the fields not asked
    // for.
    changes.x = static_cast<int>(x + frame[0]);
    changes.y = static_cast<int>(y + frame[2]);
    changes.width = clientW;
    changes.height = clientH;
    unsigned int mask = (move ? CWX | CWY : 0) | (size ? CWWidth | CWHeight : 0);
    XConfigureWindow(display_, hwnd, mask, &changes);
  }
  if (!(flags & platform::swp::kNoZOrder)) {
    if (insertAfter == platform::swp::kTop) {
      XRaiseWindow(display_, hwnd);
    } else if (insertAfter == platform::swp::kBottom) {
      XLowerWindow(display_, hwnd);
    } else if (insertAfter == platform::swp::kTopMost) {
      // The state keeps the window above ordinary ones, and the raise brings it to the front at
      // once. Without a manager only the raise applies.
      if (managed) SendWmState(hwnd, true, atoms_->netWmStateAbove, 0);
      XRaiseWindow(display_, hwnd);
    } else if (insertAfter == platform::swp::kNoTopMost) {
      if (managed) SendWmState(hwnd, false, atoms_->netWmStateAbove, 0);
    } else {
      // As in Win32, insertAfter is the window that ends up directly above this one, hence Below.
      // Framed clients are not X siblings, so a plain configure request could fail;
      // XReconfigureWMWindow then passes the request to the manager through the root.
      XWindowChanges changes{};
      changes.sibling = insertAfter;
      changes.stack_mode = Below;
      XReconfigureWMWindow(display_, hwnd, XScreenNumberOfScreen(attributes.screen),
                           CWSibling | CWStackMode, &changes);
    }
  }
  return trap.Ok();
}

}  // namespace kestrix::x11
