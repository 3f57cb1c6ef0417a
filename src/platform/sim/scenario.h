#pragma once
// A simulated desktop as a JSON scenario describes it (docs/scenario-format.md), loaded
// into plain structs. Texts are converted from the file's UTF-8 to code page 1251 at
// load, so the structs hold what the desktop interface hands out.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop.h"

namespace kestrix::sim {

// Coordinates of a scenario lie within -kMaxCoordinate to kMaxCoordinate, far beyond any
// screen, so that sums of a few of them never overflow 32 bits.
inline constexpr int32_t kMaxCoordinate = 1 << 24;

struct ScenarioPixel {
  int32_t x = 0;
  int32_t y = 0;
  uint32_t color = 0;  // script colour number: red in the low byte
};

struct ScenarioBox {
  platform::Rect rect;  // right and bottom exclusive
  uint32_t color = 0;
};

// What the window answers to a message sent to it; a missing wparam or lparam matches
// any value.
struct ScenarioReply {
  uint32_t msg = 0;
  std::optional<uint64_t> wparam;
  std::optional<int64_t> lparam;
  int64_t result = 0;
};

// What the window's program writes into its memory when a message comes: the after-th
// posted or sent message that fits (a missing wparam or lparam fits any value) puts text
// at address. A client's login screen that answers a click with its status line.
struct ScenarioAnswer {
  uint32_t msg = 0;
  std::optional<uint64_t> wparam;
  std::optional<int64_t> lparam;
  uint32_t after = 1;
  uint64_t address = 0;
  std::string text;  // code page 1251
};

struct ScenarioWindow {
  platform::Hwnd handle = 0;
  std::string className;
  std::string title;
  uint32_t pid = 0;
  platform::Rect rect;    // on the screen
  platform::Rect client;  // relative to the top-left corner of rect
  bool visible = true;
  bool hung = false;  // its program answers no sent message
  platform::Hwnd owner = 0;
  platform::Hwnd parent = 0;
  uint32_t color = 0;  // fill of the whole window
  std::vector<ScenarioPixel> pixels;
  std::vector<ScenarioBox> boxes;
  std::string picturePath;                         // as written in the scenario
  std::shared_ptr<const platform::Image> picture;  // decoded; null when none
  std::string layout;        // keyboard layout of its thread; empty: the desktop's
  uint32_t selStart = 0;     // the selection in its text, as an edit control keeps it
  uint32_t selEnd = 0;
  std::vector<ScenarioReply> replies;  // first match answers; none: 0
  std::vector<ScenarioAnswer> answers;
};

// The answer of the input-idle query.
enum class IdleState { Idle, Timeout, Dead };

struct MemoryBlock {
  uint64_t address = 0;
  std::string bytes;
};

struct ScenarioProcess {
  uint32_t pid = 0;
  std::string name;
  int bits = 0;  // 32 or 64; 0 unknown
  IdleState idle = IdleState::Idle;
  std::vector<platform::ModuleInfo> modules;
  std::vector<MemoryBlock> memory;  // sorted by address, never overlapping
  std::optional<uint32_t> exitCode;  // set: the process has ended with this code
};

// What happens when a program of this file name is started: it fails with error, or it
// starts and, with an exit code, has ended with it at once. Each started copy gets the
// memory given.
struct ScenarioProgram {
  std::string name;  // compared ignoring case
  uint32_t error = 0;
  std::optional<uint32_t> exitCode;
  std::vector<MemoryBlock> memory;
};

struct RegistryEntry {
  platform::RegistryRoot root = platform::RegistryRoot::CurrentUser;
  std::string key;  // below the root, without the root's name
  std::string name;
  std::string value;
};

struct Scenario {
  int32_t screenWidth = 1920;
  int32_t screenHeight = 1080;
  uint32_t screenColor = 0;
  platform::Point cursor;
  platform::Hwnd foreground = 0;
  platform::Hwnd focus = 0;  // the control with the keyboard focus
  std::string clipboard;
  std::string layout = "00000409";
  std::vector<ScenarioWindow> windows;  // top of the z-order first
  std::vector<ScenarioProcess> processes;
  std::vector<RegistryEntry> registry;
  uint32_t selfPid = 0;  // the program's own process id; 0: none
  std::vector<ScenarioProgram> programs;
};

struct ScenarioResult {
  bool ok = false;
  Scenario scenario;
  std::string error;  // names the file or key at fault; empty when ok
};

// baseFolderUtf8 is where relative picture paths are looked up ("" is the current folder).
ScenarioResult ParseScenario(std::string_view json, const std::string& baseFolderUtf8 = "");

// Pictures are looked up relative to the scenario file's folder.
ScenarioResult LoadScenarioFile(const std::string& pathUtf8);

// "HKEY_CURRENT_USER\Software\X" into its root and the rest; the abbreviations HKCU and
// HKLM are accepted too. False when the text begins with no known root.
bool SplitRegistryPath(const std::string& path, platform::RegistryRoot& root, std::string& key);
std::string RegistryRootName(platform::RegistryRoot root);

}  // namespace kestrix::sim
