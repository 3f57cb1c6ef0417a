#include "input/key_holders.h"

namespace kestrix {

namespace {

constexpr uint32_t kKeyDown = platform::wm::kKeyDown, kKeyUp = platform::wm::kKeyUp;
constexpr uint32_t kChar = platform::wm::kChar;
// The previous-state and transition bits of a key-up (and of a repeated character).
constexpr uint32_t kReleasedBits = 0xC0000000u;

// lParam travels as the 32-bit program would pass it: sign-extended.
int64_t AsLParam(uint32_t value) {
  return static_cast<int32_t>(value);
}

}  // namespace

void KeyHolder::Start() {
  thread_ = std::thread([this] { Execute(); });
}

void KeyHolder::StopAndJoin() {
  stopRequested_ = true;
  if (thread_.joinable()) thread_.join();
}

void KeyHolder::Execute() {
  const bool untilReleased = holdMs_ == 0;
  const int64_t deadline = static_cast<int64_t>(clock_.NowMs()) + holdMs_;
  while (!stopRequested_ && (untilReleased || static_cast<int64_t>(clock_.NowMs()) < deadline)) {
    Repeat();
    clock_.SleepMs(kHoldRepeatMs);
  }
  Release();
  finished_ = true;
}

TTimerThread::TTimerThread(platform::Desktop& desktop, const HeldKeyMessages& key)
    : KeyHolder(desktop.clock(), key.key, key.holdMs), desktop_(desktop), key_(key) {}

void TTimerThread::Deliver(uint32_t msg, uint32_t wparam, uint32_t lparam) {
  if (key_.synchronous) {
    desktop_.SendMessage(key_.window, msg, wparam, AsLParam(lparam));
  } else {
    desktop_.PostMessage(key_.window, msg, wparam, AsLParam(lparam));
  }
}

void TTimerThread::Repeat() {
  Deliver(kKeyDown, key_.key, key_.keyDownParam);
  if (key_.synchronous && key_.character != 0) {
    Deliver(kChar, key_.character, key_.keyDownParam + kReleasedBits);
  }
}

void TTimerThread::Release() {
  Deliver(kKeyUp, key_.key, key_.keyDownParam + kReleasedBits);
}

TTimerThreadEx::TTimerThreadEx(platform::Desktop& desktop, std::string keyList,
                               const std::atomic<bool>& ownerStop, int32_t pauseMs, int32_t holdMs)
    : KeyHolder(desktop.clock(), KeyListIdentity(keyList), holdMs),
      desktop_(desktop),
      keyList_(std::move(keyList)),
      ownerStop_(ownerStop),
      pauseMs_(pauseMs) {}

// A repetition is cut short when the holder or its script is told to stop.
void TTimerThreadEx::Repeat() {
  SendKeysEx(
      desktop_, keyList_, pauseMs_, [this] { return StopRequested() || ownerStop_; },
      SendExMode::PressOnly);
}

// The release pass ignores the owner's stop flag: a stopping script is exactly when the
// keys must come up.
void TTimerThreadEx::Release() {
  SendKeysEx(desktop_, keyList_, pauseMs_, nullptr, SendExMode::ReleaseOnly);
}

std::optional<size_t> KeyHolderSlots::FreeSlot(HolderFamily family) {
  Slots& slots = SlotsOf(family);
  for (size_t i = 0; i < slots.size(); ++i) {
    if (slots[i] && slots[i]->Finished()) slots[i].reset();
    if (!slots[i]) return i;
  }
  return std::nullopt;
}

void KeyHolderSlots::Start(HolderFamily family, size_t slot, std::unique_ptr<KeyHolder> holder) {
  std::unique_ptr<KeyHolder>& place = SlotsOf(family).at(slot);
  place = std::move(holder);
  place->Start();
}

bool KeyHolderSlots::Release(HolderFamily family, uint32_t identity) {
  for (std::unique_ptr<KeyHolder>& holder : SlotsOf(family)) {
    if (holder && holder->Identity() == identity) {
      holder.reset();
      return true;
    }
  }
  return false;
}

// All holders are told to let go first, so that they deliver their key-ups together
// rather than one 15 ms repetition after another.
void KeyHolderSlots::ReleaseAll() {
  for (Slots* slots : {&keys_, &lists_}) {
    for (std::unique_ptr<KeyHolder>& holder : *slots) {
      if (holder) holder->RequestStop();
    }
  }
  for (Slots* slots : {&keys_, &lists_}) {
    for (std::unique_ptr<KeyHolder>& holder : *slots) holder.reset();
  }
}

KeyHolderSlots& HolderSlotsOf(TScanThread& runner) {
  if (!runner.HeldKeyOwner) runner.HeldKeyOwner = std::make_unique<KeyHolderSlots>();
  return static_cast<KeyHolderSlots&>(*runner.HeldKeyOwner);
}

}  // namespace kestrix
