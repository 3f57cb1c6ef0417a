/*
 * Runs one repeating click or key press as a small state machine driven from outside. Start checks
 * the fields, stores the window and the count, and hands back the first interval; each Tick then
 * counts down, draws the next interval and builds a message sequence for the stored window. The
 * outcome of the delivery decides whether the row keeps running. Tick reads the fields afresh,
 * while the window stays the one given to Start.
 */
#include "app/assist/clicker_row.h"

#include <array>
#include <span>
#include <vector>

#include "app/assist/typing.h"
#include "base/numbers.h"
#include "input/key_names.h"

namespace kestrix::assist {
namespace {

namespace wm = platform::wm;

struct Message {
  uint32_t message;
  uint64_t wparam;
  int64_t lparam;
};

// The mouse message announced by each WM_SETCURSOR comes right after it.
std::array<Message, 5> LeftClick(platform::Hwnd w, int64_t p) {
  return {{{kSetCursorMessage, w, SetCursorParam(wm::kMouseMove)},
           {wm::kMouseMove, 0, p},
           {kSetCursorMessage, w, SetCursorParam(wm::kLButtonDown)},
           {wm::kLButtonDown, 1, p},
           {wm::kLButtonUp, 0, p}}};
}

// The rest of a sequence is left out once a sent message is not taken: a client that
// hangs would make each of them wait out its time. A post the desktop refuses (a message
// it has no form for) leaves the others to go.
bool DeliverAll(platform::MessageServices& messages, Delivery delivery, platform::Hwnd window,
                std::span<const Message> sequence) {
  for (const Message& m : sequence) {
    const bool delivered = Deliver(messages, delivery, window, m.message, m.wparam, m.lparam);
    // Only a failed send ends the loop early; for posted sequences the function returns true
    // whatever the desktop answered.
    if (!delivered && delivery == Delivery::Sent) return false;
  }
  return true;
}

}  // namespace

std::string DefaultClickInterval(int row) {
  switch (row) {
    case 2:
    case 5:
      return "1200";
    case 3:
      return "900";
    default:
      return "5000";
  }
}

int ClickerRow::Start(const ClickerFields& fields, platform::Hwnd window, RandomSource& random,
                      int64_t& firstInterval) {
  running_ = false;
  // Text that is no number counts as -1, which means without end. This is stored before the
  // checks, so a refused start has already replaced the old count.
  remaining_ = ParseInt64(fields.count).value_or(-1);
  if (window == 0) return kNoWorkWindowMessage;
  if (row_ == 0 && !fields.clickKind) return kNoClickKindMessage;
  if (row_ != 0 && fields.key.empty()) return kNoKeyMessage;
  auto interval = ParseClickInterval(fields.interval);
  if (!interval) return kBadIntervalMessage;
  firstInterval = DrawInterval(*interval, random);
  window_ = window;
  running_ = true;
  return 0;
}

ClickerTick ClickerRow::Tick(const ClickerFields& fields, platform::Desktop& desktop,
                             RandomSource& random, platform::Point clickPoint) {
  ClickerTick tick;
  auto interval = running_ ? ParseClickInterval(fields.interval) : std::nullopt;
  // The count is tested before acting: with 3, three ticks act and the fourth only reports the
  // stop. An interval text that became unreadable while running ends the row here too, with no
  // message number.
  if (!interval || remaining_ == 0) {
    running_ = false;
    tick.stopped = true;
    return tick;
  }
  // A negative count is left alone, so it never reaches 0 and the row runs on.
  if (remaining_ > 0) --remaining_;
  tick.nextInterval = DrawInterval(*interval, random);
  // Row 0 dereferences clickKind without a test; Start refused an empty one, so the caller must
  // keep it set while the row runs.
  const Acted acted =
      row_ == 0 ? Click(desktop, *fields.clickKind, clickPoint) : SendKey(desktop, fields);
  // Either would fail at every tick (the key name is fixed while the row runs), so the
  // row ends.
  if (acted != Acted::Done) {
    running_ = false;
    tick.stopped = true;
    tick.message = acted == Acted::UnknownKey ? kKeyLookupFailedMessage : 0;
    tick.notAnswered = acted == Acted::NotAnswered;
  }
  return tick;
}

ClickerRow::Acted ClickerRow::Click(platform::MessageServices& messages, ClickKind kind,
                                    platform::Point point) const {
  const platform::Hwnd w = window_;
  const int64_t p = PointParam(point);
  auto sent = [&](std::span<const Message> sequence) {
    return DeliverAll(messages, Delivery::Sent, w, sequence) ? Acted::Done : Acted::NotAnswered;
  };
  switch (kind) {
    case ClickKind::DoubleLeft:
      // Posted: a client that hangs only queues them.
      DeliverAll(messages, Delivery::Posted, w, LeftClick(w, p));
      // The second full click makes the pair; both go to the queue without a pause between them.
      DeliverAll(messages, Delivery::Posted, w, LeftClick(w, p));
      return Acted::Done;
    case ClickKind::Left:
      return sent(LeftClick(w, p));
    case ClickKind::DoubleRight: {
      const Message sequence[] = {
          {kSetCursorMessage, w, SetCursorParam(wm::kMouseMove)},   {wm::kMouseMove, 0, p},
          {kSetCursorMessage, w, SetCursorParam(wm::kRButtonDown)}, {wm::kRButtonDown, 2, p},
          {kSetCursorMessage, w, SetCursorParam(wm::kRButtonUp)},   {wm::kRButtonUp, 0, p}};
      const Acted first = sent(sequence);
      // The second click is sent only if the window took the whole first one, so a hanging client
      // is not waited for again.
      return first == Acted::Done ? sent(sequence) : first;
    }
    case ClickKind::Right: {
      // Unlike the double click's sequence, this one has a move between press and release, at the
      // same point and with wparam 2, the flag for a held right button.
      const Message sequence[] = {
          {kSetCursorMessage, w, SetCursorParam(wm::kMouseMove)},   {wm::kMouseMove, 0, p},
          {kSetCursorMessage, w, SetCursorParam(wm::kRButtonDown)}, {wm::kRButtonDown, 2, p},
          {kSetCursorMessage, w, SetCursorParam(wm::kMouseMove)},   {wm::kMouseMove, 2, p},
          {kSetCursorMessage, w, SetCursorParam(wm::kRButtonUp)},   {wm::kRButtonUp, 0, p}};
      return sent(sequence);
    }
  }
  return Acted::Done;
}

ClickerRow::Acted ClickerRow::SendKey(platform::Desktop& desktop,
                                      const ClickerFields& fields) const {
  auto key = FindKeyName(fields.key);
  if (!key) return Acted::UnknownKey;
  // Mapping type 0 turns the virtual key into its scan code, type 2 into its unshifted character.
  // The mask drops the high bit that marks dead keys.
  const uint32_t scan = desktop.MapVirtualKey(key->value, 0);
  const uint32_t character = desktop.MapVirtualKey(key->value, 2) & 0xFF;
  // A key message's lparam holds the repeat count in its low word and the scan code from bit 16:
  // scan code 0x1E gives 0x1E0001.
  const int64_t down = static_cast<int64_t>(scan) << 16 | 1;
  const int64_t up = static_cast<int64_t>(scan) << 16 | kReleasedKeyFlags;
  std::vector<Message> sequence = {{wm::kKeyDown, key->value, down}};
  // A key that maps to no character, such as a function key, gets just the press and the release.
  if (character != 0) sequence.push_back({wm::kChar, character, up});
  sequence.push_back({wm::kKeyUp, key->value, up});
  // Sent last, so that it follows the character it is meant to erase; with no character typed
  // there is nothing to take back.
  if (fields.backspace && character != 0) sequence.push_back({wm::kChar, kBackspaceCharacter, up});
  return DeliverAll(desktop, Delivery::Sent, window_, sequence) ? Acted::Done : Acted::NotAnswered;
}

}  // namespace kestrix::assist
