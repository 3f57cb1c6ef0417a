// The functions that look at and change windows: findwindow, getwindow, the window texts,
// the windows under a point, the focused control's selection and the keyboard layouts.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "base/cp1251.h"
#include "base/numbers.h"
#include "base/words.h"
#include "engine/options.h"
#include "values/functions_common.h"

namespace kestrix::functions {

namespace {

using platform::Hwnd;

// What the window texts are cut to, as a 256-byte text buffer holds them.
constexpr size_t kWindowTextLimit = 255;
// Handles below this are the system's own windows; windowfrompoint stops at them.
constexpr Hwnd kLowestAppWindow = 67000;
// Parents are climbed at most this far; a real window tree is never deeper.
constexpr int kMaxAncestors = 256;

ReservedValue Removed() {
  return {Outcome::Remove, ""};
}

platform::Desktop& DesktopOf(const ReservedCall& call) {
  return call.context.runner.env().desktop;
}

// The work window of the current line, or of the referenced script.
Hwnd WorkWindowOf(const ReservedCall& call) {
  return call.referenced ? call.target.WorkWindow.load() : call.target.LineWorkWindow;
}

std::string TrimNonWord(const std::string& text) {
  auto isWord = [](char c) { return IsWordChar(static_cast<unsigned char>(c)); };
  size_t first = 0, last = text.size();
  while (first < last && !isWord(text[first])) ++first;
  while (last > first && !isWord(text[last - 1])) --last;
  return text.substr(first, last - first);
}

std::string TrimBlanks(const std::string& text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A handle written in a parameter; nothing for 0, a negative number or no number.
std::optional<Hwnd> HandleOf(std::string_view word) {
  std::optional<int64_t> value = ParseInt64(word);
  if (!value || *value <= 0) return std::nullopt;
  return static_cast<Hwnd>(*value);
}

std::string WindowText(platform::Desktop& desktop, Hwnd hwnd) {
  return desktop.WindowText(hwnd).substr(0, kWindowTextLimit);
}

// ---- findwindow -----------------------------------------------------------------------

// The top-level windows that the title search counts, top of the z-order first: the
// visible ones, or all of them while the option asks for hidden windows too.
std::vector<Hwnd> CountedWindows(const ReservedCall& call) {
  platform::Desktop& desktop = DesktopOf(call);
  bool all = call.context.runner.env().options.showAllWindows;
  std::vector<Hwnd> windows = desktop.TopLevelWindows();
  if (!all) std::erase_if(windows, [&](Hwnd h) { return !desktop.IsWindowVisible(h); });
  return windows;
}

Hwnd ExactWindow(platform::Desktop& desktop, const std::string& text) {
  for (Hwnd h : desktop.TopLevelWindows()) {
    if (desktop.WindowText(h) == text) return h;
  }
  return desktop.FindWindow(text, std::nullopt);
}

// The first title that begins with the text, ignoring case; else the last that contains
// it, case and all.
Hwnd WindowByTitle(const ReservedCall& call, const std::string& text) {
  platform::Desktop& desktop = DesktopOf(call);
  const std::string upper = Upper1251(text);
  Hwnd containing = 0;
  for (Hwnd h : CountedWindows(call)) {
    std::string title = desktop.WindowText(h);
    if (Upper1251(title).starts_with(upper)) return h;
    if (title.find(text) != std::string::npos) containing = h;
  }
  return containing;
}

Hwnd FirstVisibleWindowOf(platform::Desktop& desktop, uint32_t pid) {
  for (Hwnd h : desktop.TopLevelWindows()) {
    if (desktop.IsWindowVisible(h) && desktop.WindowProcessId(h) == pid) return h;
  }
  return 0;
}

Hwnd FindOneWindow(const ReservedCall& call, std::string text) {
  platform::Desktop& desktop = DesktopOf(call);
  if (text.empty()) return desktop.GetForegroundWindow();
  if (Hwnd h = ExactWindow(desktop, text)) return h;
  if (Hwnd h = WindowByTitle(call, text)) return h;
  // A program's file name stands for its process id.
  for (const platform::ProcessInfo& p : desktop.Processes()) {
    if (EqualsNoCase1251(p.exeName, text)) {
      text = std::to_string(p.pid);
      break;
    }
  }
  std::optional<int64_t> pid = ParseInt64(text);
  if (!pid || *pid <= 0 || *pid > UINT32_MAX) return 0;
  return FirstVisibleWindowOf(desktop, static_cast<uint32_t>(*pid));
}

// "handle|title/" for every counted window whose title contains the text; without any,
// "pid|name/" for every process of that file name.
std::string FindWindowList(const ReservedCall& call, const std::string& text) {
  platform::Desktop& desktop = DesktopOf(call);
  std::string list;
  for (Hwnd h : CountedWindows(call)) {
    std::string title = desktop.WindowText(h);
    if (title.find(text) != std::string::npos) list += std::to_string(h) + "|" + title + "/";
  }
  if (!list.empty()) return list;
  for (const platform::ProcessInfo& p : desktop.Processes()) {
    if (EqualsNoCase1251(p.exeName, text)) list += std::to_string(p.pid) + "|" + p.exeName + "/";
  }
  return list;
}

// set %array findwindow (...) fills the array with every window found.
bool ListWanted(const TScanThread& runner) {
  const std::string& target = runner.PromptTarget;
  return RawWord(runner.ScannedLine, 0).text == "set" && target.size() > 1 && target[0] == '%' &&
         target.find('[') == std::string::npos;
}

ReservedValue FindWindowFn(ReservedCall& call) {
  std::optional<std::string> arguments = call.TakeArguments();
  if (!arguments) return Removed();
  std::string text = TrimNonWord(Evaluate(call, *arguments));
  if (ListWanted(call.context.runner)) return TextResult(call, FindWindowList(call, text));
  return Inserted(std::to_string(FindOneWindow(call, text)));
}

// ---- getwindow, window texts ----------------------------------------------------------

Hwnd Related(platform::Desktop& desktop, Hwnd hwnd, const std::string& direction) {
  if (direction == "owner") {
    Hwnd parent = desktop.Parent(hwnd);
    return parent != 0 ? parent : desktop.Owner(hwnd);
  }
  if (direction == "child") return desktop.GetWindow(hwnd, platform::gw::kChild);
  if (direction == "first") return desktop.GetWindow(hwnd, platform::gw::kHwndFirst);
  if (direction == "next") return desktop.GetWindow(hwnd, platform::gw::kHwndNext);
  return hwnd;
}

// getwindow (h [owner|child|first|next]); h 0 or no number: the foreground window.
ReservedValue GetWindowFn(ReservedCall& call) {
  std::optional<std::string> arguments = call.TakeArguments();
  if (!arguments) return Removed();
  std::vector<std::string> words = SplitWords(Evaluate(call, *arguments));
  platform::Desktop& desktop = DesktopOf(call);
  std::optional<Hwnd> given = words.empty() ? std::nullopt : HandleOf(words[0]);
  Hwnd hwnd = given ? *given : desktop.GetForegroundWindow();
  std::string direction = words.size() > 1 ? Lower1251(words[1]) : "";
  return Inserted(std::to_string(Related(desktop, hwnd, direction)));
}

// getwindowtext (h); h empty, 0 or no number: the work window.
ReservedValue GetWindowTextFn(ReservedCall& call) {
  std::optional<std::string> arguments = call.TakeArguments();
  if (!arguments) return Removed();
  std::optional<Hwnd> given = HandleOf(TrimBlanks(Evaluate(call, *arguments)));
  Hwnd hwnd = given ? *given : WorkWindowOf(call);
  return TextResult(call, WindowText(DesktopOf(call), hwnd));
}

// setwindowtext (h text...): "1" when the window took the text.
ReservedValue SetWindowTextFn(ReservedCall& call) {
  std::optional<std::string> arguments = call.TakeArguments();
  if (!arguments) return Removed();
  std::string line = "x " + Evaluate(call, *arguments);
  std::optional<Hwnd> hwnd = HandleOf(RawWord(line, 1).text);
  bool ok = hwnd && DesktopOf(call).SetWindowText(*hwnd, RawWord(line, -2).text);
  return Inserted(ok ? "1" : "0");
}

// ---- windows under a point ------------------------------------------------------------

Hwnd TopLevelOf(platform::Desktop& desktop, Hwnd hwnd) {
  for (int i = 0; i < kMaxAncestors; ++i) {
    Hwnd parent = desktop.Parent(hwnd);
    if (parent == 0) break;
    hwnd = parent;
  }
  return hwnd;
}

// The system's own windows, the task bar and the desktop end a search unreported.
bool EndsSearch(platform::Desktop& desktop, Hwnd hwnd, bool handleTest) {
  if (hwnd == 0 || (handleTest && hwnd < kLowestAppWindow)) return true;
  std::string className = desktop.WindowClass(hwnd);
  return EqualsNoCase1251(className, "Shell_TrayWnd") || EqualsNoCase1251(className, "Progman");
}

std::string Joined(const std::vector<Hwnd>& handles) {
  std::string text;
  for (Hwnd h : handles) text += (text.empty() ? "" : "/") + std::to_string(h);
  return text;
}

// Every top-level window under the point from the top down: each one found is hidden so
// that the next search reaches the one below; all are shown again afterwards, the last
// hidden first. A window that does not hide ends the search instead of being found
// again and again.
std::string AllWindowsAt(ReservedCall& call, platform::Point point) {
  platform::Desktop& desktop = DesktopOf(call);
  std::vector<Hwnd> hidden;
  while (!call.context.runner.StopRequested()) {
    Hwnd hwnd = TopLevelOf(desktop, desktop.WindowFromPoint(point));
    if (EndsSearch(desktop, hwnd, true)) break;
    if (std::find(hidden.begin(), hidden.end(), hwnd) != hidden.end()) break;
    hidden.push_back(hwnd);
    desktop.ShowWindow(hwnd, platform::sw::kHide);
  }
  for (auto it = hidden.rbegin(); it != hidden.rend(); ++it) {
    desktop.ShowWindow(*it, platform::sw::kShow);
  }
  return Joined(hidden);
}

std::string WindowsAt(ReservedCall& call, platform::Point point, char mode) {
  platform::Desktop& desktop = DesktopOf(call);
  if (mode == 'a') return AllWindowsAt(call, point);
  Hwnd hwnd = desktop.WindowFromPoint(point);
  if (mode != 'c') hwnd = TopLevelOf(desktop, hwnd);
  return EndsSearch(desktop, hwnd, mode != 'c') ? "" : std::to_string(hwnd);
}

// windowfrompoint (x y [one|all|child]), screen coordinates.
ReservedValue WindowFromPointFn(ReservedCall& call) {
  std::optional<std::string> arguments = call.TakeArguments();
  if (!arguments) return Removed();
  std::vector<std::string> words = SplitWords(Evaluate(call, *arguments));
  std::optional<int32_t> x = words.size() > 0 ? ParseInt32(words[0]) : std::nullopt;
  std::optional<int32_t> y = words.size() > 1 ? ParseInt32(words[1]) : std::nullopt;
  if (!x || !y) {
    LogEvent(call, "windowfrompoint", kWrongParameter);
    return Inserted("");
  }
  char mode = words.size() > 2 && !words[2].empty() ? LowerChar1251(words[2][0]) : 'o';
  return Inserted(WindowsAt(call, {*x, *y}, mode));
}

ReservedValue WindowFromCursorFn(ReservedCall& call) {
  platform::Desktop& desktop = DesktopOf(call);
  return Inserted(std::to_string(desktop.WindowFromPoint(desktop.GetCursorPos())));
}

// ---- the focused control --------------------------------------------------------------

// The selected part of the focused control's text; the whole text when nothing is
// selected and the caret stands at its start.
ReservedValue GetSelectedTextFn(ReservedCall& call) {
  platform::Desktop& desktop = DesktopOf(call);
  Hwnd control = desktop.FocusedControl();
  if (control == 0) return TextResult(call, "");
  std::string text = WindowText(desktop, control);
  uint32_t start = 0, end = 0;
  if (!desktop.GetEditSelection(control, start, end)) start = end = 0;
  if (start == 0 && end == 0) return TextResult(call, text);
  start = std::min<uint32_t>(start, static_cast<uint32_t>(text.size()));
  end = std::clamp<uint32_t>(end, start, static_cast<uint32_t>(text.size()));
  return TextResult(call, text.substr(start, end - start));
}

// setselectedtext (text): the text as written replaces the selection; the control's
// handle, 0 when no control has the focus.
ReservedValue SetSelectedTextFn(ReservedCall& call) {
  std::optional<std::string> arguments = call.TakeArguments();
  if (!arguments) return Removed();
  platform::Desktop& desktop = DesktopOf(call);
  Hwnd control = desktop.FocusedControl();
  if (control != 0) desktop.ReplaceEditSelection(control, *arguments);
  return Inserted(std::to_string(control));
}

// ---- keyboard layouts -----------------------------------------------------------------

std::string Hex8(uint32_t value) {
  char buffer[9];
  std::snprintf(buffer, sizeof buffer, "%08X", value);
  return buffer;
}

// A plain layout, whose handle repeats its language, is written as the language alone.
ReservedValue GetLayoutFn(ReservedCall& call) {
  uint32_t layout = DesktopOf(call).WindowKeyboardLayout(WorkWindowOf(call));
  if ((layout >> 16) == (layout & 0xFFFF)) layout &= 0xFFFF;
  return TextResult(call, Hex8(layout));
}

// setlayout (id): "1" when the layout could be loaded; the work window is then asked to
// switch to it.
ReservedValue SetLayoutFn(ReservedCall& call) {
  std::optional<std::string> arguments = call.TakeArguments();
  if (!arguments) return KeepName();
  std::string id = TrimBlanks(Evaluate(call, *arguments));
  if (id.size() < 8) id.insert(0, 8 - id.size(), '0');
  platform::Desktop& desktop = DesktopOf(call);
  uint32_t layout = desktop.LoadKeyboardLayout(id);
  if (layout == 0) return Inserted("0");
  desktop.RequestInputLanguage(WorkWindowOf(call), layout);
  return Inserted("1");
}

}  // namespace

void RegisterWindowFunctions(ReservedWordTable& words) {
  words.Register(WordIndex("findwindow"), FindWindowFn);
  words.Register(WordIndex("getwindow"), GetWindowFn);
  words.Register(WordIndex("getwindowtext"), GetWindowTextFn);
  words.Register(WordIndex("setwindowtext"), SetWindowTextFn);
  words.Register(WordIndex("windowfrompoint"), WindowFromPointFn);
  words.Register(WordIndex("windowfromcursor"), WindowFromCursorFn);
  words.Register(WordIndex("getselectedtext"), GetSelectedTextFn);
  words.Register(WordIndex("setselectedtext"), SetSelectedTextFn);
  words.Register(WordIndex("getlayout"), GetLayoutFn);
  words.Register(WordIndex("setlayout"), SetLayoutFn);
}

}  // namespace kestrix::functions
