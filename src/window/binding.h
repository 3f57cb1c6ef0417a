#pragma once
// Binding scripts and the panels to windows: picking the window under the cursor, the
// list of top-level windows, binding every script at once, and switching between the
// program and the client. These operations use no interface toolkit: the main window
// passes in what it holds (its own handle, the current tab, its options) and shows the
// texts they return.
//
// A binding opens the window's process with the client's rights. Process handles are
// shared: a runner takes its window and process afresh at the start of every line, and a
// line that is running when the binding changes keeps the old handle open until it ends,
// so no script ever uses a closed handle.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runner.h"
#include "engine/runner_table.h"
#include "platform/desktop.h"

namespace kestrix::window {

// A window with its process, as the runners and the panels (MainWorkWindow) hold it.
struct WindowBinding {
  platform::Hwnd window = 0;
  uint32_t processId = 0;
  platform::ProcessRef process;  // null without a window, or when it could not be opened
};

// The window, its process id and its process opened for reading and writing memory.
WindowBinding OpenBinding(platform::Desktop& desktop, platform::Hwnd window);

// The runner acts on the binding from its next line on.
void BindRunner(TScanThread& runner, const WindowBinding& binding);
// Every script that has a runner.
void BindEveryRunner(RunnerTable& table, const WindowBinding& binding);

// At start-up MainWorkWindow is the game client's window; the script of the current tab
// is bound to it too, and with lockAll (miLockOnStartup) every script is.
void BindAtStartUp(RunnerTable& table, int currentSlot, WindowBinding& mainWork, bool lockAll);

// ---------------------------------------------------------------------------------------
// Ctrl+A: the point and the window under the cursor.

struct PickOptions {
  bool lockAll = false;         // miLockOnStartup: bind every script and MainWorkWindow
  bool readColour = true;       // CBInsertColor
  bool insertAbsolute = false;  // cbInsertXYabs
  bool insertRelative = false;  // cbInsertXY
  bool showHex = false;         // miShowHex
};

struct PickResult {
  platform::Hwnd window = 0;
  platform::Point screen;
  platform::Point client;    // in the bound window's client coordinates
  std::string title;         // for lWinList
  std::string handleText;    // for sbWorkwindowHandle
  std::string absoluteText;  // for btXYabs
  std::string relativeText;  // for btXY
  bool colourRead = false;
  uint32_t colour = 0;
  std::string colourCaption;  // for btColor
  std::string colourHint;
  std::string insertText;  // for the editor at the caret; empty: nothing to insert
  std::string logText;     // for the log; empty: nothing to log
};

// On the Script tab: binds the current tab's script (or, with lockAll, every script and
// mainWork) to the window under the cursor, window 0 when there is none, and records
// the point.
PickResult PickPointAndWindow(RunnerTable& table, int currentSlot, WindowBinding& mainWork,
                              const PickOptions& options);

struct PanelPick {
  platform::Hwnd window = 0;
  std::string pointText;  // the point in the window's client coordinates, for btS0 and
                          // the auto-move buttons
  std::string logText;
};

// On the other tabs: mainWork becomes the window under the cursor.
PanelPick PickPanelWindow(platform::Desktop& desktop, WindowBinding& mainWork);

// Ctrl+B on the other tabs: the window under the cursor, for SecondWindow.
struct SecondWindowPick {
  platform::Hwnd window = 0;
  std::string groupCaption;  // when a window was found
  std::string errorText;     // for a message box when none was
};
SecondWindowPick PickSecondWindow(platform::Desktop& desktop);

// ---------------------------------------------------------------------------------------
// The window list (cbWinList).

struct WindowListEntry {
  std::string text;   // the entry as listed: process id, marks and title
  std::string title;  // the caption a choice shows
  platform::Hwnd window = 0;
};

struct WindowList {
  std::vector<WindowListEntry> entries;
  int selected = -1;  // the entry to select again without acting on it; -1: none
};

// Top-level windows with a title in z-order, top first; invisible ones too with showAll
// (miShowAllWindows). The entry of the remembered handle whose title is the one shown on
// lWinList is selected again.
WindowList ListWindows(platform::Desktop& desktop, bool showAll, std::string_view shownTitle,
                       platform::Hwnd remembered);

struct ListChoice {
  std::string caption;     // for lWinList
  std::string handleText;  // for sbWorkwindowHandle
  std::string insertText;  // the bare title when Shift is held, else empty
};

ListChoice BindFromList(TScanThread& runner, const WindowListEntry& entry, bool shiftHeld);

// ---------------------------------------------------------------------------------------
// Hot keys.

// Every script and mainWork to the window under the cursor. Returns the text of the
// message box to show when there is no window there (nothing is bound then), else "".
std::string BindAllToWindowUnderCursor(RunnerTable& table, WindowBinding& mainWork);

// Which window the switch brings up (the group "where the character's values show").
enum class ClientWindowChoice { ActiveScript, TopClient, MainWork };
enum class SwitchOutcome {
  ClientRaised,    // the chosen window came to the front
  NothingToRaise,  // the chosen handle is 0
  ShowProgram,     // the caller shows, restores and raises its own window
};

// While the program's window is active, brings up the chosen window; otherwise asks the
// caller to bring up the program.
SwitchOutcome SwitchProgramAndClient(platform::Desktop& desktop, platform::Hwnd programWindow,
                                     ClientWindowChoice choice, platform::Hwnd scriptWindow,
                                     platform::Hwnd mainWorkWindow);

}  // namespace kestrix::window
