// save_array, load_array and init_arr run as scripts through the real runner, with the
// files checked byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "base/cp1251.h"
#include "base/message_catalog.h"
#include "base/words.h"
#include "engine/stores.h"
#include "engine_harness.h"

namespace kestrix::testing {
namespace {

namespace fs = std::filesystem;

// "say %a" records the array as "rows x cols: cell|cell/cell|cell", so that tests see
// its exact size and every cell before the script's end clears it.
std::mutex dumpMutex;
// Guarded by dumpMutex, because ConcurrentLoadsSeeWholeTables has two runners going at once. The
// list grows over a whole test and only SetUp empties it.
std::vector<std::string> dumps;

// Stands in for the "say" command. Word 1 of the scanned line is the array with its percent sign,
// which substr(1) drops, so "say %a" looks up "a".
void DumpArray(TScanThread& runner) {
  std::string name = RawWord(runner.ScannedLine, 1).text.substr(1);
  std::string text;
  // With no size to be had the recorded text stays empty, while an array of no cells gives "0x0:",
  // so the two can be told apart.
  if (auto size = GetArraySize(runner, name)) {
    text = std::to_string(size->rows) + "x" + std::to_string(size->cols) + ":";
    for (size_t r = 1; r <= size->rows; ++r) {
      for (size_t c = 1; c <= size->cols; ++c) {
        // The bar stands between cells only, so a 2x2 array of empty cells gives "2x2:|/|".
        text += ReadArrayElement(runner, name, r, c) + (c < size->cols ? "|" : "");
      }
      if (r < size->rows) text += "/";
    }
  }
  // Locked only once the text is complete, so one runner's slow walk over the cells does not hold
  // up the other.
  std::lock_guard lock(dumpMutex);
  dumps.push_back(text);
}

// Binary mode keeps each "\r\n" as two bytes. A file that cannot be opened reads as an empty
// string.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream closes at the end of the statement, so the whole file is on disk before a
// script is started. Earlier content is replaced.
void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class ArrayFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The language is shared by the whole program. The tests compare English message texts, and
    // TearDown puts the built-in language back for whatever runs next.
    MessageCatalog::SetLanguageBase(kLanguageEnglish);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    // Parameterised tests have slashes in their names, as in "Windows/SaveWindowTest", which would
    // otherwise turn into nested folders.
    std::replace(name.begin(), name.end(), '/', '_');
    folder = fs::temp_directory_path() / ("kestrix_arrays_" + name);
    // A run that broke off before TearDown may have left files here, and these would upset the
    // checks that a file does not exist.
    fs::remove_all(folder);
    fs::create_directories(folder / "Scripts");
    h.options.SetProgramFolder(folder.string());
    h.commands[static_cast<size_t>(CommandIndex("say"))] = DumpArray;
    std::lock_guard lock(dumpMutex);
    dumps.clear();
  }
  void TearDown() override {
    MessageCatalog::SetLanguageBase(kLanguageBuiltIn);
    fs::remove_all(folder);
  }

  // Runs the script to its end; the dumps ("say %a" lines) it recorded.
  std::vector<std::string> Run(std::vector<std::string> lines) {
    lines.push_back("end_script");
    EXPECT_TRUE(h.Start(std::move(lines)));
    EXPECT_TRUE(h.WaitIdle());
    std::lock_guard lock(dumpMutex);
    // A copy made under the lock, after the runner is idle. A second Run in the same test also
    // returns the dumps of the first.
    return dumps;
  }

  fs::path Script(const std::string& name) const { return folder / "Scripts" / name; }

  EngineHarness h;
  fs::path folder;
};

TEST_F(ArrayFileTest, RoundTripKeepsEmptyCellsAndCyrillicText) {
  const std::string hello = Utf8ToCp1251("Привет"), world = Utf8ToCp1251("мир");
  // Setting the far corner [3 4] first fixes the size at 3x4. The cells never set must come back
  // as empty ones.
  std::vector<std::string> dumped =
      Run({"set %a [3 4] last", "set %a [1 1] " + hello, "set %a [1 3] " + world, "set %a [3 1] 1",
           "save_array %a table.txt", "load_array %b table.txt", "say %a", "say %b"});
  // Each cell is followed by a tab, the last in its row too, so the untouched second row is four
  // tabs and a line break.
  EXPECT_EQ(ReadBytes(Script("table.txt")),
            hello + "\t\t" + world + "\t\t\r\n\t\t\t\t\r\n1\t\t\tlast\t\r\n");
  ASSERT_EQ(dumped.size(), 2u);
  EXPECT_EQ(dumped[0], "3x4:" + hello + "||" + world + "|/|||/1|||last");
  EXPECT_EQ(dumped[1], dumped[0]);
}

