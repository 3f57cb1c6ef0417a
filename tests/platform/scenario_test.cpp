/*
 * Checks how JSON text becomes a scenario and how a simulated desktop then behaves when built from
 * it. ParseScenario takes the text and, where pictures are named, the folder to find them in;
 * LoadScenarioFile reads a file and looks for pictures beside it. Both return a result whose
 * scenario is used only after ok has been asserted, and whose error text names the offending key.
 * Two tests go one step further and hand the scenario to SimDesktop, asking it for windows,
 * pixels, memory and messages. Tests that need files of their own work in a temporary folder made
 * and removed around each test.
 */
#include "platform/sim/scenario.h"

#include <gtest/gtest.h>

#include "platform/sim/sim_desktop.h"

#include <filesystem>
#include <fstream>

namespace kestrix::sim {
namespace {

namespace fs = std::filesystem;
using platform::Rect;
using platform::RegistryRoot;

// Passed as the folder in which relative picture names are looked up.
const std::string kFixtures = KESTRIX_FIXTURES;

TEST(ScenarioTest, EmptyObjectGivesTheDefaults) {
  ScenarioResult r = ParseScenario("{}");
  ASSERT_TRUE(r.ok) << r.error;
  const Scenario& s = r.scenario;
  EXPECT_EQ(s.screenWidth, 1920);
  EXPECT_EQ(s.screenHeight, 1080);
  EXPECT_EQ(s.screenColor, 0u);
  EXPECT_EQ(s.cursor, (platform::Point{0, 0}));
  // 0 stands for no window here, and likewise for owner and parent below.
  EXPECT_EQ(s.foreground, 0u);
  EXPECT_EQ(s.layout, "00000409");
  EXPECT_TRUE(s.clipboard.empty());
  EXPECT_TRUE(s.windows.empty() && s.processes.empty() && s.registry.empty());
}

TEST(ScenarioTest, WindowAndProcessDefaults) {
  ScenarioResult r = ParseScenario(R"({"windows": [{"handle": 5, "rect": [10, 20, 110, 70]}],
                                       "processes": [{"pid": 9}]})");
  ASSERT_TRUE(r.ok) << r.error;
  const ScenarioWindow& w = r.scenario.windows.at(0);
  EXPECT_TRUE(w.visible);
  // The client area is counted from the window's own corner, not the screen's: 110 - 10 = 100 wide
  // and 70 - 20 = 50 high, starting at 0, 0.
  EXPECT_EQ(w.client, (Rect{0, 0, 100, 50})) << "no client key: the whole window";
  EXPECT_EQ(w.owner, 0u);
  EXPECT_EQ(w.parent, 0u);
  EXPECT_EQ(w.picture, nullptr);
  const ScenarioProcess& p = r.scenario.processes.at(0);
  EXPECT_EQ(p.idle, IdleState::Idle);
  // 0 means that the scenario did not say; a written value must be 32 or 64.
  EXPECT_EQ(p.bits, 0);
}

// Every key of the format at once; texts with Cyrillic letters arrive as code page 1251.
TEST(ScenarioTest, FullScenarioLoadsEveryKey) {
  // Several things are out of order on purpose of the checks below: the first window names an
  // owner that is declared after it, and the memory blocks do not ascend. An unknown key is
  // accepted without an error. Inside this raw string two backslashes are JSON's escape for one.
  ScenarioResult r = ParseScenario(R"({
    "screen": {"width": 800, "height": 600, "color": 123},
    "cursor": {"x": 5, "y": -6}, "foreground": 1001, "clipboard": "буфер",
    "layout": "0000041a", "future_key": {"ignored": true},
    "windows": [{"handle": 1001, "class": "Ultima Online", "title": "Герой", "pid": 4242,
                 "rect": [100, 50, 900, 650], "client": [8, 30, 792, 612], "visible": false,
                 "owner": 1002, "parent": 0, "color": 65280, "pixels": [[10, 20, 255]],
                 "boxes": [[0, 0, 10, 10, 16711680]],
                 "picture": "primaries-over-greys-3x2-24bit.bmp", "shadow": 3},
                {"handle": 1002}],
    "processes": [{"pid": 4242, "name": "client.exe", "bits": 64, "idle": "timeout",
                   "modules": [{"name": "client.exe", "base": 4194304, "size": 2097152}],
                   "memory": [{"address": 6002000, "u32": [1, -1]},
                              {"address": 6000000, "hex": "0a 0B0c"},
                              {"address": 6001000, "text": "Да"}]}],
    "registry": [{"key": "HKEY_LOCAL_MACHINE\\Software\\Ключ", "name": "*x", "value": "1"}]
  })",
                                   kFixtures);
  ASSERT_TRUE(r.ok) << r.error;
  const Scenario& s = r.scenario;
  EXPECT_EQ(s.screenWidth, 800);
  EXPECT_EQ(s.screenColor, 123u);
  EXPECT_EQ(s.cursor, (platform::Point{5, -6}));
  // Five letters, ten bytes in the UTF-8 source, arrive as five bytes.
  EXPECT_EQ(s.clipboard, "\xE1\xF3\xF4\xE5\xF0");
  // The digits were written in lower case and are stored in upper case, so layouts can be compared
  // as plain text.
  EXPECT_EQ(s.layout, "0000041A");
  const ScenarioWindow& w = s.windows.at(0);
  EXPECT_EQ(w.className, "Ultima Online");
  EXPECT_EQ(w.title, "\xC3\xE5\xF0\xEE\xE9");
  EXPECT_EQ(w.pid, 4242u);
  EXPECT_EQ(w.rect, (Rect{100, 50, 900, 650}));
  EXPECT_EQ(w.client, (Rect{8, 30, 792, 612}));
  EXPECT_FALSE(w.visible);
  // 1002 comes later in the array, so references can be checked only once all windows have been
  // read.
  EXPECT_EQ(w.owner, 1002u);
  EXPECT_EQ(w.color, 65280u);
  ASSERT_EQ(w.pixels.size(), 1u);
  EXPECT_EQ(w.pixels[0].color, 255u);
  ASSERT_EQ(w.boxes.size(), 1u);
  EXPECT_EQ(w.boxes[0].rect, (Rect{0, 0, 10, 10}));
  // The picture is already decoded when parsing returns, so a bad file is an error of the scenario
  // and not of a later drawing.
  ASSERT_NE(w.picture, nullptr);
  EXPECT_EQ(w.picture->width, 3);
  const ScenarioProcess& p = s.processes.at(0);
  EXPECT_EQ(p.name, "client.exe");
  EXPECT_EQ(p.bits, 64);
  EXPECT_EQ(p.idle, IdleState::Timeout);
  ASSERT_EQ(p.modules.size(), 1u);
  EXPECT_EQ(p.modules[0].base, 4194304u);
  EXPECT_EQ(p.modules[0].size, 2097152u);
  // Written as 6002000, 6000000, 6001000; the indexes below follow the sorted order, not the order
  // in the text.
  ASSERT_EQ(p.memory.size(), 3u) << "sorted by address";
  EXPECT_EQ(p.memory[0].address, 6000000u);
  // Blanks between hex digits are skipped and both letter cases are accepted, so "0a 0B0c" gives
  // three bytes.
  EXPECT_EQ(p.memory[0].bytes, "\x0a\x0b\x0c");
  // Text goes into memory as its code page bytes alone; no terminating zero is added.
  EXPECT_EQ(p.memory[1].bytes, "\xC4\xE0");
  // Each u32 becomes four bytes, lowest first, and -1 is accepted as the pattern with all bits
  // set. The length 8 is needed because the zero bytes would otherwise end the literal after its
  // first byte.
  EXPECT_EQ(p.memory[2].bytes, std::string("\x01\x00\x00\x00\xff\xff\xff\xff", 8));
  const RegistryEntry& e = s.registry.at(0);
  EXPECT_EQ(e.root, RegistryRoot::LocalMachine);
  // The root and the backslash after it are split off, leaving a key relative to the root.
  EXPECT_EQ(e.key, "Software\\\xCA\xEB\xFE\xF7");
  EXPECT_EQ(e.name, "*x");
  EXPECT_EQ(e.value, "1");
}

