#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/assist/client_login.h"
#include "app/assist/server_list.h"
#include "base/clock.h"
#include "platform/sim/sim_desktop.h"

namespace kestrix::assist {
namespace {

using Lines = std::vector<std::string>;

// Started programs get pids from 10000 up; the scenario gives the first two a window
// each (handles 2000 and 2001), and 3000 is a client that already runs.
const char* const kStartScenario = R"json({
  "windows": [
    {"handle": 2000, "class": "Ultima Online", "pid": 10000, "rect": [0, 0, 640, 480]},
    {"handle": 2001, "class": "Ultima Online", "pid": 10001, "rect": [0, 0, 640, 480]},
    {"handle": 3000, "class": "Ultima Online", "pid": 55, "rect": [0, 0, 640, 480]}],
  "processes": [{"pid": 55}]
})json";

// A window behind the threads that answers from a script of statuses and keeps a record.
class ScriptedSession : public LoginSession {
 public:
  bool ButtonDown() override { return down && statusReads < maxStatusReads; }
  void ReleaseButton() override {
    down = false;
    ++releases;
  }
  std::string Status(const platform::ProcessRef&) override {
    ++statusReads;
    if (statuses.empty()) return "";
    std::string next = statuses.front();
    statuses.pop_front();
    return next;
  }
  void ShowMessage(int message) override {
    messages.push_back(message);
    if (messages.size() >= 2) down = false;
  }
  void StartFailed(uint32_t errorCode) override { startError = errorCode; }
  void BindWorkWindow(platform::Hwnd window, platform::ProcessRef) override {
    bound.push_back(window);
  }
  platform::Hwnd PickedWindow() override { return ++pickPolls > pickAfter ? picked : 0; }

  bool down = true;
  int maxStatusReads = 1000;
  std::deque<std::string> statuses;
  int statusReads = 0, releases = 0, pickPolls = 0, pickAfter = 0;
  platform::Hwnd picked = 0;
  std::vector<int> messages;
  std::vector<platform::Hwnd> bound;
  uint32_t startError = 0;
};

class ClientLoginTest : public ::testing::Test {
 protected:
  ClientLoginTest() : desktop(Load(), clock, std::make_unique<sim::TraceWriter>(trace)) {}

  static sim::Scenario Load() {
    auto result = sim::ParseScenario(kStartScenario);
    EXPECT_TRUE(result.ok) << result.error;
    return result.scenario;
  }
  Lines TraceWith(const std::string& part) const {
    Lines lines;
    std::istringstream in(trace.str());
    for (std::string line; std::getline(in, line);) {
      if (line.find(part) != std::string::npos) lines.push_back(line);
    }
    return lines;
  }
  static std::string Click(platform::Hwnd window, int msg, int x, int y) {
    return "{\"op\":\"post\",\"hwnd\":" + std::to_string(window) +
           ",\"msg\":" + std::to_string(msg) +
           ",\"wparam\":0,\"lparam\":" + std::to_string(y << 16 | x) + "}";
  }

  VirtualClock clock;
  std::ostringstream trace;
  sim::SimDesktop desktop;
  ScriptedSession session;
};

TEST_F(ClientLoginTest, StartOnlyStartsTheClientAndPopsTheButtonWithoutAClick) {
  RunClientStart(desktop, {.program = "C:\\UO\\client.exe", .minimized = true, .startOnly = true},
                 session);
  EXPECT_EQ(TraceWith("\"exec\""),
            Lines{"{\"op\":\"exec\",\"command\":\"\\\"C:\\\\UO\\\\client.exe\\\"\",\"folder\":"
                  "\"C:\\\\UO\",\"show\":7}"});
  EXPECT_EQ(session.bound, std::vector<platform::Hwnd>{2000});
  EXPECT_EQ(session.releases, 1);
  EXPECT_TRUE(TraceWith("\"post\"").empty());
}

TEST_F(ClientLoginTest, ARefusingServerGetsAFreshClientUntilOneLogsIn) {
  session.statuses = {"Connecting...", "Sorry, full", "Welcome to the", "never read"};
  RunClientStart(desktop, {.program = "client.exe"}, session);
  EXPECT_EQ(TraceWith("\"exec\"").size(), 2u);
  EXPECT_EQ(TraceWith("\"terminate\""),
            Lines{"{\"op\":\"terminate\",\"pid\":10000,\"exit_code\":1}"});
  EXPECT_EQ(session.bound, (std::vector<platform::Hwnd>{2000, 2001}));
  EXPECT_EQ(session.statusReads, 3);
  EXPECT_EQ(session.releases, 1);
  // Each status read is followed by the click that moves the screens on.
  EXPECT_EQ(TraceWith("\"msg\":513").size(), 3u);
  EXPECT_EQ(TraceWith(Click(2001, 514, 618, 456)).size(), 1u);
}