// A file, or a window placed far down or right, that would make an array larger than set
// allows stops the script before the cells take the memory.
TEST_F(ArrayFileTest, LoadBeyondTheArrayLimitStopsTheScript) {
  // 2100 rows of 2100 cells make 4,410,000 cells. The small file has only three, so there the
  // start row or column of 5000000 is what makes the array too large.
  std::string row;
  for (int col = 0; col < 2100; ++col) row += "x\t";
  std::string rows;
  for (int r = 0; r < 2100; ++r) rows += row + "\r\n";
  WriteBytes(Script("big.txt"), rows);
  WriteBytes(Script("small.txt"), "1\t2\t3\t\r\n");
  const char* lines[] = {"load_array %a big.txt", "load_array %a 5000000 small.txt",
                         "load_array %a 1 5000000 small.txt"};
  for (size_t i = 0; i < std::size(lines); ++i) {
    SCOPED_TRACE(lines[i]);
    Run({lines[i], "msg not reached"});
    std::vector<std::string> shown = h.host.Texts("message_box");
    // The host keeps the boxes of earlier runs, so run i must bring the total to i + 1. One more
    // box in a run would break the count.
    ASSERT_EQ(shown.size(), i + 1);
    EXPECT_NE(shown.back().find("is too large"), std::string::npos) << shown.back();
    EXPECT_TRUE(h.Runner().EndedWithError());
  }
  // The same harness still runs scripts after three that ended with an error, and the small file
  // loads at the default place.
  EXPECT_EQ(Run({"load_array %a small.txt", "say %a"}), std::vector<std::string>{"1x3:1|2|3"});
}

struct SaveCase {
  std::string line;
  std::string bytes;
};

class SaveWindowTest : public ArrayFileTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SaveWindowTest, WritesTheWindow) {
  // Each value spells its own row and column, so 23 is row 2, column 3, and the bytes saved show
  // which cells the window took.
  Run({"init_arr %a (1, 3) 11 12 13 21 22 23 31 32 33", GetParam().line});
  EXPECT_EQ(ReadBytes(Script("w.txt")), GetParam().bytes);
}

// The numbers are first row, first column, row count and column count; -1 rows means all that
// remain. "1 2 -1 1" therefore saves column 2 as 12, 22, 32. A count past the end is cut short, a
// start column past the end gives bare line breaks, and a start row past the end gives no bytes.
INSTANTIATE_TEST_SUITE_P(
    Windows, SaveWindowTest,
    ::testing::Values(
        SaveCase{"save_array %a w.txt", "11\t12\t13\t\r\n21\t22\t23\t\r\n31\t32\t33\t\r\n"},
        SaveCase{"save_array %a 2 1 1 w.txt", "21\t22\t23\t\r\n"},
        SaveCase{"save_array %a 1 2 -1 1 w.txt", "12\t\r\n22\t\r\n32\t\r\n"},
        SaveCase{"save_array %a 2 2 w.txt", "22\t23\t\r\n32\t33\t\r\n"},
        SaveCase{"save_array %a 3 1 5 w.txt append", "31\t32\t33\t\r\n"},
        SaveCase{"save_array %a 1 4 w.txt", "\r\n\r\n\r\n"}, SaveCase{"save_array %a 4 w.txt", ""},
        SaveCase{"save_array %a 1 1 -1 2 w.txt", "11\t12\t\r\n21\t22\t\r\n31\t32\t\r\n"}));

struct LoadCase {
  std::string line;
  std::string dump;
};

class LoadWindowTest : public ArrayFileTest, public ::testing::WithParamInterface<LoadCase> {};

// The file's third line lacks its closing tab, the fourth is empty and the last has no
// line break.
TEST_P(LoadWindowTest, ReadsTheWindow) {
  WriteBytes(Script("r.txt"), "a\tb\tc\t\r\nd\te\tf\t\r\ng\th\r\n\r\nlast");
  // The array already holds p and q in two rows, so the dump shows whether a load replaced the old
  // cells or kept them.
  std::vector<std::string> dumped = Run({"init_arr %b p q", GetParam().line, "say %b"});
  ASSERT_EQ(dumped.size(), 1u);
  EXPECT_EQ(dumped[0], GetParam().dump);
}

