#pragma once
// The input recorder: records the user's keyboard and mouse input into an event list
// through the desktop's journal hooks, and plays the list back, faster or slower, once,
// several times or endlessly. The program has one recorder (ProgramRecorder); the menu,
// the hot keys and the scripts' macro commands all drive that one.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/desktop.h"

namespace kestrix {

enum class RecorderState : uint8_t { Idle = 0, Recording = 1, Playing = 2 };

enum class PlayOutcome {
  Finished,   // the last repetition has been played
  Stopped,    // Stop, or the caller's abort test
  Cancelled,  // the user or the system cancelled the playback (Ctrl+Esc)
};

inline constexpr int32_t kNormalSpeed = 100;
// Recorded times are played in steps of this many milliseconds, scaled by the speed.
inline constexpr uint32_t kPlaybackGrainMs = 100;

class TRecorder {
 public:
  TRecorder() = default;
  TRecorder(const TRecorder&) = delete;
  TRecorder& operator=(const TRecorder&) = delete;

  // Takes in what the hook has recorded meanwhile, then answers.
  RecorderState State();

  // Starts recording on the desktop's journal; with append the timeline continues after
  // the last recorded event, otherwise the list starts empty. Sets the speed to 100.
  // Throws ScriptError unless idle or when the hook cannot be installed.
  void Record(platform::Desktop& desktop, bool append);
  // Takes the events the hook has recorded since the last call; a Ctrl+Break among them
  // is stored and ends the recording. The interface calls this while recording.
  void Poll();
  // Ends a recording (keeping what was recorded) or a playback, and returns when the
  // hook is gone. Idle: nothing happens.
  void Stop();

  // Plays the list on the calling thread (the thread that owns the playback hook) and
  // returns when the last repetition is over, Stop is called, abort answers true (asked
  // every few milliseconds) or the playback is cancelled. Keys and mouse buttons that a
  // cut-short playback left down are let go. Throws ScriptError unless idle, when the list
  // is empty or when the hook cannot be installed.
  PlayOutcome Play(platform::Desktop& desktop, const std::function<bool()>& abort = {});

  // Playback time scale in percent (50 plays twice as fast); 0 leaves it unchanged.
  void SetSpeed(int32_t percent);
  int32_t Speed() const;
  // Plays per Play: count times (at least once), or until stopped when endless is set.
  void SetRepeat(int32_t count, bool endless = false);

  std::vector<platform::JournalEvent> Events() const;
  // Stops anything running and replaces the list.
  void ReplaceEvents(std::vector<platform::JournalEvent> events);

  // The list as a macro file (docs/macro-format.md). Loading stops anything running,
  // empties the list and sets the speed to 100 before it reads; both give false when the
  // file cannot be read or written.
  bool SaveToFile(const std::string& path) const;
  bool LoadFromFile(const std::string& path);

 private:
  struct Playback;

  bool Absorb(const std::vector<platform::JournalEvent>& events);
  void EndRecording(bool keepRest);
  void StopLocked(std::unique_lock<std::mutex>& lock);
  Playback BeginPlayback(platform::Desktop& desktop);
  bool StillPlaying(uint64_t generation) const;

  mutable std::mutex mutex_;
  std::condition_variable idle_;
  RecorderState state_ = RecorderState::Idle;
  platform::JournalServices* recordingJournal_ = nullptr;
  uint32_t start_ = 0;
  int32_t speed_ = kNormalSpeed;
  int32_t repeat_ = 1;
  bool endless_ = false;
  uint64_t playGeneration_ = 0;
  std::vector<platform::JournalEvent> events_;
};

// The program's one recorder, created on first use and freed when the program ends.
TRecorder& ProgramRecorder();

}  // namespace kestrix
