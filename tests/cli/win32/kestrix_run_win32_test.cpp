// kestrix-run.exe on the Win32 desktop as a player runs it: a real child process whose
// output comes through a pipe, driving the stand-in game client (game_window.exe) in a
// third process. What the scripts print is checked, and so is what the window received,
// read from its memory, what the registry holds and what the array file holds.
#include "platform/win32/win32_api.h"
//
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../array_file_turns.h"
#include "child_programs.h"
#include "game_window.h"
#include "platform/win32/win32_desktop.h"

namespace kestrix::gamewindow {
// What a failing comparison shows of an entry.
void PrintTo(const Entry& e, std::ostream* os) {
  *os << "{0x" << std::hex << e.message << (e.delivery == 1 ? " posted" : " sent") << " w 0x"
      << e.wparam << " l 0x" << e.lparam << std::dec << "}";
}
}  // namespace kestrix::gamewindow

namespace kestrix::win32 {
namespace {

namespace gw = gamewindow;
namespace fs = std::filesystem;
using runtest::Eventually;
using runtest::FullPath;
using runtest::GameWindowProcess;
using runtest::KestrixRun;
using std::chrono::milliseconds;

// The options every run here gets: English texts and no delay between lines.
std::vector<std::string> Args(const std::string& script, std::vector<std::string> more = {}) {
  std::vector<std::string> args = {"--lang", "en", "--line-delay", "0"};
  args.insert(args.end(), more.begin(), more.end());
  args.push_back(script);
  return args;
}

// A folder of its own for each test, where its scripts and array files lie.
class KestrixRunWin32Test : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    dir_ = fs::temp_directory_path() /
           ("kestrix-run-win32-" + std::to_string(::GetCurrentProcessId()) + "-" + name);
    fs::create_directories(dir_ / "Scripts");
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // name and the path answered are UTF-8, as kestrix-run.exe's arguments are.
  std::string Write(const std::string& name, const std::string& content) {
    fs::path path = dir_ / fs::path(std::u8string(name.begin(), name.end()));
    std::ofstream(path, std::ios::binary) << content;
    return Utf8(path);
  }
  static std::string Utf8(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
  }
  std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
  }
  std::string Folder() const { return Utf8(dir_); }

  fs::path dir_;
};

class GameWindowTest : public KestrixRunWin32Test {
 protected:
  void SetUp() override {
    KestrixRunWin32Test::SetUp();
    // The real cursor stays off the window: the window then receives no mouse input but
    // the scripts' messages.
    ::SetCursorPos(0, 0);
    ASSERT_TRUE(game.WaitReady()) << "the game window did not come up";
  }

  GameWindowProcess game;
};

using Entries = std::vector<gw::Entry>;

int64_t At(int x, int y) {
  return int64_t{y} * 65536 + x;
}

// lParam values of keys are 32-bit values with their top bits set: the window sees them
// with the sign widened, in the 32-bit build as in the 64-bit one.
int64_t Key32(uint32_t lparam) {
  return static_cast<int32_t>(lparam);
}

gw::Entry Posted(uint32_t message, uint64_t wparam, int64_t lparam) {
  return {message, static_cast<uint32_t>(gw::Delivery::Posted), wparam, lparam};
}
gw::Entry Sent(uint32_t message, uint64_t wparam, int64_t lparam) {
  return {message, static_cast<uint32_t>(gw::Delivery::Sent), wparam, lparam};
}

// A posted click: the cursor announced over the client area, the move, then the button.
Entries PostedClick(HWND hwnd, uint32_t down, uint32_t up, uint64_t keys, int64_t point) {
  const auto window = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(hwnd));
  return {Posted(WM_SETCURSOR, window, int64_t{WM_MOUSEMOVE} << 16 | 1),
          Posted(WM_MOUSEMOVE, keys, point), Posted(WM_SETCURSOR, window, int64_t{down} << 16 | 1),
          Posted(down, keys, point), Posted(up, keys, point)};
}

