#pragma once
// The command words of the script language in their stored order. The position of a
// word selects its command; the editor's command hints use the same table.
#include <array>
#include <string_view>

namespace kestrix {

inline constexpr int kCommandCount = 124;

// The words, lower-case, positions 0 to 123. Position 113 is empty and never matches.
extern const std::array<std::string_view, kCommandCount> kCommandWords;

// Position of a lower-case command word, or -1 when the table has no such word.
int CommandIndex(std::string_view lowerWord);

// Positions of the commands the runner refers to by name.
namespace cmd {
inline constexpr int kWait = 15, kMsg = 16, kEndScript = 32;
inline constexpr int kLabel = 47, kPost = 64, kPostUp = 85, kPostDown = 86, kEmpty = 113;
}  // namespace cmd

// ":", post, post_up, post_down and the empty entry stand in the table but run like an
// unknown command.
bool RunsAsUnknown(int index);

}  // namespace kestrix
