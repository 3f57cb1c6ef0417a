#pragma once
// The log, without Qt: the formatting of a log line, the common page and the script
// pages with their trimming, and the log file "kestrix.log" with its size limit and its
// ".bak" rotation. The main window's log window shows the pages kept here; kestrix-run
// keeps them for saving and writes the same file with --log.
//
// Texts are code page 1251. A LogBook is used by one thread at a time (the interface
// thread in the window; kestrix-run holds its own lock around it).
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kestrix {

class TScanThread;

// The time of day a line is stamped with.
struct LogTime {
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};
LogTime LocalLogTimeNow();

// The log mode flags a script sets with "log mode".
namespace log_mode {
constexpr uint16_t kNoTime = 1;
constexpr uint16_t kNoNumber = 2;  // leaves out the script's name
constexpr uint16_t kNoScript = 4;  // leaves out the script file's name
constexpr uint16_t kNoLine = 8;
constexpr uint16_t kCompact = 15;
constexpr uint16_t kFullTime = 16;
}  // namespace log_mode

// What a script's log line is made of.
struct ScriptLogLine {
  LogTime time;
  uint16_t mode = 0;
  std::string scriptName;  // "3", or "^3" for a procedure called from script 3
  std::string fileName;    // without its folder
  int64_t lineNumber = 0;
  std::string commandWord;
  std::string text;
};

// "12:05:01": the hour without a leading zero, as the program's other times.
std::string LongTimeText(const LogTime& time);
// "12:05:01.250", for the mode fulltime.
std::string FullTimeText(const LogTime& time);
// An empty text gives an empty line whatever the rest.
std::string FormatScriptLogLine(const ScriptLogLine& line);
// A line of the program itself: the time, " : ", the text.
std::string FormatSystemLogLine(const LogTime& time, const std::string& text);

// The runner's fields as a log line; a procedure runner keeps its own name ("^3").
ScriptLogLine ScriptLogLineOf(const TScanThread& runner, const std::string& commandWord,
                              const std::string& text, const LogTime& time);
// The number of the script whose page a runner's lines go to: a procedure runner's
// caller's.
std::string LogPageOwner(const TScanThread& runner);

// One page: a list of lines that keeps roughly its later half once it would pass
// kLineLimit lines.
class LogPageLines {
 public:
  static constexpr size_t kLineLimit = 1024;
  // Returns true when the page was trimmed before the line was added.
  bool Append(const std::string& line);
  void Clear() { lines_.clear(); }
  const std::vector<std::string>& lines() const { return lines_; }
  // Every line followed by CR LF.
  std::string Text() const;

 private:
  // Keeps the text after the first line break at or after the middle character.
  void TrimToLaterHalf();
  std::vector<std::string> lines_;
};

// The log file: appended to line by line, flushed at every line. Any failure latches:
// the file is not used again by this object.
class LogFile {
 public:
  explicit LogFile(std::filesystem::path path) : path_(std::move(path)) {}
  ~LogFile() { Close(); }
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // The limit in megabytes; 0 or less: none. Computed in 64 bits, so no value overflows.
  void SetLimitMb(int64_t megabytes);
  int64_t LimitBytes() const { return limitBytes_; }
  // Writes the line and CR LF; with rotate, and a limit, a file past the limit (counted
  // in whole 128-byte blocks) becomes the ".bak" file and a new one is begun. False on a
  // failure (this one or an earlier one).
  bool Write(const std::string& line, bool rotate);
  bool Failed() const { return failed_; }
  bool Opened() const { return opened_; }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path BackupPath() const;
  void Close();

 private:
  bool Open(const char* mode);
  bool Rotate();
  bool Fail();

  std::filesystem::path path_;
  std::FILE* file_ = nullptr;
  int64_t limitBytes_ = 0;
  bool opened_ = false;
  bool failed_ = false;
};

// The pages and the file together: every line goes to the common page, to its script's
// page, and, while file logging is on, to the file.
class LogBook {
 public:
  static constexpr const char* kWriteFailedNote = "Can't wrie to log file.";
  static constexpr const char* kCommonPage = "";
  // Called after each line added to a page; trimmed: the page lost its older half first.
  using PageListener =
      std::function<void(const std::string& page, const std::string& line, bool trimmed)>;

  explicit LogBook(std::filesystem::path filePath) : file_(std::move(filePath)) {}

  void SetFileLogging(bool on) { toFile_ = on; }
  bool FileLogging() const { return toFile_; }
  void SetLimitMb(int64_t megabytes) { file_.SetLimitMb(megabytes); }
  void SetListener(PageListener listener) { listener_ = std::move(listener); }

  // A formatted line to the common page and to the page `owner` (none when empty).
  void Write(const std::string& line, const std::string& owner);
  // A script's line; a line of a runner whose log level is below 1 is never written.
  void WriteScriptLine(const TScanThread& runner, const std::string& commandWord,
                       const std::string& text, const LogTime& time);
  // A line of the program itself, never held up by any script's log level or stop.
  void WriteSystemLine(const std::string& text, const LogTime& time,
                       const std::string& owner = kCommonPage);

  // A script page begins with the script's number as its first line.
  void AddScriptPage(const std::string& owner);
  void RemoveScriptPage(const std::string& owner);
  // A renumbered script keeps its lines under its new number.
  void RenameScriptPage(const std::string& from, const std::string& to);
  bool HasPage(const std::string& owner) const;
  // The common page for kCommonPage; a page not there yet is empty.
  const LogPageLines& Page(const std::string& owner) const;
  void ClearPage(const std::string& owner);
  void ClearAllPages();
  // Saves a page in 1251 with CR LF, replacing the file whole; false on a failure.
  bool SavePage(const std::string& owner, const std::filesystem::path& file) const;

  LogFile& file() { return file_; }
  void CloseFile() { file_.Close(); }

 private:
  bool AppendTo(const std::string& owner, const std::string& line);

  LogPageLines common_;
  std::map<std::string, LogPageLines> scripts_;
  LogFile file_;
  bool toFile_ = false;
  PageListener listener_;
};

}  // namespace kestrix