TEST(ScenarioTest, BadScenariosAreRefusedNamingTheKey) {
  struct Case {
    const char* json;
    // Only a part of the message is compared, so wording outside it may change. The part usually
    // starts with the path of the key, with array places counted from 0.
    const char* fragment;
  };
  // Several cases sit right at a limit. Colour 16777216 is one more than the largest 24-bit value,
  // and 4294967296 is one more than a u32 holds. Two bytes at address 18446744073709551615, the
  // last of 64 bits, leave no room for the second. Three bytes at address 10 cover 10 to 12 and so
  // meet the block at 12; the message counts both blocks as written, not as sorted. Windows 1 and
  // 2 that name each other as parent form a loop, which would trap code that walks up the parents.
  const Case cases[] = {
      {R"({"screen": )", "bad JSON"},
      {R"([1, 2])", "must be a JSON object"},
      {R"({"screen": {"width": "wide"}})", "screen.width: must be a whole number"},
      {R"({"screen": {"width": 1.5}})", "screen.width: must be a whole number"},
      {R"({"screen": {"height": 0}})", "screen.height: 0 is outside 1 to 16384"},
      {R"({"screen": {"color": 16777216}})", "screen.color: colour 16777216"},
      {R"({"cursor": [1, 2]})", "cursor: must be an object"},
      {R"({"layout": "409"})", "layout: \"409\" is not eight hexadecimal digits"},
      {R"({"clipboard": 5})", "clipboard: must be a string"},
      {R"({"windows": {}})", "windows: must be an array"},
      {R"({"windows": [{"title": "x"}]})", "windows[0].handle: is missing"},
      {R"({"windows": [{"handle": 1}, {"handle": 1}]})",
       "windows[1].handle: 1 is already the handle of windows[0]"},
      {R"({"windows": [{"handle": 1, "rect": [10, 0, 5, 5]}]})",
       "windows[0].rect: right is less than left"},
      {R"({"windows": [{"handle": 1, "client": [0, 9, 5, 5]}]})",
       "windows[0].client: bottom is less than top"},
      {R"({"windows": [{"handle": 1, "rect": [0, 0, 5]}]})", "windows[0].rect: must be an array"},
      {R"({"windows": [{"handle": 1, "rect": [0, 0, 99999999, 5]}]})",
       "windows[0].rect: coordinate 99999999"},
      {R"({"windows": [{"handle": 1, "visible": "yes"}]})",
       "windows[0].visible: must be true or false"},
      {R"({"windows": [{"handle": 1, "title": 7}]})", "windows[0].title: must be a string"},
      {R"({"windows": [{"handle": 1, "pixels": [[1, 2]]}]})", "windows[0].pixels[0]: must be"},
      {R"({"windows": [{"handle": 1, "pixels": [[1, 2, -1]]}]})", "windows[0].pixels[0]: colour"},
      {R"({"windows": [{"handle": 1, "boxes": [[0, 0, 1, 1, 0], [0, 5, 1, 1, 0]]}]})",
       "windows[0].boxes[1]: bottom is less than top"},
      {R"({"windows": [{"handle": 1, "picture": "no-such-picture.bmp"}]})",
       "windows[0].picture: cannot open"},
      {R"({"windows": [{"handle": 1, "picture": "truncated-claims-16384x16384.bmp"}]})",
       "truncated-claims-16384x16384.bmp\": BMP is truncated"},
      {R"({"windows": [{"handle": 1, "parent": 5}]})", "windows[0].parent: 5 is no window"},
      {R"({"windows": [{"handle": 1, "owner": 5}]})", "windows[0].owner: 5 is no window"},
      {R"({"windows": [{"handle": 1, "parent": 2}, {"handle": 2, "parent": 1}]})",
       "windows[0].parent: the window would be its own ancestor"},
      {R"({"foreground": 77, "windows": [{"handle": 1}]})", "foreground: 77 is no window"},
      {R"({"focus": 78, "windows": [{"handle": 1}]})", "focus: 78 is no window"},
      {R"({"windows": [{"handle": 1, "layout": "419"}]})",
       "windows[0].layout: \"419\" is not eight hexadecimal digits"},
      {R"({"windows": [{"handle": 1, "selection": [5, 2]}]})",
       "windows[0].selection: end is less than start"},
      {R"({"windows": [{"handle": 1, "selection": [-1, 2]}]})", "windows[0].selection[0]"},
      {R"({"processes": [{"name": "a.exe"}]})", "processes[0].pid: is missing"},
      {R"({"processes": [{"pid": 4242}, {"pid": 4242}]})",
       "processes[1].pid: 4242 is already the pid of processes[0]"},
      {R"({"processes": [{"pid": 1, "idle": "sleepy"}]})",
       "processes[0].idle: \"sleepy\" is not one of"},
      {R"({"processes": [{"pid": 1, "bits": 16}]})", "processes[0].bits: must be 32 or 64"},
      {R"({"processes": [{"pid": 1, "modules": [{"base": -4}]}]})",
       "processes[0].modules[0].base: must not be negative"},
      {R"({"processes": [{"pid": 1, "memory": [{"address": 1, "hex": "0g"}]}]})",
       "processes[0].memory[0].hex: malformed hex"},
      {R"({"processes": [{"pid": 1, "memory": [{"address": 1, "hex": "abc"}]}]})",
       "processes[0].memory[0].hex: malformed hex: odd number"},
      {R"({"processes": [{"pid": 1, "memory": [{"address": 1}]}]})",
       "processes[0].memory[0]: needs exactly one"},
      {R"({"processes": [{"pid": 1, "memory": [{"address": 1, "hex": "00", "text": "a"}]}]})",
       "processes[0].memory[0]: needs exactly one"},
      {R"({"processes": [{"pid": 1, "memory": [{"address": 1, "u32": [4294967296]}]}]})",
       "processes[0].memory[0].u32[0]"},
      {R"({"processes": [{"pid": 1, "memory": [{"address": 18446744073709551615, "hex": "0000"}]}]})",
       "processes[0].memory[0]: runs past the end"},
      {R"({"processes": [{"pid": 1, "memory": [{"address": 12, "hex": "00"},
                                               {"address": 10, "hex": "000000"}]}]})",
       "processes[0].memory[0]: overlaps processes[0].memory[1]"},
      {R"({"registry": [{"key": "HKEY_USERS\\x", "name": "a", "value": "b"}]})",
       "registry[0].key: must begin with HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE"},
      {R"({"registry": [{"name": "a", "value": "b"}]})", "registry[0].key: is missing"},
      {R"({"registry": [{"key": "HKCU\\x", "value": 1}]})", "registry[0].value: must be a string"},
  };
  for (const Case& c : cases) {
    // The folder matters for the truncated picture: it must be found and opened before its
    // contents can be refused, or the message would be the one for a file that cannot be opened.
    ScenarioResult r = ParseScenario(c.json, kFixtures);
    EXPECT_FALSE(r.ok) << c.json;
    EXPECT_NE(r.error.find(c.fragment), std::string::npos)
        << c.json << "\n  expected: " << c.fragment << "\n  got: " << r.error;
  }
}

