// The trace: one JSON line per desktop action, with the fields of the trace format.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>

#include "sim_test_support.h"

namespace kestrix::sim {
namespace {

using nlohmann::json;
using testing::TracedDesktop;

// The memory block is four bytes long, 6000000 to 6000003. A two-byte write at 6000003 gets only
// its first byte in, hence the "done":1 in the failing write_memory case.
const char* kDesk = R"({
  "windows": [{"handle": 1001, "pid": 4242, "rect": [0, 0, 100, 100]}],
  "processes": [{"pid": 4242, "memory": [{"address": 6000000, "hex": "00000000"}]}]})";

// Compares the raw text, since a parsed object would not show the order of its fields. The lParam
// packs y above x: 200 * 65536 + 100 = 13107300.
TEST(TraceTest, LinesHoldOpFirstThenTheFieldsInOrder) {
  TracedDesktop t(kDesk);
  t.desktop.PostMessage(1001, 0x201, 1, 200 * 65536 + 100);
  EXPECT_EQ(t.out.str(),
            "{\"op\":\"post\",\"hwnd\":1001,\"msg\":513,\"wparam\":1,\"lparam\":13107300}\n");
}

// Each case is one action and the line it must leave. Message parameters appear as unsigned 32-bit
// numbers: wParam 0x1'0000'0061 loses its high part and reads 97, lParam -1 reads 4294967295.
// Window and clipboard texts go in as Windows-1251 bytes and come out as UTF-8, so E4 E0 is
// written as "да".
TEST(TraceTest, EveryActionWritesItsLine) {
  struct Case {
    std::function<void(SimDesktop&)> act;
    const char* expected;
  };
  // Opening the process writes no line itself, so the cases that use this still end with exactly
  // one. The trace names the process by its pid, not by the handle returned here.
  auto full = [](SimDesktop& d) { return d.OpenProcess(platform::access::kAllAccess, 4242); };
  const Case cases[] = {
      {[](SimDesktop& d) { d.PostMessage2(1001, 0x100, 0x41, 0x1E0001); },
       R"({"op":"post2","hwnd":1001,"msg":256,"wparam":65,"lparam":1966081})"},
      {[](SimDesktop& d) { d.SendMessage(1001, 0x102, 0x1'0000'0061, -1); },
       R"({"op":"send","hwnd":1001,"msg":258,"wparam":97,"lparam":4294967295})"},
      {[](SimDesktop& d) {
         // The sum is -0x3FE27FFF, whose low 32 bits are 0xC01D8001, or 3223158785 in the trace.
         d.PostMessage(1001, 0x101, 0, static_cast<int64_t>(-0x3FE20000) - 0x7FFF);
       },
       R"({"op":"post","hwnd":1001,"msg":257,"wparam":0,"lparam":3223158785})"},
      {[](SimDesktop& d) { d.PostMessage(999, 0x201, 0, 0); },
       R"({"op":"post","hwnd":999,"msg":513,"wparam":0,"lparam":0,"ok":false})"},
      {[](SimDesktop& d) { d.SetCursorPos(10, -20); }, R"({"op":"cursor","x":10,"y":-20})"},
      {[](SimDesktop& d) { d.MouseEvent(2, -3, 4, 120); },
       R"({"op":"mouse","flags":2,"dx":-3,"dy":4,"data":120})"},
      {[](SimDesktop& d) { d.KeyEvent(65, 30, 2); }, R"({"op":"key","vk":65,"scan":30,"flags":2})"},
      {[&](SimDesktop& d) { d.WriteMemory(full(d), 6000000, "\x0a\x0b", 2, nullptr); },
       R"({"op":"write_memory","pid":4242,"address":6000000,"hex":"0a0b"})"},
      {[&](SimDesktop& d) { d.WriteMemory(full(d), 6000003, "\xff\x01", 2, nullptr); },
       R"({"op":"write_memory","pid":4242,"address":6000003,"hex":"ff01","ok":false,"done":1})"},
      {[](SimDesktop& d) { d.SetForegroundWindow(1001); }, R"({"op":"foreground","hwnd":1001})"},
      {[](SimDesktop& d) { d.ShowWindow(1001, 5); }, R"({"op":"show_window","hwnd":1001,"cmd":5})"},
      {[](SimDesktop& d) { d.SetWindowText(1001, "\xC3\xE5\xF0\xEE\xE9"); },
       R"({"op":"set_text","hwnd":1001,"text":"Герой"})"},
      {[](SimDesktop& d) { d.StartProcess("client.exe /x", "C:\\Games", 5); },
       R"({"op":"exec","command":"client.exe /x","folder":"C:\\Games","show":5})"},
      {[&](SimDesktop& d) { d.TerminateProcess(full(d), 3); },
       R"({"op":"terminate","pid":4242,"exit_code":3})"},
      {[](SimDesktop& d) { d.SetClipboardText("\xE4\xE0"); }, R"({"op":"clipboard","text":"да"})"},
      {[](SimDesktop& d) { d.ActivateLayout("00000419"); }, R"({"op":"layout","id":"00000419"})"},
      {[](SimDesktop& d) { d.PlaySoundFile("C:\\none.wav"); },
       R"({"op":"sound","file":"C:\\none.wav","ok":false})"},
      {[](SimDesktop& d) { d.PlayBuiltinSound(); }, R"({"op":"sound","file":""})"},
      {[](SimDesktop& d) { d.FlashWindow(1001); }, R"({"op":"flash","hwnd":1001})"},
      {[](SimDesktop& d) {
         d.RegistryWrite(platform::RegistryRoot::CurrentUser, "Software\\K", "n", "v");
       },
       R"({"op":"registry","key":"HKEY_CURRENT_USER\\Software\\K","name":"n","value":"v"})"},
  };
  for (const Case& c : cases) {
    // A fresh desktop for each case keeps earlier lines out of the count and earlier changes out
    // of the result.
    TracedDesktop t(kDesk);
    c.act(t.desktop);
    std::vector<json> lines = t.Lines();
    ASSERT_EQ(lines.size(), 1u) << c.expected << "\n" << t.out.str();
    // Parsed objects compare equal whatever the order of their fields; only the first test checks
    // the order.
    EXPECT_EQ(lines[0], json::parse(c.expected)) << t.out.str();
  }
}

