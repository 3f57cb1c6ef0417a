// Posted and sent window messages, delivered as X events sent to the window. They carry
// X's send_event flag: a client that ignores sent events sees none of them.
#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "platform/x11/error_trap.h"
#include "platform/x11/keymap.h"
#include "platform/x11/x11_desktop.h"

namespace kestrix::x11 {

using platform::Hwnd;

namespace {

// The MK_ flags of a mouse message's wParam.
constexpr uint64_t kMkLButton = 0x01, kMkRButton = 0x02, kMkShift = 0x04, kMkControl = 0x08;
constexpr uint64_t kMkMButton = 0x10;
constexpr int64_t kAltContext = 1 << 29;  // lParam bit of a key pressed with Alt
// How long a key press waits for the character message of its key.
constexpr std::chrono::milliseconds kCharacterWait{50};

// Characters that no key prints but a key types: Backspace, Tab, Enter, Escape. Their
// codes are those keys' virtual keys.
bool IsControlKeyCharacter(unsigned char c) {
  return c == 0x08 || c == 0x09 || c == 0x0D || c == 0x1B;
}

unsigned int MouseState(uint64_t wparam) {
  unsigned int state = 0;
  if (wparam & kMkLButton) state |= Button1Mask;
  if (wparam & kMkMButton) state |= Button2Mask;
  if (wparam & kMkRButton) state |= Button3Mask;
  if (wparam & kMkShift) state |= ShiftMask;
  if (wparam & kMkControl) state |= ControlMask;
  return state;
}

unsigned int ButtonMask(unsigned int button) {
  return Button1Mask << (button - 1);
}

struct MouseMessage {
  uint32_t msg;
  int type;
  unsigned int button;
};
constexpr MouseMessage kMouseMessages[] = {
    {platform::wm::kLButtonDown, ButtonPress, 1},   {platform::wm::kLButtonUp, ButtonRelease, 1},
    {platform::wm::kLButtonDblClk, ButtonPress, 1}, {platform::wm::kRButtonDown, ButtonPress, 3},
    {platform::wm::kRButtonUp, ButtonRelease, 3},   {platform::wm::kRButtonDblClk, ButtonPress, 3},
    {platform::wm::kMButtonDown, ButtonPress, 2},   {platform::wm::kMButtonUp, ButtonRelease, 2},
    {platform::wm::kMButtonDblClk, ButtonPress, 2},
};

}  // namespace

bool X11Desktop::SendButtonEvent(Window window, int type, unsigned int button, unsigned int state,
                                 int x, int y) {
  int rootX = 0, rootY = 0;
  if (!TranslateToRoot(window, x, y, rootX, rootY)) return false;
  ErrorTrap trap(display_);
  XEvent event{};
  if (type == MotionNotify) {
    event.xmotion = XMotionEvent{};
    event.xmotion.type = MotionNotify;
    event.xmotion.state = state;
  } else {
    event.xbutton.type = type;
    event.xbutton.button = button;
    event.xbutton.state = state;
  }
  // XButtonEvent and XMotionEvent share the layout up to state.
  event.xbutton.display = display_;
  event.xbutton.window = window;
  event.xbutton.root = root_;
  event.xbutton.subwindow = None;
  event.xbutton.time = CurrentTime;
  event.xbutton.x = x;
  event.xbutton.y = y;
  event.xbutton.x_root = rootX;
  event.xbutton.y_root = rootY;
  event.xbutton.same_screen = True;
  if (type == MotionNotify) {
    event.xmotion.is_hint = NotifyNormal;
    event.xmotion.same_screen = True;
  }
  long mask = type == MotionNotify  ? PointerMotionMask | ButtonMotionMask
              : type == ButtonPress ? ButtonPressMask
                                    : ButtonReleaseMask;
  Status sent = XSendEvent(display_, window, False, mask, &event);
  return sent != 0 && trap.Ok();
}

bool X11Desktop::SendKeyEvent(Window window, bool press, KeyCode keycode, unsigned int state) {
  ErrorTrap trap(display_);
  XEvent event{};
  event.xkey.type = press ? KeyPress : KeyRelease;
  event.xkey.display = display_;
  event.xkey.window = window;
  event.xkey.root = root_;
  event.xkey.subwindow = None;
  event.xkey.time = CurrentTime;
  event.xkey.x = event.xkey.y = event.xkey.x_root = event.xkey.y_root = 1;
  event.xkey.state = state;
  event.xkey.keycode = keycode;
  event.xkey.same_screen = True;
  Status sent = XSendEvent(display_, window, False, press ? KeyPressMask : KeyReleaseMask, &event);
  return sent != 0 && trap.Ok();
}

KeyCode X11Desktop::KeycodeOfVk(uint32_t vk, bool extended) {
  KeySym sym = VkToKeySym(vk, extended);
  return sym == NoSymbol ? 0 : XKeysymToKeycode(display_, sym);
}

// The modifiers of a key message: those held on the server's keyboard, those the high
// byte of wParam names (1 Shift, 2 Ctrl, 4 Alt, as VkKeyScan gives them), Alt for a
// system key pressed with it, and the active group.
unsigned int X11Desktop::KeyMessageState(uint64_t wparam, bool altContext) {
  XkbStateRec server{};
  if (XkbGetState(display_, XkbUseCoreKbd, &server) != Success) server = XkbStateRec{};
  unsigned int mods = server.mods;
  if (wparam & 0x100) mods |= ShiftMask;
  if (wparam & 0x200) mods |= ControlMask;
  if ((wparam & 0x400) || altContext) mods |= Mod1Mask;
  return XkbBuildCoreState(mods, server.group);
}

// Expects mutex_ held. Whether the key types a character with that state (the keys of
// Enter, Tab, Backspace and Escape count).
bool X11Desktop::TypesCharacter(KeyCode keycode, unsigned int state) {
  KeySym sym = XkbKeycodeToKeysym(display_, keycode, XkbGroupForCoreState(state),
                                  (state & ShiftMask) ? 1 : 0);
  return KeySymToUcs(sym) != 0 || sym == XK_Return || sym == XK_KP_Enter || sym == XK_Tab ||
         sym == XK_BackSpace || sym == XK_Escape;
}

// Expects mutex_ held. The press of a key that types is held back: on Windows the
// character message types, on X the press does, so a character message for the same key
// that follows decides what the one press types. Another message for the window, or a
// moment without one, sends it as it is.
bool X11Desktop::HoldPress(Window window, KeyCode keycode, unsigned int state) {
  {
    ErrorTrap trap(display_);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display_, window, &attributes) || !trap.Ok()) return false;
  }
  heldPresses_[window] = HeldPress{keycode, state};
  pressFlushes_->After(kCharacterWait, window, [this, window] {
    std::lock_guard later(mutex_);
    SendHeldPress(window);
    XFlush(display_);
  });
  return true;
}