Entries Join(std::initializer_list<Entries> parts) {
  Entries all;
  for (const Entries& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

Entries OfDelivery(const Entries& entries, gw::Delivery delivery) {
  Entries found;
  for (const gw::Entry& e : entries) {
    if (e.delivery == static_cast<uint32_t>(delivery)) found.push_back(e);
  }
  return found;
}

// Posted messages wait in the window's queue, while a message sent from another program is
// handled when the window next looks at its queue, ahead of the posted ones still waiting:
// each kind arrives in its order, and how the two interleave depends on when the window's
// thread ran.
void ExpectDelivered(const GameWindowProcess& game, const Entries& expected) {
  EXPECT_TRUE(Eventually([&] { return game.Entries().size() >= expected.size(); }));
  const Entries got = game.Entries();
  EXPECT_EQ(OfDelivery(got, gw::Delivery::Posted), OfDelivery(expected, gw::Delivery::Posted));
  EXPECT_EQ(OfDelivery(got, gw::Delivery::Sent), OfDelivery(expected, gw::Delivery::Sent));
  EXPECT_EQ(got.size(), expected.size());
}

std::string Example(const std::string& name) {
  return FullPath(std::string(KESTRIX_SOURCE_DIR) + "/examples/" + name);
}

TEST_F(GameWindowTest, TheExampleClicksAndTypesIntoTheGameWindowAndReadsItsColours) {
  KestrixRun run(Args(Example("game-window.txt")));
  ASSERT_TRUE(run.Started());
  ASSERT_EQ(run.Wait(), 0) << run.Err();
  EXPECT_EQ(run.Out(),
            "Ultima Online - Kestrix Game Window\n"
            "255 49152\n"
            "3 strip from 20 10 to 22 10\n")
      << run.Err();
  constexpr uint32_t kReleased = 0xC0000001u;
  const Entries expected = Join({
      PostedClick(game.hwnd(), WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, At(30, 40)),
      {Posted(WM_KEYDOWN, VK_F1, 0x3B << 16 | 1),
       Posted(WM_KEYUP, VK_F1, Key32(0x3B << 16 | kReleased))},
      {Sent(WM_CHAR, 'h', Key32(0x23 << 16 | kReleased)),
       Sent(WM_CHAR, 'i', Key32(0x17 << 16 | kReleased)), Sent(WM_CHAR, 13, 0)},
  });
  ExpectDelivered(game, expected);
  EXPECT_EQ(game.Record().lost, 0u);
  EXPECT_EQ(game.Quit(), 0);
}

// The other examples run on the Win32 desktop beside the client as on the simulated one.
TEST_F(GameWindowTest, TheOtherExamplesRunBesideTheClient) {
  const std::pair<const char*, const char*> cases[] = {
      {"hello.txt",
       "Hello from Kestrix!\nMessages can hold\nseveral lines.\nWaited half a second.\n"},
      {"loops.txt", "The sum of 1 to 5 is 15\nHello, World\n"},
      {"block-comments.txt",
       "\"http://example.org\" is kept: the slashes stand inside quotes\ndone\n"},
  };
  for (const auto& [name, shown] : cases) {
    KestrixRun run(Args(Example(name)));
    ASSERT_TRUE(run.Started());
    EXPECT_EQ(run.Wait(), 0) << name << ": " << run.Err();
    EXPECT_EQ(run.Out(), shown) << name;
  }
  EXPECT_TRUE(game.Entries().empty());  // none of them touches the client
}

// The other click forms and keys with their characters, posted or sent: a right click
// through the second posting entry, a drag of an amount (picked up, moved, the amount
// typed with Enter, let go) and a key sent with its character.
TEST_F(GameWindowTest, OtherClicksDragsAndSentKeysReachTheWindowAsMessages) {
  const std::string script =
      Write("forms.txt", "pright 7 8\r\ndrag 10 11 60 70 12\r\nsend217 C\r\nend_script\r\n");
  KestrixRun run(Args(script));
  ASSERT_TRUE(run.Started());
  ASSERT_EQ(run.Wait(), 0) << run.Err();
  constexpr uint32_t kReleased = 0xC0000001u;
  const auto window = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(game.hwnd()));
  const Entries expected = {
      Posted(WM_SETCURSOR, window, int64_t{WM_MOUSEMOVE} << 16 | 1),
      Posted(WM_MOUSEMOVE, MK_RBUTTON, At(7, 8)),
      Posted(WM_SETCURSOR, window, int64_t{WM_RBUTTONDOWN} << 16 | 1),
      Posted(WM_RBUTTONDOWN, MK_RBUTTON, At(7, 8)),
      Posted(WM_RBUTTONUP, MK_RBUTTON, At(7, 8)),
      Posted(WM_SETCURSOR, window, int64_t{WM_LBUTTONDOWN} << 16 | 1),
      Posted(WM_LBUTTONDOWN, MK_LBUTTON, At(10, 11)),
      Posted(WM_MOUSEMOVE, MK_LBUTTON, At(60, 70)),
      Posted(WM_CHAR, '1', 0),
      Posted(WM_CHAR, '2', 0),
      Posted(WM_CHAR, 13, 0),
      Posted(WM_LBUTTONUP, 0, At(60, 70)),
      Sent(WM_KEYDOWN, 'C', 0x2E << 16 | 1),
      Sent(WM_CHAR, 'C', Key32(0x2E << 16 | kReleased)),
      Sent(WM_KEYUP, 'C', Key32(0x2E << 16 | kReleased)),
  };
  ExpectDelivered(game, expected);
}

// A key state as the system itself makes it for this build: LPARAM as it is.
int64_t SystemLParam(uint32_t value) {
  return static_cast<int64_t>(static_cast<LPARAM>(value));
}

// System input (the cursor and the keyboard, not messages) reaches the window under the
// cursor and the foreground window; the script brings the client to the front first.
TEST_F(GameWindowTest, SystemClicksAndKeysReachTheWindowInFront) {
  const std::string script = Write("system.txt",
                                   "showwindow\r\nkleft 50 60\r\nsendex ab\r\n"
                                   "msg mousepos_x mousepos_y\r\nend_script\r\n");
  KestrixRun run(Args(script));
  ASSERT_TRUE(run.Started());
  ASSERT_EQ(run.Wait(), 0) << run.Err();
  EXPECT_EQ(run.Out(), "50 60\n");
  // The system reports the cursor over the window as often as it likes (a move at the
  // point before the press, maybe more after): the moves are checked apart.
  const Entries expected = {
      Posted(WM_LBUTTONDOWN, MK_LBUTTON, At(50, 60)),
      Posted(WM_LBUTTONUP, 0, At(50, 60)),
      Posted(WM_KEYDOWN, 'A', SystemLParam(0x1E << 16 | 1)),
      Posted(WM_KEYUP, 'A', SystemLParam(0x1E << 16 | 0xC0000001u)),
      Posted(WM_KEYDOWN, 'B', SystemLParam(0x30 << 16 | 1)),
      Posted(WM_KEYUP, 'B', SystemLParam(0x30 << 16 | 0xC0000001u)),
  };
  Entries others, moves;
  auto split = [&] {
    others.clear();
    moves.clear();
    for (const gw::Entry& e : game.Entries())
      (e.message == WM_MOUSEMOVE ? moves : others).push_back(e);
    return others.size() >= expected.size();
  };
  EXPECT_TRUE(Eventually(split));
  EXPECT_EQ(others, expected);
  ASSERT_FALSE(moves.empty());
  EXPECT_EQ(moves.front(), game.Entries().front());  // the cursor came first
  for (const gw::Entry& move : moves) EXPECT_EQ(move, Posted(WM_MOUSEMOVE, 0, At(50, 60)));
}

// A 24-bit BMP file's pixel as a script colour number (red in the low byte); rows are
// stored bottom-up, each padded to four bytes.
uint32_t BmpPixel(const std::string& file, int x, int y) {
  auto at = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(file[i])); };
  const uint32_t offset = at(10) | at(11) << 8 | at(12) << 16 | at(13) << 24;
  const int32_t width = static_cast<int32_t>(at(18) | at(19) << 8 | at(20) << 16 | at(21) << 24);
  const int32_t height = static_cast<int32_t>(at(22) | at(23) << 8 | at(24) << 16 | at(25) << 24);
  const size_t stride = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
  const size_t i =
      offset + static_cast<size_t>(height - 1 - y) * stride + static_cast<size_t>(x) * 3;
  return at(i + 2) | at(i + 1) << 8 | at(i) << 16;
}

