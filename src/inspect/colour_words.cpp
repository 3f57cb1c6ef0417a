// color and findcolor: one point's colour, and every point of a rectangle that has one of
// the wanted colours.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "base/cp1251.h"
#include "base/numbers.h"
#include "base/words.h"
#include "engine/arguments.h"
#include "engine/evaluator.h"
#include "inspect/capture.h"
#include "inspect/inspect_words.h"
#include "inspect/pixel_search.h"
#include "inspect/search_request.h"
#include "values/calc_expression.h"
#include "values/functions_common.h"

namespace kestrix::inspect {

namespace {

using functions::Inserted;
using functions::KeepName;
using platform::Point;
using platform::Rect;

// The answer for unusable words, and for a point whose colour cannot be read from the screen.
constexpr const char* kFailed = "-1";
// Only findcolor answers this; color without arguments keeps its name as text.
constexpr const char* kNoArguments = "-2";
constexpr const char* kTypeBelowOne = "-4";
constexpr const char* kCaptureFailed = "-6";
constexpr int kMaxDeviation = 99;
// Coordinates beyond this are no place on any screen, and would overflow the sums below.
constexpr int64_t kMaxCoordinate = int64_t{1} << 28;

// This line depends on event logging; the reason CaptureArea writes for itself does not.
std::string CaptureFailed(TScanThread& runner) {
  if (runner.LogScriptEvents) runner.WriteLog(runner.CommandWord, kCaptureFailedLog);
  return kCaptureFailed;
}

// quiet: a failure gives "" and writes nothing.
std::string CaptureRead(TScanThread& runner, platform::Hwnd window, Point p, bool quiet) {
  // Right and bottom are exclusive, so this asks for exactly one pixel, and a capture that
  // succeeded has pixels[0].
  Capture capture = CaptureArea(runner, window, {p.x, p.y, p.x + 1, p.y + 1}, !quiet);
  if (!capture.ok) return quiet ? "" : CaptureFailed(runner);
  return std::to_string(platform::BgraToColor(capture.image.pixels[0]));
}

// ---- color -----------------------------------------------------------------------------

ReservedValue ColorFunction(ReservedCall& call) {
  std::optional<std::string> arguments = call.TakeArguments();
  if (!arguments) return KeepName();
  TScanThread& runner = call.context.runner;
  // The leading word takes place 0, so that x and y are words 1 and 2.
  const std::string text = "color " + functions::Evaluate(call, *arguments);
  Point point{StrToIntStrict(WordOf(text, 1)), StrToIntStrict(WordOf(text, 2))};
  const std::string third = WordOf(text, 3);
  // The third word is either a window handle or "abs"; after a handle, "abs" may come fourth. A
  // handle that is zero, negative or no number becomes window 0, which reads through the work
  // window instead.
  std::optional<int64_t> handle = ParseInt64(third);
  bool abs = Lower1251(third) == "abs" || Lower1251(WordOf(text, 4)) == "abs";
  platform::Hwnd window = handle && *handle > 0 ? static_cast<platform::Hwnd>(*handle) : 0;
  return Inserted(ReadPointColour(runner, point, window, abs));
}

// ---- findcolor: the wanted colours -----------------------------------------------------

std::optional<int64_t> Number(TScanThread& runner, const std::string& text) {
  if (std::optional<int64_t> n = ParseInt64(text)) return n;
  const CalcOutcome computed = CalcOf(runner, text);
  return computed.code == 0 ? ParseInt64(computed.result) : std::nullopt;
}

// "a" or "a-b" inside the parentheses after a channel letter.
bool ChannelRange(const std::string& lower, char letter, uint8_t& low, uint8_t& high) {
  // A channel that is not mentioned counts as success and leaves low and high as the caller set
  // them. Only a range whose ends are not numbers fails.
  size_t at = lower.find(std::string(1, letter) + "(");
  if (at == std::string::npos) return true;
  size_t close = lower.find(')', at);
  // The 2 skips the letter and its parenthesis; with no closing parenthesis the range runs to the
  // end of the word.
  std::string inner =
      lower.substr(at + 2, close == std::string::npos ? std::string::npos : close - at - 2);
  // The search starts at 1 so that a leading minus stays a sign: "-5-20" splits into -5 and 20 and
  // is clamped to 0..20. The ends may come in either order, so "200-100" is 100..200.
  size_t dash = inner.find('-', 1);
  std::optional<int64_t> a = ParseInt64(inner.substr(0, dash));
  std::optional<int64_t> b = dash == std::string::npos ? a : ParseInt64(inner.substr(dash + 1));
  if (!a || !b) return false;
  low = static_cast<uint8_t>(std::clamp<int64_t>(std::min(*a, *b), 0, 255));
  high = static_cast<uint8_t>(std::clamp<int64_t>(std::max(*a, *b), 0, 255));
  return true;
}

// Two colours joined by "-": the first "-" that splits the word into two numbers.
std::optional<ColourBox> SpanWord(TScanThread& runner, const std::string& word) {
  // Starting at 1 keeps a leading minus with its number. When either half is no number the next
  // "-" is tried, since the first may belong to an expression.
  for (size_t dash = word.find('-', 1); dash != std::string::npos;
       dash = word.find('-', dash + 1)) {
    std::optional<int64_t> a = Number(runner, word.substr(0, dash));
    std::optional<int64_t> b = Number(runner, word.substr(dash + 1));
    if (a && b) return SpanBox(static_cast<uint32_t>(*a), static_cast<uint32_t>(*b));
  }
  return std::nullopt;
}

// The order of the attempts decides what a word means: channel ranges, a plain number, a span,
// then an expression. Because the span comes before the expression, "300-100" covers the colours
// between those two and is not the number 200.
std::optional<ColourBox> BoxOfWord(TScanThread& runner, const std::string& word) {
  std::string lower = Lower1251(word);
  if (lower.find("r(") != std::string::npos || lower.find("g(") != std::string::npos ||
      lower.find("b(") != std::string::npos) {
    // Unnamed channels keep the full range, so "r(200-255)" accepts any green and blue.
    uint8_t low[3] = {0, 0, 0}, high[3] = {255, 255, 255};
    for (int c = 0; c < 3; ++c) {
      if (!ChannelRange(lower, "rgb"[c], low[c], high[c])) return std::nullopt;
    }
    return ChannelBox(low, high);
  }
  if (std::optional<int64_t> colour = ParseInt64(word)) {
    return ExactBox(static_cast<uint32_t>(*colour));
  }
  if (std::optional<ColourBox> span = SpanWord(runner, word)) return span;
  std::optional<int64_t> colour = Number(runner, word);
  if (!colour) return std::nullopt;
  return ExactBox(static_cast<uint32_t>(*colour));
}

// The text inside the parentheses that open at `open` (nesting counted), and where the
// text after them begins.
std::string Parenthesised(const std::string& text, size_t open, size_t& after) {
  // For "(1 (2) 3) a" opened at 0, the inner ")" only brings the depth back to 1; the text is "1
  // (2) 3" and after is 9.
  int depth = 0;
  size_t close = open;
  for (; close < text.size(); ++close) {
    if (text[close] == '(') ++depth;
    if (text[close] == ')' && --depth == 0) break;
  }
  // Without a matching parenthesis close equals the text's size. The limit keeps after a valid
  // start for substr, and the text returned is all that follows the opening one.
  after = std::min(close + 1, text.size());
  return text.substr(open + 1, close - open - 1);
}

// ---- findcolor: the request ------------------------------------------------------------

struct ColourSearch {
  Rect written;  // x1, y1, x2 + 1, y2 + 1
  int32_t dx = 1, dy = 1;
  // Tells which of the next two fields holds the request: boxes when set, colour when not.
  bool list = false;
  uint32_t colour = 0;
  std::vector<ColourBox> boxes;
  std::string arrayWord;
  int64_t type = kCaptureScreen;
  // A negative count means no limit; 0 is a request for no rows at all.
  int64_t count = -1;
  // -1 means no deviation was given, which leaves the boxes as written.
  int deviation = -1;
  bool abs = false;
};

class FindColorReader {
 public:
  explicit FindColorReader(ReservedCall& call, const std::string& arguments)
      : call_(call), runner_(call.context.runner), line_("calc " + arguments) {}