// Expects mutex_ held.
bool X11Desktop::SendHeldPress(Window window) {
  auto held = heldPresses_.find(window);
  if (held == heldPresses_.end()) return true;
  HeldPress press = held->second;
  heldPresses_.erase(held);
  typedPresses_[window] = press.keycode;
  return SendKeyEvent(window, true, press.keycode, press.state);
}

// A character reaches an X client only as a key of the keyboard that types it: the held
// press of that key, given the character's modifiers; nothing when the key's press has
// typed already; else the press and release of the key. One that no key prints (Enter,
// Tab, Backspace, Escape) is sent as its key.
bool X11Desktop::PostCharacter(Window window, unsigned char character) {
  std::optional<KeyPlace> place = FindCharKey(display_, Cp1251ToUcs(character), ActiveGroup());
  if (!place) {
    KeyCode keycode = IsControlKeyCharacter(character) ? KeycodeOfVk(character, false) : 0;
    if (keycode == 0) return false;
    place = KeyPlace{keycode, ActiveGroup(), false};
  }
  unsigned int state = XkbBuildCoreState(place->shift ? ShiftMask : 0, place->group);
  auto held = heldPresses_.find(window);
  if (held != heldPresses_.end() && held->second.keycode == place->keycode) {
    held->second.state = state;
    bool sent = SendHeldPress(window);
    typedPresses_.erase(window);  // this character is typed: another one types again
    return sent;
  }
  if (!SendHeldPress(window)) return false;
  auto typed = typedPresses_.find(window);
  if (typed != typedPresses_.end() && typed->second == place->keycode) {
    typedPresses_.erase(typed);
    return true;
  }
  return SendKeyEvent(window, true, place->keycode, state) &&
         SendKeyEvent(window, false, place->keycode, state);
}

