// File masks, the folder listing and dir on a real temporary folder tree (with a folder
// link that leads back up), and fileexists, filegetattr and filegetdate with their
// errorlevels.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "../engine/engine_harness.h"
#include "base/local_time_text.h"
#include "base/words.h"
#include "engine/stores.h"
#include "values/dir_command.h"
#include "values/directory_listing.h"
#include "values/match_mask.h"

namespace kestrix::testing {
namespace {

namespace fs = std::filesystem;

// Masks are matched directly against names, and the other tests work on a small folder tree built
// anew for each test. ListingTest calls ListDirectory on that tree and checks the rows column by
// column. DirCommandTest inherits the tree and goes through script lines instead: Run starts a
// script, the replaced say command appends what it sees to dumps, and Run returns dumps once the
// engine is idle. Since dumps is shared by the tests, SetUp empties it before each script.
struct MaskCase {
  std::string mask;
  std::string name;
  bool matches;
};

TEST(MatchMaskTest, IncludeAndExcludeMasks) {
  const std::vector<MaskCase> cases = {
      {"*.ini;*.wav", "a.ini", true},
      {"*.ini;*.wav", "b.WAV", true},
      {"*.ini;*.wav", "c.txt", false},
      {"*.*|*.exe", "c.exe", false},
      {"*.*|*.exe", "c.exe.bak", true},
      {"*.mp3;*.wav|?.*;??.*", "ab.mp3", false},
      {"*.mp3;*.wav|?.*;??.*", "abc.mp3", true},
      {"*.*", "readme", true},
      {"*.", "readme", true},
      {"*.*", ".profile", true},
      {"|*.tmp", "notes", true},
      {"|*.tmp", "x.TMP", false},
      {";;", "x", false},
      {"a*b*c.txt", "aXXbYYc.txt", true},
      {"a*b*c.txt", "aXXbYY.txt", false},
      {"a*b*c", "aXXbYYc", false},  // compared as "AXXBYYC."
      {"*a*a*a*a*a*b", std::string(60, 'a'), false},
      {"?.txt", "ab.txt", false},
      {"\xC0*", "\xE0\xE1.txt", true},  // Cyrillic letters compare ignoring case too
  };
  for (const MaskCase& c : cases) {
    EXPECT_EQ(Matches(tMatchMaskList(c.mask), c.name), c.matches) << c.mask << " " << c.name;
  }
  tMatchMaskList exact("*.TXT");
  // The flag is set after the mask list was built and still governs the matches that follow.
  exact.caseSensitive = true;
  EXPECT_FALSE(Matches(exact, "a.txt"));
  EXPECT_TRUE(Matches(exact, "a.TXT"));
}

// root/ .hidden.ini, B.TXT, a.txt, noext, loop -> root, sub/ (c.txt, d.exe, up -> sub,
// deeper/ (e.txt))
class ListingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test's name is part of the folder name, so tests running at the same time in separate
    // processes do not delete each other's tree. Removing the folder first clears what an aborted
    // run left behind.
    root = fs::temp_directory_path() / (std::string("kestrix_listing_") + info->name());
    fs::remove_all(root);
    fs::create_directories(root / "sub" / "deeper");
    for (const char* name :
         {".hidden.ini", "B.TXT", "a.txt", "noext", "sub/c.txt", "sub/d.exe", "sub/deeper/e.txt"}) {
      // Each file contains its own relative path, which fixes its size: sub/deeper/e.txt is 16
      // characters long, the 16 expected in the size column.
      std::ofstream(root / name) << name;
    }
    // Both links lead back to a folder above them, so a walk that entered links would come round
    // to the same entries again.
    fs::create_directory_symlink(root, root / "loop");
    fs::create_directory_symlink(root / "sub", root / "sub" / "up");
    // Taking away the owner's write permission is what makes a.txt show the attribute R.
    fs::permissions(root / "a.txt", fs::perms::owner_write, fs::perm_options::remove);
  }
  void TearDown() override { fs::remove_all(root); }

  std::vector<std::string> Column(const std::vector<std::vector<std::string>>& rows, size_t c) {
    // Columns are counted from 1 as in scripts, hence c - 1. A row that is too short makes at()
    // throw instead of reading past its end.
    std::vector<std::string> column;
    for (const auto& row : rows) column.push_back(row.at(c - 1));
    return column;
  }
  std::string Start() const { return root.string(); }
  std::string Under(const std::string& rel) const { return Start() + "/" + rel; }

  fs::path root;
};