TEST(ScenarioTest, RegistryPathsSplitIntoRootAndKey) {
  struct Case {
    const char* path;
    bool ok;
    RegistryRoot root;
    const char* key;
  };
  // Root names match in either letter case and have short forms, and a root alone gives an empty
  // key. HKEY_CURRENT_USERS is refused although it begins with a valid name: the root must match
  // in full up to the backslash.
  const Case cases[] = {
      {"HKEY_CURRENT_USER\\Software\\X", true, RegistryRoot::CurrentUser, "Software\\X"},
      {"hkey_local_machine\\Software", true, RegistryRoot::LocalMachine, "Software"},
      {"HKCU\\A", true, RegistryRoot::CurrentUser, "A"},
      {"HKLM", true, RegistryRoot::LocalMachine, ""},
      {"HKEY_CURRENT_USERS\\A", false, RegistryRoot::CurrentUser, ""},
      {"Software\\A", false, RegistryRoot::CurrentUser, ""},
  };
  for (const Case& c : cases) {
    RegistryRoot root = RegistryRoot::CurrentUser;
    std::string key;
    ASSERT_EQ(SplitRegistryPath(c.path, root, key), c.ok) << c.path;
    // After a refusal the two outputs are not looked at, so the root and key in the refused rows
    // are only fillers.
    if (!c.ok) continue;
    EXPECT_EQ(root, c.root) << c.path;
    EXPECT_EQ(key, c.key) << c.path;
  }
}

class ScenarioFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name in the path keeps the tests of this fixture out of each other's folders.
    dir_ =
        fs::temp_directory_path() /
        ("kestrix-scenario-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_ / "pictures");
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path Write(const std::string& name, const std::string& text) {
    // The stream is a temporary that closes at the end of this statement, so the whole text is in
    // the file before the path is returned. Binary mode writes the bytes unchanged.
    std::ofstream(dir_ / name, std::ios::binary) << text;
    return dir_ / name;
  }
  fs::path dir_;
};

TEST_F(ScenarioFileTest, PicturesAreFoundBesideTheScenarioFile) {
  // The copy gets a name and subfolder of its own, so the picture can be found only by starting
  // from the scenario file's folder.
  fs::copy_file(kFixtures + "/primaries-over-greys-3x2-24bit.bmp", dir_ / "pictures/client.bmp");
  fs::path file =
      Write("scene.json", R"({"windows": [{"handle": 1, "picture": "pictures/client.bmp"}]})");
  ScenarioResult r = LoadScenarioFile(file.string());
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_NE(r.scenario.windows.at(0).picture, nullptr);
  // Picture pixels hold alpha in the top byte, then red, green and blue, so this is opaque red.
  EXPECT_EQ(r.scenario.windows[0].picture->At(0, 0), 0xFFFF0000u);
  // The path is kept as the scenario wrote it, not as the full path that was opened.
  EXPECT_EQ(r.scenario.windows[0].picturePath, "pictures/client.bmp");
}

