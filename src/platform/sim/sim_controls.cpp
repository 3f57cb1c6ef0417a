// Window relations, the focused control and its selection, and the keyboard layouts of
// the windows' threads on the simulated desktop.
#include <algorithm>
#include <cstdio>

#include "platform/sim/keyboard.h"
#include "platform/sim/sim_desktop.h"

namespace kestrix::sim {

using platform::Hwnd;

namespace {

// A layout id of the form 0000LLLL is the plain layout of language LLLL, whose handle
// repeats the language in its high word; a variant keeps its own number.
uint32_t HandleOfLayoutId(const std::string& normalId) {
  // stoul throws on text that does not begin as a hex number, so the id must already be in its
  // normal form. 00000409 becomes 0x04090409, while 00010419 has a nonzero high word and stays
  // 0x00010419.
  uint32_t id = static_cast<uint32_t>(std::stoul(normalId, nullptr, 16));
  return (id >> 16) == 0 ? id | (id << 16) : id;
}

std::string Hex8(uint32_t value) {
  char buffer[9];
  std::snprintf(buffer, sizeof buffer, "%08X", value);
  return buffer;
}

}  // namespace

Hwnd SimDesktop::GetWindow(Hwnd hwnd, uint32_t relation) {
  std::lock_guard lock(mutex_);
  Window* w = Find(hwnd);
  if (!w) return 0;
  if (relation == platform::gw::kOwner) return w->model.owner;
  if (relation == platform::gw::kChild) {
    for (const Window& c : windows_) {
      if (c.model.parent == hwnd) return c.model.handle;
    }
    return 0;
  }
  // The windows at hwnd's level: the same parent, in z-order.
  std::vector<Hwnd> level;
  for (const Window& s : windows_) {
    if (s.model.parent == w->model.parent) level.push_back(s.model.handle);
  }
  return platform::gw::Sibling(level, hwnd, relation);
}

Hwnd SimDesktop::FocusedControl() {
  std::lock_guard lock(mutex_);
  // Closing a window does not clear focus_, so it may name one that is gone.
  if (!Find(focus_) || foreground_ == 0) return 0;
  return RootOf(focus_) == foreground_ ? focus_ : 0;
}

bool SimDesktop::GetEditSelection(Hwnd hwnd, uint32_t& start, uint32_t& end) {
  std::lock_guard lock(mutex_);
  Window* w = Find(hwnd);
  if (!w) return false;
  auto size = static_cast<uint32_t>(w->model.title.size());
  // SetWindowText leaves the stored selection alone, so it may reach past a shortened text: 2 to 8
  // in a text of 5 bytes is reported as 2 to 5.
  start = std::min(w->model.selStart, size);
  end = std::min(w->model.selEnd, size);
  return true;
}

bool SimDesktop::ReplaceEditSelection(Hwnd hwnd, const std::string& text) {
  std::lock_guard lock(mutex_);
  Window* w = Find(hwnd);
  if (w) {
    std::string& title = w->model.title;
    size_t start = std::min<size_t>(w->model.selStart, title.size());
    // start is cut to the text first, which keeps the clamp's bounds in order; an end before start
    // counts as an empty selection. Replacing 1 to 3 of hello with XY gives hXYlo and the caret at
    // 3.
    size_t end = std::clamp<size_t>(w->model.selEnd, start, title.size());
    title.replace(start, end - start, text);
    w->model.selStart = w->model.selEnd = static_cast<uint32_t>(start + text.size());
  }
  TraceRecord r("replace_selection");
  r.Unsigned("hwnd", hwnd).Text("text", text);
  if (!w) r.Bool("ok", false);
  Trace(r);
  return w != nullptr;
}

uint32_t SimDesktop::WindowKeyboardLayout(Hwnd hwnd) {
  std::lock_guard lock(mutex_);
  Window* w = Find(hwnd);
  // A request outranks the scenario's layout; a handle that is no window gets the desktop's.
  if (w && w->requestedLayout != 0) return w->requestedLayout;
  if (w && !w->model.layout.empty()) return HandleOfLayoutId(w->model.layout);
  return HandleOfLayoutId(layout_);
}

uint32_t SimDesktop::LoadKeyboardLayout(const std::string& id) {
  std::optional<std::string> normal = NormalLayoutId(id);
  return normal ? HandleOfLayoutId(*normal) : 0;
}

bool SimDesktop::RequestInputLanguage(Hwnd hwnd, uint32_t layout) {
  std::lock_guard lock(mutex_);
  Window* w = Find(hwnd);
  // 0 is refused because requestedLayout uses it for no request.
  bool ok = w && layout != 0;
  if (ok) w->requestedLayout = layout;
  TraceRecord r("input_language");
  r.Unsigned("hwnd", hwnd).Text("layout", Hex8(layout));
  if (!ok) r.Bool("ok", false);
  Trace(r);
  return ok;
}

}  // namespace kestrix::sim