// The numbers are the target row and column, then the file's first row and column, then the row
// and column counts. A load to 1 1 replaces the array, even with nothing when file row 9 does not
// exist; other targets keep the old cells. "1 2 1 3" puts the file's column 3 beside p and q,
// giving p|c and q|f. A missing file changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Windows, LoadWindowTest,
    ::testing::Values(LoadCase{"load_array %b r.txt", "5x3:a|b|c/d|e|f/g|h|/||/last||"},
                      LoadCase{"load_array %b 1 1 2 2 1 1 r.txt", "1x1:e"},
                      LoadCase{"load_array %b 3 1 r.txt", "7x3:p||/q||/a|b|c/d|e|f/g|h|/||/last||"},
                      LoadCase{"load_array %b 1 2 1 3 r.txt", "5x2:p|c/q|f/|/|/|"},
                      LoadCase{"load_array %b 1 1 1 1 1 r.txt", "1x3:a|b|c"},
                      LoadCase{"load_array %b 1 1 9 r.txt", "0x0:"},
                      LoadCase{"load_array %b 1 1 missing.txt", "2x1:p/q"}));

TEST_F(ArrayFileTest, MissingFileIsLoggedWithItsPath) {
  Run({"set logging on", "load_array %b nothing.txt"});
  const std::string path = (folder / "Scripts" / "nothing.txt").string();
  EXPECT_EQ(h.host.Texts("log"), std::vector<std::string>{"Cannot open file " + path});
}

TEST_F(ArrayFileTest, PathWithAFolderIsUsedAsWritten) {
  fs::create_directories(folder / "Other");
  const std::string path = (folder / "Other" / "Data.txt").string();
  Run({"init_arr %a x", "save_array %a " + path});
  EXPECT_EQ(ReadBytes(path), "x\t\r\n");
  EXPECT_FALSE(fs::exists(Script("Data.txt")));
}

// Saving an array that was never set must neither empty an existing file nor create a new one.
TEST_F(ArrayFileTest, MisspeltArrayLeavesTheFileAlone) {
  WriteBytes(Script("keep.txt"), "kept\t\r\n");
  Run({"init_arr %a x", "save_array %typo keep.txt", "save_array %typo new.txt"});
  EXPECT_EQ(ReadBytes(Script("keep.txt")), "kept\t\r\n");
  EXPECT_FALSE(fs::exists(Script("new.txt")));
}

struct InitCase {
  std::string line;
  std::string dump;
};

class InitArrTest : public ArrayFileTest, public ::testing::WithParamInterface<InitCase> {};

TEST_P(InitArrTest, StoresTheValues) {
  // #n is set for the case that passes a variable among its values.
  std::vector<std::string> dumped = Run({"set #n 7", GetParam().line, "say %a"});
  ASSERT_EQ(dumped.size(), 1u);
  EXPECT_EQ(dumped[0], GetParam().dump);
  EXPECT_TRUE(h.host.Texts("message_box").empty());
}

// The brackets hold first row, values per row and first column. "(3, 2, 7) 5 6 7 8" fills rows 3
// and 4 from column 7, two to a row, so the array becomes 4x8. Without brackets each value gets
// its own row; with only a row given, they all share it.
INSTANTIATE_TEST_SUITE_P(Forms, InitArrTest,
                         ::testing::Values(InitCase{"init_arr %a 11 32 43 46", "4x1:11/32/43/46"},
                                           InitCase{"init_arr %a (2) 13 24 35", "2x3:||/13|24|35"},
                                           InitCase{"init_arr %a (3, 2) 5 6 7 8",
                                                    "4x2:|/|/5|6/7|8"},
                                           InitCase{"init_arr %a (3, 2, 7) 5 6 7 8",
                                                    "4x8:|||||||/|||||||/||||||5|6/||||||7|8"},
                                           InitCase{"init_arr %a(2) 1 2", "2x2:|/1|2"},
                                           InitCase{"init_arr %a (1 x) #n 8", "1x2:7|8"},
                                           InitCase{"init_arr %a (0 3) 1 2", "2x1:1/2"},
                                           InitCase{"init_arr %a (2)", "2x1:/"}));

// Two values to a row put 1 and 2 in row 1 and 3 in row 2. The z at [3 3] lies outside and stays.
TEST_F(ArrayFileTest, InitArrKeepsALargerArrayAndItsCells) {
  std::vector<std::string> dumped = Run({"set %a [3 3] z", "init_arr %a (1, 2) 1 2 3", "say %a"});
  EXPECT_EQ(dumped, std::vector<std::string>{"3x3:1|2|/3||/||z"});
}

