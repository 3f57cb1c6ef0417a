/*
 * Records journal events into a list and plays the list back, with one mutex guarding the list,
 * the settings and the state. Recording is drained by polling: events wait in the journal until
 * State, Poll or a stop takes them over. Play runs on its caller's thread with a copy of the list
 * and without holding the mutex, so other threads can change the speed or ask it to stop; a stop
 * raises the generation number and waits until that thread has gone idle. Recording and playback
 * each start only from the idle state.
 */
#include "input/recorder.h"

#include <algorithm>

#include "base/script_error.h"
#include "input/macro_file.h"

namespace kestrix {

using platform::JournalEvent;

namespace {

// The recorder's failures reach a script as the error of its line, under the kind name
// of a plain failure.
[[noreturn]] void Fail(const std::string& text) {
  throw ScriptError("Exception", text);
}

constexpr uint32_t kVkCancel = 0x03;  // Ctrl+Break
constexpr uint32_t kFirstKeyMessage = 0x0100, kLastKeyMessage = 0x0108;
constexpr uint32_t kWaitPollMs = 10;
constexpr uint32_t kKeyEventUp = 0x0002;

// Matches any key message, down or up; the mask drops the scan code that paramL carries above the
// virtual key.
bool IsCtrlBreak(const JournalEvent& e) {
  return e.message >= kFirstKeyMessage && e.message <= kLastKeyMessage &&
         (e.paramL & 0xFF) == kVkCancel;
}

// The down message also identifies the button in buttonsDown_; up is what the hook plays, and
// mouseEventUp is the flag for system input when the hook is gone.
struct ButtonRelease {
  uint32_t down, up, mouseEventUp;
};
constexpr ButtonRelease kButtons[] = {
    {platform::wm::kLButtonDown, platform::wm::kLButtonUp, 0x0004},
    {platform::wm::kRButtonDown, platform::wm::kRButtonUp, 0x0010},
    {platform::wm::kMButtonDown, platform::wm::kMButtonUp, 0x0040},
};

// One run of Play: the repetitions, the waits between events, and the keys and buttons a
// cut-short run has to let go.
class PlaybackRun {
 public:
  PlaybackRun(platform::Desktop& desktop, platform::JournalServices& journal,
              const std::vector<JournalEvent>& events, std::function<int32_t()> speed,
              std::function<bool()> stopping)
      : desktop_(desktop),
        journal_(journal),
        events_(events),
        speed_(std::move(speed)),
        stopping_(std::move(stopping)) {}

  // The count is tested after a repetition, so a repeat of 0 still plays once and 3 plays three
  // times. Held keys are let go only when a run is cut short; after a finished one, what the list
  // leaves down stays down.
  PlayOutcome Run(int32_t repeat, bool endless) {
    for (int32_t remaining = repeat;;) {
      PlayOutcome outcome = PlayOnce();
      if (outcome != PlayOutcome::Finished) {
        LetGo(outcome);
        return outcome;
      }
      if (!endless && --remaining <= 0) return outcome;
    }
  }

 private:
  // The first event goes at once; each later one at its recorded time, cut to the grain
  // and scaled by the speed, after the start of this repetition. The speed is read for
  // each event, so that a change applies at once.
  PlayOutcome PlayOnce() {
    const int64_t start = static_cast<int64_t>(desktop_.clock().NowMs());
    for (size_t i = 0; i < events_.size(); ++i) {
      int64_t due = start;
      // Dividing before multiplying cuts the time to whole grains. The speed multiplies the delay,
      // so a larger positive value plays more slowly.
      if (i > 0) due += static_cast<int64_t>(events_[i].time / kPlaybackGrainMs) * speed_();
      if (!WaitUntil(due)) return PlayOutcome::Stopped;
      JournalEvent e = events_[i];
      // A negative speed can put due below zero; the clamp keeps it from wrapping into a huge
      // unsigned time.
      e.time = static_cast<uint32_t>(std::max(due, int64_t{0}));
      // A refused event returns before Track, so only events the hook accepted count as held.
      if (!journal_.PlayEvent(e)) return PlayOutcome::Cancelled;
      Track(e);
    }
    return PlayOutcome::Finished;
  }

  bool WaitUntil(int64_t due) {
    Clock& clock = desktop_.clock();
    for (;;) {
      // Asked before the time is looked at, so a stop takes effect even when the event is already
      // due. Sleeping at most 10 ms at a time bounds how long a stop goes unnoticed.
      if (stopping_()) return false;
      int64_t left = due - static_cast<int64_t>(clock.NowMs());
      if (left <= 0) return true;
      clock.SleepMs(static_cast<uint32_t>(std::min<int64_t>(left, kWaitPollMs)));
    }
  }

