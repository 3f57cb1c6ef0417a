// The input recorder: recording through the simulated journal, playback timing, speed
// and repetitions, keys left down by a cut-short playback, and macro files.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/script_error.h"
#include "input/macro_file.h"
#include "input/recorder.h"
#include "input_harness.h"

namespace kestrix::testing {
namespace {

using platform::JournalEvent;
namespace wm = platform::wm;

// Laid out as in recorded key events: virtual key in the low byte, scan code in the second. The A
// key is 0x1E41, which macro files show as 7745.
constexpr uint32_t kCtrlKey = 0x11 | (0x1D << 8), kAKey = 0x41 | (0x1E << 8);
// Ctrl+Break arrives as a key of its own, virtual key 0x03 with scan code 0x46, and recording ends
// on this event.
constexpr uint32_t kCtrlBreak = 0x03 | (0x46 << 8);

// Turns a ScriptError into its kind and description joined by a space. An empty result means that
// nothing was thrown; an exception of another type passes through and fails the test.
std::string FailureOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const ScriptError& error) {
    return error.kind() + " " + error.description();
  }
  return "";
}

class RecorderTest : public ::testing::Test {
 protected:
  sim::SimDesktop& desktop() { return h.desktop(); }
  // Feeds an event as the user's input. Tests advance the virtual clock first, since the recorded
  // time comes from it.
  void Feed(uint32_t msg, uint32_t paramL, uint32_t paramH = 0) {
    desktop().FeedUserInput(msg, paramL, paramH);
  }
  // When each event was played, counted from the first.
  std::vector<uint64_t> PlayedAt() {
    std::vector<uint64_t> at;
    for (const nlohmann::json& j : h.trace->Lines({"journal_play"})) {
      uint64_t tick = j["at"];
      at.push_back(tick);
    }
    // Goes backwards so that at[0], subtracted from all the others, is itself changed last. {1000,
    // 1200} becomes {0, 200}.
    for (size_t i = at.size(); i-- > 0;) at[i] -= at[0];
    return at;
  }
  std::vector<uint32_t> PlayedMessages() {
    std::vector<uint32_t> out;
    for (const nlohmann::json& j : h.trace->Lines({"journal_play"})) out.push_back(j["msg"]);
    return out;
  }

  InputHarness h;
  // Declared after the harness, so it is destroyed first, while the desktop it worked with still
  // exists.
  TRecorder recorder;
};

TEST_F(RecorderTest, RecordsRelativeTimesAndCtrlBreakEndsTheRecording) {
  // Moves the clock off its start, so that absolute times would show up as 1000 too high in the
  // expected 10, 50 and 100.
  h.virtualClock.Advance(1000);
  recorder.Record(desktop(), false);
  h.virtualClock.Advance(10);
  Feed(wm::kKeyDown, kAKey, 1);
  h.virtualClock.Advance(40);
  Feed(wm::kKeyUp, kAKey, 1);
  recorder.Poll();
  EXPECT_EQ(recorder.State(), RecorderState::Recording);
  h.virtualClock.Advance(50);
  Feed(wm::kKeyDown, kCtrlBreak, 1);
  // Neither this move nor the one after the state check may be recorded. The Ctrl+Break event
  // itself is kept as the last one.
  Feed(wm::kMouseMove, 5, 5);
  EXPECT_EQ(recorder.State(), RecorderState::Idle);
  Feed(wm::kMouseMove, 6, 6);
  EXPECT_EQ(recorder.Events(), (std::vector<JournalEvent>{{wm::kKeyDown, kAKey, 1, 10, 0},
                                                          {wm::kKeyUp, kAKey, 1, 50, 0},
                                                          {wm::kKeyDown, kCtrlBreak, 1, 100, 0}}));
}

TEST_F(RecorderTest, AppendContinuesAfterTheLastEvent) {
  recorder.ReplaceEvents({{wm::kKeyDown, kAKey, 1, 500, 0}});
  // The idle time before an append is not counted: the new event gets the last time, 500, plus the
  // 30 ms since Record, not 7530.
  h.virtualClock.Advance(7000);
  recorder.Record(desktop(), true);
  h.virtualClock.Advance(30);
  Feed(wm::kKeyUp, kAKey, 1);
  recorder.Stop();
  ASSERT_EQ(recorder.Events().size(), 2u);
  EXPECT_EQ(recorder.Events()[1].time, 530u);

  // Without append, Record drops the old events even if nothing new is recorded before Stop.
  recorder.Record(desktop(), false);
  recorder.Stop();
  EXPECT_TRUE(recorder.Events().empty());
}

