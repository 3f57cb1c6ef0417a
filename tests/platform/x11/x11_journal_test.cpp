// Journal hooks on a private Xvfb: a recording sees XTest input as Win32 journal events,
// and playing events back moves the cursor and presses keys and buttons for real.
#include <gtest/gtest.h>

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <vector>

#include "xvfb_fixture.h"

namespace kestrix::x11::testing {
namespace {

using platform::JournalEvent;
namespace wm = platform::wm;

// The tests inject input through XTest on client_'s connection and check how the desktop's journal
// hooks turn it into Win32 events and back into input. Input reaches the server with XSync.
// Collect then polls the journal until enough events have arrived, and StopRecording hands over
// what was left. The playback test uses a recording of its own as the script and reads the
// resulting X events at the client's window. The last test opens a desktop on a server started
// without the two extensions and expects the hooks to refuse.
class X11JournalTest : public X11Fixture {
 protected:
  // The key symbol goes through the current keymap to a keycode, so the test does not depend on
  // the layout's numbering. The request may wait in Xlib's buffer until the caller syncs.
  void Key(KeySym key, bool down) {
    Display* d = client_->display();
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, key), down ? True : False, CurrentTime);
  }
  // Takes the recorded events until there are at least count of them.
  std::vector<JournalEvent> Collect(size_t count) {
    std::vector<JournalEvent> events;
    // The recorded events reach the desktop over another connection, so one read may find only
    // some of them. Each poll appends to the earlier ones. After a timeout the shorter list is
    // returned, and the callers' checks on its contents or size report it.
    Eventually([&] {
      for (const JournalEvent& e : desktop_->Journal()->TakeRecorded()) events.push_back(e);
      return events.size() >= count;
    });
    return events;
  }
  platform::Point Pointer() {
    Window root = 0, child = 0;
    int x = 0, y = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    // Only the position relative to the root is used. The other outputs are there because
    // XQueryPointer writes to all of them.
    XQueryPointer(client_->display(), DefaultRootWindow(client_->display()), &root, &child, &x, &y,
                  &wx, &wy, &mask);
    return {x, y};
  }
  std::string error_;
};

// The part of a journal event a test can predict. The time differs from run to run, so it is left
// out here and checked against bounds instead.
struct Recorded {
  uint32_t message, paramL, paramH;
  bool operator==(const Recorded&) const = default;
};
// GoogleTest finds this by argument lookup and uses it when a comparison fails, so the values
// print in hex like the table of expected events.
void PrintTo(const Recorded& r, std::ostream* out) {
  *out << std::hex << "{" << r.message << ", " << r.paramL << ", " << r.paramH << "}";
}