// Mouse points are client coordinates in the low and high words of lParam, except the
// wheel's, which are screen coordinates.
bool X11Desktop::PostTranslated(Window window, uint32_t msg, uint64_t wparam, int64_t lparam) {
  // A held press goes before any other message for the window, in order.
  if (msg != platform::wm::kChar && !SendHeldPress(window)) return false;
  int x = static_cast<int16_t>(lparam & 0xFFFF), y = static_cast<int16_t>((lparam >> 16) & 0xFFFF);
  if (msg == platform::wm::kMouseMove) {
    return SendButtonEvent(window, MotionNotify, 0, MouseState(wparam), x, y);
  }
  for (const MouseMessage& m : kMouseMessages) {
    if (m.msg != msg) continue;
    // X gives the state before the event: a press does not hold its own button yet, a
    // release still does.
    unsigned int state = MouseState(wparam);
    state = m.type == ButtonPress ? state & ~ButtonMask(m.button) : state | ButtonMask(m.button);
    return SendButtonEvent(window, m.type, m.button, state, x, y);
  }
  if (msg == platform::wm::kMouseWheel) {
    int delta = static_cast<int16_t>((wparam >> 16) & 0xFFFF);
    unsigned int button = delta > 0 ? 4 : 5;
    int cx = 0, cy = 0;
    Window child = 0;
    {
      ErrorTrap trap(display_);
      if (!XTranslateCoordinates(display_, root_, window, x, y, &cx, &cy, &child) || !trap.Ok()) {
        return false;
      }
    }
    unsigned int state = MouseState(wparam & 0xFFFF);
    int clicks = std::max(1, std::abs(delta) / 120);
    for (int i = 0; i < clicks; ++i) {
      if (!SendButtonEvent(window, ButtonPress, button, state, cx, cy) ||
          !SendButtonEvent(window, ButtonRelease, button, state | ButtonMask(button), cx, cy)) {
        return false;
      }
    }
    return true;
  }
  bool sys = msg == platform::wm::kSysKeyDown || msg == platform::wm::kSysKeyUp;
  if (msg == platform::wm::kKeyDown || msg == platform::wm::kKeyUp || sys) {
    bool extended = (lparam >> 24) & 1;
    KeyCode keycode = KeycodeOfVk(static_cast<uint32_t>(wparam & 0xFF), extended);
    if (keycode == 0) return false;
    bool press = msg == platform::wm::kKeyDown || msg == platform::wm::kSysKeyDown;
    unsigned int state = KeyMessageState(wparam, sys && (lparam & kAltContext));
    if (press && TypesCharacter(keycode, state)) return HoldPress(window, keycode, state);
    if (!press) typedPresses_.erase(window);
    return SendKeyEvent(window, press, keycode, state);
  }
  if (msg == platform::wm::kChar) return PostCharacter(window, static_cast<unsigned char>(wparam));
  return false;
}

bool X11Desktop::PostMessage(Hwnd hwnd, uint32_t msg, uint64_t wparam, int64_t lparam) {
  if (hwnd == 0) return false;
  std::lock_guard lock(mutex_);
  bool ok = PostTranslated(hwnd, msg, wparam, lparam);
  XFlush(display_);
  return ok;
}

bool X11Desktop::PostMessage2(Hwnd hwnd, uint32_t msg, uint64_t wparam, int64_t lparam) {
  return PostMessage(hwnd, msg, wparam, lparam);
}

// X has no synchronous delivery: the event is sent and the server has taken it when this
// returns; the window's answer is unknown (0).
int64_t X11Desktop::SendMessage(Hwnd hwnd, uint32_t msg, uint64_t wparam, int64_t lparam) {
  if (hwnd == 0) return 0;
  std::lock_guard lock(mutex_);
  PostTranslated(hwnd, msg, wparam, lparam);
  XSync(display_, False);
  return 0;
}

// The server takes the event whether or not the window's program answers, so a send
// never waits for a hung one; only a window that is gone fails.
std::optional<int64_t> X11Desktop::SendMessageTimeout(Hwnd hwnd, uint32_t msg, uint64_t wparam,
                                                      int64_t lparam, uint32_t /*timeoutMs*/) {
  if (hwnd == 0 || !IsWindow(hwnd)) return std::nullopt;
  return SendMessage(hwnd, msg, wparam, lparam);
}

}  // namespace kestrix::x11
