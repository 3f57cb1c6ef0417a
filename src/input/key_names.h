#pragma once
// The key names of key strings ("F1", "num_4", "A", ...) with their one-byte values. Some
// rows hold a virtual-key code, the others the character the key types; the send family
// tells the two apart, every other user takes the value as a virtual-key code.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kestrix {

enum class KeyValueKind { VirtualKey, Character };

struct KeyName {
  std::string_view name;
  uint8_t value;
  KeyValueKind kind;
};

inline constexpr int kKeyNameCount = 101;

// Rows 0 to 100 in their fixed order; the hot-key editor and the clickers show them so.
extern const std::array<KeyName, kKeyNameCount> KeyNames;

struct KeyNameMatch {
  int row;
  uint8_t value;
  KeyValueKind kind;
};

// The first row whose whole name equals name, ignoring ASCII letter case.
std::optional<KeyNameMatch> FindKeyName(std::string_view name);

}  // namespace kestrix