  void Track(const JournalEvent& e) {
    bool keyDown = e.message == platform::wm::kKeyDown || e.message == platform::wm::kSysKeyDown;
    bool keyUp = e.message == platform::wm::kKeyUp || e.message == platform::wm::kSysKeyUp;
    // Plain and system messages feed the same list, because Alt may go down as a system key and
    // come up as a plain one.
    if (keyDown || keyUp) Mark(keysDown_, e.paramL & 0xFFFF, keyDown);
    for (const ButtonRelease& b : kButtons) {
      if (e.message == b.down || e.message == b.up) Mark(buttonsDown_, b.down, e.message == b.down);
    }
  }

  // Repeated downs of a held key keep one entry and so need one release; an up without a down
  // changes nothing.
  static void Mark(std::vector<uint32_t>& down, uint32_t what, bool isDown) {
    auto at = std::find(down.begin(), down.end(), what);
    if (isDown && at == down.end()) down.push_back(what);
    if (!isDown && at != down.end()) down.erase(at);
  }

  // Through the hook while it is there; a cancelled hook leaves system input.
  void LetGo(PlayOutcome outcome) {
    bool hook = outcome != PlayOutcome::Cancelled;
    const uint32_t now = desktop_.clock().TickCount();
    for (uint32_t key : keysDown_) {
      JournalEvent up{platform::wm::kKeyUp, key, (key >> 8) & 0xFF, now, 0};
      // The assignment remembers the first refusal: that key and everything after it, buttons
      // included, go through system input.
      if (!hook || !(hook = journal_.PlayEvent(up))) {
        desktop_.KeyEvent(static_cast<uint8_t>(key & 0xFF), static_cast<uint8_t>(key >> 8),
                          kKeyEventUp);
      }
    }
    // Buttons are released where the pointer is now, not where the list pressed them.
    platform::Point at = desktop_.GetCursorPos();
    for (const ButtonRelease& b : kButtons) {
      if (std::find(buttonsDown_.begin(), buttonsDown_.end(), b.down) == buttonsDown_.end())
        continue;
      JournalEvent up{b.up, static_cast<uint32_t>(at.x), static_cast<uint32_t>(at.y), now, 0};
      if (!hook || !(hook = journal_.PlayEvent(up))) desktop_.MouseEvent(b.mouseEventUp, 0, 0, 0);
    }
  }