TEST_F(RecorderTest, RefusalsAreErrorsOfTheCaller) {
  EXPECT_EQ(FailureOf([&] { recorder.Play(desktop()); }), "Exception Recorder: Nothing to play");
  recorder.Record(desktop(), false);
  EXPECT_EQ(FailureOf([&] { recorder.Record(desktop(), true); }),
            "Exception Recorder: NotReady to record.");
  // The list is still empty here, yet the error is about the state, so the state is checked before
  // the list.
  EXPECT_EQ(FailureOf([&] { recorder.Play(desktop()); }), "Exception Recorder: Not ready to play.");
  recorder.Stop();

  desktop().RefuseJournalHooks(true);
  EXPECT_EQ(FailureOf([&] { recorder.Record(desktop(), false); }),
            "Exception JournalHook cannot be created: Access is denied.");
  // Play needs an event to get past the "Nothing to play" check and reach the refused hook.
  recorder.ReplaceEvents({{wm::kKeyDown, kAKey, 1, 0, 0}});
  EXPECT_EQ(FailureOf([&] { recorder.Play(desktop()); }),
            "Exception Playback hook cannot be created");
  // A hook that could not be created must not leave the recorder marked as recording or playing,
  // or later calls would be refused.
  EXPECT_EQ(recorder.State(), RecorderState::Idle);
}

struct SpeedCase {
  // A percentage of the recorded time, not of the pace: 50 halves the waits and 200 doubles them.
  int32_t speed;
  std::vector<uint64_t> at;
};

class PlaybackSpeedTest : public RecorderTest, public ::testing::WithParamInterface<SpeedCase> {};

// Times go in 100 ms grains scaled by the speed: a gap under 100 ms plays as none.
TEST_P(PlaybackSpeedTest, ScalesTheGaps) {
  // The expected times are the recorded time in whole hundreds, times the speed. At 50, 250 gives
  // 2 * 50 = 100, while 1000 and 1050 both give 10 * 50 = 500. The cut is made on the time since
  // the start, so the 750 ms gap does not shrink to 700.
  recorder.ReplaceEvents({{wm::kKeyDown, kAKey, 1, 0, 0},
                          {wm::kKeyUp, kAKey, 1, 250, 0},
                          {wm::kKeyDown, kAKey, 1, 1000, 0},
                          {wm::kKeyUp, kAKey, 1, 1050, 0}});
  recorder.SetSpeed(GetParam().speed);
  EXPECT_EQ(recorder.Play(desktop()), PlayOutcome::Finished);
  EXPECT_EQ(PlayedAt(), GetParam().at);
}

INSTANTIATE_TEST_SUITE_P(Speeds, PlaybackSpeedTest,
                         ::testing::Values(SpeedCase{100, {0, 200, 1000, 1000}},
                                           SpeedCase{50, {0, 100, 500, 500}},
                                           SpeedCase{200, {0, 400, 2000, 2000}}));

TEST_F(RecorderTest, SpeedChangeAppliesToTheNextEvent) {
  recorder.ReplaceEvents({{wm::kKeyDown, kAKey, 1, 0, 0},
                          {wm::kKeyUp, kAKey, 1, 1000, 0},
                          {wm::kKeyDown, kAKey, 1, 2000, 0}});
  // Play calls this while it waits; returning false lets playback go on. The change at 500 ms
  // comes when the second event is already scheduled, so that one stays at 1000. The third is now
  // due at 20 * 50 = 1000 and follows at once.
  auto faster = [&] {
    if (h.virtualClock.NowMs() >= 500) recorder.SetSpeed(50);
    return false;
  };
  EXPECT_EQ(recorder.Play(desktop(), faster), PlayOutcome::Finished);
  EXPECT_EQ(PlayedAt(), (std::vector<uint64_t>{0, 1000, 1000}));
}

TEST_F(RecorderTest, SpeedZeroIsIgnored) {
  recorder.SetSpeed(25);
  // A speed of zero would reduce every wait to nothing; the earlier value stays in force instead.
  recorder.SetSpeed(0);
  EXPECT_EQ(recorder.Speed(), 25);
}

struct RepeatCase {
  int32_t count;
  size_t plays;
};

class PlaybackRepeatTest : public RecorderTest, public ::testing::WithParamInterface<RepeatCase> {};

