// System input through XTest, key state, and the keyboard's layouts (XKB groups).
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>

#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <sstream>

#include "base/cp1251.h"
#include "platform/x11/error_trap.h"
#include "platform/x11/keymap.h"
#include "platform/x11/x11_desktop.h"

namespace kestrix::x11 {

using platform::Point;

namespace {

// mouse_event flags.
constexpr uint32_t kMove = 0x0001, kAbsolute = 0x8000, kWheel = 0x0800, kHWheel = 0x1000;
constexpr uint32_t kXDown = 0x0080, kXUp = 0x0100;
struct ButtonFlags {
  uint32_t down, up;
  unsigned int button;
};
// X numbers the buttons left 1, middle 2, right 3, while the flag pairs here run left, right,
// middle, hence the order 1, 3, 2.
constexpr ButtonFlags kButtons[] = {{0x0002, 0x0004, 1}, {0x0008, 0x0010, 3}, {0x0020, 0x0040, 2}};

// keybd_event flags.
constexpr uint32_t kExtended = 0x0001, kKeyUp = 0x0002, kScanCode = 0x0008;
// Evdev keycodes, which X servers use today, are the kernel's key numbers plus 8; those
// are the set-1 scan codes for the keys of the main block.
constexpr unsigned int kEvdevOffset = 8;
constexpr std::chrono::seconds kButtonDeadline{1};

// X has no wheel event, so each notch is a press and release of a wheel button; the sign of data
// picks which one. A notch is 120 units: 240 gives two clicks, -360 gives three of the negative
// button, and a partial turn such as 60 still gives one.
void Wheel(Display* display, int data, unsigned int positive, unsigned int negative) {
  unsigned int button = data > 0 ? positive : negative;
  int clicks = std::max(1, std::abs(data) / 120);
  for (int i = 0; i < clicks; ++i) {
    XTestFakeButtonEvent(display, button, True, CurrentTime);
    XTestFakeButtonEvent(display, button, False, CurrentTime);
  }
}

}  // namespace

bool X11Desktop::SetCursorPos(int32_t x, int32_t y) {
  std::lock_guard lock(mutex_);
  ErrorTrap trap(display_);
  // Screen -1 means the screen the pointer is on already. The request has no reply of its own, so
  // failure shows only through the trap.
  XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
  return trap.Ok();
}

Point X11Desktop::GetCursorPos() {
  std::lock_guard lock(mutex_);
  ErrorTrap trap(display_);
  Window rootReturn = 0, child = 0;
  int rootX = 0, rootY = 0, x = 0, y = 0;
  unsigned int mask = 0;
  // Asked relative to the root window, so rootX and rootY are the screen position; the child and
  // window-relative results go unused.
  XQueryPointer(display_, root_, &rootReturn, &child, &rootX, &rootY, &x, &y, &mask);
  return Point{rootX, rootY};
}

// Absolute moves are in 0 to 65535 across the screen; relative ones in pixels.
void X11Desktop::MouseEvent(uint32_t flags, int32_t dx, int32_t dy, int32_t data) {
  std::lock_guard lock(mutex_);
  ErrorTrap trap(display_);
  if ((flags & kMove) && (flags & kAbsolute)) {
    int width = DisplayWidth(display_, DefaultScreen(display_));
    int height = DisplayHeight(display_, DefaultScreen(display_));
    XTestFakeMotionEvent(display_, -1, static_cast<int>(int64_t{dx} * width / 65536),
                         static_cast<int>(int64_t{dy} * height / 65536), CurrentTime);
  } else if (flags & kMove) {
    XTestFakeRelativeMotionEvent(display_, dx, dy, CurrentTime);
  }
  unsigned int changed = 0, pressed = 0;
  for (const ButtonFlags& b : kButtons) {
    if (flags & b.down) XTestFakeButtonEvent(display_, b.button, True, CurrentTime);
    if (flags & b.up) XTestFakeButtonEvent(display_, b.button, False, CurrentTime);
    if (flags & (b.down | b.up)) changed |= Button1Mask << (b.button - 1);
    if ((flags & b.down) && !(flags & b.up)) pressed |= Button1Mask << (b.button - 1);
  }
  if (changed) AwaitButtons(changed, pressed);
  unsigned int xbutton = data == 1 ? 8 : data == 2 ? 9 : 0;
  if (xbutton && (flags & kXDown)) XTestFakeButtonEvent(display_, xbutton, True, CurrentTime);
  if (xbutton && (flags & kXUp)) XTestFakeButtonEvent(display_, xbutton, False, CurrentTime);
  if (flags & kWheel) Wheel(display_, data, 4, 5);
  if (flags & kHWheel) Wheel(display_, data, 7, 6);
}

// The server applies fake input in its own time: a cursor move sent right after a button
// could overtake it, and the button would be let go where the cursor went next. So a
// button event returns once the server's pointer shows the buttons in their new state
// (within a second; a user's own hand on the button can keep it from ever showing).
void X11Desktop::AwaitButtons(unsigned int buttons, unsigned int pressed) {
  // Real time: the server's, whatever clock the desktop gives the scripts.
  const auto deadline = std::chrono::steady_clock::now() + kButtonDeadline;
  do {
    Window rootReturn = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(display_, root_, &rootReturn, &child, &rootX, &rootY, &x, &y, &mask)) return;
    if ((mask & buttons) == pressed) return;
  } while (std::chrono::steady_clock::now() < deadline);
}

