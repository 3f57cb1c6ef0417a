#pragma once
// What the stand-in game window (game_window.exe) and the test that drives it share: its
// class and title, its picture, the messages that answer questions about it, and the
// record it keeps of what it received. Both are built for the same system, so the record
// has one layout in both; it holds fixed-width fields only, so it is the same in the
// 32-bit and the 64-bit builds.
#include <cstdint>

namespace kestrix::gamewindow {

inline constexpr char kClass[] = "Ultima Online";
inline constexpr char kTitle[] = "Ultima Online - Kestrix Game Window";

// The window rectangle on the screen, away from the screen's corner where the tests park
// the cursor.
inline constexpr int kLeft = 300, kTop = 200, kWidth = 400, kHeight = 300;

// The picture, in script colour numbers (red in the low byte): a fill, and a strip of
// three pixels of another colour at a known client point.
inline constexpr uint32_t kFillColor = 0x00C000;
inline constexpr uint32_t kStripColor = 0x0000FF;
inline constexpr int kStripX = 20, kStripY = 10, kStripLength = 3;

// Sent to the window: answers the address of its record in its own process.
inline constexpr uint32_t kRecordAddressMessage = 0x8000 + 1;  // WM_APP + 1
// Posted to the window: the program ends.
inline constexpr uint32_t kQuitMessage = 0x8000 + 2;

// The text the record starts with, which scripts read and overwrite.
inline constexpr char kInitialText[] = "Britannia";

// Posted: taken from the window's queue (posted messages, and the system's own input);
// Sent: sent from another program.
enum class Delivery : uint32_t { Posted = 1, Sent = 2 };

struct Entry {
  uint32_t message;
  uint32_t delivery;  // Delivery
  uint64_t wparam;
  int64_t lparam;  // as the window's LPARAM, widened with its sign
  bool operator==(const Entry&) const = default;
};

inline constexpr uint32_t kMaxEntries = 128;

// The window's process holds a game client's memory as the custom client version lays it
// out: the second layout of kind 6 ("ML7.0.4.3", family 6), at addresses well away from
// those the system keeps for itself low in a process.
inline constexpr int kClientFamily = 6;
inline constexpr uint32_t kClientStatus = 0x30001000;      // the custom "CP"
inline constexpr uint32_t kClientMessage = 0x30002000;     // "LastMess"
inline constexpr uint32_t kClientCoords = 0x30003004;      // "Coords"
inline constexpr uint32_t kClientLastTarget = 0x30004000;  // "LastTar"

struct Record {
  char text[32];
  uint64_t moduleBase;  // the program's own module
  uint32_t count;       // entries filled; written after the entry it counts
  uint32_t lost;        // entries that did not fit
  // The game client's memory lies at the addresses above (1), or could not be placed
  // there (0).
  uint32_t clientMapped;
  uint32_t clientRefused;  // the first region the system did not give, when it did not
  Entry entries[kMaxEntries];
};

}  // namespace kestrix::gamewindow
