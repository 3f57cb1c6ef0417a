// Every writer of a file that a user keeps, on a disk that fills up while it writes: the
// previous file must stay as it was, and no temporary file may be left. The disk is a
// 64 KB tmpfs mounted in a mount namespace of this process's own where the system lets
// the test make one; elsewhere the kernel's file-size limit makes the same writes fail.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/log_book.h"
#include "app/settings_ini.h"
#include "app/ui/script_files.h"
#include "cli/console_host.h"
#include "engine/engine_harness.h"
#include "engine/stores.h"
#include "input/macro_file.h"
#include "window/image_writers.h"

namespace kestrix::testing {
namespace {

namespace fs = std::filesystem;

constexpr size_t kDiskBytes = 64 * 1024;
// What a writer may still put on the disk: less than any of the new contents below.
constexpr size_t kRoomLeft = 8 * 1024;
constexpr size_t kNewContentBytes = 32 * 1024;

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// A small disk: a tmpfs of its own when the process may mount one, else a limit on the
// size of every file this process writes.
class SmallDisk {
 public:
  explicit SmallDisk(const fs::path& folder) : folder_(folder) {
    fs::create_directories(folder_);
    mounted_ = unshare(CLONE_NEWNS) == 0 &&
               mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
               mount("tmpfs", folder_.c_str(), "tmpfs", 0,
                     ("size=" + std::to_string(kDiskBytes)).c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted_) umount(folder_.c_str());
  }
  bool Mounted() const { return mounted_; }

  // From now on a writer finds only kRoomLeft bytes: the rest of the tmpfs is filled, or
  // the file-size limit is set to that. The limit's signal is ignored, so that a write
  // past it fails with an error as a write to a full disk does.
  void Fill() {
    if (mounted_) {
      FillTmpfs();
      return;
    }
    std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit limit = saved_;
    limit.rlim_cur = kRoomLeft;
    setrlimit(RLIMIT_FSIZE, &limit);
    limited_ = true;
  }
  void Release() {
    if (limited_) setrlimit(RLIMIT_FSIZE, &saved_);
    limited_ = false;
    if (mounted_) fs::remove(Filler());
  }

 private:
  fs::path Filler() const { return folder_ / "filler"; }
  void FillTmpfs() {
    std::ofstream filler(Filler(), std::ios::binary);
    const std::string block(1024, 'f');
    for (;;) {
      const fs::space_info space = fs::space(folder_);
      if (space.available <= kRoomLeft) break;
      filler.write(block.data(), static_cast<std::streamsize>(block.size()));
      filler.flush();
      if (!filler) break;
    }
  }