void X11Desktop::KeyEvent(uint8_t vk, uint8_t scan, uint32_t flags) {
  std::lock_guard lock(mutex_);
  ErrorTrap trap(display_);
  KeyCode keycode = 0;
  if (flags & kScanCode) {
    // In scan code mode vk is ignored: scan 0x1E becomes keycode 38.
    keycode = static_cast<KeyCode>(scan + kEvdevOffset);
  } else {
    keycode = KeycodeOfVk(vk, flags & kExtended);
  }
  // Keycode 0 stands for a virtual key with no key on this keyboard; the call then sends nothing
  // and the caller is not told.
  if (keycode == 0) return;
  XTestFakeKeyEvent(display_, keycode, (flags & kKeyUp) ? False : True, CurrentTime);
}

int16_t X11Desktop::GetAsyncKeyState(int vk) {
  // Only the top bit, "down now", is ever reported; the low "pressed since the last call" bit
  // stays clear.
  constexpr int16_t kDown = static_cast<int16_t>(0x8000);
  std::lock_guard lock(mutex_);
  ErrorTrap trap(display_);
  unsigned int buttonMask = vk == 0x01   ? Button1Mask
                            : vk == 0x02 ? Button3Mask
                            : vk == 0x04 ? Button2Mask
                                         : 0;
  // Mouse buttons are not in the keymap, so their state comes from the pointer's modifier mask.
  if (buttonMask) {
    Window rootReturn = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int mask = 0;
    XQueryPointer(display_, root_, &rootReturn, &child, &rootX, &rootY, &x, &y, &mask);
    return (mask & buttonMask) ? kDown : 0;
  }
  // The generic Shift, Ctrl and Alt are down when either of their keys is.
  std::vector<KeyCode> keycodes = {KeycodeOfVk(static_cast<uint32_t>(vk), false)};
  if (vk >= 0x10 && vk <= 0x12) keycodes.push_back(KeycodeOfVk(static_cast<uint32_t>(vk), true));
  // Right Shift is asked for by its own code, 0xA1, in addition to the two lookups above.
  if (vk == 0x10) keycodes.push_back(KeycodeOfVk(0xA1, false));
  char keys[32] = {};
  XQueryKeymap(display_, keys);
  for (KeyCode keycode : keycodes) {
    // The keymap is a bit per keycode, 32 bytes for 256 codes: keycode 38 is bit 6 of byte 4.
    // Keycode 0 marks a failed lookup and is skipped.
    if (keycode != 0 && (keys[keycode / 8] & (1 << (keycode % 8)))) return kDown;
  }
  return 0;
}

// Takes no lock itself: callers hold mutex_, which is not recursive. A failed query counts as
// group 0, the first layout.
int X11Desktop::ActiveGroup() {
  XkbStateRec state{};
  if (XkbGetState(display_, XkbUseCoreKbd, &state) != Success) return 0;
  return state.group;
}