TEST_F(ListingTest, ListsEveryEntryRecursivelyWithoutLoopingThroughLinks) {
  std::vector<std::vector<std::string>> rows;
  // The 11 entries are 6 in the start folder, 4 in sub and 1 in deeper; the start folder has no
  // row. Names are ordered by character code, so B.TXT precedes a.txt, and a folder's contents
  // follow it directly, before its next sibling.
  ASSERT_EQ(ListDirectory(Start(), nullptr, rows), 11u);
  EXPECT_EQ(Column(rows, 1),
            (std::vector<std::string>{Under(".hidden.ini"), Under("B.TXT"), Under("a.txt"),
                                      Under("loop"), Under("noext"), Under("sub"),
                                      Under("sub/c.txt"), Under("sub/d.exe"), Under("sub/deeper"),
                                      Under("sub/deeper/e.txt"), Under("sub/up")}));
  EXPECT_EQ(Column(rows, 9),
            (std::vector<std::string>{"0", "0", "0", "0", "0", "0", "1", "1", "1", "2", "1"}));
  EXPECT_EQ(Column(rows, 6),
            (std::vector<std::string>{"H", "", "R", "D", "", "D", "", "", "D", "", "D"}));
  // Nine fixed columns are followed by one column per folder on the way down. The deepest entry
  // lies under sub and deeper, which makes 9 + 2 = 11.
  for (const auto& row : rows) EXPECT_EQ(row.size(), 11u) << "padded to the deepest row";
  // The date and time cells are compared with themselves here, because they depend on when the
  // tree was built; they are checked against the file's real time further down.
  EXPECT_EQ(rows[9],
            (std::vector<std::string>{Under("sub/deeper/e.txt"), Under("sub/deeper/"), "e", ".txt",
                                      "16", "", rows[9][6], rows[9][7], "2", "sub", "deeper"}));
  EXPECT_EQ(rows[0][2] + "|" + rows[0][3], ".hidden|.ini");
  EXPECT_EQ(rows[4][2] + "|" + rows[4][3], "noext|");
  EXPECT_EQ(rows[5][4], "0") << "a folder's size";
  std::time_t modified = std::chrono::system_clock::to_time_t(
      fs::file_time_type::clock::to_sys(fs::last_write_time(root / "sub/deeper/e.txt")));
  EXPECT_EQ(rows[9][6] + " " + rows[9][7], LocalDateText(modified) + " " + LocalTimeText(modified));
  EXPECT_EQ(rows[2][9], "") << "entries of the start folder name no folders";
}

TEST_F(ListingTest, MasksChooseTheRowsButEveryFolderIsSearched) {
  std::vector<std::vector<std::string>> rows;
  tMatchMaskList txt("*.txt");
  ASSERT_EQ(ListDirectory(Start() + "\\", &txt, rows), 4u) << "backslashes separate folders";
  EXPECT_EQ(Column(rows, 1),
            (std::vector<std::string>{Under("B.TXT"), Under("a.txt"), Under("sub/c.txt"),
                                      Under("sub/deeper/e.txt")}));
  rows.clear();
  // The exclusions remove d.exe and .hidden.ini, which leaves 9 of the 11 entries. Folders and
  // links count as rows too, as their names pass *.* without having a dot.
  tMatchMaskList excluding("*.*|*.exe;.*");
  ListDirectory(Start(), &excluding, rows);
  EXPECT_EQ(Column(rows, 3),
            (std::vector<std::string>{"B", "a", "loop", "noext", "sub", "c", "deeper", "e", "up"}));
}

TEST_F(ListingTest, AStopEndsTheWalk) {
  // The flag is already set when the walk begins, so not even the first entry may be returned.
  std::atomic<bool> stop{true};
  std::vector<std::vector<std::string>> rows;
  EXPECT_EQ(ListDirectory(Start(), nullptr, rows, &stop), 0u);
}

// dir and the file functions through the runner.
std::mutex dumpMutex;
std::vector<std::string> dumps;

// "say %a" records rows x cols and column 1 of each row; "say TEXT" any other text,
// evaluated.
void Dump(TScanThread& runner) {
  std::string word = RawWord(runner.ScannedLine, 1).text;
  std::string text;
  // The raw word is examined because the array's name is needed, not its value. A bracket anywhere
  // in the rest of the line means an element or row reference, which is left to the evaluator.
  if (word.starts_with('%') &&
      RawWord(runner.ScannedLine, -1).text.find('[') == std::string::npos) {
    std::string name = word.substr(1);
    auto size = GetArraySize(runner, name);
    text = size ? std::to_string(size->rows) + "x" + std::to_string(size->cols) : "none";
    // The size is empty for an array that does not exist, so it is tested before rows is read. An
    // existing array without rows gives 0x0 and not none.
    for (size_t r = 1; size && r <= size->rows; ++r) {
      text += "|" + ReadArrayElement(runner, name, r, 1);
    }
  } else {
    text = runner.env().evaluator.EvalWord(runner, runner.ScannedLine, -1);
  }
  // The lock is taken only after the text is complete, so no evaluation runs while it is held.
  std::lock_guard lock(dumpMutex);
  dumps.push_back(text);
}