TEST_F(ScenarioFileTest, FileErrorsNameTheFile) {
  fs::path missing = dir_ / "missing.json";
  ScenarioResult r = LoadScenarioFile(missing.string());
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("missing.json"), std::string::npos) << r.error;

  // The right edge 1 is less than the left edge 5. An error inside the file must carry both the
  // file's name and the path of the key.
  fs::path bad = Write("bad.json", R"({"windows": [{"handle": 1, "rect": [5, 0, 1, 1]}]})");
  r = LoadScenarioFile(bad.string());
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("bad.json: windows[0].rect"), std::string::npos) << r.error;
}

// The example of docs/scenario-format.md, and what that page says about it.
TEST(ScenarioExampleTest, ClientExampleLoadsAndShowsWhatItsPageSays) {
  // Loads the example from the source tree itself, so a change to it that breaks the values below
  // fails here.
  ScenarioResult r = LoadScenarioFile(std::string(KESTRIX_SOURCE_DIR) + "/examples/client.json");
  ASSERT_TRUE(r.ok) << r.error;
  SimDesktop d{r.scenario};
  // No title is given, so the class alone selects the window.
  EXPECT_EQ(d.FindWindow("Ultima Online", std::nullopt), 1001u);
  EXPECT_EQ(d.GetForegroundWindow(), 1001u);
  EXPECT_EQ(d.WindowProcessId(1001), 4242u);
  // The point goes in as the client area's corner and is changed in place to screen coordinates.
  // With the corner at 104, 80, the first pixel read below, 504, 380, is client point 400, 300,
  // and the other two lie at client 10, 519 and 10, 534.
  platform::Point origin{0, 0};
  ASSERT_TRUE(d.ClientToScreen(1001, origin));
  EXPECT_EQ(origin, (platform::Point{104, 80}));
  EXPECT_EQ(d.ScreenPixel({504, 380}), std::optional<uint32_t>(0x00FFFF));
  EXPECT_EQ(d.ScreenPixel({114, 80 + 519}), std::optional<uint32_t>(255));
  EXPECT_EQ(d.ScreenPixel({114, 80 + 534}), std::optional<uint32_t>(16711680));

  // Reading memory goes through a ref opened with the read right.
  platform::ProcessRef client = d.OpenProcess(platform::access::kVmRead, 4242);
  uint32_t word = 0;
  ASSERT_TRUE(d.ReadMemory(client, 6000004, &word, 4, nullptr));
  EXPECT_EQ(word, 120u);
  char buffer[8];
  size_t done = 0;
  // Only four of the eight bytes asked for can be read, up to address 6000015. The call reports
  // failure but still tells how many bytes it got, so a caller must not take false to mean nothing
  // was read.
  EXPECT_FALSE(d.ReadMemory(client, 6000012, buffer, 8, &done));
  EXPECT_EQ(done, 4u);
}

