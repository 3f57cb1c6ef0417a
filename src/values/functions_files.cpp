// fileexists, filegetattr and filegetdate: what the file system says about one path.
// Each sets errorlevel to the result in the numbers of the script's own desktop (0 when
// the path is there) and, with event logging and file-operation logging on, writes the
// result's description to the log under the function's name.
//
// On this system a folder is no file for fileexists; the attribute letters are R (the
// owner may not write) and H (the name begins with "."), as in the dir listing.
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <system_error>

#include "base/file_paths.h"
#include "base/local_time_text.h"
#include "base/win32_errors.h"
#include "engine/options.h"
#include "values/functions_common.h"

namespace kestrix::functions {

namespace {

namespace fs = std::filesystem;

// The first double-quoted part of the arguments, or all of them; then evaluated.
fs::path PathArgument(ReservedCall& call, const std::string& arguments) {
  std::string path = arguments;
  size_t open = arguments.find('"');
  size_t close = open == std::string::npos ? open : arguments.find('"', open + 1);
  if (close != std::string::npos) path = arguments.substr(open + 1, close - open - 1);
  return FileSystemPath(Evaluate(call, path));
}

struct Lookup {
  bool present = false;
  fs::file_status status;
  fs::path path;
};

Lookup LookUp(ReservedCall& call, const std::string& arguments, const char* name) {
  Lookup look;
  look.path = PathArgument(call, arguments);
  std::error_code error;
  look.status = fs::status(look.path, error);
  look.present = !error && fs::exists(look.status);
  uint32_t code = win32::kSuccess;
  if (!look.present) {
    fs::path folder = look.path.parent_path();
    std::error_code ignored;
    bool folderThere = folder.empty() || fs::is_directory(folder, ignored);
    code = error ? win32::FromErrorCodeForPath(error, folderThere)
                 : win32::FromErrnoForPath(ENOENT, folderThere);
  }
  TScanThread& runner = call.context.runner;
  runner.ErrorLevel = code;
  if (runner.env().options.logFileOperations) LogEvent(call, name, win32::Describe(code));
  return look;
}

ReservedValue FileExists(ReservedCall& call) {
  std::optional<std::string> arguments = call.TakeArguments();
  if (!arguments) return KeepName();
  Lookup look = LookUp(call, *arguments, "fileexists");
  return Inserted(look.present && !fs::is_directory(look.status) ? "1" : "0");
}

ReservedValue FileGetAttr(ReservedCall& call) {
  std::optional<std::string> arguments = call.TakeArguments();
  if (!arguments) return KeepName();
  Lookup look = LookUp(call, *arguments, "filegetattr");
  if (!look.present) return TextResult(call, "");
  std::string letters;
  if ((look.status.permissions() & fs::perms::owner_write) == fs::perms::none) letters += 'R';
  if (ScriptPathText(look.path.filename()).starts_with('.')) letters += 'H';
  return TextResult(call, letters);
}

ReservedValue FileGetDate(ReservedCall& call) {
  std::optional<std::string> arguments = call.TakeArguments();
  if (!arguments) return KeepName();
  Lookup look = LookUp(call, *arguments, "filegetdate");
  std::error_code error;
  fs::file_time_type written = look.present ? fs::last_write_time(look.path, error) : written;
  if (!look.present || error) return TextResult(call, "");
  std::time_t time =
      std::chrono::system_clock::to_time_t(fs::file_time_type::clock::to_sys(written));
  return TextResult(call, LocalDateText(time) + " " + LocalTimeText(time));
}

}  // namespace

void RegisterFileFunctions(ReservedWordTable& words) {
  words.Register(WordIndex("fileexists"), FileExists);
  words.Register(WordIndex("filegetattr"), FileGetAttr);
  words.Register(WordIndex("filegetdate"), FileGetDate);
}

}  // namespace kestrix::functions
