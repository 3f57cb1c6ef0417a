/*
 * Turns script and program messages into text lines and spreads them over in-memory pages and a
 * log file. A script's line is gathered from its runner, formatted by the mode flags and passed to
 * LogBook::Write, which adds it to the common page, to the owner's page if one is named, and to
 * the file while file logging is on. A page reports back when it was trimmed, and that report is
 * what makes LogFile compare its size with the limit and rotate. After the first file failure
 * lines still reach the pages, but no longer the file.
 */
#include "app/log_book.h"

#include <chrono>
#include <cstdio>
#include <system_error>

#include "base/file_replace.h"
#include "base/local_time.h"
#include "engine/runner.h"

namespace kestrix {

namespace {

constexpr int64_t kBytesPerMb = 1048576;
constexpr int64_t kBlockBytes = 128;  // the limit counts the file in whole blocks

std::string TwoDigits(int value) {
  return (value < 10 ? "0" : "") + std::to_string(value);
}

// Both separators count, so "C:\scripts\farm.txt" and "scripts/farm.txt" give "farm.txt"; a path
// without one is returned whole.
std::string FileNamePart(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Head(const ScriptLogLine& line) {
  const bool fullTime = (line.mode & log_mode::kFullTime) != 0;
  std::string head;
  if ((line.mode & log_mode::kNoTime) == 0) {
    head = (fullTime ? FullTimeText(line.time) : LongTimeText(line.time)) + " ";
  }
  if ((line.mode & log_mode::kNoNumber) == 0) head += line.scriptName;
  return head;
}

// " (farm.txt, 17)", " (farm.txt)", " (17)" or nothing.
std::string Place(const ScriptLogLine& line) {
  std::string place;
  if ((line.mode & log_mode::kNoScript) == 0) place = " (" + line.fileName;
  if ((line.mode & log_mode::kNoLine) == 0) {
    place += (place.empty() ? " (" : ", ") + std::to_string(line.lineNumber);
  }
  if (!place.empty()) place += ")";
  return place;
}

}  // namespace

LogTime LocalLogTimeNow() {
  // One clock reading feeds both parts, so the milliseconds are not taken at a later moment than
  // the seconds.
  const auto now = std::chrono::system_clock::now();
  const std::tm local = LocalTimeOf(std::chrono::system_clock::to_time_t(now));
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  return LogTime{local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(ms)};
}

std::string LongTimeText(const LogTime& time) {
  return std::to_string(time.hour) + ":" + TwoDigits(time.minute) + ":" + TwoDigits(time.second);
}

std::string FullTimeText(const LogTime& time) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", time.hour, time.minute, time.second,
                time.millisecond);
  return text;
}

std::string FormatScriptLogLine(const ScriptLogLine& line) {
  if (line.text.empty()) return {};
  const std::string prefix = line.commandWord.empty() ? "" : line.commandWord + " - ";
  // Compact leaves out the separator too, but only when it is exactly those four flags.
  const std::string separator = line.mode == log_mode::kCompact ? "" : ": ";
  return Head(line) + Place(line) + separator + prefix + line.text;
}

std::string FormatSystemLogLine(const LogTime& time, const std::string& text) {
  return LongTimeText(time) + " : " + text;
}

ScriptLogLine ScriptLogLineOf(const TScanThread& runner, const std::string& commandWord,
                              const std::string& text, const LogTime& time) {
  ScriptLogLine line;
  line.time = time;
  line.mode = runner.LogMode;
  line.scriptName = runner.ScriptName;
  line.fileName = FileNamePart(runner.FileName());
  line.lineNumber = static_cast<int64_t>(runner.LineIndex) + runner.LogLineOffset;
  line.commandWord = commandWord;
  line.text = text;
  return line;
}

// A procedure runner without a caller falls back to its own name.
std::string LogPageOwner(const TScanThread& runner) {
  const TScanThread* owner =
      runner.IsProcedureRunner && runner.CallerRunner ? runner.CallerRunner : &runner;
  return owner->ScriptName;
}

// ---------------------------------------------------------------------------------------
// Pages.

bool LogPageLines::Append(const std::string& line) {
  // Checked before the line goes in, so a page never holds more than 1024 lines, and the new line
  // itself always survives the trim.
  const bool trim = lines_.size() >= kLineLimit;
  if (trim) TrimToLaterHalf();
  lines_.push_back(line);
  return trim;
}

std::string LogPageLines::Text() const {
  std::string text;
  for (const std::string& line : lines_) text += line + "\r\n";
  return text;
}

// With every line ended by CR LF, the line break found is the end of the line that holds
// the middle character, or that ends just before it.
void LogPageLines::TrimToLaterHalf() {
  // Lines "ab", "cd" and "efgh" count 4 + 4 + 6 = 14 characters, so middle is 7. After "ab" end is
  // 4 and 3 < 7; after "cd" end is 8 and 7 >= 7, so those two lines go and "efgh" stays. If the
  // last line holds the middle, the page is emptied.
  size_t length = 0;
  for (const std::string& line : lines_) length += line.size() + 2;
  const size_t middle = length / 2;  // 1-based, as a character position
  size_t end = 0;                    // 0-based position after the line's CR LF
  for (size_t at = 0; at < lines_.size(); ++at) {
    end += lines_[at].size() + 2;
    // The line's break sits at positions end-2 and end-1 (0-based).
    if (end - 2 + 1 >= middle) {
      lines_.erase(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(at) + 1);
      return;
    }
  }
}

// ---------------------------------------------------------------------------------------
// The file.