// The 2 in square brackets is stored as the first value, not taken as a start row.
TEST_F(ArrayFileTest, InitArrWarnsOfSquareBracketsAndStoresAnyway) {
  std::vector<std::string> dumped = Run({"init_arr %a [2] 1", "say %a"});
  EXPECT_EQ(dumped, std::vector<std::string>{"2x1:2/1"});
  EXPECT_EQ(h.host.Texts("message_box"), std::vector<std::string>{"(0): '[',']' must be '(',')' "});
}

// Another holder of the file's turn, named by the lower-cased name without folders.
TEST_F(ArrayFileTest, SaveWaitsForTheFileTurn) {
  fs::create_directories(folder / "Other");
  const fs::path target = folder / "Other" / "T.txt";
  auto held = h.desktop().TryLockNamed("t.txt");
  ASSERT_TRUE(held);
  ASSERT_TRUE(
      h.Start({"init_arr %a x", "save_array %a " + target.string(), "say %a", "end_script"}));
  const uint64_t started = h.virtualClock.NowMs();
  // More than 1000 ms of virtual time must pass with the turn held before the checks that nothing
  // was written and the script still runs.
  ASSERT_TRUE(Eventually([&] { return h.virtualClock.NowMs() > started + 1000; }));
  EXPECT_FALSE(fs::exists(target));
  EXPECT_TRUE(h.Runner().Running());
  held.reset();
  ASSERT_TRUE(h.WaitIdle());
  EXPECT_EQ(ReadBytes(target), "x\t\r\n");
  EXPECT_NE(h.desktop().TryLockNamed("t.txt"), nullptr) << "the turn is given back";
}

TEST_F(ArrayFileTest, StopWhileWaitingAbandonsTheWrite) {
  WriteBytes(Script("t.txt"), "old\t\r\n");
  auto held = h.desktop().TryLockNamed("t.txt");
  ASSERT_TRUE(h.Start({"init_arr %a x", "save_array %a t.txt", "end_script"}));
  const uint64_t started = h.virtualClock.NowMs();
  ASSERT_TRUE(Eventually([&] { return h.virtualClock.NowMs() > started + 1000; }));
  StopRunner(h.Runner(), h.controls);
  ASSERT_TRUE(h.WaitIdle());
  // Released only once the runner is idle. Given back earlier, the turn could let the save through
  // before the stop took effect.
  held.reset();
  EXPECT_EQ(ReadBytes(Script("t.txt")), "old\t\r\n");
}

// A reader running beside a writer sees one whole table or the other, never a mix.
TEST_F(ArrayFileTest, ConcurrentLoadsSeeWholeTables) {
  // Builds the expected dump: empty rows, then one with the mark in column 3. Two rows marked x
  // give "2x3:||/||x".
  auto dumpOf = [](size_t rows, const std::string& last) {
    std::string dump = std::to_string(rows) + "x3:";
    for (size_t r = 1; r < rows; ++r) dump += "||/";
    return dump + "||" + last;
  };
  std::string first;
  // The file starts out equal to table %x, 49 empty rows and one ending in x, so a load that comes
  // before the first save also sees a valid table.
  for (int r = 1; r < 50; ++r) first += "\t\t\t\r\n";
  WriteBytes(Script("s.txt"), first + "\t\tx\t\r\n");
  // The tables differ in row count and in their last cell, so a torn load, such as 60 rows without
  // the y, matches neither.
  ASSERT_TRUE(h.Start({"set %x [50 3] x", "set %y [60 3] y", "for #i 1 30", "save_array %x s.txt",
                       "save_array %y s.txt", "end_for", "end_script"},
                      0));
  ASSERT_TRUE(
      h.Start({"for #i 1 30", "load_array %b s.txt", "say %b", "end_for", "end_script"}, 1));
  ASSERT_TRUE(h.WaitIdle(0));
  ASSERT_TRUE(h.WaitIdle(1));
  std::lock_guard lock(dumpMutex);
  ASSERT_EQ(dumps.size(), 30u);
  for (const std::string& dump : dumps) {
    EXPECT_TRUE(dump == dumpOf(50, "x") || dump == dumpOf(60, "y")) << dump.substr(0, 40);
  }
}

}  // namespace
}  // namespace kestrix::testing
