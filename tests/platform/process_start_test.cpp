// Real child processes started without a shell: command-line splitting, arguments,
// working folder, exit codes, failures and termination.
#include "platform/host/process_start.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/command_line.h"

namespace kestrix::posix {
namespace {

namespace fs = std::filesystem;

struct SplitCase {
  std::string line;
  std::vector<std::string> words;
};

TEST(CommandLineTest, SplitsLikeTheScriptDesktopsPrograms) {
  // A backslash is literal unless a run of them ends at a quote; then each pair gives one
  // backslash and an odd one left over makes the quote literal. So three backslashes, a quote and
  // x give one backslash, a quote and x, while two before a closing quote give one and still close
  // it. A doubled quote inside quotes gives one quote, an unclosed quote runs to the end of the
  // line, and an empty pair of quotes is still a word.
  const std::vector<SplitCase> cases = {
      {"", {}},
      {"   ", {}},
      {"tool.exe", {"tool.exe"}},
      {"  tool.exe  a\tb  ", {"tool.exe", "a", "b"}},
      {R"("C:\Program Files\x.exe" /q)", {R"(C:\Program Files\x.exe)", "/q"}},
      {R"(c:\dir\ "a b" c)", {R"(c:\dir\)", "a b", "c"}},
      {R"(p a\b\c "d\\" e)", {"p", R"(a\b\c)", R"(d\)", "e"}},
      {R"(p \"quoted\")", {"p", R"("quoted")"}},
      {R"(p \\\"x)", {"p", R"(\"x)"}},
      {R"(p "a""b")", {"p", R"(a"b)"}},
      {R"(p "unclosed arg)", {"p", "unclosed arg"}},
      {R"(p a"b c"d)", {"p", "ab cd"}},
      {R"(p "")", {"p", ""}},
  };
  for (const SplitCase& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.words) << c.line;
}

TEST(CommandLineTest, TheProgramsFolderIgnoresTheArguments) {
  EXPECT_EQ(FolderOfProgram(ProgramOfCommandLine(R"(c:\games\tool.exe /x d:\data\)")),
            R"(c:\games\)");
  EXPECT_EQ(FolderOfProgram(ProgramOfCommandLine(R"("c:\my games\t.exe" e:\x)")),
            R"(c:\my games\)");
  // A program without a separator has no folder, even though its argument has one.
  EXPECT_EQ(FolderOfProgram(ProgramOfCommandLine("tool.exe c:\\data\\file")), "");
  EXPECT_EQ(FolderOfProgram("/usr/bin/env"), "/usr/bin/");
}

class ProcessStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder = fs::temp_directory_path() / (std::string("kestrix_start_") + info->name());
    // Clears what a run that ended before its TearDown may have left, so an old report cannot be
    // read as a new one.
    fs::remove_all(folder);
    fs::create_directories(folder / "work dir");
  }
  void TearDown() override { fs::remove_all(folder); }

  // The quotes keep a build path with blanks together as one word.
  std::string Child() const { return std::string("\"") + KESTRIX_TEST_CHILD + "\""; }
  std::string Report() const { return (folder / "report.txt").string(); }
  // The child's report holds its working folder in the first line and its arguments from the third
  // line on. If no report was written, the result is empty, so callers check that before using the
  // first line.
  std::vector<std::string> ReportLines() const {
    std::ifstream in(Report());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // Starts and waits for the end; the exit code.
  uint32_t RunToEnd(const std::string& commandLine, const std::string& workFolder = "") {
    platform::StartedProcess started = starter.Start(commandLine, workFolder);
    EXPECT_TRUE(started.started) << commandLine << ": error " << started.errorCode;
    // No exit code on Linux can be 12345, as a status has only 8 bits, so a wait that left the
    // variable alone would show in the comparison.
    uint32_t code = 12345;
    EXPECT_EQ(starter.WaitForExit(started.pid, 20000, code), platform::kWaitIdle);
    return code;
  }

  fs::path folder;
  ProcessStarter starter;
};

TEST_F(ProcessStartTest, ReportsTheChildsExitCode) {
  // 0 and 255 are the two ends of what an exit status can hold.
  for (uint32_t code : {0u, 3u, 255u}) {
    EXPECT_EQ(RunToEnd(Child() + " - " + std::to_string(code)), code);
  }
}

TEST_F(ProcessStartTest, ArgumentsKeepBlanksQuotesAndBackslashes) {
  RunToEnd(Child() + " \"" + Report() + R"(" 0 plain "with blanks" \"q\" "a\\" c:\dir\)");
  std::vector<std::string> lines = ReportLines();
  // Two leading lines and the five arguments after the exit code make seven.
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.end()),
            (std::vector<std::string>{"plain", "with blanks", "\"q\"", "a\\", "c:\\dir\\"}));
}

