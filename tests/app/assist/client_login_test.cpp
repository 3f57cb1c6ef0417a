/*
 * Runs the client start and login loops against a simulated desktop, then checks the server list's
 * parsing, formatting and file. ScriptedSession plays the button, the status line and the user's
 * pick, and its answers decide how long a loop goes on. The desktop writes a trace, from which the
 * tests count starts, terminations and clicks. Time passes on a virtual clock, so pauses can be
 * measured without being waited for. The fixtures differ in the scenario they load; the server
 * list tests use none of them.
 */
#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/assist/client_login.h"
#include "app/assist/server_list.h"
#include "app/assist/status_line.h"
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
  // The button also goes up once maxStatusReads statuses were read. That stands for the user's
  // release: down and releases stay untouched, so a test can tell it from a release by the loop.
  bool ButtonDown() override { return down && statusReads < maxStatusReads; }
  void ReleaseButton() override {
    down = false;
    ++releases;
  }
  // The fake client's memory comes first, then the scripted statuses. When the script runs out the
  // status is empty, which tells the loop neither success nor refusal, so it goes on clicking.
  std::string Status(const platform::ProcessRef& process) override {
    ++statusReads;
    // Against the fake client the status is what its memory says, as the window reads it.
    if (client) return ReadStatusLine(*client, process, kStatusAddress).value_or("");
    if (statuses.empty()) return "";
    std::string next = statuses.front();
    statuses.pop_front();
    return next;
  }
  // The second message lets the button go; without that, a client that never gets a window would
  // be started again and again.
  void ShowMessage(int message) override {
    messages.push_back(message);
    if (messages.size() >= 2) down = false;
  }
  // The button stays down here, so the loop has to end by itself after a failed start.
  void StartFailed(uint32_t errorCode) override { startError = errorCode; }
  void RestartsSpent(int refusals) override { spentAfter = refusals; }
  void BindWorkWindow(platform::Hwnd window, platform::ProcessRef process) override {
    bound.push_back(window);
    // A session without a clock records 0, as in the priority test, which does not look at times.
    boundAtMs.push_back(clock ? clock->NowMs() : 0);
    boundProcess = std::move(process);
  }
  // The first pickAfter polls find nothing: with 5, the sixth poll returns the window. While
  // picked is 0 no poll ever does.
  platform::Hwnd PickedWindow() override { return ++pickPolls > pickAfter ? picked : 0; }

  bool down = true;
  // Limits a loop that would otherwise never see its end, so a failing test finishes instead of
  // hanging.
  int maxStatusReads = 1000;
  std::deque<std::string> statuses;
  int statusReads = 0, releases = 0, pickPolls = 0, pickAfter = 0;
  platform::Hwnd picked = 0;
  std::vector<int> messages;
  std::vector<platform::Hwnd> bound;
  std::vector<uint64_t> boundAtMs;
  platform::ProcessRef boundProcess;
  uint32_t startError = 0;
  int spentAfter = 0;
  Clock* clock = nullptr;
  platform::ProcessServices* client = nullptr;
  // Must be the address where the fake client scenario puts its first pointer; 4096 leads to 8192
  // and from there to the text at 12288.
  static constexpr uint64_t kStatusAddress = 4096;
};

// The fake client: every started copy of client.exe has its status line behind two
// pointers at 4096; the first copy's login screen says "Sorry" after its second click at
// (618, 456), the second copy's says "Welcome" after the first. The running client 3000
// says "Welcome" after the second click at (615, 457), where login mode clicks.
const char* const kFakeClientScenario = R"json({
  "programs": [{"name": "client.exe", "memory": [
    {"address": 4096, "u32": [8192]}, {"address": 8192, "u32": [12288]},
    {"address": 12288, "hex": "00000000000000000000000000000000"}]}],
  "processes": [{"pid": 55, "memory": [
    {"address": 4096, "u32": [8192]}, {"address": 8192, "u32": [12288]},
    {"address": 12288, "hex": "00000000000000000000000000000000"}]}],
  "windows": [
    {"handle": 3000, "class": "Ultima Online", "pid": 55, "rect": [0, 0, 640, 480],
     "answers": [{"msg": 514, "lparam": 29950567, "after": 2, "address": 12288,
                  "text": "Welcome back\u0000"}]},
    {"handle": 2000, "class": "Ultima Online", "pid": 10000, "rect": [0, 0, 640, 480],
     "answers": [{"msg": 514, "lparam": 29885034, "after": 2, "address": 12288,
                  "text": "Sorry, full\u0000"}]},
    {"handle": 2001, "class": "Ultima Online", "pid": 10001, "rect": [0, 0, 640, 480],
     "answers": [{"msg": 514, "lparam": 29885034, "address": 12288,
                  "text": "Welcome to it\u0000"}]}]
})json";