  // The first word that names an array ("%" and a name), evaluated; for arguments that
  // do not read, whose array word is not where it belongs.
  std::string FirstArrayWord() {
    for (int n = 1; n <= WordCount(line_); ++n) {
      if (RawWord(line_, n).text.starts_with('%')) return WordOf(runner_, line_, n);
    }
    return {};
  }

  // False when a word that must be a number is none.
  bool Read(ColourSearch& s) {
    std::optional<int64_t> corner[4];
    for (int n = 0; n < 4; ++n) {
      corner[n] = ParseInt64(WordOf(runner_, line_, n + 1));
      if (!corner[n] || *corner[n] < -kMaxCoordinate || *corner[n] > kMaxCoordinate) return false;
    }
    s.written = {static_cast<int32_t>(*corner[0]), static_cast<int32_t>(*corner[1]),
                 static_cast<int32_t>(*corner[2] + 1), static_cast<int32_t>(*corner[3] + 1)};
    std::optional<int32_t> dx = ParseInt32(WordOf(runner_, line_, 5)),
                           dy = ParseInt32(WordOf(runner_, line_, 6));
    int colourWord = dx && dy ? 7 : 5;
    if (dx && dy) s.dx = *dx, s.dy = *dy;
    // A step below 1 would never reach the end of the rectangle.
    if (s.dx < 1 || s.dy < 1) return false;
    std::string after;
    if (!ReadColours(colourWord, s, after)) return false;
    ReadOptions(after, s);
    return true;
  }

