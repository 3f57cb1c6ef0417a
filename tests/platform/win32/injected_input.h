#pragma once
// Input injected with SendInput, as another program (or the user's keyboard driver) would
// make it, for the hot key and journal cases.
#include "platform/win32/win32_api.h"
//
#include <initializer_list>

namespace kestrix::win32::testing {

// A key by virtual key and scan code; right-hand keys set extended.
inline void Key(WORD vk, WORD scan, bool down, bool extended = false) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = vk;
  input.ki.wScan = scan;
  input.ki.dwFlags = (down ? 0 : KEYEVENTF_KEYUP) | (extended ? KEYEVENTF_EXTENDEDKEY : 0);
  ::SendInput(1, &input, sizeof input);
}

// Presses the keys in order and lets go of them in reverse, as the user does.
inline void Press(std::initializer_list<WORD> keys) {
  for (WORD vk : keys) Key(vk, static_cast<WORD>(::MapVirtualKeyA(vk, MAPVK_VK_TO_VSC)), true);
  for (auto vk = std::rbegin(keys); vk != std::rend(keys); ++vk) {
    Key(*vk, static_cast<WORD>(::MapVirtualKeyA(*vk, MAPVK_VK_TO_VSC)), false);
  }
}

// Moves the cursor to a point of the screen (absolute coordinates over the virtual screen).
inline void MoveTo(int x, int y) {
  auto normalise = [](int pixel, int origin, int extent) {
    return static_cast<LONG>(((pixel - origin) * 65536 + extent - 1) / extent);
  };
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx =
      normalise(x, ::GetSystemMetrics(SM_XVIRTUALSCREEN), ::GetSystemMetrics(SM_CXVIRTUALSCREEN));
  input.mi.dy =
      normalise(y, ::GetSystemMetrics(SM_YVIRTUALSCREEN), ::GetSystemMetrics(SM_CYVIRTUALSCREEN));
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
  ::SendInput(1, &input, sizeof input);
}

// Buttons or the wheel where the cursor is.
inline void Buttons(DWORD buttons, DWORD data = 0) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.mouseData = data;
  input.mi.dwFlags = buttons;
  ::SendInput(1, &input, sizeof input);
}

}  // namespace kestrix::win32::testing