// Five clients that each get a window, for a server that keeps refusing.
const char* const kRefusingScenario = R"json({
  "windows": [
    {"handle": 2000, "class": "Ultima Online", "pid": 10000, "rect": [0, 0, 640, 480]},
    {"handle": 2001, "class": "Ultima Online", "pid": 10001, "rect": [0, 0, 640, 480]},
    {"handle": 2002, "class": "Ultima Online", "pid": 10002, "rect": [0, 0, 640, 480]},
    {"handle": 2003, "class": "Ultima Online", "pid": 10003, "rect": [0, 0, 640, 480]},
    {"handle": 2004, "class": "Ultima Online", "pid": 10004, "rect": [0, 0, 640, 480]},
    {"handle": 2005, "class": "Ultima Online", "pid": 10005, "rect": [0, 0, 640, 480]}]
})json";

class ClientLoginTest : public ::testing::Test {
 protected:
  // The scenario is a constructor argument because the desktop is built from it in the initializer
  // list, before a derived fixture's own code runs.
  explicit ClientLoginTest(const char* scenario = kStartScenario)
      : desktop(Load(scenario), clock, std::make_unique<sim::TraceWriter>(trace)) {
    session.clock = &clock;
  }

  static sim::Scenario Load(const char* scenario) {
    auto result = sim::ParseScenario(scenario);
    EXPECT_TRUE(result.ok) << result.error;
    return result.scenario;
  }
  // Returns the trace lines that contain the part, in the order they were written.
  Lines TraceWith(const std::string& part) const {
    Lines lines;
    std::istringstream in(trace.str());
    for (std::string line; std::getline(in, line);) {
      if (line.find(part) != std::string::npos) lines.push_back(line);
    }
    return lines;
  }
  // The expected trace line of one posted button message. The point is packed with y in the high
  // word: (618, 456) gives 456 * 65536 + 618 = 29885034, the lparam the fake client scenario waits
  // for.
  static std::string Click(platform::Hwnd window, int msg, int x, int y) {
    return "{\"op\":\"post\",\"hwnd\":" + std::to_string(window) +
           ",\"msg\":" + std::to_string(msg) +
           ",\"wparam\":0,\"lparam\":" + std::to_string(y << 16 | x) + "}";
  }

  // The clock and the trace must be declared before the desktop that is built from them, so that
  // they also outlive it.
  VirtualClock clock;
  std::ostringstream trace;
  sim::SimDesktop desktop;
  ScriptedSession session;
};

TEST_F(ClientLoginTest, StartOnlyStartsTheClientAndPopsTheButtonWithoutAClick) {
  RunClientStart(desktop, {.program = "C:\\UO\\client.exe", .minimized = true, .startOnly = true},
                 session);
  // The program is quoted in the command so that blanks in its path do not split it, and its
  // folder is passed as the working folder. The show value 7 is the minimized start that does not
  // take the focus.
  EXPECT_EQ(TraceWith("\"exec\""),
            Lines{"{\"op\":\"exec\",\"command\":\"\\\"C:\\\\UO\\\\client.exe\\\"\",\"folder\":"
                  "\"C:\\\\UO\",\"show\":7}"});
  EXPECT_EQ(session.bound, std::vector<platform::Hwnd>{2000});
  // Start only releases the button itself, without reading a status first.
  EXPECT_EQ(session.releases, 1);
  EXPECT_TRUE(TraceWith("\"post\"").empty());
}