TEST_F(X11JournalTest, RecordingSeesInputAsJournalEvents) {
  platform::JournalServices* journal = desktop_->Journal();
  ASSERT_NE(journal, nullptr);
  Display* d = client_->display();
  // The pointer is parked and synced before the recording starts, so this move cannot become its
  // first event.
  XTestFakeMotionEvent(d, -1, 10, 10, CurrentTime);
  XSync(d, False);
  // Taken before the recording starts, this is the lower bound for the time of the first event.
  const uint32_t before = SystemClock().TickCount();
  ASSERT_TRUE(journal->StartRecording(error_)) << error_;
  EXPECT_FALSE(journal->StartRecording(error_)) << "one recording at a time";

  // Button events carry no position of their own, so the four expected after this move all report
  // 100, 120.
  XTestFakeMotionEvent(d, -1, 100, 120, CurrentTime);
  XTestFakeButtonEvent(d, 1, True, CurrentTime);
  XTestFakeButtonEvent(d, 1, False, CurrentTime);
  // X numbers the right button 3, as 2 is the middle one.
  XTestFakeButtonEvent(d, 3, True, CurrentTime);
  XTestFakeButtonEvent(d, 3, False, CurrentTime);
  XTestFakeButtonEvent(d, 4, True, CurrentTime);  // a wheel step: not recorded
  XTestFakeButtonEvent(d, 4, False, CurrentTime);
  // For this key the scan code 0x1E goes above the virtual key 0x41, giving 0x1E41, and paramH is
  // the plain 0x1E.
  Key(XK_a, true), Key(XK_a, false);
  Key(XK_Shift_R, true), Key(XK_Shift_R, false);
  // An extended key: 0x4D above 0x27 gives 0x4D27, and paramH is 0x4D with bit 15 set, 0x804D.
  Key(XK_Right, true), Key(XK_Right, false);
  Key(XK_Control_R, true), Key(XK_Control_R, false);
  // While Alt is down the letter arrives as a system key message. Alt's own press and release are
  // system key messages too.
  Key(XK_Alt_L, true), Key(XK_a, true), Key(XK_a, false), Key(XK_Alt_L, false);
  Key(XK_Pause, true), Key(XK_Pause, false);
  // With Ctrl held the same Pause key changes both codes: 0x4513 becomes 0x4603, and paramH gains
  // the extended bit, 0x8046.
  Key(XK_Control_L, true), Key(XK_Pause, true), Key(XK_Pause, false), Key(XK_Control_L, false);
  XSync(d, False);

  // Keys: the virtual key with the scan code above it; the scan code again in paramH,
  // with bit 15 for the extended keys. Generic Shift, Ctrl and Alt.
  const std::vector<Recorded> expected = {
      {wm::kMouseMove, 100, 120},
      {wm::kLButtonDown, 100, 120},
      {wm::kLButtonUp, 100, 120},
      {wm::kRButtonDown, 100, 120},
      {wm::kRButtonUp, 100, 120},
      {wm::kKeyDown, 0x1E41, 0x1E},
      {wm::kKeyUp, 0x1E41, 0x1E},
      {wm::kKeyDown, 0x3610, 0x36},
      {wm::kKeyUp, 0x3610, 0x36},
      {wm::kKeyDown, 0x4D27, 0x804D},
      {wm::kKeyUp, 0x4D27, 0x804D},
      {wm::kKeyDown, 0x1D11, 0x801D},
      {wm::kKeyUp, 0x1D11, 0x801D},
      {wm::kSysKeyDown, 0x3812, 0x38},
      {wm::kSysKeyDown, 0x1E41, 0x1E},
      {wm::kSysKeyUp, 0x1E41, 0x1E},
      {wm::kSysKeyUp, 0x3812, 0x38},
      // Pause, and with Ctrl held Break, which ends a recording.
      {wm::kKeyDown, 0x4513, 0x45},
      {wm::kKeyUp, 0x4513, 0x45},
      {wm::kKeyDown, 0x1D11, 0x1D},
      {wm::kKeyDown, 0x4603, 0x8046},
      {wm::kKeyUp, 0x4603, 0x8046},
      {wm::kKeyUp, 0x1D11, 0x1D},
  };
  std::vector<JournalEvent> events = Collect(expected.size());
  // Whatever had not been taken yet is appended, so a surplus event, such as one for the wheel
  // step, makes the comparison fail instead of going unnoticed.
  std::vector<JournalEvent> rest = journal->StopRecording();
  events.insert(events.end(), rest.begin(), rest.end());
  const uint32_t after = SystemClock().TickCount();

  std::vector<Recorded> seen;
  for (const JournalEvent& e : events) seen.push_back({e.message, e.paramL, e.paramH});
  EXPECT_EQ(seen, expected);
  for (size_t i = 0; i < events.size(); ++i) {
    // The times must not run backwards: each event is compared with the one before it, and the
    // first with the tick count from before the recording.
    EXPECT_GE(events[i].time, i ? events[i - 1].time : before) << "event " << i;
    EXPECT_LE(events[i].time, after) << "event " << i;
  }
  // Stopped: new input is not recorded, and another recording may start.
  XTestFakeMotionEvent(d, -1, 30, 30, CurrentTime);
  XSync(d, False);
  EXPECT_TRUE(journal->TakeRecorded().empty());
  ASSERT_TRUE(journal->StartRecording(error_)) << error_;
  XTestFakeMotionEvent(d, -1, 40, 45, CurrentTime);
  XSync(d, False);
  // The first event must be the move to 40, 45. If the move to 30, 30 made between the recordings
  // had been kept, it would come first here.
  std::vector<JournalEvent> again = Collect(1);
  journal->StopRecording();
  ASSERT_FALSE(again.empty());
  EXPECT_EQ((Recorded{again[0].message, again[0].paramL, again[0].paramH}),
            (Recorded{wm::kMouseMove, 40, 45}));
}

