#pragma once
// Keys held down by send_down, send217_down and sendex_down. A holder is a thread that
// repeats its key every 15 ms until its hold time is over or it is told to let go, and
// then delivers the key-up. A runner keeps its holders in two arrays of ten slots: one
// for single keys (TTimerThread), one for key lists (TTimerThreadEx).
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "engine/held_keys.h"
#include "engine/runner.h"
#include "input/send_keys_ex.h"
#include "platform/desktop.h"

namespace kestrix {

inline constexpr uint32_t kHoldRepeatMs = 15;
inline constexpr size_t kHeldKeySlotCount = 10;
// Written to the script's log when a key-down command finds all ten slots busy.
inline constexpr const char* kTooManyHeldKeys = "exceeded the number of keystrokes";

// The thread and the timing that both kinds of holder share. Holders are created idle,
// started once, and joined (never detached) when freed.
class KeyHolder {
 public:
  virtual ~KeyHolder() = default;
  KeyHolder(const KeyHolder&) = delete;
  KeyHolder& operator=(const KeyHolder&) = delete;

  // What the matching up command compares: the key, or the key list's identity.
  uint32_t Identity() const { return identity_; }
  // The key-up has been delivered and the thread is about to end.
  bool Finished() const { return finished_.load(); }
  void Start();
  // Tells the thread to let go without waiting for it.
  void RequestStop() { stopRequested_ = true; }
  // Tells the thread to let go and waits until it has delivered its key-up.
  void StopAndJoin();

 protected:
  // holdMs 0 holds until told to let go; otherwise the hold ends holdMs after the start.
  KeyHolder(Clock& clock, uint32_t identity, int32_t holdMs)
      : clock_(clock), identity_(identity), holdMs_(holdMs) {}
  virtual void Repeat() = 0;
  virtual void Release() = 0;
  bool StopRequested() const { return stopRequested_.load(); }

 private:
  void Execute();

  Clock& clock_;
  const uint32_t identity_;
  const int32_t holdMs_;
  std::atomic<bool> stopRequested_{false};
  std::atomic<bool> finished_{false};
  std::thread thread_;
};

// One key of the send family, repeated as window messages to the work window.
struct HeldKeyMessages {
  platform::Hwnd window = 0;
  uint32_t key = 0;           // wParam of the key messages
  uint32_t character = 0;     // wParam of the repeated WM_CHAR; 0: no character message
  uint32_t keyDownParam = 0;  // lParam of the repeated WM_KEYDOWN
  int32_t holdMs = 0;
  bool synchronous = false;  // SendMessage (send217_down) rather than PostMessage
};

class TTimerThread final : public KeyHolder {
 public:
  TTimerThread(platform::Desktop& desktop, const HeldKeyMessages& key);
  ~TTimerThread() override { StopAndJoin(); }

 private:
  void Repeat() override;
  void Release() override;
  void Deliver(uint32_t msg, uint32_t wparam, uint32_t lparam);

  platform::Desktop& desktop_;
  const HeldKeyMessages key_;
};

// One key list of sendex_down, pressed again and again with system key input.
class TTimerThreadEx final : public KeyHolder {
 public:
  // ownerStop: the owning script's stop flag, which cuts a repetition short.
  TTimerThreadEx(platform::Desktop& desktop, std::string keyList,
                 const std::atomic<bool>& ownerStop, int32_t pauseMs, int32_t holdMs);
  ~TTimerThreadEx() override { StopAndJoin(); }

 private:
  void Repeat() override;
  void Release() override;

  platform::Desktop& desktop_;
  const std::string keyList_;
  const std::atomic<bool>& ownerStop_;
  const int32_t pauseMs_;
};

enum class HolderFamily { Keys, KeyLists };

// The runner's HeldKeySlots and HeldKeyListSlots. Used on the runner's thread only.
class KeyHolderSlots final : public HeldKeys {
 public:
  ~KeyHolderSlots() override { ReleaseAll(); }

  // The first slot that is empty or whose holder has finished (that holder is freed);
  // nothing when all ten are busy.
  std::optional<size_t> FreeSlot(HolderFamily family);
  void Start(HolderFamily family, size_t slot, std::unique_ptr<KeyHolder> holder);
  // The first holder with this identity lets go and is freed; false when none has it.
  bool Release(HolderFamily family, uint32_t identity);
  void ReleaseAll() override;

 private:
  using Slots = std::array<std::unique_ptr<KeyHolder>, kHeldKeySlotCount>;
  Slots& SlotsOf(HolderFamily family) { return family == HolderFamily::Keys ? keys_ : lists_; }

  Slots keys_;
  Slots lists_;
};

// The runner's slots, created on first use.
KeyHolderSlots& HolderSlotsOf(TScanThread& runner);

}  // namespace kestrix