  platform::Desktop& desktop_;
  platform::JournalServices& journal_;
  // Only a reference, so the list must outlive the run; Play keeps it in its Playback.
  const std::vector<JournalEvent>& events_;
  std::function<int32_t()> speed_;
  std::function<bool()> stopping_;
  std::vector<uint32_t> keysDown_;     // virtual key and scan code, as in paramL
  std::vector<uint32_t> buttonsDown_;  // the buttons' down messages
};

}  // namespace

// What a playback needs, copied under the lock, so later changes to the list or the repeat
// settings leave a running playback alone.
struct TRecorder::Playback {
  platform::JournalServices* journal;
  std::vector<JournalEvent> events;
  int32_t repeat;
  bool endless;
  uint64_t generation;
};

RecorderState TRecorder::State() {
  // Poll locks the mutex itself, so it has to come before the lock here. It also lets a recorded
  // Ctrl+Break show up as idle at once.
  Poll();
  std::lock_guard lock(mutex_);
  return state_;
}

void TRecorder::Record(platform::Desktop& desktop, bool append) {
  std::lock_guard lock(mutex_);
  if (state_ != RecorderState::Idle) Fail("Recorder: NotReady to record.");
  platform::JournalServices* journal = desktop.Journal();
  if (!journal) Fail("JournalHook cannot be created: this desktop has no journal hooks");
  const uint32_t now = desktop.clock().TickCount();
  if (!append) events_.clear();
  // Appending continues the old time line: with a last time of 500 and a tick count of 10000,
  // start_ is 9500, and an event at tick 10200 gets time 700.
  start_ = events_.empty() ? now : now - events_.back().time;
  std::string error;
  if (!journal->StartRecording(error)) Fail("JournalHook cannot be created: " + error);
  speed_ = kNormalSpeed;
  recordingJournal_ = journal;
  state_ = RecorderState::Recording;
}

// Times become relative to the start of the recording. A Ctrl+Break is kept as the last
// record; what follows it is dropped. True when one was met.
bool TRecorder::Absorb(const std::vector<JournalEvent>& events) {
  for (JournalEvent e : events) {
    // Unsigned subtraction stays right when the tick count wraps past zero during a recording.
    e.time -= start_;
    events_.push_back(e);
    if (IsCtrlBreak(e)) return true;
  }
  return false;
}

// The caller holds the mutex. keepRest is false after a Ctrl+Break, so that events still coming
// out of the hook are not added behind it.
void TRecorder::EndRecording(bool keepRest) {
  std::vector<JournalEvent> rest = recordingJournal_->StopRecording();
  if (keepRest) Absorb(rest);
  recordingJournal_ = nullptr;
  state_ = RecorderState::Idle;
}

void TRecorder::Poll() {
  std::lock_guard lock(mutex_);
  if (state_ != RecorderState::Recording) return;
  if (Absorb(recordingJournal_->TakeRecorded())) EndRecording(false);
}

void TRecorder::Stop() {
  std::unique_lock lock(mutex_);
  StopLocked(lock);
}

// A playback is ended by its own thread, which owns the hook; this waits for it.
void TRecorder::StopLocked(std::unique_lock<std::mutex>& lock) {
  if (state_ == RecorderState::Recording) {
    bool broken = Absorb(recordingJournal_->TakeRecorded());
    EndRecording(!broken);
  } else if (state_ == RecorderState::Playing) {
    // The new number makes StillPlaying false for the running playback: one begun as 1 sees 2 and
    // stops. The wait gives up the mutex, which Play needs to go idle; calling this from Play's
    // own abort function would wait for itself forever.
    ++playGeneration_;
    idle_.wait(lock, [this] { return state_ != RecorderState::Playing; });
  }
}

TRecorder::Playback TRecorder::BeginPlayback(platform::Desktop& desktop) {
  std::lock_guard lock(mutex_);
  if (state_ != RecorderState::Idle) Fail("Recorder: Not ready to play.");
  if (events_.empty()) Fail("Recorder: Nothing to play");
  platform::JournalServices* journal = desktop.Journal();
  if (!journal || !journal->StartPlayback()) Fail("Playback hook cannot be created");
  state_ = RecorderState::Playing;
  // The number is raised here too, so no earlier playback's number matches this one.
  return {journal, events_, repeat_, endless_, ++playGeneration_};
}

bool TRecorder::StillPlaying(uint64_t generation) const {
  std::lock_guard lock(mutex_);
  return playGeneration_ == generation;
}

PlayOutcome TRecorder::Play(platform::Desktop& desktop, const std::function<bool()>& abort) {
  Playback p = BeginPlayback(desktop);
  auto stopping = [&] { return !StillPlaying(p.generation) || (abort && abort()); };
  PlaybackRun run(
      desktop, *p.journal, p.events, [this] { return Speed(); }, stopping);
  PlayOutcome outcome = run.Run(p.repeat, p.endless);
  // The hook is taken down before the state turns idle, so a recording or playback that starts
  // next does not meet it.
  p.journal->StopPlayback();
  {
    std::lock_guard lock(mutex_);
    state_ = RecorderState::Idle;
  }
  idle_.notify_all();
  return outcome;
}

void TRecorder::SetSpeed(int32_t percent) {
  std::lock_guard lock(mutex_);
  // Zero is ignored; it would make every event due at the start.
  if (percent != 0) speed_ = percent;
}

int32_t TRecorder::Speed() const {
  std::lock_guard lock(mutex_);
  return speed_;
}

void TRecorder::SetRepeat(int32_t count, bool endless) {
  std::lock_guard lock(mutex_);
  repeat_ = count;
  endless_ = endless;
}

std::vector<JournalEvent> TRecorder::Events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

void TRecorder::ReplaceEvents(std::vector<JournalEvent> events) {
  std::unique_lock lock(mutex_);
  // The lock is held again when this returns, so nothing can start between the stop and the
  // replacement.
  StopLocked(lock);
  events_ = std::move(events);
}

bool TRecorder::SaveToFile(const std::string& path) const {
  // Events returns a copy, so the file is written without holding the mutex.
  return SaveMacroFile(path, Events());
}

bool TRecorder::LoadFromFile(const std::string& path) {
  {
    std::unique_lock lock(mutex_);
    StopLocked(lock);
    // Emptied before the file is read: after a failed load the list is empty and the speed is back
    // to normal.
    events_.clear();
    speed_ = kNormalSpeed;
  }
  std::optional<std::vector<JournalEvent>> loaded = LoadMacroFile(path);
  if (!loaded) return false;
  std::lock_guard lock(mutex_);
  events_ = std::move(*loaded);
  return true;
}

TRecorder& ProgramRecorder() {
  // Created on the first call and shared by all callers; the language makes that first creation
  // safe between threads.
  static TRecorder recorder;
  return recorder;
}

}  // namespace kestrix
