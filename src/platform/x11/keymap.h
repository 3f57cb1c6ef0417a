#pragma once
// Keys between the Win32 vocabulary of the engine (virtual-key codes, code page 1251
// characters, layout ids) and X (keysyms, the server's current keycodes, XKB groups).
#include <X11/Xlib.h>

#include <cstdint>
#include <optional>
#include <string>

namespace kestrix::x11 {

// The keysym of a virtual key; extended picks the right-hand Ctrl and Alt and the keypad's
// Enter. NoSymbol when X has no such key.
KeySym VkToKeySym(uint32_t vk, bool extended);
// The virtual key of a keysym (letters by their upper-case letter); 0 when none.
uint32_t KeySymToVk(KeySym sym);

// The Unicode character a keysym types; 0 when it types none.
uint32_t KeySymToUcs(KeySym sym);
// The Unicode character of a code page 1251 byte; 0 for the one unassigned byte.
uint32_t Cp1251ToUcs(unsigned char c);
// The code page 1251 byte of a Unicode character, if it has one.
std::optional<char> UcsToCp1251(uint32_t ucs);

// Where a character sits on the server's keyboard.
struct KeyPlace {
  KeyCode keycode = 0;
  int group = 0;
  bool shift = false;
};
// Looks in the given XKB group first, then in the others; nothing when no key types it.
std::optional<KeyPlace> FindCharKey(Display* display, uint32_t ucs, int activeGroup);

// The Win32 layout id ("00000409") of an XKB layout name ("us", "ru", "de(nodeadkeys)");
// empty when it has none.
std::string LayoutIdOfXkbName(const std::string& name);

}  // namespace kestrix::x11