  fs::path folder_;
  bool mounted_ = false;
  bool limited_ = false;
  rlimit saved_{};
};

// One writer: the files there before with their contents, the write of the new ones,
// and the files whose previous content must survive (none named: all of them).
struct WriterCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> oldFiles;  // name, content
  std::function<void(const fs::path& folder)> writeNew;
  std::set<std::string> kept;
};

std::string Big(char fill) {
  return std::string(kNewContentBytes, fill);
}

std::vector<WriterCase> Writers(EngineHarness& h) {
  std::vector<WriterCase> cases;
  cases.push_back({"script file",
                   {{"script.txt", "old script\r\n"}},
                   [](const fs::path& folder) {
                     EXPECT_FALSE(ui::WriteScriptLines(folder / "script.txt", {Big('s')}));
                   },
                   {}});
  // The old file is small enough for its backup copy to succeed, over a backup of the
  // same text.
  const std::string settings = "[Kestrix]\r\nOld=1\r\n";
  cases.push_back({"settings",
                   {{"kestrix.ini", settings}, {"kestrix.ini.bak", settings}},
                   [](const fs::path& folder) {
                     TMyMemIniFile ini(folder / "kestrix.ini");
                     ini.WriteString("Kestrix", "New", Big('n'));
                     EXPECT_EQ(ini.UpdateFile(), IniWriteOutcome::Failed);
                   },
                   {}});
  // The main file is larger than the room left, so its copy to the backup fails; the
  // save of the short new text goes on, which is safe on its own.
  cases.push_back({"settings backup",
                   {{"kestrix.ini", "[Kestrix]\r\nOld=" + std::string(kRoomLeft * 2, 'o') + "\r\n"},
                    {"kestrix.ini.bak", "[Kestrix]\r\nOlder=1\r\n"}},
                   [](const fs::path& folder) {
                     TMyMemIniFile ini(folder / "kestrix.ini");
                     ini.WriteString("Kestrix", "Old", "short");
                     EXPECT_EQ(ini.UpdateFile(), IniWriteOutcome::Written);
                   },
                   {"kestrix.ini.bak"}});
  cases.push_back({"array file",
                   {{"table.txt", "old\tcells\t\r\n"}},
                   [&h](const fs::path& folder) {
                     TScanThread& runner = h.Runner(1);
                     StoreVar(runner, VarKind::Array, FindVar(runner, VarKind::Array, "a", 1, 1), 1,
                              1, Big('a'));
                     runner.ScannedLine = "save_array %a " + (folder / "table.txt").string();
                     h.commands[static_cast<size_t>(CommandIndex("save_array"))](runner);
                   },
                   {}});
  cases.push_back({"macro file",
                   {{"moves.mac", "old macro\r\n"}},
                   [](const fs::path& folder) {
                     std::vector<platform::JournalEvent> events(4000, {0x200, 10, 20, 30, 0});
                     EXPECT_FALSE(SaveMacroFile((folder / "moves.mac").string(), events));
                   },
                   {}});
  cases.push_back({"log page",
                   {{"run.log", "old log line\r\n"}},
                   [&h](const fs::path& folder) {
                     std::ostringstream messages, log;
                     ConsoleHost host(messages, log);
                     TScanThread& runner = h.Runner(2);
                     for (int i = 0; i < 1000; ++i)
                       host.WriteLogLine(runner, "msg", std::string(64, 'l'));
                     host.SaveLogPage(runner, LogPage::Common, (folder / "run.log").string());
                     EXPECT_NE(log.str().find("cannot save the log"), std::string::npos);
                   },
                   {}});
  for (auto format : {window::ImageFormat::Bmp, window::ImageFormat::Jpeg}) {
    const bool bmp = format == window::ImageFormat::Bmp;
    const std::string file = bmp ? "shot.bmp" : "shot.jpg";
    cases.push_back({bmp ? "screenshot bmp" : "screenshot jpeg",
                     {{file, "old picture"}},
                     [format, file](const fs::path& folder) {
                       platform::Image image{200, 200, {}};
                       // Noise, so that even the JPEG stays larger than the room left.
                       uint32_t seed = 12345;
                       for (int i = 0; i < 200 * 200; ++i) {
                         seed = seed * 1103515245 + 12345;
                         image.pixels.push_back(seed >> 8);
                       }
                       EXPECT_EQ(window::WriteImageFile(folder / file, image, format, 100),
                                 window::WriteResult::WriteFailed);
                     },
                     {}});
  }
  return cases;
}

TEST(FullDiskTest, EveryWriterKeepsThePreviousFile) {
  const fs::path folder =
      fs::temp_directory_path() / ("kestrix_full_disk_" + std::to_string(getpid()));
  fs::remove_all(folder);
  EngineHarness h;
  {
    SmallDisk disk(folder);
    std::cout << (disk.Mounted() ? "on a 64 KB tmpfs\n" : "through the file-size limit\n");
    for (const WriterCase& c : Writers(h)) {
      SCOPED_TRACE(c.name);
      std::set<std::string> before;
      for (const auto& [name, content] : c.oldFiles) {
        WriteBytes(folder / name, content);
        before.insert(name);
      }
      disk.Fill();
      c.writeNew(folder);
      disk.Release();
      for (const auto& [name, content] : c.oldFiles) {
        if (c.kept.empty() || c.kept.count(name)) {
          EXPECT_EQ(ReadBytes(folder / name), content) << name;
        }
      }
      EXPECT_EQ(Names(folder), before) << "no temporary file is left";
      for (const auto& [name, content] : c.oldFiles) fs::remove(folder / name);
    }
  }
  fs::remove_all(folder);
}

// The log file on a disk that fills up: the lines already in the file stay, the pages
// keep every line, and the failure is noted once.
TEST(FullDiskTest, TheLogFileKeepsItsEarlierLines) {
  const fs::path folder =
      fs::temp_directory_path() / ("kestrix_full_disk_log_" + std::to_string(getpid()));
  fs::remove_all(folder);
  {
    SmallDisk disk(folder);
    const fs::path path = folder / "kestrix.log";
    WriteBytes(path, "an earlier run\r\n");
    LogBook book(path);
    book.SetFileLogging(true);
    book.Write("before the disk filled", "");
    disk.Fill();
    book.Write(Big('l'), "");
    book.Write("after", "");
    disk.Release();
    const std::vector<std::string> page = {"before the disk filled", Big('l'),
                                           LogBook::kWriteFailedNote, "after"};
    EXPECT_EQ(book.Page(LogBook::kCommonPage).lines(), page);
    EXPECT_TRUE(book.file().Failed());
    book.CloseFile();
    const std::string kept = "an earlier run\r\nbefore the disk filled\r\n";
    EXPECT_EQ(ReadBytes(path).substr(0, kept.size()), kept);
    EXPECT_LT(ReadBytes(path).size(), kept.size() + kNewContentBytes);
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace kestrix::testing
