// Window placement and thread priority of the simulated desktop.
#include <algorithm>
#include <cstdlib>
#include <optional>

#include "platform/sim/sim_desktop.h"

namespace kestrix::sim {

using platform::Hwnd;
using platform::Rect;

namespace {

bool InRange(int64_t value) {
  return std::abs(value) <= kMaxCoordinate;
}

// The rectangle SetWindowPos asks for, sizes below 0 counted as 0; nothing when it lies
// beyond the range of scenario coordinates.
std::optional<Rect> Placed(const Rect& now, int32_t x, int32_t y, int32_t width, int32_t height,
                           uint32_t flags) {
  // Worked out in 64 bits, so that left + w cannot overflow before the range check. The casts back
  // to 32 bits come after it.
  int64_t left = (flags & platform::swp::kNoMove) ? now.left : x;
  int64_t top = (flags & platform::swp::kNoMove) ? now.top : y;
  int64_t w = (flags & platform::swp::kNoSize) ? now.Width() : std::max(width, 0);
  int64_t h = (flags & platform::swp::kNoSize) ? now.Height() : std::max(height, 0);
  if (!InRange(left) || !InRange(top) || !InRange(left + w) || !InRange(top + h)) {
    return std::nullopt;
  }
  return Rect{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(left + w),
              static_cast<int32_t>(top + h)};
}

bool IsPlace(Hwnd insertAfter) {
  return insertAfter == platform::swp::kTop || insertAfter == platform::swp::kBottom ||
         insertAfter == platform::swp::kTopMost || insertAfter == platform::swp::kNoTopMost;
}

}  // namespace

// Moves root and the windows of its tree as one block, keeping their order among themselves.
// windows_ runs from the topmost window to the lowest. The caller holds mutex_, and pointers into
// windows_ must be looked up again afterwards.
bool SimDesktop::PlaceTree(Hwnd root, Hwnd insertAfter) {
  // Checked before anything is moved out of windows_, so a refusal leaves the order as it was. A
  // tree cannot be put behind one of its own windows.
  if (!IsPlace(insertAfter) && (!Find(insertAfter) || InTree(*Find(insertAfter), root))) {
    return false;
  }
  std::vector<Window> moved, rest;
  for (Window& w : windows_) (InTree(w, root) ? moved : rest).push_back(std::move(w));
  // Index 0 is the top; kTop, kTopMost and kNoTopMost all keep it.
  size_t at = 0;
  if (insertAfter == platform::swp::kBottom) {
    at = rest.size();
  } else if (!IsPlace(insertAfter)) {
    for (size_t i = 0; i < rest.size(); ++i) {
      // The last match wins, so the block lands below the whole tree of insertAfter. With A, a
      // child of A, and B in rest, placing after A gives index 2, just before B.
      if (InTree(rest[i], insertAfter)) at = i + 1;
    }
  }
  rest.insert(rest.begin() + static_cast<std::ptrdiff_t>(at),
              std::make_move_iterator(moved.begin()), std::make_move_iterator(moved.end()));
  windows_ = std::move(rest);
  return true;
}

// The new rectangle is checked first, then the z-order is changed, and only then is the rectangle
// stored. A failure in either of the first two steps thus changes nothing, but is still traced.
bool SimDesktop::SetWindowPos(Hwnd hwnd, Hwnd insertAfter, int32_t x, int32_t y, int32_t width,
                              int32_t height, uint32_t flags) {
  std::lock_guard lock(mutex_);
  Window* w = Find(hwnd);
  std::optional<Rect> rect;
  if (w) rect = Placed(w->model.rect, x, y, width, height, flags);
  bool ok = rect.has_value();
  if (ok && !(flags & platform::swp::kNoZOrder)) ok = PlaceTree(hwnd, insertAfter);
  if (ok) {
    w = Find(hwnd);  // the z-order move relocated the window
    Rect& client = w->model.client;
    // The client area grows or shrinks by as much as the window, but never below zero size. If the
    // window goes from 200 to 150 wide, a client right edge of 196 becomes 146. This must come
    // before the new rectangle is stored, as it needs the old size.
    client.right = std::max(client.left, client.right + rect->Width() - w->model.rect.Width());
    client.bottom = std::max(client.top, client.bottom + rect->Height() - w->model.rect.Height());
    w->model.rect = *rect;
  }
  TraceRecord r("window_pos");
  r.Unsigned("hwnd", hwnd).Int("after", static_cast<int64_t>(insertAfter)).Int("x", x).Int("y", y);
  r.Int("cx", width).Int("cy", height).Unsigned("flags", flags);
  if (!ok) r.Bool("ok", false);
  Trace(r);
  return ok;
}

namespace {
bool KnownThreadPriority(int priority) {
  return priority == -15 || priority == 15 || (priority >= -2 && priority <= 2);
}
}  // namespace

bool SimDesktop::SetMainThreadPriority(uint32_t pid, int priority) {
  std::lock_guard lock(mutex_);
  const bool ok = KnownThreadPriority(priority) && FindProcess(pid) != nullptr;
  TraceRecord r("main_thread_priority");
  r.Unsigned("pid", pid).Int("priority", priority);
  if (!ok) r.Bool("ok", false);
  Trace(r);
  return ok;
}

bool SimDesktop::SetThreadPriority(int priority) {
  std::lock_guard lock(mutex_);
  bool ok = KnownThreadPriority(priority);
  TraceRecord r("thread_priority");
  r.Int("priority", priority);
  if (!ok) r.Bool("ok", false);
  Trace(r);
  return ok;
}

}  // namespace kestrix::sim