// Zero and negative counts still play once. For the recorder 777 is an ordinary count, giving 1554
// events; endless playback needs the second argument of SetRepeat. Only the macro_play command
// treats 777 as endless.
TEST_P(PlaybackRepeatTest, PlaysCountTimesAtLeastOnce) {
  recorder.ReplaceEvents({{wm::kKeyDown, kAKey, 1, 0, 0}, {wm::kKeyUp, kAKey, 1, 300, 0}});
  recorder.SetRepeat(GetParam().count);
  EXPECT_EQ(recorder.Play(desktop()), PlayOutcome::Finished);
  EXPECT_EQ(PlayedMessages().size(), 2 * GetParam().plays);
  // A new repetition starts from its first event at once.
  if (GetParam().plays == 2) {
    EXPECT_EQ(PlayedAt(), (std::vector<uint64_t>{0, 300, 300, 600}));
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, PlaybackRepeatTest,
                         ::testing::Values(RepeatCase{1, 1}, RepeatCase{2, 2}, RepeatCase{0, 1},
                                           RepeatCase{-5, 1}, RepeatCase{777, 777}));

TEST_F(RecorderTest, EndlessPlaysUntilStopped) {
  recorder.ReplaceEvents({{wm::kKeyDown, kAKey, 1, 0, 0}, {wm::kKeyUp, kAKey, 1, 1000, 0}});
  // The endless flag overrides the count of 1.
  recorder.SetRepeat(1, true);
  auto stopAt5s = [&] { return h.virtualClock.NowMs() >= 5000; };
  EXPECT_EQ(recorder.Play(desktop(), stopAt5s), PlayOutcome::Stopped);
  // One repetition lasts a second, so about ten events fit before the stop. The lower bound leaves
  // room for where exactly the stop falls.
  EXPECT_GE(PlayedMessages().size(), 8u);
  EXPECT_EQ(recorder.State(), RecorderState::Idle);
}

// A stays down from 100 to 5000 ms and Ctrl even longer, so a playback cut short at 1000 ms leaves
// both keys held.
const std::vector<JournalEvent> kCtrlA = {{wm::kKeyDown, kCtrlKey, 0x1D, 0, 0},
                                          {wm::kKeyDown, kAKey, 0x1E, 100, 0},
                                          {wm::kKeyUp, kAKey, 0x1E, 5000, 0},
                                          {wm::kKeyUp, kCtrlKey, 0x1D, 5100, 0}};

TEST_F(RecorderTest, StoppedPlaybackLetsGoOfItsKeys) {
  recorder.ReplaceEvents(kCtrlA);
  auto stopAt1s = [&] { return h.virtualClock.NowMs() >= 1000; };
  EXPECT_EQ(recorder.Play(desktop(), stopAt1s), PlayOutcome::Stopped);
  // Only the two key-downs were due by the stop. The two key-ups are played early through the same
  // journal to let the held keys go.
  EXPECT_EQ(PlayedMessages(),
            (std::vector<uint32_t>{wm::kKeyDown, wm::kKeyDown, wm::kKeyUp, wm::kKeyUp}));
  EXPECT_TRUE(h.ModifiersUp());
  EXPECT_EQ(desktop().GetAsyncKeyState(0x41), 0);
}

TEST_F(RecorderTest, CancelledPlaybackLetsGoWithSystemInput) {
  recorder.ReplaceEvents(kCtrlA);
  auto cancelAt1s = [&] {
    // Cancels from inside the wait and still returns false, so the outcome can only come from the
    // cancellation and not from a stop request.
    if (h.virtualClock.NowMs() >= 1000) desktop().CancelPlayback();
    return false;
  };
  EXPECT_EQ(recorder.Play(desktop(), cancelAt1s), PlayOutcome::Cancelled);
  EXPECT_EQ(PlayedMessages().size(), 2u);
  // After a cancellation the journal can no longer carry the releases, so just two events were
  // played. The key-ups go out as system key events instead (flag 2), in the order the keys went
  // down.
  EXPECT_EQ(h.Keys(), (std::vector<KeyEvent>{{0x11, 0x1D, 2}, {0x41, 0x1E, 2}}));
  EXPECT_TRUE(h.ModifiersUp());
}

// ---- macro files -------------------------------------------------------------------

TEST(MacroFileTest, WritesNamesWhereKnownAndNumbersElsewhere) {
  std::vector<JournalEvent> events = {{wm::kKeyDown, kAKey, 1, 0, 0},
                                      {0x0108, 3, 4, 5, 6},
                                      {wm::kMouseMove, 100, 200, 250, 1001},
                                      {0x0401, 1, 2, 3, 4},
                                      {wm::kKeyUp, 0xFFFFFFFFu, 0, 4294967295u, 0}};
  // Fields are the message, paramL, paramH, time and window. Message 0x0401 has no name and is
  // written as 1025, and the largest 32-bit values are written unsigned, not as -1.
  EXPECT_EQ(FormatMacro(events),
            "KEYDOWN 7745 1 0 0\r\n"
            "KEYLAST 3 4 5 6\r\n"
            "MOUSEMOVE 100 200 250 1001\r\n"
            "1025 1 2 3 4\r\n"
            "KEYUP 4294967295 0 4294967295 0\r\n");
  EXPECT_EQ(ParseMacro(FormatMacro(events)), events);
}

TEST(MacroFileTest, ReadsLeniently) {
  // Names match in any case, and KEYFIRST has the same value as KEYDOWN. A field that is no
  // number, or is missing, reads as 0, and an unknown name gives message 0. Blank lines are
  // skipped, and a fifth number is ignored. In the last line -1 wraps to 0xFFFFFFFF, and the
  // double space makes an empty field, so 9 lands in the time.
  EXPECT_EQ(ParseMacro("keyfirst 1 2 3 4\n"
                       "513 x 7\r\n"
                       "\r\n"
                       "BOGUS 1 2 3 4 5\n"
                       "CANCELJOURNAL -1  9"),
            (std::vector<JournalEvent>{{wm::kKeyDown, 1, 2, 3, 4},
                                       {wm::kLButtonDown, 0, 7, 0, 0},
                                       {0, 1, 2, 3, 4},
                                       {0x004B, 0xFFFFFFFFu, 0, 9, 0}}));
}

// The example of docs/macro-format.md reads as it describes and writes back the same.
TEST(MacroFileTest, DocumentedExampleRoundTrips) {
  std::ifstream doc(std::string(KESTRIX_SOURCE_DIR) + "/docs/macro-format.md");
  std::string text((std::istreambuf_iterator<char>(doc)), std::istreambuf_iterator<char>());
  size_t begin = text.find("```\nKEYDOWN");
  // Also catches a document that could not be opened, since its text is then empty.
  ASSERT_NE(begin, std::string::npos);
  // Skips the three fence characters and the line break, so the example starts at KEYDOWN.
  begin += 4;
  std::string example = text.substr(begin, text.find("```", begin) - begin);
  std::vector<JournalEvent> events = ParseMacro(example);
  ASSERT_EQ(events.size(), 9u);
  EXPECT_EQ(events[0], (JournalEvent{wm::kKeyDown, kCtrlKey, 0x1D, 0, 0}));
  EXPECT_EQ(events[4], (JournalEvent{wm::kMouseMove, 100, 200, 900, 0}));
  EXPECT_EQ(events[8], (JournalEvent{wm::kKeyDown, kCtrlBreak, 0x46, 2100, 0}));
  std::string crlf;
  // The document's lines end in a bare line feed while FormatMacro writes carriage return and line
  // feed, so the example is converted before comparing.
  for (char c : example) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(FormatMacro(events), crlf);
}

class MacroFileIoTest : public RecorderTest {
 protected:
  void SetUp() override { std::filesystem::create_directories(folder); }
  void TearDown() override { std::filesystem::remove_all(folder); }
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      ("kestrix-macro-" +
       std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
};

TEST_F(MacroFileIoTest, SavedRecordingLoadsBackTheSame) {
  recorder.ReplaceEvents(kCtrlA);
  const std::string path = (folder / "keys.mac").string();
  ASSERT_TRUE(recorder.SaveToFile(path));
  recorder.SetSpeed(10);
  TRecorder other;
  other.SetSpeed(10);
  ASSERT_TRUE(other.LoadFromFile(path));
  EXPECT_EQ(other.Events(), kCtrlA);
  // The file carries events but no speed, and loading puts the speed back to normal instead of
  // keeping the 10 set above.
  EXPECT_EQ(other.Speed(), kNormalSpeed);
}

// A failed load does not keep the previous events: the list is empty afterwards. Saving does not
// create a missing folder. Both report failure by returning false, not by throwing.
TEST_F(MacroFileIoTest, MissingFileEmptiesTheList) {
  recorder.ReplaceEvents(kCtrlA);
  EXPECT_FALSE(recorder.LoadFromFile((folder / "none.mac").string()));
  EXPECT_TRUE(recorder.Events().empty());
  EXPECT_FALSE(recorder.SaveToFile((folder / "no-folder" / "x.mac").string()));
}

}  // namespace
}  // namespace kestrix::testing