TEST_F(ClientLoginTest, ARefusingServerGetsAFreshClientUntilOneLogsIn) {
  // "Connecting..." keeps the loop going, "Sorry" ends client 10000 and starts 10001, and
  // "Welcome" ends the loop. The fourth status must stay unread, hence three reads.
  session.statuses = {"Connecting...", "Sorry, full", "Welcome to the", "never read"};
  RunClientStart(desktop, {.program = "client.exe"}, session);
  EXPECT_EQ(TraceWith("\"exec\"").size(), 2u);
  EXPECT_EQ(TraceWith("\"terminate\""),
            Lines{"{\"op\":\"terminate\",\"pid\":10000,\"exit_code\":1}"});
  // Every new client becomes the work window, so scripts follow the restart from 2000 to 2001.
  EXPECT_EQ(session.bound, (std::vector<platform::Hwnd>{2000, 2001}));
  EXPECT_EQ(session.statusReads, 3);
  EXPECT_EQ(session.releases, 1);
  // Each status read is followed by the click that moves the screens on.
  EXPECT_EQ(TraceWith("\"msg\":513").size(), 3u);
  EXPECT_EQ(TraceWith(Click(2001, 514, 618, 456)).size(), 1u);
}

class ClientRestartTest : public ClientLoginTest {
 protected:
  ClientRestartTest() : ClientLoginTest(kRefusingScenario) {}
};

TEST_F(ClientRestartTest, RestartsWaitLongerEachTimeAndStopWithAMessage) {
  // More refusals than the loop may take, so it ends at its own limit and not because the statuses
  // ran out.
  session.statuses = std::deque<std::string>(10, "Sorry, no room");
  RunClientStart(desktop, {.program = "client.exe"}, session);
  EXPECT_EQ(session.spentAfter, kMostRefusals);
  // The last refused client is ended too, but no other is started. The scenario has a window ready
  // for one more, so the stop comes from the limit.
  EXPECT_EQ(TraceWith("\"exec\"").size(), static_cast<size_t>(kMostRefusals));
  EXPECT_EQ(TraceWith("\"terminate\"").size(), static_cast<size_t>(kMostRefusals));
  EXPECT_TRUE(TraceWith("\"ok\":false").empty());  // the client's handle may end it
  // Giving up is reported through RestartsSpent and not as a release, which would look like a
  // login.
  EXPECT_EQ(session.releases, 0);
  // Each client gets one round of 350 ms before its refusal is seen; the rest between two
  // starts is the pause, doubled every time.
  std::vector<uint64_t> pauses;
  // Starts at 1 because a pause lies between two bindings. Bindings 2350 ms apart, for example,
  // give a pause of 2000.
  for (size_t i = 1; i < session.boundAtMs.size(); ++i) {
    pauses.push_back(session.boundAtMs[i] - session.boundAtMs[i - 1] - 350);
  }
  EXPECT_EQ(pauses, (std::vector<uint64_t>{2000, 4000, 8000, 16000}));
  ASSERT_TRUE(session.boundProcess);
  // The process handle handed to the session must be opened with fewer rights than full access,
  // yet with enough to end the client, as the terminations above show.
  EXPECT_NE(session.boundProcess->Access(), platform::access::kAllAccess);
}

TEST_F(ClientRestartTest, AReleaseDuringThePauseStartsNoOtherClient) {
  session.statuses = {"Sorry"};
  session.maxStatusReads = 1;  // the button goes up once the refusal was read
  RunClientStart(desktop, {.program = "client.exe"}, session);
  EXPECT_EQ(TraceWith("\"exec\"").size(), 1u);
  EXPECT_EQ(session.spentAfter, 0);
  // The time must stay below one round plus the first pause: the pause has to notice the release
  // and break off, not run to its end and check the button then.
  EXPECT_LT(clock.NowMs(), 350u + kFirstRestartPauseMs);
}

class FakeClientTest : public ClientLoginTest {
 protected:
  // The desktop serves as the session's process services too, so statuses come from the memory
  // that the simulated clicks change. The base class has built both by the time this body runs.
  FakeClientTest() : ClientLoginTest(kFakeClientScenario) { session.client = &desktop; }
};

TEST_F(FakeClientTest, ARefusalReadFromTheClientGetsAFreshOneThatLogsIn) {
  RunClientStart(desktop, {.program = "C:\\UO\\client.exe"}, session);
  EXPECT_EQ(session.bound, (std::vector<platform::Hwnd>{2000, 2001}));
  EXPECT_EQ(TraceWith("\"terminate\""),
            Lines{"{\"op\":\"terminate\",\"pid\":10000,\"exit_code\":1}"});
  // Three rounds for the first copy (the refusal shows after its second click), two for
  // the second; then the button pops up.
  EXPECT_EQ(TraceWith(Click(2000, 514, 618, 456)).size(), 3u);
  EXPECT_EQ(TraceWith(Click(2001, 514, 618, 456)).size(), 2u);
  EXPECT_EQ(session.releases, 1);
  EXPECT_EQ(session.spentAfter, 0);
}

