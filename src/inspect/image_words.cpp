// findimage: occurrences of a picture file's picture in a rectangle of the screen or of
// one window.
#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "base/cp1251.h"
#include "base/file_paths.h"
#include "base/numbers.h"
#include "base/words.h"
#include "engine/arguments.h"
#include "engine/evaluator.h"
#include "engine/options.h"
#include "inspect/capture.h"
#include "inspect/image_search.h"
#include "inspect/inspect_words.h"
#include "inspect/picture_points.h"
#include "inspect/search_request.h"
#include "platform/picture/picture_files.h"
#include "values/functions_common.h"

namespace kestrix::inspect {

namespace {

using functions::Inserted;
using platform::Point;
using platform::Rect;

// The codes are negative, so a script can tell them from the count or accuracy that
// RunPictureSearch returns, neither of which falls below 0.
constexpr const char* kFailed = "-1";
constexpr const char* kNoArguments = "-2";
constexpr const char* kNoFile = "-3";
constexpr const char* kUnreadable = "-4";
constexpr const char* kBadPicture = "-5";
constexpr const char* kCaptureFailed = "-6";
constexpr int kMaxDeviation = 99;
// 2^28 = 268435456 leaves an int32_t three spare bits, so adding 1 to a corner, or a window origin
// later, stays within range.
constexpr int64_t kMaxCoordinate = int64_t{1} << 28;
constexpr int64_t kDefaultAccuracy = 80;

struct PictureSearch {
  Rect written;  // x1, y1, x2 + 1, y2 + 1
  std::string path;
  std::string arrayWord;
  int64_t type = kCaptureScreen;
  ImageSearchOptions options;
  bool abs = false;
};

// Text of nothing but blanks must leave early: find_first_not_of then gives npos, and substr would
// throw on it.
std::string TrimBlanks(std::string text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A path that is neither a network path nor starts with a drive (nor, here, with "/")
// lies in the program's folder. Scripts write folders with backslashes.
std::string FileSystemPath(TScanThread& runner, const std::string& path1251) {
  std::string path = path1251;
  // The size test comes first, so a path of one character is never indexed past its end.
  bool absolute =
      path.starts_with("\\\\") || (path.size() > 1 && path[1] == ':') || path.starts_with("/");
  if (!absolute) {
    std::string folder = runner.env().options.ProgramFolder();
    // The separator is added only when the folder lacks one, and an empty folder adds none, since
    // a lone "/" would turn the relative path into an absolute one.
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '/';
    path = folder + path;
  }
  std::string utf8 = Cp1251ToUtf8(path);
  // Replacing bytes after the conversion does no harm: in UTF-8 the backslash byte occurs only as
  // the character itself.
  std::replace(utf8.begin(), utf8.end(), '\\', NativeSeparator());
  return utf8;
}

// The part before the first "(" gives the corners, the parenthesised part the file, and
// the words after it the array, type, accuracy, count and deviation; "abs" may take any
// place after the array, and a place it takes counts as not given.
const char* ReadSearch(ReservedCall& call, const std::string& arguments, PictureSearch& s) {
  TScanThread& runner = call.context.runner;
  size_t open = arguments.find('(');
  if (open == std::string::npos) return kNoFile;
  // The word put in front takes place 0, so the first corner is word 1 and c[n] is word n + 1.
  const std::string corners = "calc " + arguments.substr(0, open);
  std::optional<int64_t> c[4];
  for (int n = 0; n < 4; ++n) {
    c[n] = ParseInt64(WordOf(runner, corners, n + 1));
    if (!c[n] || *c[n] < -kMaxCoordinate || *c[n] > kMaxCoordinate) return kFailed;
  }
  // The script's corners are inclusive, while right and bottom here lie one past the end: 0 0 9 9
  // becomes 0, 0, 10, 10, an area ten pixels wide and high.
  s.written = {static_cast<int32_t>(*c[0]), static_cast<int32_t>(*c[1]),
               static_cast<int32_t>(*c[2] + 1), static_cast<int32_t>(*c[3] + 1)};
  int depth = 0;
  size_t close = open;
  // Counting depth lets the file part contain parentheses: in "(pics(1).bmp)" the depth runs 1, 2,
  // 1, 0, and only the last ")" ends it.
  for (; close < arguments.size(); ++close) {
    if (arguments[close] == '(') ++depth;
    if (arguments[close] == ')' && --depth == 0) break;
  }
  s.path = TrimBlanks(functions::Evaluate(call, arguments.substr(open + 1, close - open - 1)));
  // With no closing parenthesis close equals the size, and close + 1 would make substr throw; the
  // minimum gives an empty rest instead.
  const std::string after = "calc " + arguments.substr(std::min(close + 1, arguments.size()));
  s.arrayWord = WordOf(runner, after, 1);
  // There are five words after the corners and file, and "abs" can add a sixth. After "a 1 abs 3"
  // the type is 1, the accuracy falls back to 80 and the count is 3.
  for (int n = 2; n <= 6; ++n) s.abs = s.abs || Lower1251(WordOf(runner, after, n)) == "abs";
  std::optional<int64_t> type = ParseInt64(WordOf(runner, after, 2));
  s.type = type && *type >= 1 ? *type : kCaptureScreen;
  s.options.accuracy = ParseInt64(WordOf(runner, after, 3)).value_or(kDefaultAccuracy);
  s.options.count = ParseInt64(WordOf(runner, after, 4)).value_or(1);
  std::optional<int64_t> deviation = ParseInt64(WordOf(runner, after, 5));
  // The deviation is a percentage of 256 levels: 10 gives 2560 / 100 = 25, and 150 is first cut to
  // 99, giving 253. A negative or missing one keeps -1, equal colours only.
  if (deviation && *deviation >= 0) {
    s.options.tolerance =
        static_cast<int>(std::min<int64_t>(*deviation, kMaxDeviation)) * 256 / 100;
  }
  return nullptr;
}

// The picture's points, or the result code that says why there are none.
const char* LoadImagePoints(TScanThread& runner, const std::string& path, PicturePoints& points) {
  // A reader that reports failure gives kUnreadable, while an exception, from reading or from
  // building the points, becomes kBadPicture and never leaves this function.
  try {
    PictureResult picture = ReadPictureFile(FileSystemPath(runner, path));
    if (!picture.ok) return kUnreadable;
    points = BuildPicturePoints(picture.image);
    return nullptr;
  } catch (const std::exception&) {
    return kBadPicture;
  }
}

// Finds the occurrences in the coordinates of area.source, whichever way the pixels are obtained.
// captured tells a failed capture from a search that found nothing, as both return an empty list.
std::vector<Occurrence> Search(TScanThread& runner, const SearchArea& area,
                               const PicturePoints& points, const ImageSearchOptions& options,
                               bool& captured) {
  captured = true;
  if (area.type == kReadPoints) {
    platform::Desktop& desktop = runner.env().desktop;
    auto read = [&desktop](Point p) -> std::optional<uint32_t> {
      std::optional<uint32_t> colour = desktop.ScreenPixel(p);
      if (!colour) return std::nullopt;
      // The screen's colour number is converted to BGRA, because the search compares it with the
      // picture's points.
      return platform::ColorToBgra(*colour);
    };
    return FindPictureByReads(area.source, read, points, options, runner.Control.StopFlag());
  }
  Capture capture = CaptureArea(runner, area.window, area.source);
  if (!capture.ok) {
    captured = false;
    return {};
  }
  // Pixel 0 of the capture lies at source.left + originX. With originX = -8 the smallest accepted
  // left is 8, so nothing starting before the area counts. For source.left = 100, a find at 20
  // becomes 20 + 100 - 8 = 112.
  std::vector<Occurrence> found =
      FindPicture(capture.image, points, options, {-capture.originX, -capture.originY},
                  runner.Control.StopFlag());
  for (Occurrence& o : found) {
    o.left += area.source.left + capture.originX;
    o.top += area.source.top + capture.originY;
  }
  return found;
}

std::string RunPictureSearch(TScanThread& runner, const PictureSearch& s,
                             const functions::ArrayName& array, const PicturePoints& points) {
  // An empty result is stored before anything can fail, so the early returns below also leave the
  // array written.
  StoreResultRows(array, {}, 4);
  if (points.points.empty()) return "0";
  SearchArea area;
  AreaFailure failure = ResolveSearchArea(runner, s.type, s.abs, s.written, area);
  if (failure == AreaFailure::Arguments) return kFailed;
  bool captured = failure == AreaFailure::None;
  std::vector<Occurrence> found;
  // Search clears captured when the capture itself fails, so both that and an unresolved area end
  // in the one branch that logs and returns kCaptureFailed.
  if (captured) found = Search(runner, area, points, s.options, captured);
  if (!captured) {
    if (runner.LogScriptEvents) runner.WriteLog(runner.CommandWord, kCaptureFailedLog);
    return kCaptureFailed;
  }
  std::vector<std::vector<int64_t>> rows;
  for (const Occurrence& o : found) {
    // The report offset moves the find into the coordinates the script is told. Right and bottom
    // are one past the picture: left 112 and width 16 give 128.
    int64_t left = o.left + area.report.x, top = o.top + area.report.y;
    rows.push_back({left, top, left + points.width, top + points.height});
  }
  StoreResultRows(array, rows, 4);
  // A single occurrence returns its accuracy, such as 95; otherwise the count is returned, such as
  // 0 or 3.
  if (found.size() == 1) return std::to_string(found[0].accuracy);
  return std::to_string(found.size());
}

ReservedValue FindImageFunction(ReservedCall& call) {
  std::optional<std::string> arguments = call.TakeArguments();
  if (!arguments) return Inserted(kNoArguments);
  TScanThread& runner = call.context.runner;
  PictureSearch s;
  if (const char* failure = ReadSearch(call, *arguments, s)) return Inserted(failure);
  // The array name is checked before the file is opened, and up to RunPictureSearch a failure
  // leaves the array untouched.
  std::optional<functions::ArrayName> array = functions::ParseArrayName(call, s.arrayWord);
  if (!array) return Inserted(kFailed);
  PicturePoints points;
  if (const char* failure = LoadImagePoints(runner, s.path, points)) return Inserted(failure);
  return Inserted(RunPictureSearch(runner, s, *array, points));
}

}  // namespace

void RegisterImageWords(ReservedWordTable& words) {
  words.Register(ReservedWordIndex("findimage"), FindImageFunction);
}

}  // namespace kestrix::inspect