// Adding an atom and taking a named lock count as silent too, though they are more than queries.
TEST(TraceTest, QueriesAndReadsLeaveNoLines) {
  TracedDesktop t(kDesk);
  SimDesktop& d = t.desktop;
  platform::Rect r;
  platform::Image img;
  char buffer[4];
  d.FindWindow("x", std::nullopt);
  d.GetWindowRect(1001, r);
  d.WindowFromPoint({1, 1});
  d.CaptureScreen({0, 0, 10, 10}, img);
  d.ScreenPixel({1, 1});
  d.GetCursorPos();
  d.GetAsyncKeyState(1);
  d.VkKeyScan('a');
  d.ReadMemory(d.OpenProcess(0x438, 4242), 6000000, buffer, 4, nullptr);
  d.RegistryRead(platform::RegistryRoot::CurrentUser, "a", "b");
  d.ClipboardText();
  d.AddAtom("a");
  auto lock = d.TryLockNamed("a");
  EXPECT_EQ(t.out.str(), "");
}

TEST(TraceTest, FileTraceIsFlushedAsEachLineIsWritten) {
  std::string path = ::testing::TempDir() + "kestrix-trace-test.jsonl";
  std::string error;
  auto writer = TraceWriter::OpenFile(path, error);
  ASSERT_NE(writer, nullptr) << error;
  // The desktop takes over the writer and keeps the file open until the test ends, so what is read
  // below got there by flushing, not by closing.
  SimDesktop d{testing::Load(kDesk), SystemClock(), std::move(writer)};
  d.FlashWindow(1001);
  std::ifstream in(path);  // read while the writer is still open
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_EQ(json::parse(line), json::parse(R"({"op":"flash","hwnd":1001})"));
  std::remove(path.c_str());
}

// The missing folder is not created: opening answers null and puts a message naming the file into
// error.
TEST(TraceTest, UncreatableTraceFileIsAnError) {
  std::string error;
  EXPECT_EQ(TraceWriter::OpenFile(::testing::TempDir() + "no-such-dir/x/trace.jsonl", error),
            nullptr);
  EXPECT_NE(error.find("trace.jsonl"), std::string::npos) << error;
}

}  // namespace
}  // namespace kestrix::sim