 private:
  bool ReadColours(int colourWord, ColourSearch& s, std::string& after) {
    const std::string rest = RawWord(line_, -colourWord).text;
    size_t open = rest.find('(');
    if (open == std::string::npos) {
      std::optional<int64_t> colour = ParseInt64(WordOf(runner_, line_, colourWord));
      if (!colour) return false;
      s.colour = static_cast<uint32_t>(*colour);
      after = "calc " + RawWord(line_, -(colourWord + 1)).text;
      return true;
    }
    size_t next = 0;
    std::string list = functions::Evaluate(call_, Parenthesised(rest, open, next));
    s.list = true;
    for (const std::string& word : functions::SplitWords(list)) {
      std::optional<ColourBox> box = BoxOfWord(runner_, word);
      if (!box) return false;
      s.boxes.push_back(*box);
    }
    after = "calc " + rest.substr(next);
    return true;
  }

  // The array, then type, count and deviation; "abs" may stand in any place after the
  // array, and a place it takes counts as not given.
  void ReadOptions(const std::string& after, ColourSearch& s) {
    s.arrayWord = WordOf(runner_, after, 1);
    for (int n = 2; n <= 5; ++n) s.abs = s.abs || Lower1251(WordOf(runner_, after, n)) == "abs";
    s.type = ParseInt64(WordOf(runner_, after, 2)).value_or(kCaptureScreen);
    s.count = ParseInt64(WordOf(runner_, after, 3)).value_or(-1);
    std::optional<int64_t> deviation = ParseInt64(WordOf(runner_, after, 4));
    if (deviation && *deviation >= 0) {
      s.deviation = static_cast<int>(std::min<int64_t>(*deviation, kMaxDeviation));
    }
  }

  ReservedCall& call_;
  TScanThread& runner_;
  std::string line_;
};

// A single colour is matched exactly; a deviation has an effect only on a colour list.
PixelMatcher MatcherOf(const ColourSearch& s) {
  if (!s.list) return PixelMatcher::Exact(s.colour);
  std::vector<ColourBox> boxes = s.boxes;
  if (s.deviation >= 0) {
    // Turns percent into channel steps: 10 gives 10 * 256 / 100 = 25, and the largest deviation,
    // 99, gives 253.
    for (ColourBox& box : boxes) box = Widened(box, s.deviation * 256 / 100);
  }
  return PixelMatcher::Boxes(std::move(boxes));
}

// ---- findcolor: the scan ---------------------------------------------------------------

using Rows = std::vector<std::vector<int64_t>>;

class ColourScan {
 public:
  ColourScan(TScanThread& runner, const ColourSearch& s, const SearchArea& area)
      : runner_(runner), s_(s), area_(area), matcher_(MatcherOf(s)) {}

  // The loops ask this before each further match, so rows_ never grows past a limit that is set.
  bool Full() const { return s_.count >= 0 && static_cast<int64_t>(rows_.size()) >= s_.count; }

  // Type 1: one screen read a point; a point that cannot be read matches nothing.
  void ReadPoints() {
    const Rect& r = area_.source;
    for (int64_t y = r.top; y < r.bottom && !Full() && !runner_.StopRequested(); y += s_.dy) {
      for (int64_t x = r.left; x < r.right && !Full(); x += s_.dx) {
        Point p{static_cast<int32_t>(x), static_cast<int32_t>(y)};
        std::optional<uint32_t> colour = runner_.env().desktop.ScreenPixel(p);
        if (!colour) continue;
        uint32_t pixel = platform::ColorToBgra(*colour);
        if (matcher_.Matches(pixel)) Add(x, y, pixel);
      }
    }
  }

  void ScanCapture(const Capture& capture) {
    const platform::Image& image = capture.image;
    std::vector<int32_t> hits(static_cast<size_t>(image.width));
    const int64_t height = area_.source.Height(), width = area_.source.Width();
    for (int64_t ry = 0; ry < height && !Full() && !runner_.StopRequested(); ry += s_.dy) {
      int64_t iy = ry - capture.originY;
      if (iy < 0 || iy >= image.height) continue;
      const uint32_t* row = &image.pixels[static_cast<size_t>(iy) * image.width];
      const int64_t y = area_.source.top + ry;
      if (s_.dx == 1) {
        size_t n = matcher_.FindInRow(row, image.width, hits.data());
        for (size_t i = 0; i < n && !Full(); ++i) {
          Add(area_.source.left + capture.originX + hits[i], y, row[hits[i]]);
        }
        continue;
      }
      for (int64_t rx = 0; rx < width && !Full(); rx += s_.dx) {
        int64_t ix = rx - capture.originX;
        if (ix >= 0 && ix < image.width && matcher_.Matches(row[ix])) {
          Add(area_.source.left + rx, y, row[ix]);
        }
      }
    }
  }