TEST_F(X11JournalTest, PlayingRecordedInputMovesTheCursorAndPressesKeysAndButtons) {
  Window window = client_->Create({.x = 100, .y = 50, .width = 200, .height = 150});
  // Key events go to the focused window, so without this the client would not see the keys pressed
  // below.
  ASSERT_TRUE(desktop_->SetForegroundWindow(window));
  platform::JournalServices* journal = desktop_->Journal();
  Display* d = client_->display();

  ASSERT_TRUE(journal->StartRecording(error_)) << error_;
  XTestFakeMotionEvent(d, -1, 160, 110, CurrentTime);
  XTestFakeButtonEvent(d, 1, True, CurrentTime);
  XTestFakeButtonEvent(d, 1, False, CurrentTime);
  Key(XK_Shift_R, true), Key(XK_b, true), Key(XK_b, false), Key(XK_Shift_R, false);
  Key(XK_Control_R, true), Key(XK_Control_R, false);
  Key(XK_Control_L, true), Key(XK_Pause, true), Key(XK_Pause, false), Key(XK_Control_L, false);
  XSync(d, False);
  // One move, two button events, four for Shift and b, two for the right Ctrl and four for Ctrl
  // with Pause make 13.
  std::vector<JournalEvent> events = Collect(13);
  journal->StopRecording();
  ASSERT_EQ(events.size(), 13u);

  // The pointer is moved away first, so finding it at 160, 110 again can only come from the
  // playback.
  XTestFakeMotionEvent(d, -1, 5, 5, CurrentTime);
  XSync(d, False);
  // The recorded input also reached the window. Its events are thrown away here, or the waits
  // below would be met by them and not by the playback.
  client_->Drain();
  ASSERT_TRUE(journal->StartPlayback());
  EXPECT_FALSE(journal->StartPlayback()) << "one playback at a time";
  ASSERT_TRUE(journal->PlayEvent(events[0]));
  // The move is awaited before the rest is played, because the button press must land at the new
  // position.
  EXPECT_TRUE(Eventually([&] {
    return Pointer() == platform::Point{160, 110};
  })) << "the cursor is at "
      << Pointer().x << "," << Pointer().y;
  for (size_t i = 1; i < events.size(); ++i) ASSERT_TRUE(journal->PlayEvent(events[i]));

  std::optional<XEvent> press = client_->WaitEvent(window, {ButtonPress});
  ASSERT_TRUE(press);
  // A real event and not one sent with XSendEvent: the playback goes in as server input.
  EXPECT_FALSE(press->xbutton.send_event);
  EXPECT_EQ(press->xbutton.button, 1u);
  // The screen point 160, 110 less the window's origin 100, 50 gives 60, 60.
  EXPECT_EQ(press->xbutton.x, 60);
  EXPECT_EQ(press->xbutton.y, 60);
  ASSERT_TRUE(client_->WaitEvent(window, {ButtonRelease}));
  // The same keys, the right-hand ones on their own side.
  // Break plays back as Ctrl+Pause.
  for (KeySym key : {XK_Shift_R, XK_b, XK_Control_R, XK_Control_L, XK_Pause}) {
    // Each wait takes the next key press, so the loop checks the order as well as the keys. The
    // releases in between are not compared.
    std::optional<XEvent> keyPress = client_->WaitEvent(window, {KeyPress});
    ASSERT_TRUE(keyPress) << XKeysymToString(key);
    EXPECT_EQ(keyPress->xkey.keycode, XKeysymToKeycode(d, key)) << XKeysymToString(key);
  }
  journal->StopPlayback();
  EXPECT_FALSE(journal->PlayEvent(events[0])) << "the playback has ended";
}

}  // namespace
}  // namespace kestrix::x11::testing

namespace kestrix::x11::testing {
namespace {

// A server without the extensions refuses the hooks, with a reason for recordings.
TEST(X11JournalRefusedTest, AServerWithoutRecordOrXTestRefusesTheHooks) {
  XvfbServer server({"-extension", "RECORD", "-extension", "XTEST"});
  if (!server.ok()) GTEST_SKIP() << "no X server for this test: " << server.failure();
  NoProcessServices processes;
  std::string error;
  X11Options options;
  options.displayName = server.display();
  std::unique_ptr<X11Desktop> desktop = X11Desktop::Open(options, processes, SystemClock(), error);
  ASSERT_NE(desktop, nullptr) << error;
  platform::JournalServices* journal = desktop->Journal();
  // The journal object exists even when the server cannot support it. The refusal comes from its
  // calls.
  ASSERT_NE(journal, nullptr);
  EXPECT_FALSE(journal->StartRecording(error));
  EXPECT_EQ(error, "The X server has no RECORD extension.");
  EXPECT_FALSE(journal->StartPlayback());
  EXPECT_FALSE(journal->PlayEvent({platform::wm::kMouseMove, 10, 10, 0, 0}));
}

}  // namespace
}  // namespace kestrix::x11::testing
