#include "app/assist/clicker_row.h"

#include <array>
#include <span>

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

void DeliverAll(platform::MessageServices& messages, Delivery delivery, platform::Hwnd window,
                std::span<const Message> sequence) {
  for (const Message& m : sequence)
    Deliver(messages, delivery, window, m.message, m.wparam, m.lparam);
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
  if (!interval || remaining_ == 0) {
    running_ = false;
    tick.stopped = true;
    return tick;
  }
  if (remaining_ > 0) --remaining_;
  tick.nextInterval = DrawInterval(*interval, random);
  if (row_ == 0) {
    Click(desktop, *fields.clickKind, clickPoint);
  } else if (!SendKey(desktop, fields)) {
    // The name is fixed while the row runs: it would fail at every tick, so the row ends.
    running_ = false;
    tick.stopped = true;
    tick.message = kKeyLookupFailedMessage;
  }
  return tick;
}

void ClickerRow::Click(platform::MessageServices& messages, ClickKind kind,
                       platform::Point point) const {
  const platform::Hwnd w = window_;
  const int64_t p = PointParam(point);
  switch (kind) {
    case ClickKind::DoubleLeft:
      DeliverAll(messages, Delivery::Posted, w, LeftClick(w, p));
      DeliverAll(messages, Delivery::Posted, w, LeftClick(w, p));
      return;
    case ClickKind::Left:
      DeliverAll(messages, Delivery::Sent, w, LeftClick(w, p));
      return;
    case ClickKind::DoubleRight:
      for (int i = 0; i < 2; ++i) {
        const Message sequence[] = {
            {kSetCursorMessage, w, SetCursorParam(wm::kMouseMove)},   {wm::kMouseMove, 0, p},
            {kSetCursorMessage, w, SetCursorParam(wm::kRButtonDown)}, {wm::kRButtonDown, 2, p},
            {kSetCursorMessage, w, SetCursorParam(wm::kRButtonUp)},   {wm::kRButtonUp, 0, p}};
        DeliverAll(messages, Delivery::Sent, w, sequence);
      }
      return;
    case ClickKind::Right: {
      const Message sequence[] = {
          {kSetCursorMessage, w, SetCursorParam(wm::kMouseMove)},   {wm::kMouseMove, 0, p},
          {kSetCursorMessage, w, SetCursorParam(wm::kRButtonDown)}, {wm::kRButtonDown, 2, p},
          {kSetCursorMessage, w, SetCursorParam(wm::kMouseMove)},   {wm::kMouseMove, 2, p},
          {kSetCursorMessage, w, SetCursorParam(wm::kRButtonUp)},   {wm::kRButtonUp, 0, p}};
      DeliverAll(messages, Delivery::Sent, w, sequence);
      return;
    }
  }
}

bool ClickerRow::SendKey(platform::Desktop& desktop, const ClickerFields& fields) const {
  auto key = FindKeyName(fields.key);
  if (!key) return false;
  const uint32_t scan = desktop.MapVirtualKey(key->value, 0);
  const uint32_t character = desktop.MapVirtualKey(key->value, 2) & 0xFF;
  const int64_t down = static_cast<int64_t>(scan) << 16 | 1;
  const int64_t up = static_cast<int64_t>(scan) << 16 | kReleasedKeyFlags;
  desktop.SendMessage(window_, wm::kKeyDown, key->value, down);
  if (character != 0) desktop.SendMessage(window_, wm::kChar, character, up);
  desktop.SendMessage(window_, wm::kKeyUp, key->value, up);
  if (fields.backspace && character != 0) {
    desktop.SendMessage(window_, wm::kChar, kBackspaceCharacter, up);
  }
  return true;
}

}  // namespace kestrix::assist