TEST(ScenarioTest, RepliesEndedProcessesProgramsAndSelfLoadAndAreChecked) {
  ScenarioResult r = ParseScenario(R"({"self": 7,
      "windows": [{"handle": 1, "replies": [{"msg": 18209, "wparam": 0, "result": 17185},
                                            {"msg": 5, "lparam": -2}]}],
      "processes": [{"pid": 9, "exit": 3}],
      "programs": [{"name": "Tool.exe", "exit": 0}, {"name": "gone.exe", "error": 2}]})");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.scenario.selfPid, 7u);
  const auto& replies = r.scenario.windows.at(0).replies;
  ASSERT_EQ(replies.size(), 2u);
  // A wparam of 0 that was written differs from one left out, which is why the field is optional:
  // the first is compared with the message, the second is absent, as lparam is in this reply.
  EXPECT_EQ(replies[0].wparam, std::optional<uint64_t>(0));
  EXPECT_FALSE(replies[0].lparam.has_value());
  EXPECT_EQ(replies[0].result, 17185);
  // lparam may be negative, while a negative wparam is refused further down.
  EXPECT_EQ(replies[1].lparam, std::optional<int64_t>(-2));
  EXPECT_EQ(replies[1].result, 0);
  EXPECT_EQ(r.scenario.processes.at(0).exitCode, std::optional<uint32_t>(3));
  ASSERT_EQ(r.scenario.programs.size(), 2u);
  // An exit code of 0 still counts as given; the second program has an error instead.
  EXPECT_EQ(r.scenario.programs[0].exitCode, std::optional<uint32_t>(0));
  EXPECT_EQ(r.scenario.programs[1].error, 2u);

  SimDesktop desktop(r.scenario);
  // Message 18209 with wparam 0 fits the first reply and returns its result. With wparam 1 no
  // reply fits and the answer is 0, the same value as a reply without a result gives.
  EXPECT_EQ(desktop.SendMessage(1, 18209, 0, 0), 17185);
  EXPECT_EQ(desktop.SendMessage(1, 18209, 1, 0), 0) << "wparam given: must fit";
  EXPECT_EQ(desktop.CurrentProcessId(), 7u);
  // The exit key makes process 9 one that has already ended, so it cannot be opened with any
  // rights, though the scenario lists it.
  EXPECT_FALSE(desktop.OpenProcess(platform::access::kAllAccess, 9)) << "it has ended";

  // None of these needs a picture, so they are parsed without a folder.
  const std::pair<const char*, const char*> bad[] = {
      {R"({"windows": [{"handle": 1, "replies": [{"result": 1}]}]})",
       "windows[0].replies[0].msg: is missing"},
      {R"({"windows": [{"handle": 1, "replies": [{"msg": 1, "wparam": -1}]}]})",
       "windows[0].replies[0].wparam: must not be negative"},
      {R"({"processes": [{"pid": 9, "exit": -1}]})", "processes[0].exit: -1 is outside"},
      {R"({"programs": [{"exit": 1}]})", "programs[0].name: is missing"},
      {R"({"self": "me"})", "self: must be a whole number"},
  };
  for (const auto& [json, fragment] : bad) {
    ScenarioResult b = ParseScenario(json);
    EXPECT_FALSE(b.ok) << json;
    EXPECT_NE(b.error.find(fragment), std::string::npos) << b.error;
  }
}

}  // namespace
}  // namespace kestrix::sim