  const Rows& rows() const { return rows_; }

 private:
  // report is the offset from the coordinates that were scanned to those the script is given.
  void Add(int64_t x, int64_t y, uint32_t pixel) {
    rows_.push_back({x + area_.report.x, y + area_.report.y,
                     static_cast<int64_t>(platform::BgraToColor(pixel))});
  }

  TScanThread& runner_;
  const ColourSearch& s_;
  const SearchArea& area_;
  PixelMatcher matcher_;
  Rows rows_;
};

std::string RunColourSearch(ReservedCall& call, const ColourSearch& s,
                            const functions::ArrayName& array) {
  TScanThread& runner = call.context.runner;
  // Stored before the first return, so every failure below leaves after the array was given an
  // empty result.
  StoreResultRows(array, {}, 3);
  SearchArea area;
  AreaFailure failure = ResolveSearchArea(runner, s.type, s.abs, s.written, area);
  // Only bad arguments end here. Any other failure goes on and is answered like a failed capture.
  if (failure == AreaFailure::Arguments) return kFailed;
  ColourScan scan(runner, s, area);
  // Answered before anything is captured, but after the argument check: a count of 0 with bad
  // arguments still gives -1.
  if (s.count == 0) return "0";
  if (failure == AreaFailure::None && s.type == kReadPoints) {
    scan.ReadPoints();
  } else {
    // An area that did not resolve gets an empty Capture, whose ok is false, and so takes the same
    // way out as a capture that failed.
    Capture capture =
        failure == AreaFailure::None ? CaptureArea(runner, area.window, area.source) : Capture{};
    if (!capture.ok) return CaptureFailed(runner);
    scan.ScanCapture(capture);
  }
  StoreResultRows(array, scan.rows(), 3);
  return std::to_string(scan.rows().size());
}

ReservedValue FindColorFunction(ReservedCall& call) {
  std::optional<std::string> arguments = call.TakeArguments();
  if (!arguments) return Inserted(kNoArguments);
  ColourSearch s;
  FindColorReader reader(call, *arguments);
  bool read = reader.Read(s);
  std::optional<functions::ArrayName> array =
      functions::ParseArrayName(call, read ? s.arrayWord : reader.FirstArrayWord());
  if (!read || !array) {
    // Arguments that do not read still name the array, which then holds nothing.
    if (array) StoreResultRows(*array, {}, 3);
    return Inserted(kFailed);
  }
  if (s.type < kReadPoints) return Inserted(kTypeBelowOne);
  return Inserted(RunColourSearch(call, s, *array));
}

}  // namespace

// With a handle the point is in that window's own coordinates, or on the screen with abs, and the
// window itself is captured. Without one the point is relative to the work window's client area,
// or on the screen with abs, and is read from the screen. The failures differ too: -6 for a
// window, -1 for the screen.
std::string ReadPointColour(TScanThread& runner, Point point, platform::Hwnd handle, bool abs) {
  platform::Desktop& desktop = runner.env().desktop;
  Rect frame;
  if (handle != 0) {
    if (abs) {
      // The capture wants window coordinates, so a screen point is moved by the frame's corner:
      // 110 in a window whose left edge is at 100 becomes 10.
      if (!desktop.GetWindowRect(handle, frame)) return CaptureFailed(runner);
      point = {point.x - frame.left, point.y - frame.top};
    }
    return CaptureRead(runner, handle, point, false);
  }
  platform::Hwnd work = runner.LineWorkWindow;
  if (!abs && !desktop.ClientToScreen(work, point)) return kFailed;
  std::optional<uint32_t> colour = desktop.ScreenPixel(point);
  if (!colour) return kFailed;
  // Any colour but black is final. Black also stands when the work window's frame cannot be read,
  // as there is then no way to place the point inside it.
  if (*colour != 0 || !desktop.GetWindowRect(work, frame)) return std::to_string(*colour);
  // Black on the screen may be a window covering the work window: read the same point
  // from the work window itself. Where the work window has no pixel there, black stands.
  std::string again = CaptureRead(runner, work, {point.x - frame.left, point.y - frame.top}, true);
  return again.empty() ? "0" : again;
}

// Registers the image words as well, so one call covers them together with the colour words.
void RegisterInspectWords(ReservedWordTable& words) {
  words.Register(ReservedWordIndex("color"), ColorFunction);
  words.Register(ReservedWordIndex("findcolor"), FindColorFunction);
  RegisterImageWords(words);
}

}  // namespace kestrix::inspect