// printscreen of the work window saves the whole window with its frame: the client's
// picture lies in it at its offset from the window's corner.
TEST_F(GameWindowTest, PrintscreenSavesTheWorkWindowWithItsFrame) {
  const std::string script =
      Write("shot.txt",
            "printscreen 1 0 0 0 0 window.bmp\r\nmsg errorlevel\r\n"
            "printscreen 1 0 0 40 30 corner.bmp\r\nmsg errorlevel\r\nend_script\r\n");
  KestrixRun run(Args(script), Folder());
  ASSERT_TRUE(run.Started());
  ASSERT_EQ(run.Wait(), 0) << run.Err();
  EXPECT_EQ(run.Out(), "0\n0\n") << run.Err();

  RECT frame;
  POINT client{0, 0};
  ASSERT_TRUE(::GetWindowRect(game.hwnd(), &frame) && ::ClientToScreen(game.hwnd(), &client));
  const int dx = client.x - frame.left, dy = client.y - frame.top;
  const std::string bmp = Read(dir_ / "window.bmp");
  ASSERT_EQ(bmp.size(), 54u + static_cast<size_t>(gw::kWidth) * 3 * gw::kHeight);
  EXPECT_EQ(BmpPixel(bmp, dx + gw::kStripX, dy + gw::kStripY), gw::kStripColor);
  EXPECT_EQ(BmpPixel(bmp, dx + gw::kStripX + gw::kStripLength, dy + gw::kStripY), gw::kFillColor);
  EXPECT_EQ(BmpPixel(bmp, dx + 100, dy + 100), gw::kFillColor);
  EXPECT_NE(BmpPixel(bmp, dx, dy - 1), gw::kFillColor);  // the frame
  const std::string corner = Read(dir_ / "corner.bmp");
  ASSERT_EQ(corner.size(), 54u + 40 * 3 * 30);
  int differing = 0;
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) differing += BmpPixel(corner, x, y) != BmpPixel(bmp, x, y);
  }
  EXPECT_EQ(differing, 0) << "pixels of the corner unlike the whole window's";
}

