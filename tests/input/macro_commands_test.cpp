// macro_send's key lists and the recorder's script commands, run through the real runner
// with the program's recorder.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/message_catalog.h"
#include "input/keys_to_macro.h"
#include "input/macro_file.h"
#include "input/recorder.h"
#include "input_harness.h"

namespace kestrix::testing {
namespace {

using platform::JournalEvent;
namespace wm = platform::wm;

// An event of macro_send as (message, virtual key).
struct MacroEvent {
  uint32_t msg;
  // Only the low byte of paramL. The scan code above it is checked separately or left out of the
  // comparison.
  uint32_t vk;
  bool operator==(const MacroEvent&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so a failed comparison lists events as
// "256/65" for A down instead of raw bytes.
void PrintTo(const MacroEvent& e, std::ostream* os) {
  *os << e.msg << "/" << e.vk;
}

constexpr uint32_t kDown = wm::kKeyDown, kUp = wm::kKeyUp;
constexpr uint32_t kSysDown = wm::kSysKeyDown, kSysUp = wm::kSysKeyUp;

struct KeysCase {
  const char* name;
  const char* list;
  std::vector<MacroEvent> events;
  // Zero when the whole list was converted. With kKeysToMacroBadName the events expected are those
  // made before the bad name, since conversion ends there.
  int result;
};

class KeysToMacroTest : public ::testing::TestWithParam<KeysCase> {};

TEST_P(KeysToMacroTest, EventsThatTypeTheList) {
  InputHarness h;
  MacroKeys keys = KeysToMacroEvents(h.desktop(), GetParam().list);
  EXPECT_EQ(keys.result, GetParam().result);
  std::vector<MacroEvent> got;
  for (size_t i = 0; i < keys.events.size(); ++i) {
    const JournalEvent& e = keys.events[i];
    got.push_back({e.message, e.paramL & 0xFF});
    // The scan code rides in paramL's second byte and in paramH; events are 50 ms apart.
    uint32_t scan = h.desktop().MapVirtualKey(e.paramL & 0xFF, 0);
    // Comparing the whole shifted value, not one masked byte, also proves that nothing is set
    // above the scan code.
    EXPECT_EQ(e.paramL >> 8, scan);
    EXPECT_EQ(e.paramH, scan);
    EXPECT_EQ(e.time, 50 * i);
    EXPECT_EQ(e.hwnd, 0u);
  }
  EXPECT_EQ(got, GetParam().events);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, KeysToMacroTest,
    ::testing::Values(
        KeysCase{"Letter", "a", {{kDown, 0x41}, {kUp, 0x41}}, 0},
        KeysCase{"ShiftedLetter", "A", {{kDown, 0x10}, {kDown, 0x41}, {kUp, 0x41}, {kUp, 0x10}}, 0},
        KeysCase{"CtrlA", "^a", {{kDown, 0x11}, {kDown, 0x41}, {kUp, 0x41}, {kUp, 0x11}}, 0},
        // Under Ctrl a character's own Shift is left out; the "~" prefix is not.
        KeysCase{
            "CtrlShiftedLetter", "^A", {{kDown, 0x11}, {kDown, 0x41}, {kUp, 0x41}, {kUp, 0x11}}, 0},
        KeysCase{"ShiftEnd", "~{end}", {{kDown, 0x10}, {kDown, 0x23}, {kUp, 0x23}, {kUp, 0x10}}, 0},
        // Alt makes letters and function keys system keys; Alt itself goes down as one.
        KeysCase{
            "AltF4", "@{F4}", {{kSysDown, 0x12}, {kSysDown, 0x73}, {kSysUp, 0x73}, {kUp, 0x12}}, 0},
        KeysCase{"AltDigit", "@1", {{kSysDown, 0x12}, {kDown, 0x31}, {kUp, 0x31}, {kUp, 0x12}}, 0},
        KeysCase{
            "CtrlAltLetter",
            "@^a",
            {{kSysDown, 0x12}, {kDown, 0x11}, {kDown, 0x41}, {kUp, 0x41}, {kUp, 0x11}, {kUp, 0x12}},
            0},
        KeysCase{"TwelveCharacterName", "{Applications}", {{kDown, 0x5D}, {kUp, 0x5D}}, 0},
        KeysCase{"ThirteenCharacterNameEnds",
                 "a{Applicationsx}b",
                 {{kDown, 0x41}, {kUp, 0x41}},
                 kKeysToMacroBadName},
        KeysCase{
            "UnknownNameEnds", "a{bogus}b", {{kDown, 0x41}, {kUp, 0x41}}, kKeysToMacroBadName}),
    [](const auto& info) { return std::string(info.param.name); });

// The scripts here act on ProgramRecorder() and the message catalog, which outlive a single test.
// SetUp and TearDown therefore both reset them, or one test's events and language would leak into
// the next.
class MacroCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MessageCatalog::SetLanguageBase(kLanguageEnglish);
    // NothingToPlayStopsTheScript depends on this: it loads nothing and expects an empty list.
    ProgramRecorder().ReplaceEvents({});
    std::filesystem::create_directories(folder);
  }
  void TearDown() override {
    MessageCatalog::SetLanguageBase(kLanguageBuiltIn);
    ProgramRecorder().ReplaceEvents({});
    std::filesystem::remove_all(folder);
  }
  // Reads back what was really played from the trace's journal_play lines, cut down to message and
  // virtual key so that scan codes and times don't matter to the comparison.
  std::vector<MacroEvent> Played() {
    std::vector<MacroEvent> out;
    for (const nlohmann::json& j : h.trace->Lines({"journal_play"})) {
      uint32_t paramL = j["paraml"];
      out.push_back({j["msg"], paramL & 0xFF});
    }
    return out;
  }
  std::vector<uint64_t> PlayedAt() {
    std::vector<uint64_t> at;
    for (const nlohmann::json& j : h.trace->Lines({"journal_play"})) at.push_back(j["at"]);
    // Runs from the back so that at[0] is subtracted from itself last. Going forward, it would
    // become 0 first and leave the others absolute. An empty list skips the loop.
    for (size_t i = at.size(); i-- > 0;) at[i] -= at[0];
    return at;
  }