TEST_F(FakeClientTest, LoginModeClicksARunningClientUntilItSaysWelcome) {
  session.picked = 3000;
  RunClientLogin(desktop, session);
  // Here a round clicks first and reads afterwards, so the "Welcome" that follows the second click
  // is seen by the second read, without a third click.
  EXPECT_EQ(session.statusReads, 2);
  EXPECT_EQ(TraceWith(Click(3000, 514, 615, 457)).size(), 2u);
  EXPECT_EQ(session.releases, 1);
}

// The bar's middle setting, 2, makes no call at all, so the client keeps the priority it started
// with; 1 and 3 set -2 and 2.
TEST_F(ClientLoginTest, ThePriorityBarSetsTheStartedClientsMainThread) {
  const struct {
    int setting;
    Lines traced;
  } cases[] = {
      {1, {"{\"op\":\"main_thread_priority\",\"pid\":10000,\"priority\":-2}"}},
      {2, {}},
      {3, {"{\"op\":\"main_thread_priority\",\"pid\":10000,\"priority\":2}"}},
  };
  for (const auto& c : cases) {
    std::ostringstream caseTrace;
    // A fresh desktop for each case starts its pids at 10000 again and keeps the traces apart.
    sim::SimDesktop fresh(Load(kStartScenario), clock,
                          std::make_unique<sim::TraceWriter>(caseTrace));
    ScriptedSession start;
    RunClientStart(fresh, {.program = "client.exe", .startOnly = true, .priority = c.setting},
                   start);
    Lines traced;
    std::istringstream in(caseTrace.str());
    for (std::string line; std::getline(in, line);) {
      if (line.find("priority") != std::string::npos) traced.push_back(line);
    }
    EXPECT_EQ(traced, c.traced) << "setting " << c.setting;
  }
}

TEST_F(ClientLoginTest, EverySixteenthRoundClicksTheOtherButtonToo) {
  // With 17 rounds the extra click must come just once; if it also came in the first round, there
  // would be two. The usual click is not left out in that round, so it still counts 17.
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
  // Exit code 2 marks a client ended for want of a window; a refused one is ended with 1.
  EXPECT_TRUE(TraceWith("\"exit_code\":2").size() == 2u);
  EXPECT_TRUE(session.bound.empty());
}

// A start that fails is still traced. One "exec" line therefore shows that the loop did not try
// again, though the session left the button down.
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
  // One round clicks, presses and releases Escape (key 27) and clicks again. The whole list is
  // compared, so the order counts as much as the messages.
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

// With the button already up the loop must return before it posts anything, and must not release
// the button a second time.
TEST_F(ClientLoginTest, LoginModeReleasedBeforeAPickDoesNothing) {
  session.down = false;
  RunClientLogin(desktop, session);
  EXPECT_TRUE(trace.str().empty());
  EXPECT_EQ(session.releases, 0);
}

// A leading ";" before a server entry makes it inactive but keeps it in the list, while other
// comment lines are dropped. So are an entry whose port is no number and lines with another key.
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
  // The row with the port "x" is left out on writing, so reading back gives the first two rows
  // only. An empty comment leaves no "//" behind.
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
  // The folder exists but has no file yet, which is told apart from having no path at all.
  EXPECT_EQ(ReadServerList(folderText).message, kConfigMissingMessage);
  EXPECT_EQ(WriteServerList("", {}), kNoClientPathOnSaveMessage);
  ASSERT_EQ(WriteServerList(folderText, {{true, "a.example", "7775", ""}}), 0);
  const ServerListRead read = ReadServerList(folderText);
  EXPECT_EQ(read.message, 0);
  EXPECT_EQ(read.rows, (std::vector<ServerLine>{{true, "a.example", "7775", ""}}));
  // Writing does not create missing folders; it reports the failure.
  EXPECT_EQ(WriteServerList((folder / "missing" / "deeper").string(), {}),
            kConfigNotWrittenMessage);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace kestrix::assist
