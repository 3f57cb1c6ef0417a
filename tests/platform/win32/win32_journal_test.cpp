// The journal of the Win32 desktop: a recording sees input injected with SendInput as
// journal events, and playing events back moves the cursor and presses keys and buttons
// that a window of this test receives.
#include "platform/win32/win32_api.h"
//
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "injected_input.h"
#include "platform/win32/win32_desktop.h"
#include "test_window.h"

namespace kestrix::win32 {
namespace {

using platform::JournalEvent;
using testing::Buttons;
using testing::Key;
using testing::MoveTo;
namespace wm = platform::wm;

struct Recorded {
  uint32_t message, paramL, paramH;
  bool operator==(const Recorded&) const = default;
};
void PrintTo(const Recorded& r, std::ostream* out) {
  *out << std::hex << "{" << r.message << ", " << r.paramL << ", " << r.paramH << "}";
}
std::vector<Recorded> Seen(const std::vector<JournalEvent>& events) {
  std::vector<Recorded> seen;
  for (const JournalEvent& e : events) seen.push_back({e.message, e.paramL, e.paramH});
  return seen;
}

class Win32Journal : public ::testing::Test {
 protected:
  // Takes the recorded events until there are at least count of them.
  std::vector<JournalEvent> Collect(size_t count) {
    std::vector<JournalEvent> events;
    testing::PumpUntil([&] {
      for (const JournalEvent& e : journal_->TakeRecorded()) events.push_back(e);
      return events.size() >= count;
    });
    return events;
  }
  bool CursorBecomes(platform::Point p) {
    return testing::PumpUntil([&] { return desktop_.GetCursorPos() == p; });
  }
  Win32Desktop desktop_;
  platform::JournalServices* journal_ = desktop_.Journal();
  std::string error_;
};

TEST_F(Win32Journal, RecordingSeesInjectedInputAsJournalEvents) {
  ASSERT_NE(journal_, nullptr);
  MoveTo(10, 10);
  ASSERT_TRUE(CursorBecomes({10, 10}));
  const uint32_t before = SystemClock().TickCount();
  ASSERT_TRUE(journal_->StartRecording(error_)) << error_;
  EXPECT_FALSE(journal_->StartRecording(error_)) << "one recording at a time";

  MoveTo(100, 120);
  Buttons(MOUSEEVENTF_LEFTDOWN), Buttons(MOUSEEVENTF_LEFTUP);
  Buttons(MOUSEEVENTF_RIGHTDOWN), Buttons(MOUSEEVENTF_RIGHTUP);
  Buttons(MOUSEEVENTF_WHEEL, WHEEL_DELTA);  // not recorded
  Key('A', 0x1E, true), Key('A', 0x1E, false);
  Key(VK_RSHIFT, 0x36, true), Key(VK_RSHIFT, 0x36, false);
  Key(VK_RIGHT, 0x4D, true, true), Key(VK_RIGHT, 0x4D, false, true);
  Key(VK_RCONTROL, 0x1D, true, true), Key(VK_RCONTROL, 0x1D, false, true);
  Key(VK_LMENU, 0x38, true), Key('A', 0x1E, true), Key('A', 0x1E, false);
  Key(VK_LMENU, 0x38, false);
  Key(VK_F5, 0, true), Key(VK_F5, 0, false);  // by virtual key alone
  // Ctrl+Break, which ends a recording of the recorder.
  Key(VK_LCONTROL, 0x1D, true), Key(VK_CANCEL, 0x46, true, true);
  Key(VK_CANCEL, 0x46, false, true), Key(VK_LCONTROL, 0x1D, false);

  // Keys: the virtual key with the scan code above it; the scan code again in paramH,
  // with bit 15 for the extended keys. Generic Shift, Ctrl and Alt. The messages are the
  // system's: keys with Alt held are system keys unless Ctrl is held too.
  const std::vector<Recorded> expected = {
      {wm::kMouseMove, 100, 120},      {wm::kLButtonDown, 100, 120},
      {wm::kLButtonUp, 100, 120},      {wm::kRButtonDown, 100, 120},
      {wm::kRButtonUp, 100, 120},      {wm::kKeyDown, 0x1E41, 0x1E},
      {wm::kKeyUp, 0x1E41, 0x1E},      {wm::kKeyDown, 0x3610, 0x36},
      {wm::kKeyUp, 0x3610, 0x36},      {wm::kKeyDown, 0x4D27, 0x804D},
      {wm::kKeyUp, 0x4D27, 0x804D},    {wm::kKeyDown, 0x1D11, 0x801D},
      {wm::kKeyUp, 0x1D11, 0x801D},    {wm::kSysKeyDown, 0x3812, 0x38},
      {wm::kSysKeyDown, 0x1E41, 0x1E}, {wm::kSysKeyUp, 0x1E41, 0x1E},
      {wm::kKeyUp, 0x3812, 0x38},  // Alt let go after another key: not a system key
      {wm::kKeyDown, 0x3F74, 0x3F},    {wm::kKeyUp, 0x3F74, 0x3F},
      {wm::kKeyDown, 0x1D11, 0x1D},    {wm::kKeyDown, 0x4603, 0x8046},
      {wm::kKeyUp, 0x4603, 0x8046},    {wm::kKeyUp, 0x1D11, 0x1D},
  };
  std::vector<JournalEvent> events = Collect(expected.size());
  std::vector<JournalEvent> rest = journal_->StopRecording();
  events.insert(events.end(), rest.begin(), rest.end());
  const uint32_t after = SystemClock().TickCount();

  EXPECT_EQ(Seen(events), expected);
  for (size_t i = 0; i < events.size(); ++i) {
    EXPECT_GE(events[i].time, i ? events[i - 1].time : before) << "event " << i;
    EXPECT_LE(events[i].time, after) << "event " << i;
  }
  // Stopped: new input is not recorded, and another recording may start.
  MoveTo(30, 30);
  ASSERT_TRUE(CursorBecomes({30, 30}));
  EXPECT_TRUE(journal_->TakeRecorded().empty());
  ASSERT_TRUE(journal_->StartRecording(error_)) << error_;
  MoveTo(40, 45);
  EXPECT_EQ(Seen(Collect(1)), (std::vector<Recorded>{{wm::kMouseMove, 40, 45}}));
  journal_->StopRecording();
}

TEST_F(Win32Journal, PlayingEventsBackMovesTheCursorAndPressesKeysAndButtons) {
  testing::TestWindow window(testing::TestClass(), "Kestrix journal", 100, 50, 300, 200);
  ASSERT_TRUE(testing::PumpUntil([&] {
    return desktop_.SetForegroundWindow(window.handle()) &&
           desktop_.GetForegroundWindow() == window.handle();
  }));
  MoveTo(5, 5);
  ASSERT_TRUE(CursorBecomes({5, 5}));
  POINT inside{160, 110};
  ASSERT_TRUE(::ScreenToClient(window.hwnd(), &inside));
  const std::vector<JournalEvent> events = {
      {wm::kMouseMove, 160, 110, 0, 0},   {wm::kLButtonDown, 160, 110, 0, 0},
      {wm::kLButtonUp, 160, 110, 0, 0},   {wm::kKeyDown, 0x3610, 0x36, 0, 0},
      {wm::kKeyDown, 0x3042, 0x30, 0, 0}, {wm::kKeyUp, 0x3042, 0x30, 0, 0},
      {wm::kKeyUp, 0x3610, 0x36, 0, 0},   {wm::kKeyDown, 0x1D11, 0x801D, 0, 0},
      {wm::kKeyUp, 0x1D11, 0x801D, 0, 0}, {wm::kRButtonDown, 200, 120, 0, 0},
      {wm::kRButtonUp, 200, 120, 0, 0},
  };

  ASSERT_TRUE(journal_->StartPlayback());
  EXPECT_FALSE(journal_->StartPlayback()) << "one playback at a time";
  // A recording meanwhile sees the played input, as it sees any injected input.
  ASSERT_TRUE(journal_->StartRecording(error_)) << error_;
  ASSERT_TRUE(journal_->PlayEvent(events[0]));
  EXPECT_TRUE(CursorBecomes({160, 110}))
      << "the cursor is at " << desktop_.GetCursorPos().x << "," << desktop_.GetCursorPos().y;
  for (size_t i = 1; i < events.size(); ++i) ASSERT_TRUE(journal_->PlayEvent(events[i]));

  ASSERT_TRUE(testing::PumpUntil([&] { return !window.ReceivedOf(WM_RBUTTONUP).empty(); }));
  std::vector<testing::Received> down = window.ReceivedOf(WM_LBUTTONDOWN);
  ASSERT_EQ(down.size(), 1u);
  EXPECT_EQ(down[0].lparam, MAKELPARAM(inside.x, inside.y));
  EXPECT_EQ(window.ReceivedOf(WM_LBUTTONUP).size(), 1u);
  EXPECT_EQ(window.ReceivedOf(WM_RBUTTONDOWN).size(), 1u);
  // The keys with their scan codes, the right-hand ones on their own side.
  struct Pressed {
    WPARAM vk;
    int scan;
    bool extended;
    bool operator==(const Pressed&) const = default;
  };
  std::vector<Pressed> pressed;
  for (const testing::Received& r : window.ReceivedOf(WM_KEYDOWN)) {
    pressed.push_back(
        {r.wparam, static_cast<int>((r.lparam >> 16) & 0xFF), (r.lparam & (1 << 24)) != 0});
  }
  EXPECT_EQ(pressed, (std::vector<Pressed>{
                         {VK_SHIFT, 0x36, false}, {'B', 0x30, false}, {VK_CONTROL, 0x1D, true}}));
  // Each mouse event moves the cursor to its point first: a move shows where it went
  // elsewhere (whether one that stays in place shows differs between systems).
  std::vector<Recorded> played = Seen(events);
  played.insert(played.begin() + 9, {wm::kMouseMove, 200, 120});
  std::vector<JournalEvent> recorded = Collect(played.size());
  std::vector<JournalEvent> rest = journal_->StopRecording();
  recorded.insert(recorded.end(), rest.begin(), rest.end());
  std::vector<Recorded> seen;
  for (const Recorded& r : Seen(recorded)) {
    bool stays = r.message == wm::kMouseMove && !seen.empty() && seen.back().paramL == r.paramL &&
                 seen.back().paramH == r.paramH && seen.back().message >= wm::kMouseMove;
    if (!stays) seen.push_back(r);
  }
  EXPECT_EQ(seen, played);

  journal_->StopPlayback();
  EXPECT_FALSE(journal_->PlayEvent(events[0])) << "the playback has ended";
}

}  // namespace
}  // namespace kestrix::win32
