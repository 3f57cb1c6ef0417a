/*
 * Adds the printscreen command to the command table. A run reads its arguments, checks the path,
 * captures the rectangle and writes the picture, and the first step that fails decides the number
 * left in ErrorLevel.
 */
#include "window/screenshot_command.h"

#include <filesystem>
#include <string>

#include "base/cp1251.h"
#include "base/file_paths.h"
#include "base/numbers.h"
#include "engine/arguments.h"
#include "engine/command_table.h"
#include "engine/evaluator.h"
#include "engine/options.h"
#include "window/image_writers.h"
#include "window/screenshot.h"

namespace kestrix::window {

namespace {

namespace fs = std::filesystem;

constexpr size_t kMaxPathLength = 255;

// The length is checked first because size() - 4 would wrap round for a shorter path. "a.JPG" is a
// JPEG; "a.jpeg" is not and becomes a BMP.
bool NamesJpeg(const std::string& path) {
  const std::string lower = Lower1251(path);
  return lower.size() >= 4 && lower.compare(lower.size() - 4, 4, ".jpg") == 0;
}

// With no program folder set, a relative path stays relative and so depends on the process's
// current directory.
fs::path FilePath(TScanThread& runner, const std::string& path) {
  fs::path file = FileSystemPath(path);
  const std::string base = runner.env().options.ProgramFolder();
  if (file.is_relative() && !base.empty()) return FileSystemPath(base) / file;
  return file;
}

// The path is checked before the capture and the file is opened after it, so a bad path or a
// failed capture leaves an existing file alone.
int64_t SaveRectangle(TScanThread& runner, int64_t window, CaptureArea asked,
                      const std::string& path) {
  // A longer path is refused rather than cut, which would write some other file.
  if (path.empty() || path.size() > kMaxPathLength) return kPrintScreenBadPath;
  platform::Image image;
  if (!CaptureRectangle(runner.env().desktop, window, runner.LineWorkWindow, asked, image)) {
    return kPrintScreenNotCaptured;
  }
  const ImageFormat format = NamesJpeg(path) ? ImageFormat::Jpeg : ImageFormat::Bmp;
  const WriteResult written =
      WriteImageFile(FilePath(runner, path), image, format, runner.env().options.jpegQuality);
  return written == WriteResult::Written ? kPrintScreenSaved : kPrintScreenNotWritten;
}

void PrintScreen(TScanThread& runner) {
  // A window that is no number is the screen.
  const int64_t window = StrToInt64Def(Arg(runner, 1), 0);
  CaptureArea asked;
  asked.x = IntArg(runner, 2);
  asked.y = IntArg(runner, 3);
  asked.width = IntArg(runner, 4);
  asked.height = IntArg(runner, 5);
  // The negative index asks for the rest of the line from the sixth argument on, which keeps
  // blanks in the path.
  const std::string path = Arg(runner, -6);
  runner.ErrorLevel = SaveRectangle(runner, window, asked, path);
}

}  // namespace

void RegisterScreenshotCommands(CommandHandlers& commands) {
  commands[static_cast<size_t>(CommandIndex("printscreen"))] = PrintScreen;
}

}  // namespace kestrix::window
