// Journal hooks of the simulated desktop: recording takes what tests feed as the user's
// input; playback writes each event to the trace and acts on the key state and cursor.
#include <utility>

#include "platform/sim/sim_desktop.h"

namespace kestrix::sim {

using platform::JournalEvent;

namespace {

// The left and right keys lie in pairs from 0xA0 in the order of the generic keys: Shift 0xA0 and
// 0xA1, Ctrl 0xA2 and 0xA3, Alt 0xA4 and 0xA5. SidedKey computes with this layout.
constexpr uint32_t kShift = 0x10, kControl = 0x11, kMenu = 0x12, kLeftShift = 0xA0;
// EVENTMSG's paramH of a key carries the extended-key flag in bit 15.
constexpr uint32_t kJournalExtended = 0x8000;
constexpr uint8_t kRightShiftScan = 0x36;
// The system's text for a refused hook (ERROR_ACCESS_DENIED).
constexpr const char* kAccessDenied = "Access is denied.";

// The generic modifiers are kept as their left or right keys, as system key input does.
uint32_t SidedKey(uint32_t vk, uint32_t scan, bool extended) {
  if (vk == kShift) return scan == kRightShiftScan ? kLeftShift + 1 : kLeftShift;
  // An extended Alt gives 0xA0 + 2 * (0x12 - 0x10) + 1 = 0xA5, the right Alt; without the flag it
  // is 0xA4.
  if (vk == kControl || vk == kMenu) return kLeftShift + 2 * (vk - kShift) + (extended ? 1 : 0);
  return vk;
}

struct ButtonMessage {
  uint32_t message;
  int vk;
  bool down;
};
constexpr ButtonMessage kButtonMessages[] = {
    {platform::wm::kLButtonDown, 0x01, true}, {platform::wm::kLButtonUp, 0x01, false},
    {platform::wm::kRButtonDown, 0x02, true}, {platform::wm::kRButtonUp, 0x02, false},
    {platform::wm::kMButtonDown, 0x04, true}, {platform::wm::kMButtonUp, 0x04, false},
};

bool IsKeyMessage(uint32_t m) {
  return m == platform::wm::kKeyDown || m == platform::wm::kKeyUp ||
         m == platform::wm::kSysKeyDown || m == platform::wm::kSysKeyUp;
}

// A range test, which works because the system numbers these messages in one run. Moves and the
// wheel pass it too, but have no row in kButtonMessages, so in PlayEvent they only set the cursor.
bool IsMouseMessage(uint32_t m) {
  return m >= platform::wm::kMouseMove && m <= platform::wm::kMouseWheel;
}

}  // namespace

bool SimDesktop::StartRecording(std::string& error) {
  std::lock_guard lock(mutex_);
  if (journalRefused_ || recording_) {
    error = kAccessDenied;
    return false;
  }
  recording_ = true;
  recorded_.clear();
  Trace(TraceRecord("journal_record"));
  return true;
}

// Empties the list but leaves the recording running, so an event is handed out once, either here
// or by StopRecording.
std::vector<JournalEvent> SimDesktop::TakeRecorded() {
  std::lock_guard lock(mutex_);
  return std::exchange(recorded_, {});
}

std::vector<JournalEvent> SimDesktop::StopRecording() {
  std::lock_guard lock(mutex_);
  if (recording_) Trace(TraceRecord("journal_record_end"));
  recording_ = false;
  return std::exchange(recorded_, {});
}

bool SimDesktop::StartPlayback() {
  std::lock_guard lock(mutex_);
  if (journalRefused_ || playing_) return false;
  playing_ = true;
  Trace(TraceRecord("journal_playback"));
  return true;
}

// Fails once StopPlayback or CancelPlayback has cleared playing_, which is how a player learns
// that its playback is over.
bool SimDesktop::PlayEvent(const JournalEvent& e) {
  std::lock_guard lock(mutex_);
  if (!playing_) return false;
  if (IsKeyMessage(e.message)) {
    bool down = e.message == platform::wm::kKeyDown || e.message == platform::wm::kSysKeyDown;
    // The low byte of paramL is the key and the next byte its scan code: 0x3610 is Shift with scan
    // code 0x36, kept as 0xA1, the right Shift.
    uint32_t key = SidedKey(e.paramL & 0xFF, (e.paramL >> 8) & 0xFF, e.paramH & kJournalExtended);
    if (key > 0 && key < held_.size()) held_[key] = down;
  } else if (IsMouseMessage(e.message)) {
    // The cast brings back negative coordinates: 0xFFFFFFFF becomes -1, which MoveCursor then
    // clamps to 0.
    MoveCursor(static_cast<int32_t>(e.paramL), static_cast<int32_t>(e.paramH));
    for (const ButtonMessage& b : kButtonMessages) {
      if (b.message == e.message) held_[b.vk] = b.down;
    }
  }
  // Messages that are neither key nor mouse reach the trace as well. "time" is the event's own
  // stamp, "at" the clock when it was played.
  Trace(TraceRecord("journal_play")
            .Unsigned("msg", e.message)
            .Unsigned("paraml", e.paramL)
            .Unsigned("paramh", e.paramH)
            .Unsigned("time", e.time)
            .Unsigned("hwnd", e.hwnd)
            .Unsigned("at", clock_.TickCount()));
  return true;
}

void SimDesktop::StopPlayback() {
  std::lock_guard lock(mutex_);
  if (playing_) Trace(TraceRecord("journal_playback_end"));
  playing_ = false;
}

// Input fed outside a recording is dropped. Neither the key state nor the cursor changes here;
// that happens in playback.
void SimDesktop::FeedUserInput(uint32_t message, uint32_t paramL, uint32_t paramH, uint32_t hwnd) {
  std::lock_guard lock(mutex_);
  if (recording_) recorded_.push_back({message, paramL, paramH, clock_.TickCount(), hwnd});
}

// Ends playback without a trace record, and a later StopPlayback then writes none either.
void SimDesktop::CancelPlayback() {
  std::lock_guard lock(mutex_);
  playing_ = false;
}

// Checked only when a recording or playback starts; one already running goes on.
void SimDesktop::RefuseJournalHooks(bool refuse) {
  std::lock_guard lock(mutex_);
  journalRefused_ = refuse;
}

}  // namespace kestrix::sim
