// The in-memory settings file: reading odd input, keeping what nobody touched, and
// replacing the file safely.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/settings_ini.h"
#include "base/file_replace.h"

namespace kestrix {
namespace {

namespace fs = std::filesystem;

// A file that is absent or cannot be opened comes back as an empty string, so an empty result does
// not tell the two apart. Binary mode keeps each CR and LF as stored, which the exact comparisons
// below need.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The stream is a temporary: it closes at the end of the statement, so the bytes are in the file
// before the next line opens it.
void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class IniFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name make the folder differ between tests of this fixture and
    // between runs at the same time; TearDown deletes it with all that the test left.
    dir_ = fs::temp_directory_path() /
           ("kestrix-ini-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST(IniValuesTest, IntegersAndBooleans) {
  struct IntCase {
    const char* text;
    std::optional<int32_t> value;
  };
  // Blanks may lead but not trail. Values past 32 bits keep their low 32 bits: 4294967306 is 2^32
  // + 10 and gives 10, and 4294967295 gives -1. Twenty nines do not fit 64 bits either and give no
  // value.
  const IntCase ints[] = {
      {"12", 12},
      {"-5", -5},
      {" 7", 7},
      {"$10", 16},
      {"0x10", 16},
      {"4294967295", -1},
      {"4294967306", 10},
      {"12x", std::nullopt},
      {"", std::nullopt},
      {"1.5", std::nullopt},
      {"7 ", std::nullopt},
      {"-", std::nullopt},
      {"99999999999999999999", std::nullopt},
  };
  for (const IntCase& c : ints) EXPECT_EQ(ParseIniInteger(c.text), c.value) << c.text;

  struct BoolCase {
    const char* text;
    std::optional<bool> value;
  };
  // The first character alone decides: "01" is false because of its 0, and "9abc" is true because
  // of its 9. A leading blank is not skipped here, unlike with integers.
  const BoolCase bools[] = {
      {"1", true}, {"0", false},       {"9abc", true},         {"01", false},
      {"2", true}, {"", std::nullopt}, {"true", std::nullopt}, {" 1", std::nullopt},
  };
  for (const BoolCase& c : bools) EXPECT_EQ(ParseIniBool(c.text), c.value) << c.text;
}

TEST(IniParseTest, OddLinesAreKeptAndKeysFoundWithoutRegardToCase) {
  TMyMemIniFile ini = TMyMemIniFile::FromText(
      "top line\n[Main]\r\n; a comment\rno equals sign\n  Key One = a = b \r\n=nameless\n"
      "key one=second\n[other]\nx=1\n[MAIN]\nLater=2\n[broken\n");
  EXPECT_EQ(ini.Value("main", "KEY ONE"), " a = b ");  // the first of equal keys
  EXPECT_EQ(ini.Value("Main", "Later"), "2");          // a repeated section joins the first
  EXPECT_EQ(ini.ReadSection("Main"), (std::vector<std::string>{"Key One", "Later"}));
  EXPECT_FALSE(ini.ValueExists("Main", "no equals sign"));
  // Lone CR and LF both end a line and come out as CR LF. The key is trimmed and split off at the
  // first '=', while the value keeps its blanks. Later=2 moves up into [Main], and "[broken",
  // lacking its bracket, stays an ordinary line of that section.
  EXPECT_EQ(ini.Text(),
            "top line\r\n\r\n[Main]\r\n; a comment\r\nno equals sign\r\nKey One= a = b \r\n"
            "=nameless\r\nkey one=second\r\nLater=2\r\n[broken\r\n\r\n[other]\r\nx=1\r\n");
}

TEST(IniParseTest, Cp1251TextIsKeptByteForByteAndUtf8WithMarkIsConverted) {
  // The same text as the UTF-8 literal below. Without the leading mark the bytes are taken as they
  // stand; with it they are converted, so both objects must give equal text.
  const std::string cp1251 = "[\xD1\xEA\xF0\xE8\xEF\xF2]\r\n\xCA\xEB\xFE\xF7=\xC7\xED\xE0\xF7\r\n";
  TMyMemIniFile ini = TMyMemIniFile::FromText(cp1251);
  EXPECT_EQ(ini.Text(), cp1251);
  TMyMemIniFile utf8 = TMyMemIniFile::FromText("\xEF\xBB\xBF[Скрипт]\nКлюч=Знач\n");
  EXPECT_EQ(utf8.Text(), cp1251);
}

TEST(IniParseTest, ReadsFallBackOnMalformedOrAbsentValues) {
  TMyMemIniFile ini = TMyMemIniFile::FromText("[S]\nn=12x\nb=yes\ne=\nm=-3\n");
  EXPECT_EQ(ini.ReadInteger("S", "n", 5), 5);
  EXPECT_EQ(ini.ReadInteger("S", "m", 5), -3);
  EXPECT_TRUE(ini.ReadBool("S", "b", true));
  EXPECT_FALSE(ini.ReadBool("S", "e", false));
  EXPECT_EQ(ini.ReadString("S", "e", "d"), "");  // a key that is there wins, even empty
  EXPECT_EQ(ini.ReadString("S", "absent", "d"), "d");
}

TEST(IniWriteTest, WritingTheSameValueModifiesNothing) {
  TMyMemIniFile ini = TMyMemIniFile::FromText("[S]\na=1\nb=x\n");
  // Section and key match without regard to case, so this finds a=1 and sees an equal value.
  // Deleting what is absent does not count as a change either.
  ini.WriteInteger("s", "A", 1);
  ini.WriteString("S", "b", "x");
  ini.DeleteKey("S", "absent");
  ini.EraseSection("absent");
  EXPECT_FALSE(ini.Modified());
  ini.WriteBool("S", "a", false);
  ini.WriteString("New", "k", "v");
  EXPECT_TRUE(ini.Modified());
  // A changed key stays in its place with its old spelling; a new section goes to the end after an
  // empty line.
  EXPECT_EQ(ini.Text(), "[S]\r\na=0\r\nb=x\r\n\r\n[New]\r\nk=v\r\n");
}

TEST_F(IniFileTest, MissingFileIsEmptyAndCreatedByTheFirstWrite) {
  const fs::path path = dir_ / "kestrix.ini";
  TMyMemIniFile ini(path);
  EXPECT_EQ(ini.State(), IniFileState::Missing);
  // With nothing changed there is nothing to write, so asking for an update does not create the
  // file.
  EXPECT_EQ(ini.UpdateFile(), IniWriteOutcome::Unchanged);
  EXPECT_FALSE(fs::exists(path));
  ini.WriteString("Kestrix", "Language", "4");
  EXPECT_EQ(ini.UpdateFile(), IniWriteOutcome::Written);
  EXPECT_EQ(ReadBytes(path), "[Kestrix]\r\nLanguage=4\r\n");
  EXPECT_FALSE(fs::exists(BackupPathFor(path)));  // there was nothing to keep
}

TEST_F(IniFileTest, UpdateKeepsUntouchedLinesAndThePreviousFileAsBackup) {
  const fs::path path = dir_ / "kestrix.ini";
  const std::string before = "[Kestrix]\r\n; mine\r\nUnknown=\xC0\r\nLanguage=2\r\n";
  WriteBytes(path, before);
  TMyMemIniFile ini(path);
  ini.WriteInteger("Kestrix", "Language", 4);
  EXPECT_EQ(ini.UpdateFile(), IniWriteOutcome::Written);
  EXPECT_EQ(ReadBytes(path), "[Kestrix]\r\n; mine\r\nUnknown=\xC0\r\nLanguage=4\r\n");
  EXPECT_EQ(ReadBytes(BackupPathFor(path)), before);
  // The new content passes through a temporary file beside the target; none may be left once the
  // update is done.
  for (const auto& entry : fs::directory_iterator(dir_)) {
    EXPECT_EQ(entry.path().string().find(".kxtmp"), std::string::npos) << entry.path();
  }
}

TEST_F(IniFileTest, FailedWriteIsReportedAndCanBeTriedAgain) {
  const fs::path path = dir_ / "kestrix.ini";
  WriteBytes(path, "[Kestrix]\r\nLanguage=2\r\n");
  TMyMemIniFile ini(path);
  ini.WriteInteger("Kestrix", "Language", 4);
  // A folder that is not empty cannot be replaced by the new file: the write fails.
  fs::remove(path);
  fs::create_directories(path / "inside");
  EXPECT_EQ(ini.UpdateFile(), IniWriteOutcome::Failed);
  EXPECT_TRUE(fs::is_directory(path / "inside"));
  EXPECT_TRUE(ini.Modified());  // a later try can still write it
  fs::remove_all(path);
  // The text comes from memory, so the second try succeeds although the original file is gone from
  // the disk by now.
  EXPECT_EQ(ini.UpdateFile(), IniWriteOutcome::Written);
  EXPECT_EQ(ReadBytes(path), "[Kestrix]\r\nLanguage=4\r\n");
}

TEST_F(IniFileTest, FileThatCannotBeReadIsNeverOverwritten) {
  const fs::path path = dir_ / "kestrix.ini";
  // A folder at the path exists but cannot be read as a file, which must be told apart from
  // Missing: Missing allows a write, Unreadable refuses it, since content nobody has seen would be
  // lost.
  fs::create_directory(path);
  TMyMemIniFile ini(path);
  EXPECT_EQ(ini.State(), IniFileState::Unreadable);
  ini.WriteString("Kestrix", "Language", "4");
  EXPECT_EQ(ini.UpdateFile(), IniWriteOutcome::Refused);
  EXPECT_TRUE(fs::is_directory(path));
}

TEST_F(IniFileTest, AtomicReplaceWritesTheWholeContent) {
  const fs::path path = dir_ / "table.txt";
  const std::string content(100000, 'x');
  EXPECT_EQ(ReplaceFileAtomically(path, content), ReplaceOutcome::Written);
  EXPECT_EQ(ReadBytes(path), content);
  // With no folder to hold it, the temporary file cannot even be made, and that has its own
  // outcome apart from Failed.
  EXPECT_EQ(ReplaceFileAtomically(dir_ / "no-folder" / "t.txt", "x"), ReplaceOutcome::NotCreated);
}

}  // namespace
}  // namespace kestrix
