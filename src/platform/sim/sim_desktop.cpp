// Windows and window messages of the simulated desktop, and its construction.
#include "platform/sim/sim_desktop.h"

#include <algorithm>
#include <cstdlib>

#include "base/cp1251.h"
#include "platform/host/process_start.h"
#include "platform/sim/compose.h"

namespace kestrix::sim {

using platform::Hwnd;
using platform::Image;
using platform::Point;
using platform::Rect;

SimDesktop::SimDesktop(Scenario s, Clock& clock, std::unique_ptr<TraceWriter> trace)
    : clock_(clock),
      trace_(std::move(trace)),
      screenWidth_(s.screenWidth),
      screenHeight_(s.screenHeight),
      screenColor_(s.screenColor),
      foreground_(s.foreground),
      focus_(s.focus),
      layout_(s.layout),
      clipboard_(std::move(s.clipboard)),
      selfPid_(s.selfPid),
      programs_(std::move(s.programs)) {
  for (ScenarioWindow& w : s.windows) windows_.push_back({std::move(w)});
  for (ScenarioProcess& p : s.processes) processes_.push_back({std::move(p)});
  for (RegistryEntry& e : s.registry) {
    registry_[{e.root, Lower1251(e.key), Lower1251(e.name)}] = std::move(e.value);
  }
  MoveCursor(s.cursor.x, s.cursor.y);
}

// Defined here, not in the header, because destroying realProcesses_ needs the complete
// ProcessStarter, which the header only declares.
SimDesktop::~SimDesktop() = default;

void SimDesktop::Trace(const TraceRecord& record) {
  if (trace_) trace_->Write(record);
}

// ---- windows ---------------------------------------------------------------------------

SimDesktop::Window* SimDesktop::Find(Hwnd hwnd) {
  // 0 stands for no parent in the model, so this null is what ends the walks up the parents. A
  // pointer from Find holds only until windows_ is reordered, grown or shrunk, as in Raise,
  // AddWindow and RemoveWindows.
  if (hwnd == 0) return nullptr;
  for (Window& w : windows_) {
    if (w.model.handle == hwnd) return &w;
  }
  return nullptr;
}

SimDesktop::Window* SimDesktop::ParentOf(const Window& w) {
  return Find(w.model.parent);
}

bool SimDesktop::Visible(const Window& w) {
  // Goes up the parents, so a child of a hidden window counts as hidden whatever its own flag
  // says. Minimising plays no part here, unlike in Shown. The parent links must not form a cycle,
  // or the walk might not end.
  for (const Window* p = &w; p; p = ParentOf(*p)) {
    if (!p->model.visible) return false;
  }
  return true;
}

// On the screen: visible, and neither it nor an ancestor minimised.
bool SimDesktop::Shown(const Window& w) {
  for (const Window* p = &w; p; p = ParentOf(*p)) {
    if (!p->model.visible || p->minimized) return false;
  }
  return true;
}

bool SimDesktop::InTree(const Window& w, Hwnd root) {
  for (const Window* p = &w; p; p = ParentOf(*p)) {
    if (p->model.handle == root) return true;
  }
  return false;
}

Hwnd SimDesktop::RootOf(Hwnd hwnd) {
  // Stops below a parent handle that names no window, so such a window is its own root; 0 comes
  // back only when hwnd itself is unknown.
  Window* w = Find(hwnd);
  while (w && w->model.parent != 0 && ParentOf(*w)) w = ParentOf(*w);
  return w ? w->model.handle : 0;
}

// The window and its children move to the top, keeping their order among themselves.
void SimDesktop::Raise(Hwnd root) {
  std::vector<bool> member;
  // Membership is settled before anything is moved, since InTree looks parents up in windows_.
  // Raising B in A, B, B1, C, where B1 is B's child, gives B, B1, A, C.
  for (const Window& w : windows_) member.push_back(InTree(w, root));
  std::vector<Window> raised, rest;
  for (size_t i = 0; i < windows_.size(); ++i) {
    (member[i] ? raised : rest).push_back(std::move(windows_[i]));
  }
  raised.insert(raised.end(), std::make_move_iterator(rest.begin()),
                std::make_move_iterator(rest.end()));
  windows_ = std::move(raised);
}

void SimDesktop::PassForegroundOn() {
  Window* fg = Find(foreground_);
  // A foreground window that is still shown keeps its place, so a call after a harmless change
  // does nothing. Otherwise the topmost shown top-level window takes over, or 0 when there is
  // none.
  if (fg && Shown(*fg)) return;
  foreground_ = 0;
  for (const Window& w : windows_) {
    if (w.model.parent == 0 && Shown(w)) {
      foreground_ = w.model.handle;
      return;
    }
  }
}

void SimDesktop::RemoveWindows(Hwnd root) {
  // The handles are collected first: once a parent is erased, InTree could no longer link its
  // children to root, and they would be left behind.
  std::vector<Hwnd> doomed;
  for (const Window& w : windows_) {
    if (InTree(w, root)) doomed.push_back(w.model.handle);
  }
  std::erase_if(windows_, [&](const Window& w) {
    return std::find(doomed.begin(), doomed.end(), w.model.handle) != doomed.end();
  });
  if (!Find(foreground_)) {
    foreground_ = 0;
    PassForegroundOn();
  }
}

Hwnd SimDesktop::FindWindow(const std::optional<std::string>& className,
                            const std::optional<std::string>& title) {
  std::lock_guard lock(mutex_);
  for (const Window& w : windows_) {
    if (w.model.parent != 0) continue;
    // A missing class or title matches any window, whereas an empty one matches just an empty
    // text. Hidden windows are found too.
    if (className && !EqualsNoCase1251(*className, w.model.className)) continue;
    if (title && !EqualsNoCase1251(*title, w.model.title)) continue;
    return w.model.handle;
  }
  return 0;
}

std::vector<Hwnd> SimDesktop::TopLevelWindows() {
  std::lock_guard lock(mutex_);
  std::vector<Hwnd> out;
  for (const Window& w : windows_) {
    if (w.model.parent == 0) out.push_back(w.model.handle);
  }
  return out;
}

bool SimDesktop::IsWindow(Hwnd hwnd) {
  std::lock_guard lock(mutex_);
  return Find(hwnd) != nullptr;
}

std::string SimDesktop::WindowClass(Hwnd hwnd) {
  std::lock_guard lock(mutex_);
  Window* w = Find(hwnd);
  return w ? w->model.className : "";
}

std::string SimDesktop::WindowText(Hwnd hwnd) {
  std::lock_guard lock(mutex_);
  Window* w = Find(hwnd);
  return w ? w->model.title : "";
}

bool SimDesktop::SetWindowText(Hwnd hwnd, const std::string& text) {
  std::lock_guard lock(mutex_);
  Window* w = Find(hwnd);
  if (w) w->model.title = text;
  TraceRecord r("set_text");
  r.Unsigned("hwnd", hwnd).Text("text", text);
  if (!w) r.Bool("ok", false);
  Trace(r);
  return w != nullptr;
}

bool SimDesktop::IsWindowVisible(Hwnd hwnd) {
  std::lock_guard lock(mutex_);
  Window* w = Find(hwnd);
  return w && Visible(*w);
}

Hwnd SimDesktop::Owner(Hwnd hwnd) {
  std::lock_guard lock(mutex_);
  Window* w = Find(hwnd);
  return w ? w->model.owner : 0;
}

Hwnd SimDesktop::Parent(Hwnd hwnd) {
  std::lock_guard lock(mutex_);
  Window* w = Find(hwnd);
  return w ? w->model.parent : 0;
}

bool SimDesktop::GetWindowRect(Hwnd hwnd, Rect& rect) {
  std::lock_guard lock(mutex_);
  Window* w = Find(hwnd);
  if (w) rect = w->model.rect;
  return w != nullptr;
}

bool SimDesktop::GetClientRect(Hwnd hwnd, Rect& rect) {
  std::lock_guard lock(mutex_);
  Window* w = Find(hwnd);
  // The model keeps the client area relative to the window, but callers get it from 0,0: left 8,
  // top 31, right 808, bottom 631 becomes 0, 0, 800, 600.
  if (w) rect = {0, 0, w->model.client.Width(), w->model.client.Height()};
  return w != nullptr;
}

namespace {

// Script coordinates may be any 32-bit number; the sum wraps like the system's.
int32_t Offset(int32_t value, int32_t by) {
  // Added as unsigned because signed overflow is undefined: 2147483647 plus 1 gives -2147483648.
  return static_cast<int32_t>(static_cast<uint32_t>(value) + static_cast<uint32_t>(by));
}

}  // namespace

bool SimDesktop::ClientToScreen(Hwnd hwnd, Point& point) {
  std::lock_guard lock(mutex_);
  Window* w = Find(hwnd);
  if (!w) return false;
  Rect client = ClientOnScreen(w->model);
  point = {Offset(point.x, client.left), Offset(point.y, client.top)};
  return true;
}

bool SimDesktop::ScreenToClient(Hwnd hwnd, Point& point) {
  std::lock_guard lock(mutex_);
  Window* w = Find(hwnd);
  if (!w) return false;
  Rect client = ClientOnScreen(w->model);
  point = {Offset(point.x, -client.left), Offset(point.y, -client.top)};
  return true;
}

Hwnd SimDesktop::WindowFromPoint(Point screen) {
  std::lock_guard lock(mutex_);
  for (const Window& w : windows_) {
    // The whole window rectangle counts, frame included, and a child is not clipped to its parent:
    // the first hit in z-order wins.
    if (Shown(w) && w.model.rect.Contains(screen)) return w.model.handle;
  }
  return 0;
}

uint32_t SimDesktop::WindowProcessId(Hwnd hwnd) {
  std::lock_guard lock(mutex_);
  Window* w = Find(hwnd);
  return w ? w->model.pid : 0;
}

Hwnd SimDesktop::GetForegroundWindow() {
  std::lock_guard lock(mutex_);
  return foreground_;
}

// A child cannot be the foreground window; its top-level ancestor becomes it instead.
bool SimDesktop::SetForegroundWindow(Hwnd hwnd) {
  std::lock_guard lock(mutex_);
  Hwnd root = RootOf(hwnd);
  if (root != 0) {
    foreground_ = root;
    Raise(root);
  }
  TraceRecord r("foreground");
  // The trace keeps the handle asked for, even when its top-level ancestor was raised instead.
  r.Unsigned("hwnd", hwnd);
  if (root == 0) r.Bool("ok", false);
  Trace(r);
  return root != 0;
}

namespace {

enum class ShowEffect { Invalid, Hide, Show, ShowNormal, Minimize };

// The ShowWindow commands 0 to 11; maximising is shown as a restore, sizes not modelled.
ShowEffect EffectOf(int command) {
  switch (command) {
    case 0:
      return ShowEffect::Hide;
    case 5:
    case 8:
      return ShowEffect::Show;
    case 1:
    case 3:
    case 4:
    case 9:
    case 10:
      return ShowEffect::ShowNormal;
    case 2:
    case 6:
    case 7:
    case 11:
      return ShowEffect::Minimize;
    default:
      return ShowEffect::Invalid;
  }
}

}  // namespace

bool SimDesktop::ShowWindow(Hwnd hwnd, int command) {
  std::lock_guard lock(mutex_);
  Window* w = Find(hwnd);
  ShowEffect effect = EffectOf(command);
  bool ok = w && effect != ShowEffect::Invalid;
  if (ok) {
    // Minimising a hidden window makes it visible as well. Hiding leaves minimized alone, so
    // hiding a minimised window and then showing it with command 5 brings it back minimised.
    w->model.visible = effect != ShowEffect::Hide;
    if (effect == ShowEffect::Minimize) w->minimized = true;
    if (effect == ShowEffect::ShowNormal) w->minimized = false;
    // Comes after the flags are set, because PassForegroundOn decides by them.
    if (hwnd == foreground_) PassForegroundOn();
  }
  TraceRecord r("show_window");
  r.Unsigned("hwnd", hwnd).Int("cmd", command);
  if (!ok) r.Bool("ok", false);
  Trace(r);
  return ok;
}

bool SimDesktop::FlashWindow(Hwnd hwnd) { return TraceFlash("flash", hwnd); }

bool SimDesktop::StopFlashWindow(Hwnd hwnd) { return TraceFlash("flash_stop", hwnd); }

bool SimDesktop::TraceFlash(const char* op, Hwnd hwnd) {
  std::lock_guard lock(mutex_);
  bool ok = Find(hwnd) != nullptr;
  TraceRecord r(op);
  r.Unsigned("hwnd", hwnd);
  if (!ok) r.Bool("ok", false);
  Trace(r);
  return ok;
}

// ---- messages --------------------------------------------------------------------------

namespace {
// A reply or an answer fits a message of its number whose parameters are the ones it
// gives (any, where it gives none).
template <typename Rule>
bool Fits(const Rule& rule, uint32_t msg, uint64_t wparam, int64_t lparam) {
  return rule.msg == msg && rule.wparam.value_or(wparam) == wparam &&
         rule.lparam.value_or(lparam) == lparam;
}
}  // namespace

bool SimDesktop::TraceMessage(const char* op, Hwnd hwnd, uint32_t msg, uint64_t wparam,
                              int64_t lparam) {
  std::lock_guard lock(mutex_);
  Window* window = Find(hwnd);
  TraceRecord r(op);
  r.Unsigned("hwnd", hwnd).Unsigned("msg", msg).Param("wparam", wparam);
  r.Param("lparam", static_cast<uint64_t>(lparam));
  if (!window) r.Bool("ok", false);
  Trace(r);
  if (window) AnswerMessage(*window, msg, wparam, lparam);
  return window != nullptr;
}

void SimDesktop::AnswerMessage(Window& window, uint32_t msg, uint64_t wparam, int64_t lparam) {
  const std::vector<ScenarioAnswer>& answers = window.model.answers;
  window.answerCounts.resize(answers.size());
  for (size_t i = 0; i < answers.size(); ++i) {
    if (!Fits(answers[i], msg, wparam, lparam)) continue;
    if (++window.answerCounts[i] == answers[i].after) {
      PutProcessBytes(window.model.pid, answers[i].address, answers[i].text);
    }
  }
}

bool SimDesktop::PostMessage(Hwnd hwnd, uint32_t msg, uint64_t wparam, int64_t lparam) {
  return TraceMessage("post", hwnd, msg, wparam, lparam);
}

bool SimDesktop::PostMessage2(Hwnd hwnd, uint32_t msg, uint64_t wparam, int64_t lparam) {
  return TraceMessage("post2", hwnd, msg, wparam, lparam);
}

int64_t SimDesktop::SendMessage(Hwnd hwnd, uint32_t msg, uint64_t wparam, int64_t lparam) {
  // Both calls lock mutex_ themselves and it is not recursive, so SendMessage must not hold it.
  // The message is traced even when no window takes it; Reply then gives 0.
  TraceMessage("send", hwnd, msg, wparam, lparam);
  return Reply(hwnd, msg, wparam, lparam);
}

std::optional<int64_t> SimDesktop::SendMessageTimeout(Hwnd hwnd, uint32_t msg, uint64_t wparam,
                                                      int64_t lparam, uint32_t timeoutMs) {
  bool hung = false;
  {
    std::lock_guard lock(mutex_);
    const Window* w = Find(hwnd);
    hung = w && w->model.hung;
    if (hung) {
      TraceRecord r("send");
      r.Unsigned("hwnd", hwnd).Unsigned("msg", msg).Param("wparam", wparam);
      r.Param("lparam", static_cast<uint64_t>(lparam)).Bool("ok", false);
      Trace(r);
    }
  }
  if (hung) {
    clock().SleepMs(timeoutMs);
    return std::nullopt;
  }
  if (!TraceMessage("send", hwnd, msg, wparam, lparam)) return std::nullopt;
  return Reply(hwnd, msg, wparam, lparam);
}

int64_t SimDesktop::Reply(Hwnd hwnd, uint32_t msg, uint64_t wparam, int64_t lparam) {
  std::lock_guard lock(mutex_);
  Window* w = Find(hwnd);
  if (!w) return 0;
  for (const ScenarioReply& r : w->model.replies) {
    if (Fits(r, msg, wparam, lparam)) return r.result;
  }
  return 0;
}

// ---- test helpers ----------------------------------------------------------------------

bool SimDesktop::IsMinimized(Hwnd hwnd) {
  std::lock_guard lock(mutex_);
  Window* w = Find(hwnd);
  return w && w->minimized;
}

bool SimDesktop::AddWindow(const ScenarioWindow& window) {
  std::lock_guard lock(mutex_);
  if (window.handle == 0 || Find(window.handle)) return false;
  if (window.parent != 0 && !Find(window.parent)) return false;
  // Goes in front of all others, so a new child lies above its parent. The foreground and the
  // focus stay as they were.
  windows_.insert(windows_.begin(), Window{window});
  return true;
}

bool SimDesktop::CloseWindow(Hwnd hwnd) {
  std::lock_guard lock(mutex_);
  if (!Find(hwnd)) return false;
  RemoveWindows(hwnd);
  return true;
}

bool SimDesktop::SetWindowPixel(Hwnd hwnd, Point client, uint32_t color) {
  std::lock_guard lock(mutex_);
  Window* w = Find(hwnd);
  // Widened to 64 bits first, since the absolute value of the lowest 32-bit number does not fit in
  // 32 bits.
  bool inRange = std::abs(int64_t{client.x}) <= kMaxCoordinate &&
                 std::abs(int64_t{client.y}) <= kMaxCoordinate;
  if (!w || !inRange) return false;
  // Only the three colour bytes are kept: 0xFF0000FF is stored as 0x0000FF. The pixel is added to
  // the list without a check against the client area's size.
  w->model.pixels.push_back({client.x, client.y, color & 0xFFFFFF});
  return true;
}

}  // namespace kestrix::sim