TEST_F(ClientLoginTest, EverySixteenthRoundClicksTheOtherButtonToo) {
  session.maxStatusReads = 17;
  RunClientStart(desktop, {.program = "client.exe"}, session);
  EXPECT_EQ(TraceWith(Click(2000, 513, 321, 313)).size(), 1u);
  EXPECT_EQ(TraceWith(Click(2000, 513, 618, 456)).size(), 17u);
  EXPECT_EQ(session.releases, 0);  // the user's release ends it, not a login
}

TEST_F(ClientLoginTest, AClientWithoutAWindowIsEndedAndStartedAgain) {
  // Started processes after the first two have no window in the scenario.
  desktop.StartProcess("other.exe", "", 5);
  desktop.StartProcess("other.exe", "", 5);
  RunClientStart(desktop, {.program = "client.exe"}, session);
  EXPECT_EQ(session.messages,
            (std::vector<int>{kClientWindowNotFoundMessage, kClientWindowNotFoundMessage}));
  EXPECT_EQ(TraceWith("\"terminate\"").size(), 2u);
  EXPECT_TRUE(TraceWith("\"exit_code\":2").size() == 2u);
  EXPECT_TRUE(session.bound.empty());
}

TEST_F(ClientLoginTest, AStartThatFailsEndsTheModeWithTheSystemsError) {
  RunClientStart(desktop, {.program = ""}, session);
  EXPECT_EQ(session.startError, 2u);
  EXPECT_EQ(TraceWith("\"exec\"").size(), 1u);
}

TEST_F(ClientLoginTest, LoginModeWaitsForThePickThenClicksUntilWelcome) {
  session.picked = 3000;
  session.pickAfter = 5;
  session.statuses = {"", "Welcome"};
  RunClientLogin(desktop, session);
  const std::string key = "{\"op\":\"post\",\"hwnd\":3000,";
  const Lines oneRound = {Click(3000, 513, 385, 399),
                          Click(3000, 514, 385, 399),
                          key + "\"msg\":256,\"wparam\":27,\"lparam\":0}",
                          key + "\"msg\":257,\"wparam\":27,\"lparam\":3221225472}",
                          Click(3000, 513, 615, 457),
                          Click(3000, 514, 615, 457)};
  Lines twoRounds = oneRound;
  twoRounds.insert(twoRounds.end(), oneRound.begin(), oneRound.end());
  EXPECT_EQ(TraceWith("\"post\""), twoRounds);
  EXPECT_EQ(session.releases, 1);
}

TEST_F(ClientLoginTest, LoginModeReleasedBeforeAPickDoesNothing) {
  session.down = false;
  RunClientLogin(desktop, session);
  EXPECT_TRUE(trace.str().empty());
  EXPECT_EQ(session.releases, 0);
}

TEST(ServerListTest, LinesAreListedActiveOrNotWithTheirComments) {
  const std::string file =
      "; comment line\r\n"
      "LoginServer=login.example.net,7775 //Main shard\r\n"
      ";LoginServer=127.0.0.1,2593\r\n"
      "loginserver=10.0.0.2,port\r\n"
      "Other=1\r\n";
  EXPECT_EQ(ParseServerList(file),
            (std::vector<ServerLine>{{true, "login.example.net", "7775", "Main shard"},
                                     {false, "127.0.0.1", "2593", ""}}));
}

TEST(ServerListTest, SavingKeepsTheServerLinesAloneAndReadsBack) {
  const std::vector<ServerLine> rows = {{true, "a.example", "7775", "Main"},
                                        {false, "127.0.0.1", "2593", ""},
                                        {true, "bad", "x", ""}};
  const std::string text = FormatServerList(rows);
  EXPECT_EQ(text, "LoginServer=a.example,7775 //Main\r\n;LoginServer=127.0.0.1,2593\r\n");
  EXPECT_EQ(ParseServerList(text), (std::vector<ServerLine>(rows.begin(), rows.begin() + 2)));
}

TEST(ServerListTest, TheFileInTheClientsFolderIsReadAndReplaced) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      ("kestrix-server-list-" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(folder);
  const std::string folderText = folder.string();
  EXPECT_EQ(ReadServerList("").message, kNoClientPathMessage);
  EXPECT_EQ(ReadServerList(folderText).message, kConfigMissingMessage);
  EXPECT_EQ(WriteServerList("", {}), kNoClientPathOnSaveMessage);
  ASSERT_EQ(WriteServerList(folderText, {{true, "a.example", "7775", ""}}), 0);
  const ServerListRead read = ReadServerList(folderText);
  EXPECT_EQ(read.message, 0);
  EXPECT_EQ(read.rows, (std::vector<ServerLine>{{true, "a.example", "7775", ""}}));
  EXPECT_EQ(WriteServerList((folder / "missing" / "deeper").string(), {}),
            kConfigNotWrittenMessage);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace kestrix::assist