  // The clock count in the name keeps separate tests and runs from sharing a folder, which matters
  // because TearDown deletes it with its contents.
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      ("kestrix-macro-cmd-" +
       std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  InputHarness h;
};

TEST_F(MacroCommandTest, MacroSendPlaysTheKeys) {
  h.Run({"macro_send ^a", "end_script"});
  EXPECT_EQ(Played(),
            (std::vector<MacroEvent>{{kDown, 0x11}, {kDown, 0x41}, {kUp, 0x41}, {kUp, 0x11}}));
  EXPECT_TRUE(h.ModifiersUp());
  EXPECT_TRUE(h.host.Texts("message_box").empty());
}

// The 14-character name is not a key name. Conversion stops there, so "b" is never played, but the
// events already made for "a" still are.
TEST_F(MacroCommandTest, MacroSendPlaysWhatCameBeforeABadName) {
  h.Run({"macro_send a{ApplicationsXY}b", "end_script"});
  EXPECT_EQ(Played(), (std::vector<MacroEvent>{{kDown, 0x41}, {kUp, 0x41}}));
}

// Two repetitions at speed 50: the 400 ms gap plays as 200. The second repetition starts at once,
// at 200, and its key-up comes 200 later, at 400.
TEST_F(MacroCommandTest, MacroPlayRepeatsAtTheGivenSpeed) {
  std::vector<JournalEvent> events = {{kDown, 0x41 | (0x1E << 8), 0x1E, 0, 0},
                                      {kUp, 0x41 | (0x1E << 8), 0x1E, 400, 0}};
  const std::string path = (folder / "a.mac").string();
  // Saved with the file function and not through the program's recorder, so that the events can
  // only reach playback through macro_load.
  ASSERT_TRUE(SaveMacroFile(path, events));
  h.Run({"macro_load " + path, "macro_play 2 50", "end_script"});
  EXPECT_EQ(Played(),
            (std::vector<MacroEvent>{{kDown, 0x41}, {kUp, 0x41}, {kDown, 0x41}, {kUp, 0x41}}));
  EXPECT_EQ(PlayedAt(), (std::vector<uint64_t>{0, 200, 200, 400}));
}

// A save goes through a temporary file of its own: a user's file named like the target
// with ".tmp" added stays as it was, and saves of one file from two threads at once each
// leave a whole file.
TEST_F(MacroCommandTest, SavingLeavesOtherFilesAndConcurrentSavesWhole) {
  const std::filesystem::path target = folder / "c.mac";
  std::filesystem::path own = target;
  own += ".tmp";
  std::ofstream(own, std::ios::binary) << "the user's own notes";
  const std::vector<JournalEvent> left(300, {kDown, 0x41, 0x1E, 0, 0});
  const std::vector<JournalEvent> right(500, {kUp, 0x42, 0x30, 7, 0});
  std::thread other([&] {
    for (int i = 0; i < 50; ++i) EXPECT_TRUE(SaveMacroFile(target.string(), right));
  });
  for (int i = 0; i < 50; ++i) EXPECT_TRUE(SaveMacroFile(target.string(), left));
  other.join();
  std::ifstream in(own, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the user's own notes");
  std::optional<std::vector<JournalEvent>> saved = LoadMacroFile(target.string());
  ASSERT_TRUE(saved);
  EXPECT_TRUE(*saved == left || *saved == right) << saved->size() << " events";
}

TEST_F(MacroCommandTest, BareFileNameIsTakenFromTheProgramFolder) {
  ASSERT_TRUE(SaveMacroFile((folder / "b.mac").string(), {{kDown, 0x41, 0x1E, 0, 0}}));
  // Has to come before the run, since the script gives the file name without a folder. The
  // macro_play without parameters then plays the single event once.
  h.options.SetProgramFolder(folder.string());
  h.Run({"macro_load b.mac", "macro_play", "end_script"});
  EXPECT_EQ(Played(), (std::vector<MacroEvent>{{kDown, 0x41}}));
}

TEST_F(MacroCommandTest, UnreadableFileShowsErrorAndTheScriptGoesOn) {
  h.Run({"macro_load " + (folder / "missing.mac").string(), "msg after", "end_script"});
  // Whole events are collected because the caption is checked as well as the text. The second box
  // comes from the msg line and shows that the script went on after the failed load.
  std::vector<HostEvent> boxes;
  for (const HostEvent& e : h.host.Events()) {
    if (e.step == "message_box") boxes.push_back(e);
  }
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "Error");
  EXPECT_EQ(boxes[0].caption, "Kestrix Error Message");
  EXPECT_EQ(boxes[1].text, "after");
}

// Unlike a failed macro_load, this error ends the script: the one box is the error's own and the
// msg line never runs.
TEST_F(MacroCommandTest, NothingToPlayStopsTheScript) {
  h.Run({"macro_play", "msg not reached", "end_script"});
  std::vector<std::string> shown = h.host.Texts("message_box");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("Exception Recorder: Nothing to play"), std::string::npos) << shown[0];
  EXPECT_TRUE(h.Runner().EndedWithError());
}

// 777 asks for endless playback; stopping the script ends it.
TEST_F(MacroCommandTest, EndlessPlaybackEndsWithTheScript) {
  ProgramRecorder().ReplaceEvents(
      {{kDown, 0x41 | (0x1E << 8), 0x1E, 0, 0}, {kUp, 0x41 | (0x1E << 8), 0x1E, 100, 0}});
  // Started without waiting for its end, because this playback does not finish by itself and the
  // test has to stop it from here.
  ASSERT_TRUE(h.Start({"macro_play 777", "end_script"}));
  // 777 repetitions of two events would make 1554, so passing 1600 proves that 777 was not taken
  // as a count.
  ASSERT_TRUE(Eventually([&] { return Played().size() > 1600; }));
  StopRunner(h.Runner(), h.controls);
  ASSERT_TRUE(h.WaitIdle());
  EXPECT_EQ(ProgramRecorder().State(), RecorderState::Idle);
  // The stop may fall between key-down and key-up, so this checks that the A key was let go in
  // either case.
  EXPECT_EQ(h.desktop().GetAsyncKeyState(0x41), 0);
}

}  // namespace
}  // namespace kestrix::testing
