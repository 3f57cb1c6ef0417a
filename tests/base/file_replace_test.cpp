// Replacing a file's content through a temporary file: what is left on the disk after a
// write, after each kind of failure, and when two writers replace one file at once.
#include "base/file_replace.h"

#include <gtest/gtest.h>
#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace kestrix {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

class FileReplaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() /
             // the process id keeps runs of this test in other build folders apart
             ("kestrix_replace_" + std::to_string(getpid()) + "_" +
              std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }
  fs::path folder;
};

TEST_F(FileReplaceTest, NewContentReplacesTheOldAndNoTemporaryFileStays) {
  const fs::path target = folder / "table.txt";
  std::ofstream(target, std::ios::binary) << "old content that is longer";
  std::string bytes("new\0bytes", 9);
  EXPECT_EQ(ReplaceFileAtomically(target, bytes), ReplaceOutcome::Written);
  EXPECT_EQ(ReadBytes(target), bytes);
  EXPECT_EQ(Names(folder), std::set<std::string>{"table.txt"});
}

TEST_F(FileReplaceTest, MissingFolderCreatesNothingAndSaysWhy) {
  std::error_code error;
  EXPECT_EQ(ReplaceFileAtomically(folder / "absent" / "x.bin", "data", error),
            ReplaceOutcome::NotCreated);
  EXPECT_EQ(error, std::errc::no_such_file_or_directory) << error.message();
  EXPECT_TRUE(Names(folder).empty());
  EXPECT_EQ(ReplaceFileAtomically(folder / "x.bin", "data", error), ReplaceOutcome::Written);
  EXPECT_FALSE(error) << "a success clears the reason";
}

TEST_F(FileReplaceTest, ALeftoverTemporaryFileIsSteppedPastAndLeftAlone) {
  const fs::path target = folder / "x.bin";
  std::ofstream(folder / "x.bin.kxtmp", std::ios::binary) << "leftover";
  EXPECT_EQ(ReplaceFileAtomically(target, "fresh"), ReplaceOutcome::Written);
  EXPECT_EQ(ReadBytes(target), "fresh");
  EXPECT_EQ(ReadBytes(folder / "x.bin.kxtmp"), "leftover");
  EXPECT_EQ(Names(folder), (std::set<std::string>{"x.bin", "x.bin.kxtmp"}));
}

TEST_F(FileReplaceTest, AFailedRenameRemovesTheTemporaryFileAndKeepsTheTarget) {
  // A folder of that name with something in it cannot be replaced by a file.
  const fs::path target = folder / "taken";
  fs::create_directories(target / "inside");
  std::error_code error;
  EXPECT_EQ(ReplaceFileAtomically(target, "data", error), ReplaceOutcome::Failed);
  EXPECT_TRUE(error) << "the rename's reason";
  EXPECT_TRUE(fs::is_directory(target / "inside"));
  EXPECT_EQ(Names(folder), std::set<std::string>{"taken"});
}

// Each writer's content is whole in the file after both are done: they never share a
// temporary file.
TEST_F(FileReplaceTest, TwoWritersOfOneFileLeaveOneWholeContent) {
  const fs::path target = folder / "shared.bin";
  const std::string a(1 << 20, 'a'), b(1 << 20, 'b');
  std::vector<ReplaceOutcome> outcomes(2);
  for (int round = 0; round < 10; ++round) {
    std::thread first([&] { outcomes[0] = ReplaceFileAtomically(target, a); });
    std::thread second([&] { outcomes[1] = ReplaceFileAtomically(target, b); });
    first.join();
    second.join();
    EXPECT_EQ(outcomes[0], ReplaceOutcome::Written);
    EXPECT_EQ(outcomes[1], ReplaceOutcome::Written);
    const std::string content = ReadBytes(target);
    EXPECT_TRUE(content == a || content == b) << "round " << round;
    EXPECT_EQ(Names(folder), std::set<std::string>{"shared.bin"});
  }
}

}  // namespace
}  // namespace kestrix