void LogFile::SetLimitMb(int64_t megabytes) {
  limitBytes_ = megabytes > 0 ? megabytes * kBytesPerMb : 0;
}

std::filesystem::path LogFile::BackupPath() const {
  std::filesystem::path backup = path_;
  backup += ".bak";
  return backup;
}

// Returns false so that a caller can close, latch and report the failure in one statement.
bool LogFile::Fail() {
  Close();
  failed_ = true;
  return false;
}

bool LogFile::Open(const char* mode) {
#ifdef _WIN32
  file_ = _wfopen(path_.c_str(), mode[0] == 'a' ? L"ab" : L"wb");
#else
  file_ = std::fopen(path_.c_str(), mode);
#endif
  return file_ != nullptr;
}

void LogFile::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

bool LogFile::Write(const std::string& line, bool rotate) {
  if (failed_) return false;
  if (!file_) {
    if (!Open("ab")) return Fail();
    opened_ = true;
  }
  // The file is opened in binary mode, so CR LF reaches it exactly as written here.
  const std::string bytes = line + "\r\n";
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size() ||
      std::fflush(file_) != 0) {
    return Fail();
  }
  if (!rotate || limitBytes_ <= 0) return true;
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(path_, error);
  if (error) return Fail();
  // Both sides are rounded down to blocks: a limit of 1 MB is 8192 blocks, so a file of 1048703
  // bytes still stays and one of 1048704 bytes (8193 blocks) is rotated.
  const int64_t blocks = static_cast<int64_t>(size / kBlockBytes);
  if (blocks <= limitBytes_ / kBlockBytes) return true;
  return Rotate() || Fail();
}

// The newer backup replaces an older one.
bool LogFile::Rotate() {
  // Closed first, because Windows does not rename a file that is still open this way. Removing a
  // backup that does not exist sets no error, so the first rotation passes too.
  Close();
  std::error_code error;
  std::filesystem::remove(BackupPath(), error);
  if (error) return false;
  std::filesystem::rename(path_, BackupPath(), error);
  if (error) return false;
  return Open("wb");
}

// ---------------------------------------------------------------------------------------
// The book.

bool LogBook::AppendTo(const std::string& owner, const std::string& line) {
  // A script page that is not there yet is created by its first line, without the heading
  // AddScriptPage would give it.
  LogPageLines& page = owner.empty() ? common_ : scripts_[owner];
  const bool trimmed = page.Append(line);
  if (listener_) listener_(owner, line, trimmed);
  return trimmed;
}

void LogBook::Write(const std::string& line, const std::string& owner) {
  bool trimmed = AppendTo(kCommonPage, line);
  // AppendTo stands on the left of || so that it runs even when the common page was trimmed; the
  // other way round the script's page would lose the line.
  if (!owner.empty()) trimmed = AppendTo(owner, line) || trimmed;
  // Because a failure latches, this return also keeps the failure note from being added more than
  // once.
  if (!toFile_ || file_.Failed()) return;
  // The limit is checked when a page is trimmed: every line reaches the common page, so
  // the file grows past the limit by at most the lines of one trimmed page.
  if (!file_.Write(line, trimmed)) AppendTo(kCommonPage, kWriteFailedNote);
}

void LogBook::WriteScriptLine(const TScanThread& runner, const std::string& commandWord,
                              const std::string& text, const LogTime& time) {
  if (runner.LogEnabled < 1) return;
  Write(FormatScriptLogLine(ScriptLogLineOf(runner, commandWord, text, time)),
        LogPageOwner(runner));
}

void LogBook::WriteSystemLine(const std::string& text, const LogTime& time,
                              const std::string& owner) {
  Write(FormatSystemLogLine(time, text), owner);
}

void LogBook::AddScriptPage(const std::string& owner) {
  LogPageLines& page = scripts_[owner];
  // Only an empty page gets the heading, so a repeated call adds nothing. The listener is not
  // called for it.
  if (page.lines().empty()) page.Append(owner);
}

void LogBook::RemoveScriptPage(const std::string& owner) {
  scripts_.erase(owner);
}

void LogBook::RenameScriptPage(const std::string& from, const std::string& to) {
  auto found = scripts_.find(from);
  if (found == scripts_.end() || from == to) return;
  // The lines are moved out before the old entry is erased; a page already kept under the new
  // number is replaced.
  LogPageLines page = std::move(found->second);
  scripts_.erase(found);
  scripts_[to] = std::move(page);
}

bool LogBook::HasPage(const std::string& owner) const {
  return owner.empty() || scripts_.count(owner) != 0;
}

const LogPageLines& LogBook::Page(const std::string& owner) const {
  static const LogPageLines kNoPage;
  if (owner.empty()) return common_;
  auto found = scripts_.find(owner);
  return found == scripts_.end() ? kNoPage : found->second;
}

// The page stays in the map with no lines, its heading gone as well; an unknown owner creates
// nothing.
void LogBook::ClearPage(const std::string& owner) {
  if (owner.empty()) {
    common_.Clear();
  } else if (auto found = scripts_.find(owner); found != scripts_.end()) {
    found->second.Clear();
  }
}

void LogBook::ClearAllPages() {
  common_.Clear();
  for (auto& [owner, page] : scripts_) page.Clear();
}

// An unknown owner reads as the empty page, so the file is then written empty.
bool LogBook::SavePage(const std::string& owner, const std::filesystem::path& file) const {
  return ReplaceFileAtomically(file, Page(owner).Text()) == ReplaceOutcome::Written;
}

}  // namespace kestrix
