#include "engine/file_commands.h"

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <system_error>

#include "base/cp1251.h"
#include "base/file_paths.h"
#include "base/local_time_text.h"
#include "base/win32_errors.h"
#include "engine/arguments.h"
#include "engine/command_table.h"
#include "engine/evaluator.h"
#include "engine/options.h"

namespace kestrix {

namespace {

namespace fs = std::filesystem;
using std::error_code;

bool IsBlankOrTab(char c) {
  return c == ' ' || c == '\t';
}

// The text between the first double quote at or after from and the next one; "" when
// there is no such pair. after receives the position after the closing quote.
std::string QuotedPart(const std::string& text, size_t from, size_t* after = nullptr) {
  size_t open = text.find('"', from);
  size_t close = open == std::string::npos ? open : text.find('"', open + 1);
  if (close == std::string::npos) return "";
  if (after) *after = close + 1;
  return text.substr(open + 1, close - open - 1);
}

struct Arguments {
  std::string source;
  std::string second;
};

// The source: the quoted part at the start, else word 1 evaluated.
std::string Source(TScanThread& runner, const std::string& content, size_t* sourceEnd) {
  if (content.front() == '"') return QuotedPart(content, 0, sourceEnd);
  return ParamOf(runner, content, 1);
}

// filerename and filecopy: a content ending in a double quote takes the destination from
// the quotes after the source's, or from the first quotes when the source is unquoted.
Arguments SourceAndDestination(TScanThread& runner, const std::string& content) {
  size_t sourceEnd = 0;
  Arguments a;
  a.source = Source(runner, content, &sourceEnd);
  if (content.back() == '"') {
    a.second = QuotedPart(content, content.front() == '"' ? sourceEnd : 0);
  } else {
    a.second = ParamOf(runner, content, -2);
  }
  return a;
}

Arguments SourceAndChanges(TScanThread& runner, const std::string& content) {
  size_t sourceEnd = 0;
  Arguments a;
  a.source = Source(runner, content, &sourceEnd);
  a.second = Lower1251(ParamOf(runner, content, -2));
  return a;
}

// Variables inside a quoted path are replaced as well.
std::string SinglePath(TScanThread& runner, const std::string& content) {
  std::string path = QuotedPart(content, 0);
  return ParamOf(runner, path.empty() ? content : path, -1);
}

bool FolderOfExists(const fs::path& path) {
  fs::path folder = path.parent_path();
  error_code ignored;
  return folder.empty() || fs::is_directory(folder, ignored);
}

uint32_t CodeFor(const error_code& error, const fs::path& path) {
  return win32::FromErrorCodeForPath(error, FolderOfExists(path));
}

// The entry itself, a link not followed; nothing when it is not there (code says why).
bool Present(const fs::path& path, fs::file_status& status, uint32_t& code) {
  error_code error;
  status = fs::symlink_status(path, error);
  if (fs::exists(status)) return true;
  code = CodeFor(error ? error : std::make_error_code(std::errc::no_such_file_or_directory), path);
  return false;
}

bool ReadOnly(const fs::file_status& status) {
  return !fs::is_symlink(status) &&
         (status.permissions() & fs::perms::owner_write) == fs::perms::none;
}

uint32_t CopyFileOnce(const fs::path& from, const fs::path& to) {
  fs::file_status status;
  uint32_t code = 0;
  if (!Present(from, status, code)) return code;
  if (fs::is_directory(status)) return win32::kAccessDenied;
  error_code error;
  if (fs::exists(fs::symlink_status(to, error))) return win32::kFileExists;
  if (!fs::copy_file(from, to, fs::copy_options::none, error)) {
    return error.value() == EEXIST ? win32::kFileExists : CodeFor(error, to);
  }
  fs::last_write_time(to, fs::last_write_time(from, error), error);
  return win32::kSuccess;
}

// Moving a file to another file system is a copy and a delete; a folder cannot move there.
uint32_t RenameEntry(const fs::path& from, const fs::path& to) {
  fs::file_status status;
  uint32_t code = 0;
  if (!Present(from, status, code)) return code;
  error_code error;
  if (fs::exists(fs::symlink_status(to, error))) return win32::kAlreadyExists;
  fs::rename(from, to, error);
  if (!error) return win32::kSuccess;
  if (error.value() != EXDEV || !fs::is_regular_file(status)) return CodeFor(error, to);
  if (uint32_t copied = CopyFileOnce(from, to); copied != 0) return copied;
  fs::remove(from, error);
  return error ? CodeFor(error, from) : win32::kSuccess;
}

uint32_t DeleteFile(const fs::path& path) {
  fs::file_status status;
  uint32_t code = 0;
  if (!Present(path, status, code)) return code;
  if (fs::is_directory(status) || ReadOnly(status)) return win32::kAccessDenied;
  error_code error;
  fs::remove(path, error);
  return error ? CodeFor(error, path) : win32::kSuccess;
}

// "+" just before a letter sets the attribute, "-" clears it; only the first occurrence
// of each letter counts.
int Change(const std::string& changes, char letter) {
  size_t at = changes.find(letter);
  if (at == std::string::npos || at == 0) return 0;
  return changes[at - 1] == '+' ? 1 : changes[at - 1] == '-' ? -1 : 0;
}

uint32_t SetAttributes(const fs::path& path, const std::string& changes) {
  error_code error;
  fs::file_status status = fs::status(path, error);
  if (error || !fs::exists(status)) {
    return CodeFor(error ? error : std::make_error_code(std::errc::no_such_file_or_directory),
                   path);
  }
  constexpr fs::perms kWrite =
      fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  fs::perms perms = status.permissions();
  int readOnly = Change(changes, 'r');
  if (readOnly > 0) perms &= ~kWrite;
  if (readOnly < 0) perms |= fs::perms::owner_write;
  if (perms == status.permissions()) return win32::kSuccess;
  fs::permissions(path, perms, fs::perm_options::replace, error);
  return error ? CodeFor(error, path) : win32::kSuccess;
}

uint32_t SetDate(const fs::path& path, const std::string& text) {
  std::optional<std::time_t> when = ParseLocalDateTime(text);
  if (!when) return win32::kInvalidParameter;
  auto time = fs::file_time_type::clock::from_sys(std::chrono::system_clock::from_time_t(*when));
  error_code error;
  fs::last_write_time(path, time, error);
  return error ? CodeFor(error, path) : win32::kSuccess;
}

// Creates every missing folder above it too; success when the folder is there.
uint32_t CreateFolder(fs::path path) {
  while (path.has_relative_path() && !path.has_filename()) path = path.parent_path();
  error_code error;
  fs::create_directories(path, error);
  return error || !fs::is_directory(path, error) ? win32::kFileNotFound : win32::kSuccess;
}

bool HoldsEntries(const fs::path& folder) {
  error_code error;
  fs::directory_iterator it(folder, error);
  return !error && it != fs::directory_iterator();
}

// A folder that still holds entries is reported as not empty, also where the system
// refuses its removal as "access denied" (Wine does, where Windows answers 145).
uint32_t RemoveFolder(const fs::path& path) {
  fs::file_status status;
  uint32_t code = 0;
  if (!Present(path, status, code)) return code;
  if (!fs::is_directory(status)) return win32::kDirectory;
  error_code error;
  fs::remove(path, error);
  if (!error) return win32::kSuccess;
  if (error.value() == ENOTEMPTY || error.value() == EEXIST) return win32::kDirNotEmpty;
  const uint32_t refused = CodeFor(error, path);
  return refused == win32::kAccessDenied && HoldsEntries(path) ? win32::kDirNotEmpty : refused;
}

void Finish(TScanThread& runner, const char* word, uint32_t code) {
  runner.ErrorLevel = code;
  LogFileOperation(runner, word, win32::Describe(code));
}

// Each command: its word, then how it reads its arguments and what it does.
template <uint32_t (*Operation)(const fs::path&, const fs::path&)>
void TwoPathCommand(TScanThread& runner, const char* word) {
  std::optional<std::string> content = FileArgumentGroup(runner.ScannedLine);
  if (!content) return;
  Arguments a = SourceAndDestination(runner, *content);
  Finish(runner, word, Operation(FileSystemPath(a.source), FileSystemPath(a.second)));
}

template <uint32_t (*Operation)(const fs::path&, const std::string&)>
void PathAndTextCommand(TScanThread& runner, const char* word) {
  std::optional<std::string> content = FileArgumentGroup(runner.ScannedLine);
  if (!content) return;
  Arguments a = SourceAndChanges(runner, *content);
  Finish(runner, word, Operation(FileSystemPath(a.source), a.second));
}

std::optional<fs::path> OnePath(TScanThread& runner) {
  std::optional<std::string> content = FileArgumentGroup(runner.ScannedLine);
  if (!content) return std::nullopt;
  return FileSystemPath(SinglePath(runner, *content));
}

void FileRename(TScanThread& r) {
  TwoPathCommand<RenameEntry>(r, "filerename");
}
void FileCopy(TScanThread& r) {
  TwoPathCommand<CopyFileOnce>(r, "filecopy");
}
void FileSetAttr(TScanThread& r) {
  PathAndTextCommand<SetAttributes>(r, "filesetattr");
}
void FileSetDate(TScanThread& r) {
  PathAndTextCommand<SetDate>(r, "filesetdate");
}

void FileDelete(TScanThread& runner) {
  if (std::optional<fs::path> path = OnePath(runner)) {
    Finish(runner, "filedelete", DeleteFile(*path));
  }
}

// An empty path does nothing. Relative paths are taken from the current folder.
void DirCreate(TScanThread& runner) {
  std::optional<fs::path> path = OnePath(runner);
  if (path && !path->empty()) Finish(runner, "dircreate", CreateFolder(*path));
}

void DirRemove(TScanThread& runner) {
  if (std::optional<fs::path> path = OnePath(runner)) {
    Finish(runner, "dirremove", RemoveFolder(*path));
  }
}

void Put(CommandHandlers& commands, const char* word, CommandHandler handler) {
  commands[static_cast<size_t>(CommandIndex(word))] = handler;
}

}  // namespace

std::optional<std::string> FileArgumentGroup(const std::string& line) {
  size_t open = line.find('(');
  if (open == std::string::npos) return std::nullopt;
  int depth = 0;
  for (size_t i = open; i < line.size(); ++i) {
    if (line[i] == '(') ++depth;
    if (line[i] != ')' || --depth != 0) continue;
    size_t first = open + 1;
    size_t last = i;
    while (first < last && IsBlankOrTab(line[first])) ++first;
    while (last > first && IsBlankOrTab(line[last - 1])) --last;
    if (first == last) return std::nullopt;
    return line.substr(first, last - first);
  }
  return std::nullopt;
}

void LogFileOperation(TScanThread& runner, const std::string& commandWord,
                      const std::string& text) {
  if (runner.LogScriptEvents && runner.env().options.logFileOperations) {
    runner.WriteLog(commandWord, text);
  }
}

void RegisterFileCommands(CommandHandlers& commands) {
  Put(commands, "filerename", FileRename);
  Put(commands, "filecopy", FileCopy);
  Put(commands, "filedelete", FileDelete);
  Put(commands, "filesetattr", FileSetAttr);
  Put(commands, "filesetdate", FileSetDate);
  Put(commands, "dircreate", DirCreate);
  Put(commands, "dirremove", DirRemove);
}

}  // namespace kestrix