// Programs started by a script: one waited for with its exit code, and every program
// whose window's title holds a text ended (the client here).
TEST_F(GameWindowTest, ProgramsAreStartedWaitedForAndEnded) {
  const std::string other = FullPath(KESTRIX_GAME_WINDOW_EXE);
  const std::string script =
      Write("programs.txt", "execandwait \"" + other +
                                "\" 1\r\nmsg errorlevel\r\n"
                                "terminate kestrix game WINDOW\r\nmsg ended\r\nend_script\r\n");
  KestrixRun run(Args(script));
  ASSERT_TRUE(run.Started());
  ASSERT_EQ(run.Wait(), 0) << run.Err();
  EXPECT_EQ(run.Out(), "3\nended\n") << run.Err();  // 3: the time limit given ran out
  EXPECT_EQ(game.WaitExit(), 5);                    // terminate's exit code
}

// readmem and writemem reach the client's memory by address and relative to its module.
// Addresses are decimal numbers of the build's own width (32-bit or 64-bit). The script is
// bound from its start to the client's window, found by its class, and to its process.
TEST_F(GameWindowTest, MemoryOfTheGameWindowIsReadAndWrittenByAddressAndByModule) {
  const gw::Record before = game.Record();
  const std::string text = std::to_string(game.TextAddress());
  const std::string base = std::to_string(before.moduleBase);
  const std::string offset = std::to_string(game.TextAddress() - before.moduleBase);
  const std::string moduleField =
      std::to_string(game.RecordAddress() + offsetof(gw::Record, moduleBase));
  const std::string script =
      Write("memory.txt", "readmem $t " + text + " s 9\r\n" + "readmem $m " + offset +
                              " s 9 game_window.exe\r\n" + "readmem #field " + moduleField +
                              " l\r\n" + "set #base moduleaddress(game_window.exe)\r\n" +
                              "set #rel absoluteaddress2relative(game_window.exe " + text +
                              ")\r\n" + "set $w Moon\r\n" + "writemem $w " + text + " s #n\r\n" +
                              "writemem 0x44 " + offset + " b game_window.exe #k\r\n" +
                              "readmem $after " + text + " s 20\r\n" +
                              "msg $t $m\r\nmsg #field #base #rel\r\nmsg #n #k $after\r\n"
                              "msg workwindow workwindowpid\r\nend_script\r\n");
  KestrixRun run(Args(script));
  ASSERT_TRUE(run.Started());
  ASSERT_EQ(run.Wait(), 0) << run.Err();
  EXPECT_EQ(run.Out(), "Britannia Britannia\n" + base + " " + base + " " + offset +
                           "\n4 1 Doonannia\n" +
                           std::to_string(reinterpret_cast<uintptr_t>(game.hwnd())) + " " +
                           std::to_string(game.Pid()) + "\n")
      << run.Err();
  EXPECT_STREQ(game.Record().text, "Doonannia");  // text is written without a zero
  EXPECT_EQ(game.Quit(), 0);
}

