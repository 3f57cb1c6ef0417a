#pragma once
// Keyboard facts of the simulated desktop: the US layout (00000409) and the Russian
// layout (00000419) of a standard 101/102-key keyboard with set-1 scan codes. Any other
// layout id is answered like the US layout. Dead keys, AltGr and the numeric keypad's
// NumLock state are not modelled.
#include <cstdint>
#include <optional>
#include <string>

namespace kestrix::sim {

// A layout id is eight hexadecimal digits ("0000041a"); the result is upper-case, or
// nothing for any other text.
std::optional<std::string> NormalLayoutId(const std::string& id);

// Virtual key in the low byte, shift state in the high byte (1 Shift, 2 Ctrl, 4 Alt), or
// -1 when the layout has no key for the code page 1251 character c.
int16_t KeyScanFor(const std::string& layout, char c);

// mapType 0: virtual key to scan code; 1: scan code to virtual key (Shift, Ctrl and Alt
// without left or right); 2: virtual key to its unshifted character (letters upper-case);
// 3: scan code to virtual key with left and right told apart. 0 when nothing maps.
uint32_t MapKey(const std::string& layout, uint32_t code, uint32_t mapType);

}  // namespace kestrix::sim