// The layouts of the groups, from the rules the keyboard was set up with: the root
// property _XKB_RULES_NAMES holds rules, model, layouts ("us,ru"), variants and options,
// each ended by a NUL.
std::vector<std::string> X11Desktop::GroupLayoutIds() {
  std::vector<std::string> ids;
  ErrorTrap trap(display_);
  // True asks only for an existing atom: if no client has ever named the property, there is
  // nothing to read.
  Atom property = XInternAtom(display_, "_XKB_RULES_NAMES", True);
  if (property == None) return ids;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display_, root_, property, 0, 4096, False, XA_STRING, &type, &format,
                         &count, &after, &data) != Success ||
      !data) {
    return ids;
  }
  std::string names(reinterpret_cast<const char*>(data), count);
  XFree(data);
  std::vector<std::string> fields;
  std::istringstream split(names);
  // Empty fields are kept, so a blank model still leaves the layouts at index 2.
  for (std::string field; std::getline(split, field, '\0');) fields.push_back(field);
  if (fields.size() < 3) return ids;
  std::istringstream layouts(fields[2]);
  // An id's index is its group number: "us,ru" puts us at 0 and ru at 1. Nothing may be dropped
  // here, or ActiveLayout and ActivateLayout would pair ids with the wrong groups.
  for (std::string name; std::getline(layouts, name, ',');) ids.push_back(LayoutIdOfXkbName(name));
  return ids;
}

std::string X11Desktop::ActiveLayout() {
  std::lock_guard lock(mutex_);
  ErrorTrap trap(display_);
  std::vector<std::string> ids = GroupLayoutIds();
  int group = ActiveGroup();
  // The server may be in a group the rules property does not list; the layout is then reported as
  // an empty string.
  if (group < 0 || group >= static_cast<int>(ids.size())) return {};
  return ids[group];
}

bool X11Desktop::ActivateLayout(const std::string& id) {
  std::lock_guard lock(mutex_);
  ErrorTrap trap(display_);
  std::vector<std::string> ids = GroupLayoutIds();
  for (size_t group = 0; group < ids.size(); ++group) {
    // Case is ignored, and the first match wins if a layout is listed twice. An empty entry never
    // matches, not even an empty id.
    if (!ids[group].empty() && strcasecmp(ids[group].c_str(), id.c_str()) == 0) {
      XkbLockGroup(display_, XkbUseCoreKbd, static_cast<unsigned int>(group));
      return trap.Ok();
    }
  }
  return false;  // the keyboard has no group with that layout
}

// The virtual key of a key is the one its first group's first level names, as a US key
// is named on Win32 whatever the layout.
int16_t X11Desktop::VkKeyScan(char c) {
  std::lock_guard lock(mutex_);
  ErrorTrap trap(display_);
  int group = ActiveGroup();
  std::optional<KeyPlace> place =
      FindCharKey(display_, Cp1251ToUcs(static_cast<unsigned char>(c)), group);
  // The character must be typable in the active group; one found only in another group would need
  // a layout switch first, so it counts as missing.
  if (!place || place->group != group) return -1;
  uint32_t vk = KeySymToVk(XkbKeycodeToKeysym(display_, place->keycode, 0, 0));
  if (vk == 0) return -1;
  // Shift goes in bit 8, above the virtual key: 0x41 with Shift gives 0x141.
  return static_cast<int16_t>(vk | (place->shift ? 0x100 : 0));
}

uint32_t X11Desktop::MapVirtualKey(uint32_t code, uint32_t mapType) {
  std::lock_guard lock(mutex_);
  ErrorTrap trap(display_);
  switch (mapType) {
    case 0: {
      KeyCode keycode = KeycodeOfVk(code, false);
      // Undoes the evdev offset, keycode 38 giving 30. The test also keeps a missing key, keycode
      // 0, from going below zero.
      return keycode > kEvdevOffset ? keycode - kEvdevOffset : 0;
    }
    case 1:
    case 3: {
      KeySym sym = XkbKeycodeToKeysym(display_, static_cast<KeyCode>(code + kEvdevOffset), 0, 0);
      uint32_t vk = KeySymToVk(sym);
      // Type 1 folds left and right modifiers into the generic ones, in pairs: 0xA3 gives 0x10 + 3
      // / 2 = 0x11. Type 3 keeps the side.
      if (mapType == 1 && vk >= 0xA0 && vk <= 0xA5) vk = 0x10 + (vk - 0xA0) / 2;
      return vk;
    }
    case 2: {
      KeyCode keycode = KeycodeOfVk(code, false);
      if (keycode == 0) return 0;
      // Unlike the virtual key, the character follows the active group, so the answer changes with
      // the layout. It is the unshifted one, raised to upper case below; 0 means code page 1251
      // has no such character.
      uint32_t ucs = KeySymToUcs(XkbKeycodeToKeysym(display_, keycode, ActiveGroup(), 0));
      std::optional<char> c = UcsToCp1251(ucs);
      if (!c) return 0;
      return static_cast<unsigned char>(UpperChar1251(*c));
    }
    default:
      return 0;
  }
}

}  // namespace kestrix::x11
