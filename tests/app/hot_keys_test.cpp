// The hot-key table, the manager and the controller on the simulated desktop, whose
// presses the tests make.
#include <gtest/gtest.h>

#include <deque>
#include <sstream>

#include "app/hotkeys/hot_key_controller.h"
#include "platform/sim/sim_desktop.h"

namespace kestrix::hotkeys {
namespace {

constexpr uint32_t kVkEnd = 0x23, kVkDelete = 0x2E, kVkCapsLock = 0x14, kVkF5 = 0x74;
constexpr uint32_t kCtrlAlt = platform::mod::kControl | platform::mod::kAlt;

TEST(HotKeyTable, FormatsTheKeyWithItsModifiersInFront) {
  struct Case {
    uint8_t flags;
    const char* key;
    const char* formatted;
  } cases[] = {
      {6, "End", "Ctrl + Alt + End"}, {1, "A", "Shift + A"}, {7, "F5", "Ctrl + Alt + Shift + F5"},
      {0, "Pause", "Pause"},          {4, "", "Ctrl + "},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatKey(c.flags, c.key), c.formatted) << c.formatted;
}

TEST(HotKeyTable, KeyNamesGiveTheirVirtualKeys) {
  struct Case {
    const char* name;
    std::optional<uint32_t> vk;
  } cases[] = {{"End", 0x23},   {"end", 0x23},         {"Delete ", 0x2E},     {"a", 'A'},
               {"7", '7'},      {"num_4", 0x64},       {"[", 0xDB},           {"{", 0xDB},
               {"Space", 0x20}, {"PrintScreen", 0x2C}, {"F99", std::nullopt}, {"", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(VirtualKeyOf(c.name), c.vk) << c.name;
  EXPECT_EQ(CanonicalKeyName("PAGEUP"), "PageUp");
}

TEST(HotKeyTable, ScriptRecordsAreNamedAndFoundByNumber) {
  EXPECT_EQ(ScriptRecordName(5, false), "hkScriptHKList_5");
  EXPECT_EQ(ScriptRecordName(98, true), "hkScriptHKList_Pause_98");
  EXPECT_EQ(ScriptOfName("hkScriptHKList_5"), 5);
  EXPECT_EQ(ScriptOfName("hkScriptHKList_Pause_98"), 98);
  EXPECT_EQ(ScriptOfName("hkScriptHKList_"), std::nullopt);
  EXPECT_EQ(StartRecord(0), 34);
  EXPECT_EQ(PauseRecord(98), 231);
  const auto table = DefaultTable();
  EXPECT_EQ(table[27].name, "hkStopAllScript");
  EXPECT_EQ(FormatKey(table[27].flags, table[27].key), "Ctrl + Alt + End");
  EXPECT_EQ(FormatKey(table[34].flags, table[34].key), "Alt + S");
  EXPECT_EQ(FormatKey(table[35].flags, table[35].key), "Ctrl + S");
  for (const HotKeyRecord& r : table) EXPECT_FALSE(r.enabled);
}

TEST(HotKeyTable, CommandsShowTheKeyInTheirHintOrCaption) {
  EXPECT_EQ(TextWithKey(KeyDisplay::Hint, "old", "Alt + End"), "Alt + End");
  EXPECT_EQ(TextWithKey(KeyDisplay::CaptionUpToBlank, "Запись (Alt + Insert)", "Ctrl + R"),
            "Запись (Ctrl + R)");
  EXPECT_EQ(TextWithKey(KeyDisplay::CaptionUpToBlank, "Play", "P"), "Play(P)");
  EXPECT_EQ(TextWithKey(KeyDisplay::HintUpToPoint, "Macros panel. (Ctrl + M)", "Ctrl + K"),
            "Macros panel. (Ctrl + K)");
  EXPECT_EQ(KeyShownInFor(kSScript)->control, "btStart");
  EXPECT_EQ(KeyShownInFor(kClicker1 + 4)->control, "btS5");
  EXPECT_FALSE(KeyShownInFor(kStopAllScript));
}

// A controller on a simulated desktop; presses wait in a queue until Deliver.
class ControllerTest : public ::testing::Test {
 protected:
  std::unique_ptr<HotKeyController> Make(sim::SimDesktop& on) {
    auto c = std::make_unique<HotKeyController>(
        on, [this](std::function<void()> step) { queue.push_back(std::move(step)); });
    c->SetListeners({{}, [this](const std::string& line) { log.push_back(line); }});
    for (int i = 0; i < kBuiltInCount; ++i) {
      if (i == kEnableAllHotKeys) continue;  // the controller's own: all off or on
      c->SetAction(i, [this, i] { fired.push_back(i); });
    }
    c->SetScriptActions([this](int n) { fired.push_back(1000 + n); },
                        [this](int n) { fired.push_back(2000 + n); });
    return c;
  }
  bool Press(uint32_t modifiers, uint32_t vk, sim::SimDesktop* on = nullptr) {
    const bool registered = (on ? *on : desktop).PressHotKey(modifiers, vk);
    while (!queue.empty()) {
      auto step = std::move(queue.front());
      queue.pop_front();
      step();
    }
    return registered;
  }
  std::vector<int> ActiveRecords(const HotKeyController& c) const {
    std::vector<int> active;
    for (int i = 0; i < kRecordCount; ++i) {
      if (c.Active(i)) active.push_back(i);
    }
    return active;
  }

  std::ostringstream trace;
  sim::SimDesktop desktop{sim::Scenario{}, SystemClock(),
                          std::make_unique<sim::TraceWriter>(trace)};
  std::deque<std::function<void()>> queue;
  std::vector<std::string> log;
  std::vector<int> fired;
};

TEST_F(ControllerTest, TheDefaultsLeaveOnlyStopAllOnAndItsPressRunsItsAction) {
  auto c = Make(desktop);
  c->Load(HotKeySettings{});
  EXPECT_EQ(ActiveRecords(*c), std::vector<int>{kStopAllScript});
  EXPECT_FALSE(Press(platform::mod::kAlt, kVkDelete));  // hkSScript's default, off
  EXPECT_TRUE(Press(kCtrlAlt, kVkEnd));
  EXPECT_EQ(fired, std::vector<int>{kStopAllScript});
  c->SetWanted(kStopAllScript, false);
  EXPECT_FALSE(Press(kCtrlAlt, kVkEnd));
  EXPECT_FALSE(c->Record(kStopAllScript).enabled);
}

TEST_F(ControllerTest, AllOffAndOnRestoresExactlyTheSetThatWasOn) {
  auto c = Make(desktop);
  c->Load(HotKeySettings{});
  c->AddScript(0);
  c->AddScript(3);
  ASSERT_TRUE(c->SetWanted(kEnableAllHotKeys, true));
  ASSERT_TRUE(c->SetWanted(kScr, true));
  ASSERT_TRUE(c->SetWanted(PauseRecord(3), true));
  const std::vector<int> before = ActiveRecords(*c);
  ASSERT_EQ(before, (std::vector<int>{kScr, kStopAllScript, kEnableAllHotKeys, PauseRecord(3)}));

  EXPECT_TRUE(Press(platform::mod::kControl, kVkCapsLock));  // hkEnableAllHotKeys: off
  EXPECT_FALSE(c->HotKeysOn());
  EXPECT_EQ(ActiveRecords(*c), std::vector<int>{kEnableAllHotKeys});
  EXPECT_FALSE(Press(kCtrlAlt, kVkEnd));
  EXPECT_FALSE(c->Wanted(PauseRecord(3)));
  EXPECT_TRUE(c->Record(PauseRecord(3)).enabled);

  c->SetHotKeysOn(true);
  EXPECT_EQ(ActiveRecords(*c), before);
  EXPECT_TRUE(c->Wanted(PauseRecord(3)));
  EXPECT_TRUE(Press(platform::mod::kControl, static_cast<uint32_t>('S')));
  EXPECT_EQ(fired.back(), 2003);
}

TEST_F(ControllerTest, AFailedClaimRegistersNothingAndIsLogged) {
  // Two copies of the program: two desktops whose named locks are the system's.
  sim::SimDesktop second{sim::Scenario{}};
  desktop.UseSystemLocks(true);
  second.UseSystemLocks(true);
  auto first = Make(desktop);
  first->Load(HotKeySettings{});
  auto other = Make(second);
  other->Load(HotKeySettings{});

  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], "Set hotkey error. Ctrl + Alt + End  StopAllScript");
  EXPECT_FALSE(other->Active(kStopAllScript));
  EXPECT_FALSE(other->Wanted(kStopAllScript));
  EXPECT_FALSE(other->Record(kStopAllScript).enabled);
  EXPECT_EQ(other->manager().Find("hkStopAllScript"), -1);
  EXPECT_FALSE(second.PressHotKey(kCtrlAlt, kVkEnd));

  // Once the first copy lets it go, the second can have it.
  first->SetWanted(kStopAllScript, false);
  EXPECT_TRUE(other->SetWanted(kStopAllScript, true));
  EXPECT_TRUE(second.PressHotKey(kCtrlAlt, kVkEnd));
}

TEST_F(ControllerTest, AKeyHeldByAnotherProgramIsNotHalfRegistered) {
  desktop.UseSystemLocks(true);
  desktop.TakeHotKeyElsewhere(kCtrlAlt, kVkEnd, true);
  auto c = Make(desktop);
  c->Load(HotKeySettings{});
  EXPECT_FALSE(c->Active(kStopAllScript));
  EXPECT_FALSE(c->Wanted(kStopAllScript));
  EXPECT_EQ(c->manager().Find("hkStopAllScript"), -1);
  EXPECT_EQ(log, std::vector<std::string>{"Set hotkey error. Ctrl + Alt + End  StopAllScript "
                                          "(Hot key is already registered.)"});
  // Its claim was let go: another copy may claim the combination.
  EXPECT_NE(desktop.TryLockNamed(ClaimName("Ctrl + Alt + End")), nullptr);
}

TEST_F(ControllerTest, ScriptsAssignTheirHotKeys) {
  auto c = Make(desktop);
  c->Load(HotKeySettings{});
  c->AddScript(0);
  c->AddScript(4);
  struct Case {
    int script;
    bool pause;
    uint8_t flags;
    const char* key;
    AssignResult result;
  } cases[] = {
      {4, false, kCtrl, "F5", kAssigned},
      {0, true, kCtrl, "f5", kAssignedElsewhere},          // script 4's start holds it
      {0, true, kCtrl | kAlt, "END", kAssignedElsewhere},  // hkStopAllScript
      {4, false, kCtrl, "F5", kAssigned},                  // its own again
      {7, false, kAlt, "F6", kNotRegistered},              // no tab 7
  };
  for (const Case& t : cases) {
    EXPECT_EQ(c->AssignScriptKey(t.script, t.pause, t.flags, t.key), t.result) << t.key;
  }
  EXPECT_EQ(c->FormattedKey(StartRecord(4)), "Ctrl + F5");
  EXPECT_TRUE(Press(platform::mod::kControl, kVkF5));
  EXPECT_EQ(fired, std::vector<int>{1004});
  desktop.TakeHotKeyElsewhere(platform::mod::kShift, kVkF5, true);
  EXPECT_EQ(c->AssignScriptKey(0, false, kShift, "F5"), kNotRegistered);
  EXPECT_FALSE(c->Wanted(StartRecord(0)));
}

TEST_F(ControllerTest, ApplyingAnEditEnablesTheHotKey) {
  auto c = Make(desktop);
  c->Load(HotKeySettings{});
  EXPECT_FALSE(c->Select(kSScript).applyEnabled);  // off and not registered
  c->Apply(HotKeyEdit{"End", kAlt, "", false});
  EXPECT_TRUE(c->Active(kSScript));
  EXPECT_EQ(c->FormattedKey(kSScript), "Alt + End");
  EXPECT_TRUE(Press(platform::mod::kAlt, kVkEnd));
  EXPECT_EQ(fired, std::vector<int>{kSScript});
  const EditFields fields = c->Select(kSScript);
  EXPECT_EQ(fields.keyRow, 21);  // "End" among the key names
  EXPECT_EQ(fields.flags, kAlt);
  EXPECT_TRUE(fields.applyEnabled);
  EXPECT_FALSE(fields.holdEnabled);
  c->Apply(HotKeyEdit{});  // no key chosen: nothing happens
  EXPECT_TRUE(c->Active(kSScript));
}

TEST_F(ControllerTest, SettingsComeBackAsTheyWereRead) {
  HotKeySettings read;
  read.builtIn[kScr] = HotKeyValue{true, "F12", true, false, true, false, "shot.wav"};
  read.builtIn[kSScript] = HotKeyValue{false, "", false, false, false, false, ""};
  read.scripts = {ScriptHotKeySetting{2, HotKeyValue{true, "F7", false, true, false, true, ""},
                                      HotKeyValue{false, "F8", false, false, true, false, ""}}};
  auto c = Make(desktop);
  c->AddScript(0);
  c->AddScript(2);
  c->Load(read);
  EXPECT_EQ(ActiveRecords(*c), (std::vector<int>{kScr, kStopAllScript, StartRecord(2)}));
  EXPECT_EQ(c->FormattedKey(kSScript), "Alt + Delete");  // an empty key keeps the default
  EXPECT_TRUE(c->Hold(2));

  HotKeySettings written;
  c->Collect(written);
  EXPECT_EQ(written.builtIn[kScr], read.builtIn[kScr]);
  EXPECT_EQ(written.builtIn[kStopAllScript],
            (HotKeyValue{true, "End", false, true, true, false, ""}));
  EXPECT_EQ(written.builtIn[kSScript],
            (HotKeyValue{false, "Delete", false, true, false, false, ""}));
  ASSERT_EQ(written.scripts.size(), 2u);
  EXPECT_EQ(written.scripts[1].number, 2);
  EXPECT_EQ(written.scripts[1].start, read.scripts[0].start);
  EXPECT_EQ(written.scripts[1].pause.key, "F8");
  EXPECT_TRUE(written.scripts[1].pause.hold);  // T is written for both

  HotKeySettings off = read;
  off.enableHK = false;
  off.builtIn[kEnableAllHotKeys] = HotKeyValue{true, "CapsLock", false, false, true, false, ""};
  c->Load(off);
  EXPECT_EQ(ActiveRecords(*c), std::vector<int>{kEnableAllHotKeys});
  c->SetHotKeysOn(true);
  EXPECT_EQ(ActiveRecords(*c),
            (std::vector<int>{kScr, kStopAllScript, kEnableAllHotKeys, StartRecord(2)}));
}

TEST_F(ControllerTest, TransparentHotKeysPassTheKeyOnAndStayRegistered) {
  auto c = Make(desktop);
  c->Load(HotKeySettings{});
  c->manager().SetTransparent(true);
  trace.str("");
  EXPECT_TRUE(Press(kCtrlAlt, kVkEnd));
  EXPECT_EQ(fired, std::vector<int>{kStopAllScript});
  const std::string keys = trace.str();
  EXPECT_NE(keys.find("\"op\":\"key\",\"vk\":35"), std::string::npos) << keys;
  EXPECT_NE(keys.find("\"flags\":2"), std::string::npos) << keys;  // and its release
  EXPECT_TRUE(Press(kCtrlAlt, kVkEnd));  // registered again after the event
  EXPECT_EQ(fired.size(), 2u);
}

TEST_F(ControllerTest, AHotKeysSoundIsPlayedAndFreeingTheManagerUnregistersAll) {
  {
    auto c = Make(desktop);
    c->Load(HotKeySettings{});
    c->Select(kScr);
    c->Apply(HotKeyEdit{"F11", 0, "ding.wav", false});
    EXPECT_TRUE(Press(0, 0x7A));
    EXPECT_EQ(fired, std::vector<int>{kScr});
  }  // waits for the sound
  EXPECT_NE(trace.str().find("\"op\":\"sound\",\"file\":\"ding.wav\""), std::string::npos);
  EXPECT_FALSE(desktop.PressHotKey(0, 0x7A));
  EXPECT_FALSE(desktop.PressHotKey(kCtrlAlt, kVkEnd));
}

TEST_F(ControllerTest, RenumberedAndRemovedScriptsTakeTheirHotKeysAlong) {
  auto c = Make(desktop);
  c->AddScript(0);
  c->AddScript(1);
  ASSERT_EQ(c->AssignScriptKey(1, false, kAlt, "F5"), kAssigned);
  c->RenumberScript(1, 6);
  EXPECT_TRUE(c->Active(StartRecord(6)));
  EXPECT_FALSE(c->Active(StartRecord(1)));
  EXPECT_TRUE(Press(platform::mod::kAlt, kVkF5));
  EXPECT_EQ(fired, std::vector<int>{1006});
  c->RemoveScript(6);
  EXPECT_FALSE(Press(platform::mod::kAlt, kVkF5));
  EXPECT_EQ(c->Rows().size(), 1u);
}

}  // namespace
}  // namespace kestrix::hotkeys
