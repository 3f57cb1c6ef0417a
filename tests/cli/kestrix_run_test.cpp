// kestrix-run as a user runs it: a child process with its output and exit code.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "array_file_turns.h"

// Starts the kestrix-run program as a child process on small scripts written for each test, then
// checks its exit code, standard output, error output and the files it leaves. The fixture gives
// each test its own folder, and Write puts scripts and settings there. Run starts the program,
// waits for it and hands back what it printed, while the array file test spawns its two children
// itself because they must overlap. Across the tests, exit code 0 goes with a run that ended
// normally, 2 with bad arguments or files, 3 with a timeout and 4 with a script left paused.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// An exitCode of -1 means that the program could not be started or did not exit by itself. No real
// exit status can be mistaken for it, because those are 0 to 255.
struct RunResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Binary mode keeps CR LF and code page bytes as they are on disk. A file that cannot be opened
// gives an empty string and no error, so a test that reads a file the program should have written
// must also check its content.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

class KestrixRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time apart, and the test name does
    // the same for tests within one process. Without both, one test's TearDown could delete
    // another's files.
    dir_ = fs::temp_directory_path() /
           ("kestrix-run-test-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  // Runs after a failed ASSERT too, so the child's output files do not survive a failure. That is
  // why the checks print r.err or the text itself.
  void TearDown() override { fs::remove_all(dir_); }

  // Replaces a file of the same name, so a test can rewrite its settings between runs and go on
  // using the path it already holds.
  fs::path Write(const std::string& name, const std::string& content) {
    fs::path path = dir_ / name;
    // The stream is a temporary that is closed at the end of this statement, so the content is on
    // disk before a child is started to read it.
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  // Blocks until the child ends and sets no time limit of its own, so each script passed in must
  // end, pause or be stopped by --timeout.
  RunResult Run(std::vector<std::string> args) {
    fs::path out = dir_ / "stdout.txt", err = dir_ / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Output goes to files and not to pipes, so a child that prints a lot cannot block while this
    // process sits in waitpid. O_TRUNC matters when a test calls Run more than once: each result
    // then holds only its own run's text.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    args.insert(args.begin(), KESTRIX_RUN_PATH);
    std::vector<char*> argv;
    // The pointers refer into the strings of args, so args must not be changed between here and
    // the spawn. The program path had to be inserted before this loop for the same reason.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    RunResult result;
    // posix_spawn returns the error number itself, so anything but 0 is a failure. ADD_FAILURE
    // marks the test as failed but lets it go on, with the exit code still -1.
    if (posix_spawn(&pid, KESTRIX_RUN_PATH, &actions, nullptr, argv.data(), environ) != 0) {
      ADD_FAILURE() << "cannot start " << KESTRIX_RUN_PATH;
      return result;
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(pid, &status, 0);
    // WEXITSTATUS has a meaning only after a normal exit. A child ended by a signal is reported as
    // -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadFile(out);
    result.err = ReadFile(err);
    return result;
  }

  std::string Scenario() { return std::string(KESTRIX_SOURCE_DIR) + "/examples/client.json"; }

  fs::path dir_;
};

TEST_F(KestrixRunTest, MessagesOnePerLineThenExitZero) {
  // The doubled backslash puts the two characters \n into the script, and the program turns them
  // into a line break: two msg commands give three lines. The last msg stands after end_script and
  // must not appear.
  fs::path script =
      Write("hello.txt", "msg first\r\nmsg second\\nline\r\nend_script\r\nmsg never\r\n");
  RunResult r =
      Run({"--desktop", "sim:" + Scenario(), "--lang", "en", "--line-delay", "0", script.string()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "first\nsecond\nline\n");
}

// The example's client process holds a character at the default client version's
// addresses, so a player can try the client words on the simulated desktop.
TEST_F(KestrixRunTest, TheExampleClientShowsItsCharacter) {
  fs::path script = Write("char.txt", "msg name hits mana coordx coordy lastmsg\r\nend_script\r\n");
  RunResult r =
      Run({"--desktop", "sim:" + Scenario(), "--lang", "en", "--line-delay", "0", script.string()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "Hero 51 54 1500 1600 You see: a dog\n") << r.err;
}

// No --desktop is given here, and the name is expected without its folder, although the child is
// started by its full KESTRIX_RUN_PATH.
TEST_F(KestrixRunTest, ExeFileNameIsTheRunnersOwnFile) {
  fs::path script = Write("self.txt", "msg exefilename\r\nend_script\r\n");
  RunResult r = Run({"--lang", "en", "--line-delay", "0", script.string()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "kestrix-run\n");
}

TEST_F(KestrixRunTest, UnreadableDelayStopsTheScriptWithoutAnErrorStop) {
  fs::path script = Write("bad.txt", "wait 5x\r\nmsg never\r\n");
  RunResult r = Run({"--lang", "en", "--line-delay", "0", script.string()});
  // A wait that cannot be read ends the script with a message but still with exit code 0, unlike
  // the unknown command in the next test, which gives 4.
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "Wrong delay specified between lines\n");
}

TEST_F(KestrixRunTest, ScriptThatPausesItselfEndsWithFour) {
  fs::path script = Write("pause.txt", "abc\r\nend_script\r\n");
  RunResult r = Run({"--lang", "en", "--line-delay", "0", script.string()});
  EXPECT_EQ(r.exitCode, 4);
  EXPECT_EQ(r.out, "Unrecognized command: abc\n");
}

TEST_F(KestrixRunTest, HotKeyFormsSetTheirErrorlevel) {
  // Each set is followed by msg errorlevel, so the six output lines match the six attempts in
  // order: 0, 3, 4, 4, 0, 1. The last two differ only in letter case, {end} and {END}, and the
  // second is refused with 1, which shows that key names are compared without regard to case.
  fs::path script = Write("keys.txt",
                          "set hotkeystart ^{F5}\r\nmsg errorlevel\r\n"    // registered
                          "set hotkeystart {F99}\r\nmsg errorlevel\r\n"    // no such key
                          "set hotkeypause F5\r\nmsg errorlevel\r\n"       // no braces
                          "set hotkeypause @{ }\r\nmsg errorlevel\r\n"     // an empty name
                          "set hotkeypause ~@{end}\r\nmsg errorlevel\r\n"  // registered
                          "set hotkeystart ~@{END}\r\nmsg errorlevel\r\n"  // the pause key's
                          "end_script\r\n");
  RunResult r = Run({"--desktop", "sim", "--line-delay", "0", script.string()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "0\n3\n4\n4\n0\n1\n");
}

TEST_F(KestrixRunTest, TimeoutExitsThree) {
  // The wait is far longer than the timeout, so only --timeout can end this run.
  fs::path script = Write("forever.txt", "wait 1hour\r\n");
  RunResult r = Run({"--timeout", "0.3", "--line-delay", "0", script.string()});
  EXPECT_EQ(r.exitCode, 3);
}

TEST_F(KestrixRunTest, UsageAndFileErrorsExitTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {(dir_ / "missing.txt").string()},
      {},
      {"--output", "loud", "x.txt"},
      {"--lang", "xx", "x.txt"},
      {"--desktop", "sim:" + (dir_ / "no-scenario.json").string(), "x.txt"},
      {"--bogus", "1", "x.txt"},
  };
  for (const auto& args : cases) {
    RunResult r = Run(args);
    // The case without arguments has no args[0] to name in the failure text.
    EXPECT_EQ(r.exitCode, 2) << (args.empty() ? "(no args)" : args[0]);
    EXPECT_FALSE(r.err.empty());
  }
  // Run once more on its own, because only this case must also name the file in its error text.
  RunResult missing = Run({(dir_ / "missing.txt").string()});
  EXPECT_NE(missing.err.find("missing.txt"), std::string::npos) << missing.err;
}

TEST_F(KestrixRunTest, BuiltInTextsAreUtf8OnTheConsole) {
  fs::path script = Write("ru.txt", "abc\r\n");
  RunResult r = Run({"--line-delay", "0", script.string()});
  EXPECT_EQ(r.exitCode, 4);
  EXPECT_EQ(r.out, "Неопознанная команда: abc\n");
}

TEST_F(KestrixRunTest, Utf8AndCp1251ScriptsShowTheSameText) {
  // The two files differ in line ends as well as in encoding: LF alone in the UTF-8 one, CR LF in
  // the 1251 one. The six escaped bytes are the same six letters, one byte each, and both runs
  // must print them as UTF-8.
  fs::path utf8 = Write("utf8.txt", "msg Привет\nend_script\n");
  fs::path cp1251 = Write("cp1251.txt", "msg \xCF\xF0\xE8\xE2\xE5\xF2\r\nend_script\r\n");
  for (const fs::path& script : {utf8, cp1251}) {
    RunResult r = Run({"--line-delay", "0", script.string()});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "Привет\n") << script;
  }
}

TEST_F(KestrixRunTest, TraceIsValidJsonLines) {
  fs::path script = Write("trace.txt", "msg to the client\r\nend_script\r\n");
  fs::path trace = dir_ / "trace.jsonl";
  RunResult r = Run({"--desktop", "sim:" + Scenario(), "--trace", trace.string(), "--line-delay",
                     "0", script.string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::istringstream lines(ReadFile(trace));
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    nlohmann::json entry = nlohmann::json::parse(line);  // throws on a broken line
    EXPECT_TRUE(entry.contains("op")) << line;
    ++count;
  }
  // Without this count an empty or absent trace would pass, as the loop would have nothing to
  // parse.
  EXPECT_GE(count, 1) << "the message brought the client window to the front";
}

// The trace of a click and a key as docs/trace-format.md walks through them.
TEST_F(KestrixRunTest, TraceOfAClickAndAKey) {
  fs::path script = Write("click.txt", "left 100 200\r\nsend {F1}\r\nend_script\r\n");
  fs::path trace = dir_ / "trace.jsonl";
  RunResult r = Run({"--desktop", "sim:" + Scenario(), "--trace", trace.string(), "--line-delay",
                     "0", script.string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::string text = ReadFile(trace);
  // For mouse messages lparam packs y above x: 200 * 65536 + 100 = 13107300. Messages 513 and 514
  // are the left button going down and up, 256 and 257 a key going down and up, and wparam 112 is
  // F1. The key's lparam is scan code 59 * 65536 plus a repeat count of 1, which gives 3866625;
  // the key-up adds the two top bits, 3221225472, which gives 3225092097.
  for (const char* line : {
           R"({"op":"post","hwnd":1001,"msg":513,"wparam":1,"lparam":13107300})",
           R"({"op":"post","hwnd":1001,"msg":514,"wparam":1,"lparam":13107300})",
           R"({"op":"post","hwnd":1001,"msg":256,"wparam":112,"lparam":3866625})",
           R"({"op":"post","hwnd":1001,"msg":257,"wparam":112,"lparam":3225092097})",
       }) {
    // The added line break makes the match run to the end of the trace line, so an entry with
    // further fields after lparam would not pass.
    EXPECT_NE(text.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << text;
  }
  EXPECT_LT(text.find("\"msg\":513"), text.find("\"msg\":256")) << "the click comes first";
}

TEST_F(KestrixRunTest, OutputNoneShowsNothing) {
  fs::path script = Write("quiet.txt", "msg hidden\r\nend_script\r\n");
  RunResult r = Run({"--output", "none", "--line-delay", "0", script.string()});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
}

// Two runs at once save their own table to one file over and over and read it back: each
// read must be one whole table, which needs the file turn to hold across processes (both
// write the same temporary file next to the target).
TEST_F(KestrixRunTest, TwoRunsTakeTurnsOnOneArrayFile) {
  const kestrix::testing::ArrayFileTurns turns{{300, 400}, 150};
  std::vector<pid_t> pids;
  // Both children are started before either is waited for. Waiting inside this loop would run them
  // one after the other, and they would never compete for the file.
  for (int i = 0; i < 2; ++i) {
    std::string path = Write(std::string(turns.kMarks[i]) + ".txt", turns.Script(i)).string();
    std::vector<std::string> args = {KESTRIX_RUN_PATH, "--line-delay", "0",
                                     "--output",       "none",         path};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir_.c_str());  // bare names: dir_/Scripts
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, KESTRIX_RUN_PATH, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    pids.push_back(pid);
  }
  for (pid_t pid : pids) {
    int status = 0;
    waitpid(pid, &status, 0);
    // The raw status is printed, so a child ended by a signal can be told from one that returned
    // an error code.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  const fs::path folder = dir_ / "Scripts";
  // Whichever run saved last, the file left behind must be one complete table. The copies checked
  // next cover what the runs read along the way.
  const std::string last = ReadFile(folder / "shared.txt");
  EXPECT_TRUE(turns.IsWhole(last)) << last.substr(0, 40);
  const int torn = turns.TornCopies(folder, [&](const fs::path& p) { return ReadFile(p); });
  EXPECT_EQ(torn, 0) << "reads that saw no whole table, of " << 2 * turns.rounds;
}

TEST_F(KestrixRunTest, SettingsFileChoosesLanguageAndOptions) {
  fs::path script = Write("unknown.txt", "abc\r\nmsg after\r\nend_script\r\n");
  fs::path ini = Write("kestrix.ini",
                       "[Kestrix]\r\nLanguage=4\r\nSaveOnExit=yes\r\n[Script]\r\n"
                       "ScriptDelayDef=0\r\n");
  // No --line-delay here: the settings file supplies the zero delay through ScriptDelayDef. The
  // bad SaveOnExit value is reported on the error output but does not stop the run, and Language=4
  // still takes effect.
  RunResult r = Run({"--settings", ini.string(), script.string()});
  EXPECT_EQ(r.exitCode, 4);
  EXPECT_EQ(r.out, "Unrecognized command: abc\n");
  EXPECT_NE(r.err.find("SaveOnExit=yes is not 0 or 1"), std::string::npos) << r.err;
  Write("kestrix.ini", "[Kestrix]\r\nLanguage=0\r\n[Script]\r\nScriptDelayDef=0\r\n");
  r = Run({"--settings", ini.string(), script.string()});
  EXPECT_EQ(r.out, "Неопознанная команда: abc\n");  // the built-in texts stay

  // With StopUnknownCommand=0 the unknown command neither pauses the script nor prints its
  // message, so "after" is the whole output and the exit code is 0. This file has no
  // ScriptDelayDef, hence the --line-delay argument.
  Write("kestrix.ini", "[Kestrix]\r\nLanguage=4\r\nStopUnknownCommand=0\r\n");
  r = Run({"--settings", ini.string(), "--line-delay", "0", script.string()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "after\n");

  r = Run({"--settings", (dir_ / "none.ini").string(), script.string()});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("none.ini"), std::string::npos) << r.err;
}

// Every language prints its own words for an error stop, an unknown command and a missing
// label; German and Portuguese letters that the scripts' code page lacks are spelt out.
TEST_F(KestrixRunTest, EachLanguagePrintsItsOwnMessages) {
  struct Case {
    const char* lang;
    const char* noEndWhile;
    const char* unknown;
    const char* noLabel;
  };
  const Case cases[] = {
      {"en", "Can't find end of While 'End_While', check the script", "Unrecognized command: abc",
       "Label 'nowhere' not found, check the script"},
      {"ru", "Не могу найти конец цикла 'End_While', проверьте скрипт", "Неопознанная команда: abc",
       "Метка 'nowhere' не найдена, проверьте скрипт"},
      {"pt", "Fim do While 'End_While' nao encontrado, verifique o script",
       "Comando nao reconhecido: abc", "Rotulo 'nowhere' nao encontrado, verifique o script"},
      {"be", "Не магу знайсці канец цыкла 'End_While', праверце скрыпт",
       "Нераспазнаная каманда: abc", "Метка 'nowhere' не знойдзена, праверце скрыпт"},
      {"de", "Ende von While 'End_While' nicht gefunden, Skript pruefen", "Unbekannter Befehl: abc",
       "Marke 'nowhere' nicht gefunden, Skript pruefen"},
      {"uk", "Не можу знайти кінець циклу 'End_While', перевірте скрипт",
       "Нерозпізнана команда: abc", "Мітку 'nowhere' не знайдено, перевірте скрипт"},
  };
  const fs::path noEndWhile = Write("while.txt", "while 1 = 1\r\n");
  const fs::path unknown = Write("unknown.txt", "abc\r\n");
  const fs::path noLabel = Write("goto.txt", "goto nowhere\r\n");
  // Six languages with three scripts each make 18 runs. The whole output is compared, so an extra
  // line fails as well as a wrong word.
  for (const Case& c : cases) {
    for (const auto& [script, text] :
         {std::pair{noEndWhile, c.noEndWhile}, std::pair{unknown, c.unknown},
          std::pair{noLabel, c.noLabel}}) {
      RunResult r = Run({"--lang", c.lang, "--line-delay", "0", script.string()});
      EXPECT_EQ(r.out, std::string(text) + "\n") << c.lang << " " << script.filename();
    }
  }
}

// --log writes the window's log file: 1251, CR LF, the time first, appended to.
TEST_F(KestrixRunTest, LogFileTakesTheLinesInTheLogFormat) {
  // Four log commands give three lines, since "log mode compact" only switches the format and the
  // line after it comes without a time. The number after the file name counts script lines from
  // zero: "first" has 0 and the second line has 1.
  fs::path script = Write("farm.txt",
                          "log first\r\nlog \xEF\xF0\xE8\xE2\xE5\xF2\r\n"
                          "log mode compact\r\nlog bare\r\nend_script\r\n");
  fs::path log = Write("kestrix.log", "earlier\r\n");
  RunResult r = Run({"--desktop", "sim:" + Scenario(), "--lang", "en", "--line-delay", "0", "--log",
                     log.string(), script.string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string text = ReadFile(log);
  ASSERT_EQ(text.rfind("earlier\r\n", 0), 0u) << text;
  std::vector<std::string> lines;
  // Starts at 9, just past "earlier" (7 characters) and its CR LF (2). Each turn takes the text up
  // to the next CR LF and steps over those two characters.
  for (size_t at = 9; at < text.size();) {
    size_t end = text.find("\r\n", at);
    ASSERT_NE(end, std::string::npos) << "a line without CR LF: " << text.substr(at);
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  ASSERT_EQ(lines.size(), 3u) << text;
  const std::string time = "[0-9]{1,2}:[0-9]{2}:[0-9]{2} ";
  EXPECT_TRUE(std::regex_match(lines[0], std::regex(time + "0 \\(farm\\.txt, 0\\): first")))
      << lines[0];
  EXPECT_TRUE(std::regex_match(lines[1], std::regex(time + "0 \\(farm\\.txt, 1\\): .*")));
  EXPECT_EQ(lines[1].substr(lines[1].size() - 6), "\xEF\xF0\xE8\xE2\xE5\xF2");  // 1251
  EXPECT_EQ(lines[2], "bare");
}

TEST_F(KestrixRunTest, AnUnwritableLogFileIsReportedOnceAndTheRunGoesOn) {
  fs::path script = Write("two.txt", "log one\r\nlog two\r\nmsg done\r\nend_script\r\n");
  // A folder stands where the log file should be, so opening it for writing fails whatever rights
  // the user running the tests has.
  fs::create_directories(dir_ / "a folder");
  RunResult r = Run({"--desktop", "sim:" + Scenario(), "--lang", "en", "--line-delay", "0", "--log",
                     (dir_ / "a folder").string(), script.string()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "done\n");
  const std::string note = "Can't wrie to log file.";
  const size_t first = r.err.find(note);
  ASSERT_NE(first, std::string::npos) << r.err;
  // Two log lines fail but the note must appear once, so the search starts again just after the
  // first match and must find nothing. The text is matched letter for letter with what the program
  // prints.
  EXPECT_EQ(r.err.find(note, first + 1), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("two"), std::string::npos);
}

}  // namespace