// The game client's values read out of the window's process at the addresses of the
// custom version that the settings file sets, and the last target written into it.
TEST_F(GameWindowTest, TheCharacterIsReadFromTheClientsMemoryAndTheLastTargetWritten) {
  if (!game.Record().clientMapped) {
    GTEST_SKIP() << "the client's addresses are taken here, from " << std::hex
                 << game.Record().clientRefused;
  }
  const std::string settings = Write(
      "kestrix.ini",
      "[Client]\r\nNumber=23\r\n[CustomClient]\r\nClVer=" + std::to_string(gw::kClientFamily) +
          "\r\nCP=" + std::to_string(gw::kClientStatus) + "\r\nLastMess=" +
          std::to_string(gw::kClientMessage) + "\r\nCoords=" + std::to_string(gw::kClientCoords) +
          "\r\nLastTar=" + std::to_string(gw::kClientLastTarget) + "\r\n");
  const std::string script = Write("client.txt",
                                   "msg name hits hitsmax coordx coordy coordz lastmsg\r\n"
                                   "set lasttarget 0x12345678\r\n"
                                   "msg lasttarget\r\nend_script\r\n");
  KestrixRun run(Args(script, {"--settings", settings}));
  ASSERT_TRUE(run.Started());
  ASSERT_EQ(run.Wait(), 0) << run.Err();
  EXPECT_EQ(run.Out(), "Hero 51 61 1500 1600 -5 You see: a dog\n305419896\n") << run.Err();
  EXPECT_EQ(game.Quit(), 0);
}

// Values under HKEY_CURRENT_USER\Software\EasyUO, written by the script and read back,
// and one written here first.
// Names the ANSI code page (1251 here) cannot hold reach the program through the wide
// command line: a script and a settings file named in German and Greek are read.
TEST_F(KestrixRunWin32Test, FilesNamedOutsideTheAnsiCodePageAreRead) {
  const std::string script =
      Write("Gr\u00fc\u00dfe-\u03b1\u03b2\u03b3.txt", "msg ok\r\nend_script\r\n");
  const std::string settings = Write("\u00fcber-\u03b4.ini", "");
  KestrixRun run(Args(script, {"--settings", settings}), Folder());
  ASSERT_TRUE(run.Started());
  EXPECT_EQ(run.Wait(), 0) << run.Err();
  EXPECT_EQ(run.Out(), "ok\n") << run.Err();
}