TEST_F(ProcessStartTest, TheWorkingFolderIsTheChildsAlone) {
  // Shows that starting a child in another folder does not move this program, whose working folder
  // all its threads share.
  fs::path before = fs::current_path();
  RunToEnd(Child() + " \"" + Report() + "\" 0", (folder / "work dir").string());
  ASSERT_FALSE(ReportLines().empty());
  EXPECT_EQ(fs::path(ReportLines()[0]), fs::canonical(folder / "work dir"));
  EXPECT_EQ(fs::current_path(), before);
}

TEST_F(ProcessStartTest, BackslashesSeparateFoldersOfTheProgramAndTheWorkingFolder) {
  fs::copy_file(KESTRIX_TEST_CHILD, folder / "child");
  // On Linux a backslash is an ordinary character in a file name, so without translation this
  // would name a file that does not exist. The working folder below also ends in a backslash.
  std::string windowsStyle = folder.string() + "\\child";
  RunToEnd("\"" + windowsStyle + "\" \"" + Report() + "\" 0", folder.string() + "\\work dir\\");
  ASSERT_FALSE(ReportLines().empty());
  EXPECT_EQ(fs::path(ReportLines()[0]), fs::canonical(folder / "work dir"));
}

TEST_F(ProcessStartTest, FailedStartsCarryTheSystemsNumbers) {
  // The file exists but is created without execute permission, which gives the last case its own
  // number: 5, against 2 for a program not found or an empty line and 267 for a missing working
  // folder.
  std::ofstream(folder / "text.txt") << "no program";
  struct Case {
    std::string line;
    std::string workFolder;
    uint32_t error;
  };
  const std::vector<Case> cases = {
      {(folder / "missing-program").string(), "", 2},
      {"kestrix-no-such-program-anywhere", "", 2},
      {"", "", 2},
      {Child() + " - 0", (folder / "no such folder").string(), 267},
      {(folder / "text.txt").string(), "", 5},
  };
  for (const Case& c : cases) {
    platform::StartedProcess started = starter.Start(c.line, c.workFolder);
    EXPECT_FALSE(started.started) << c.line;
    EXPECT_EQ(started.errorCode, c.error) << c.line;
  }
}

TEST_F(ProcessStartTest, WaitsTimeOutWhileTheChildRunsAndTerminateGivesItsCode) {
  platform::StartedProcess started = starter.Start(Child() + " - wait", "");
  ASSERT_TRUE(started.started);
  uint32_t code = 0;
  // The short limit runs out while the child still runs; a timeout must leave it running and open
  // to a later wait, as the next steps use both.
  EXPECT_EQ(starter.WaitForExit(started.pid, 20, code), platform::kWaitTimeout);
  EXPECT_TRUE(starter.Terminate(started.pid, 5));
  EXPECT_EQ(starter.WaitForExit(started.pid, 20000, code), platform::kWaitIdle);
  EXPECT_EQ(code, 5u);
  // Waiting again gives the same answer; the child was reaped once.
  EXPECT_EQ(starter.WaitForExit(started.pid, 0, code), platform::kWaitIdle);
  EXPECT_EQ(code, 5u);
  // The child has been reaped, and the system may give its pid to another process, so ending it
  // again must be refused.
  EXPECT_FALSE(starter.Terminate(started.pid, 5));
}

TEST_F(ProcessStartTest, AProcessThatIsNoChildCannotBeWaitedFor) {
  uint32_t code = 0;
  EXPECT_EQ(starter.WaitForExit(1, 0, code), platform::kWaitFailed);
  // When the wait fails, the variable receives an error number instead of an exit code, so the
  // result must be checked before the code is read.
  EXPECT_EQ(code, 6u);
}

}  // namespace
}  // namespace kestrix::posix
