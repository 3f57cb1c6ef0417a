#include "window/binding.h"

#include <optional>

#include "base/message_catalog.h"
#include "client/game_client.h"
#include "window/binding_texts.h"

namespace kestrix::window {

namespace {

constexpr int kNoWorkWindowMessage = 411;
constexpr int kSecondWindowSetMessage = 422;
constexpr size_t kTitleLimit = 80;
constexpr size_t kProcessIdWidth = 4;

// The cut at 80 bytes is shared by the pick and the list, so the title of a picked window with a
// longer caption still equals its list entry when ListWindows compares the two.
std::string TitleOf(platform::Desktop& desktop, platform::Hwnd window) {
  return window == 0 ? std::string() : desktop.WindowText(window).substr(0, kTitleLimit);
}

platform::Hwnd WindowUnderCursor(platform::Desktop& desktop) {
  return desktop.WindowFromPoint(desktop.GetCursorPos());
}

// The point in a window's client coordinates; unchanged when there is no such window.
platform::Point ClientPoint(platform::Desktop& desktop, platform::Hwnd window,
                            platform::Point screen) {
  desktop.ScreenToClient(window, screen);
  return screen;
}

// Pads on the left so that short ids line up in the list: 87 becomes "  87", while 12345 stays
// whole. The size test also keeps the unsigned subtraction from wrapping.
std::string PaddedProcessId(uint32_t pid) {
  std::string text = std::to_string(pid);
  if (text.size() < kProcessIdWidth) text.insert(0, kProcessIdWidth - text.size(), ' ');
  return text;
}

// Needs pick.screen to be set already; the colour is read at that point, not at wherever the
// cursor has moved since.
void ReadPickedColour(platform::Desktop& desktop, PickResult& pick, bool showHex) {
  pick.colourRead = true;
  pick.colour = ReadScreenColour(desktop, pick.screen);
  ColourTexts texts = DescribeColour(pick.colour, showHex);
  pick.colourCaption = std::move(texts.caption);
  pick.colourHint = std::move(texts.hint);
}

}  // namespace

// Window 0 gives an empty binding, and passing that to BindRunner unbinds the runner. A window
// whose process id is 0 keeps its handle but has a null process.
WindowBinding OpenBinding(platform::Desktop& desktop, platform::Hwnd window) {
  WindowBinding binding;
  if (window == 0) return binding;
  binding.window = window;
  binding.processId = desktop.WindowProcessId(window);
  if (binding.processId != 0) {
    binding.process = desktop.OpenProcess(client::kAccessReadWrite, binding.processId);
  }
  return binding;
}

// The old process handle is only dropped here: a line that runs meanwhile holds its own
// reference and keeps the process open until it ends.
void BindRunner(TScanThread& runner, const WindowBinding& binding) {
  runner.WorkWindow = binding.window;
  runner.WorkProcessId = binding.processId;
  runner.SetWorkProcess(binding.process);
}

void BindEveryRunner(RunnerTable& table, const WindowBinding& binding) {
  for (int slot = 0; slot < RunnerTable::kSlots; ++slot) {
    // A slot without a runner is passed over, not filled, so a runner created later does not get
    // this binding from here.
    if (TScanThread* runner = table.At(slot)) BindRunner(*runner, binding);
  }
}

void BindAtStartUp(RunnerTable& table, int currentSlot, WindowBinding& mainWork, bool lockAll) {
  platform::Desktop& desktop = table.env().desktop;
  platform::Hwnd client = desktop.FindWindow(std::string(client::kWindowClass), std::nullopt);
  mainWork = OpenBinding(desktop, client);
  BindRunner(table.Create(currentSlot), mainWork);
  if (lockAll) BindEveryRunner(table, mainWork);
}

// The cursor is read once, so window, colour and both point texts describe the same spot. Finding
// no window does not end the pick: the script is bound to nothing, the message is set and the
// point is still recorded.
PickResult PickPointAndWindow(RunnerTable& table, int currentSlot, WindowBinding& mainWork,
                              const PickOptions& options) {
  platform::Desktop& desktop = table.env().desktop;
  PickResult pick;
  pick.screen = desktop.GetCursorPos();
  pick.window = desktop.WindowFromPoint(pick.screen);
  pick.title = TitleOf(desktop, pick.window);
  WindowBinding binding = OpenBinding(desktop, pick.window);
  // mainWork changes only in this branch; without lockAll the panels keep their window while the
  // script moves to another.
  if (options.lockAll) {
    BindEveryRunner(table, binding);
    mainWork = binding;
  }
  // The loop above skips empty slots, so the current script is bound through Create, with or
  // without lockAll.
  BindRunner(table.Create(currentSlot), binding);
  if (pick.window == 0) pick.logText = MessageCatalog::Text(kNoWorkWindowMessage);
  pick.handleText = std::to_string(pick.window);
  pick.absoluteText = PointText(pick.screen);
  if (options.readColour) ReadPickedColour(desktop, pick, options.showHex);
  if (options.insertAbsolute) pick.insertText += pick.absoluteText + " ";
  pick.client = ClientPoint(desktop, pick.window, pick.screen);
  pick.relativeText = PointText(pick.client);
  // Appends after the absolute point when both are wanted: screen 640, 480 and client 632, 450
  // give "640, 480 632, 450 ".
  if (options.insertRelative) pick.insertText += pick.relativeText + " ";
  return pick;
}

PanelPick PickPanelWindow(platform::Desktop& desktop, WindowBinding& mainWork) {
  PanelPick pick;
  const platform::Point cursor = desktop.GetCursorPos();
  pick.window = desktop.WindowFromPoint(cursor);
  // Assigned before the test for 0, so picking where there is no window clears mainWork. No runner
  // is touched.
  mainWork = OpenBinding(desktop, pick.window);
  if (pick.window == 0) pick.logText = MessageCatalog::Text(kNoWorkWindowMessage);
  pick.pointText = PointText(ClientPoint(desktop, pick.window, cursor));
  return pick;
}

// Opens no process and binds nothing: the caller gets the bare handle and exactly one of the two
// texts.
SecondWindowPick PickSecondWindow(platform::Desktop& desktop) {
  SecondWindowPick pick;
  pick.window = WindowUnderCursor(desktop);
  if (pick.window == 0) {
    pick.errorText = MessageCatalog::Text(kNoWorkWindowMessage);
  } else {
    pick.groupCaption = MessageCatalog::Text(kSecondWindowSetMessage);
  }
  return pick;
}

WindowList ListWindows(platform::Desktop& desktop, bool showAll, std::string_view shownTitle,
                       platform::Hwnd remembered) {
  WindowList list;
  for (platform::Hwnd window : desktop.TopLevelWindows()) {
    std::string title = TitleOf(desktop, window);
    // A window can close between the enumeration and this step, so each handle is tested again
    // before it is listed.
    if (title.empty() || !desktop.IsWindow(window)) continue;
    const bool visible = desktop.IsWindowVisible(window);
    if (!visible && !showAll) continue;
    // The marks follow in a fixed order, owned then invisible: process 812 with an owned, hidden
    // window titled "Log" is listed as " 812 > * Log".
    std::string text = PaddedProcessId(desktop.WindowProcessId(window)) + " ";
    if (desktop.Owner(window) != 0) text += "> ";
    if (!visible) text += "* ";
    text += title;
    // The title must match as well, because a handle can be reused by another window. The test has
    // to come before the title is moved into the entry, and the size before that push is the index
    // the entry gets.
    if (window == remembered && title == shownTitle) {
      list.selected = static_cast<int>(list.entries.size());
    }
    list.entries.push_back({std::move(text), std::move(title), window});
  }
  return list;
}

// The window's per-line copy belongs to the runner's thread, so a script that is on a
// line now takes the new window from its next line, as with the other bindings.
ListChoice BindFromList(TScanThread& runner, const WindowListEntry& entry, bool shiftHeld) {
  // The process is looked up again from the handle, while the texts below use the title as it was
  // when the list was made.
  BindRunner(runner, OpenBinding(runner.env().desktop, entry.window));
  ListChoice choice;
  choice.caption = entry.title;
  choice.handleText = std::to_string(entry.window);
  if (shiftHeld) choice.insertText = entry.title;
  return choice;
}

std::string BindAllToWindowUnderCursor(RunnerTable& table, WindowBinding& mainWork) {
  platform::Desktop& desktop = table.env().desktop;
  platform::Hwnd window = WindowUnderCursor(desktop);
  // Leaves before anything is assigned, so a miss keeps mainWork and all runners as they were,
  // unlike the two picks above.
  if (window == 0) return MessageCatalog::Text(kNoWorkWindowMessage);
  mainWork = OpenBinding(desktop, window);
  BindEveryRunner(table, mainWork);
  return "";
}

SwitchOutcome SwitchProgramAndClient(platform::Desktop& desktop, platform::Hwnd programWindow,
                                     ClientWindowChoice choice, platform::Hwnd scriptWindow,
                                     platform::Hwnd mainWorkWindow) {
  if (desktop.GetForegroundWindow() != programWindow) return SwitchOutcome::ShowProgram;
  // MainWork is the default and needs no branch of its own; the other two choices replace it. The
  // search for a client by class runs only when TopClient asks for it.
  platform::Hwnd target = mainWorkWindow;
  if (choice == ClientWindowChoice::ActiveScript) target = scriptWindow;
  if (choice == ClientWindowChoice::TopClient) {
    target = desktop.FindWindow(std::string(client::kWindowClass), std::nullopt);
  }
  if (target == 0) return SwitchOutcome::NothingToRaise;
  desktop.SetForegroundWindow(target);
  return SwitchOutcome::ClientRaised;
}

}  // namespace kestrix::window