TEST_F(KestrixRunWin32Test, EasyUoValuesAreWrittenAndReadInTheRegistry) {
  constexpr char kKey[] = "Software\\EasyUO";
  HKEY key = nullptr;
  ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
            ERROR_SUCCESS);
  const std::string tag = std::to_string(::GetCurrentProcessId());
  const std::string written = "kestrixwritten" + tag, preset = "kestrixpreset" + tag;
  ::RegDeleteValueA(key, written.c_str());
  const char presetValue[] = "Trinsic";
  ASSERT_EQ(::RegSetValueExA(key, preset.c_str(), 0, REG_SZ,
                             reinterpret_cast<const BYTE*>(presetValue), sizeof presetValue),
            ERROR_SUCCESS);

  const std::string script =
      Write("registry.txt", "set easyuo*" + written + " Vesper\r\n" + "get easyuo*" + written +
                                " $v\r\n" + "get easyuo*" + preset + " $p\r\n" +
                                "get easyuo*kestrixmissing" + tag +
                                " $m\r\nmsg $v $p [$m]\r\nend_script\r\n");
  KestrixRun run(Args(script));
  ASSERT_TRUE(run.Started());
  EXPECT_EQ(run.Wait(), 0) << run.Err();
  EXPECT_EQ(run.Out(), "Vesper Trinsic []\n") << run.Err();

  char value[64] = {};
  DWORD size = sizeof value - 1, type = 0;
  EXPECT_EQ(::RegQueryValueExA(key, written.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(value),
                               &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_STREQ(value, "Vesper");
  ::RegDeleteValueA(key, written.c_str());
  ::RegDeleteValueA(key, preset.c_str());
  ::RegCloseKey(key);
}

// save_array waits for its file's named lock while another process holds it, and writes
// once the lock is free.
TEST_F(KestrixRunWin32Test, AnArrayFileWaitsForTheLockAnotherProcessHolds) {
  const std::string file = "kestrix-lock-" + std::to_string(::GetCurrentProcessId()) + ".txt";
  Win32Desktop desktop;
  auto lock = desktop.TryLockNamed(file);  // the lock of a file is named by its name
  ASSERT_NE(lock, nullptr);
  const std::string script = Write("lock.txt",
                                   "set %a [1 1] held\r\nset %a [1 2] here\r\nmsg started\r\n"
                                   "save_array %a " +
                                       file + "\r\nmsg saved\r\nend_script\r\n");
  KestrixRun run(Args(script), Folder());
  ASSERT_TRUE(run.Started());
  ASSERT_TRUE(Eventually([&] { return run.Out() == "started\n" || !run.Running(); }));
  // The run is now at the lock, and stays there while it is held: a short look cannot
  // pass if the lock does not hold it back.
  std::this_thread::sleep_for(milliseconds(500));
  EXPECT_TRUE(run.Running());
  EXPECT_EQ(run.Out(), "started\n");
  EXPECT_FALSE(fs::exists(dir_ / "Scripts" / file));
  lock.reset();
  EXPECT_EQ(run.Wait(), 0) << run.Err();
  EXPECT_EQ(run.Out(), "started\nsaved\n");
  EXPECT_EQ(Read(dir_ / "Scripts" / file), "held\there\t\r\n");
}

// Two runs at once save and load one array file many times; with the lock taking turns,
// every load sees one whole table, never a mix or a part.
TEST_F(KestrixRunWin32Test, TwoRunsTakeTurnsOnOneArrayFile) {
  const kestrix::testing::ArrayFileTurns turns{{200, 300}, 40};
  std::vector<std::unique_ptr<KestrixRun>> runs;
  for (int i = 0; i < 2; ++i) {
    std::string path = Write(std::string(turns.kMarks[i]) + ".txt", turns.Script(i));
    runs.push_back(std::make_unique<KestrixRun>(Args(path, {"--output", "none"}), Folder()));
    ASSERT_TRUE(runs.back()->Started());
  }
  for (auto& run : runs) EXPECT_EQ(run->Wait(), 0) << run->Err();
  const fs::path folder = dir_ / "Scripts";
  const std::string last = Read(folder / "shared.txt");
  EXPECT_TRUE(turns.IsWhole(last)) << last.substr(0, 40);
  const int torn = turns.TornCopies(folder, [&](const fs::path& p) { return Read(p); });
  EXPECT_EQ(torn, 0) << "loads that saw no whole table, of " << 2 * turns.rounds;
}

}  // namespace
}  // namespace kestrix::win32