class DirCommandTest : public ListingTest {
 protected:
  void SetUp() override {
    ListingTest::SetUp();
    RegisterDirCommand(h.commands);
    // The replacement must be in the command table before Run starts a script, or say would not
    // reach dumps.
    h.commands[static_cast<size_t>(CommandIndex("say"))] = Dump;
    std::lock_guard lock(dumpMutex);
    dumps.clear();
  }
  std::vector<std::string> Run(std::vector<std::string> lines) {
    lines.push_back("end_script");
    // EXPECT is used because the ASSERT macros need a function returning void. After a failure the
    // lines recorded so far are still returned.
    EXPECT_TRUE(h.Start(std::move(lines)));
    EXPECT_TRUE(h.WaitIdle());
    std::lock_guard lock(dumpMutex);
    return dumps;
  }
  EngineHarness h;
};

TEST_F(DirCommandTest, DirFillsExactlyTheListedRowsAndCountsThemInErrorlevel) {
  // The array starts with 30 rows and 12 columns. Two files match, so the rows shrink to 2, while
  // the 12 columns stay although these paths fill only 10. A search without a hit leaves 0x0.
  std::vector<std::string> out =
      Run({"set %F[30 12] old", "dir (%F " + Start() + "\\sub *.txt)", "say errorlevel", "say %f",
           "dir (%f " + Start() + " *.nothing)", "say errorlevel", "say %f"});
  EXPECT_EQ(out,
            (std::vector<std::string>{
                "2", "2x12|" + Under("sub/c.txt") + "|" + Under("sub/deeper/e.txt"), "0", "0x0"}));
}

TEST_F(DirCommandTest, DirWithoutAStartGivesTheCurrentFolder) {
  // The current folder goes into row 1, column 4. The array is cut from 3 by 6 to 1 by 4, and the
  // x already in its first cell survives.
  std::vector<std::string> out =
      Run({"set %g[3 6] y", "set %g[1 1] x", "dir (%g)", "say %g[1 4]", "say %g[1 1]", "say %g"});
  EXPECT_EQ(out, (std::vector<std::string>{fs::current_path().string(), "x", "1x4|x"}));
}

TEST_F(DirCommandTest, DirLogsTheArraySize) {
  Run({"log on", "dir (%f " + Start() + " *.exe)", "dir (%f " + Start() + " *.none)"});
  EXPECT_EQ(h.host.Texts("log"),
            (std::vector<std::string>{"Array Size = 1  x  10", "Array Size = 0"}));
}

TEST_F(DirCommandTest, FileFunctionsAnswerAndSetErrorlevel) {
  // errorlevel is substituted before the file functions within one line, so each result
  // and its errorlevel are said on lines of their own.
  std::vector<std::string> lines;
  // Each call yields two results, its value and then its errorlevel. A missing file gives
  // errorlevel 2 and a missing folder on the way 3, while fileexists on an existing folder answers
  // 0 with errorlevel 0.
  for (const std::string& call :
       {"fileexists (" + Under("B.TXT") + ")", "fileexists (\"" + Under("missing file") + "\")",
        "fileexists (" + Under("nofolder/x") + ")", "fileexists (" + Under("sub") + ")",
        "filegetattr (" + Under("a.txt") + ")", "filegetattr (" + Under(".hidden.ini") + ")",
        "filegetattr (" + Under("missing") + ")", "filegetdate (" + Under("missing") + ")",
        "filegetdate (" + Under("noext") + ")"}) {
    lines.push_back("say " + call);
    lines.push_back("say errorlevel");
  }
  // Logging is turned on only for the last call, so the failures before it leave no line and
  // exactly one is expected.
  lines.push_back("log on");
  lines.push_back("say fileexists (" + Under("missing") + ")");
  std::vector<std::string> out = Run(lines);
  std::time_t modified = std::chrono::system_clock::to_time_t(
      fs::file_time_type::clock::to_sys(fs::last_write_time(root / "noext")));
  EXPECT_EQ(out, (std::vector<std::string>{
                     "1", "0", "0", "2", "0", "3", "0", "0", "R", "0", "H", "0", "", "2", "", "2",
                     LocalDateText(modified) + " " + LocalTimeText(modified), "0", "0"}));
  EXPECT_EQ(h.host.Texts("log"), std::vector<std::string>{"There is no such file."});
}

}  // namespace
}  // namespace kestrix::testing
