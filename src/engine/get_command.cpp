#include "engine/get_command.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/cp1251.h"
#include "base/message_catalog.h"
#include "base/numbers.h"
#include "base/script_error.h"
#include "base/words.h"
#include "engine/arguments.h"
#include "engine/command_table.h"
#include "engine/evaluator.h"
#include "engine/host.h"
#include "engine/message_ids.h"
#include "engine/options.h"
#include "engine/runner_table.h"
#include "engine/stores.h"

namespace kestrix {
namespace {

constexpr size_t kEasyUoPrefix = 7;  // "easyuo*"
constexpr size_t kEasyUoNameLimit = 32;
constexpr const char* kEasyUoKey = "Software\\EasyUO";
// A failed capture of get color stores this code.
constexpr const char* kCaptureFailed = "-6";

std::string LineNumber(const TScanThread& runner) {
  return std::to_string(runner.LineIndex.load());
}

std::string UnknownFormText() {
  return CatalogText(MessageId::kUnknownOperation);
}

void ReportBadTarget(TScanThread& runner) {
  runner.FailLine(MessageId::kUnknownVariable,
                  "(" + LineNumber(runner) + CatalogText(MessageId::kUnknownVariable));
}

std::string Word(const std::string& line, int n) {
  return RawWord(line, n).text;
}

// The text from word n of the line to its end, substituted as a parameter would be.
std::string EvaluatedRest(TScanThread& runner, int n) {
  return ParamOf(runner, RawWord(runner.ScannedLine, -n).text, -1);
}

// Brackets and punctuation separate the words that get number and get word look at.
std::string BlankPunctuation(std::string text) {
  for (char& c : text) {
    if (std::string_view("(),.[]").find(c) != std::string_view::npos) c = ' ';
  }
  return text;
}

// ---- targets --------------------------------------------------------------------------

struct Target {
  VarKind kind;
  std::string name;
};

// "#name" or "$name": a number or string variable.
std::optional<Target> ScalarTarget(const std::string& word) {
  if (word.size() < 2 || (word[0] != '#' && word[0] != '$')) return std::nullopt;
  return Target{static_cast<VarKind>(word[0]), word.substr(1)};
}

void Store(TScanThread& runner, const Target& target, const std::string& value) {
  size_t index = FindVar(runner, target.kind, target.name);
  StoreVar(runner, target.kind, index, 0, 0, value);
}

void StoreCell(TScanThread& runner, const std::string& array, size_t row, size_t col,
               const std::string& value) {
  size_t index = FindVar(runner, VarKind::Array, array, row, col);
  StoreVar(runner, VarKind::Array, index, row, col, value);
}

// ---- mouse_pos and color --------------------------------------------------------------

void GetMousePos(TScanThread& runner) {
  const std::string& line = runner.ScannedLine;
  platform::Desktop& desktop = runner.env().desktop;
  platform::Point cursor = desktop.GetCursorPos();
  if (Lower1251(Word(line, 4)) != "abs") desktop.ScreenToClient(runner.WorkWindow, cursor);
  std::optional<Target> x = ScalarTarget(Word(line, 2));
  std::optional<Target> y = ScalarTarget(Word(line, 3));
  if (!x || !y) return ReportBadTarget(runner);
  Store(runner, *x, std::to_string(cursor.x));
  Store(runner, *y, std::to_string(cursor.y));
}

struct ColorRequest {
  platform::Point point;  // as written on the line
  platform::Hwnd handle = 0;
  bool abs = false;
};

ColorRequest ReadColorRequest(TScanThread& runner) {
  std::string args = "color " + EvaluatedRest(runner, 3);
  ColorRequest request;
  request.point = {StrToIntStrict(Word(args, 1)), StrToIntStrict(Word(args, 2))};
  std::string third = Word(args, 3);
  std::optional<int64_t> handle = ParseInt64(third);
  if (handle && *handle > 0) request.handle = static_cast<platform::Hwnd>(*handle);
  request.abs = Lower1251(third) == "abs" || Lower1251(Word(args, 4)) == "abs";
  return request;
}

// The screen read of a point of the work window, or of the screen with abs; 0 when the
// point must be captured from the window instead (a window given by handle is read only
// that way, and a black screen point may be a covered window). The point becomes client
// coordinates of the window that the capture reads.
std::optional<uint32_t> ReadScreen(TScanThread& runner, ColorRequest& request) {
  platform::Desktop& desktop = runner.env().desktop;
  platform::Hwnd window = request.handle ? request.handle : runner.WorkWindow.load();
  if (request.handle) {
    if (request.abs) desktop.ScreenToClient(window, request.point);
    return 0;
  }
  platform::Point screen = request.point;
  if (request.abs) {
    desktop.ScreenToClient(window, request.point);
  } else {
    desktop.ClientToScreen(window, screen);
  }
  return desktop.ScreenPixel(screen);
}

std::string CaptureColor(TScanThread& runner, const ColorRequest& request) {
  platform::Hwnd window = request.handle ? request.handle : runner.WorkWindow.load();
  platform::Point p = request.point;
  platform::Image image;
  if (!runner.env().desktop.CaptureWindow(window, {p.x, p.y, p.x + 1, p.y + 1}, image) ||
      image.pixels.empty()) {
    if (runner.LogScriptEvents) runner.WriteLog(runner.CommandWord, "error retrieving pictures");
    return kCaptureFailed;
  }
  return std::to_string(platform::BgraToColor(image.pixels[0]));
}

void GetColor(TScanThread& runner) {
  std::optional<Target> target = ScalarTarget(Word(runner.ScannedLine, 2));
  if (!target) return ReportBadTarget(runner);
  ColorRequest request = ReadColorRequest(runner);
  if (auto read = runner.env().readPointColour) {
    std::string value = read(runner, request.point, request.handle, request.abs);
    // A failed screen read is stored as the unsigned form of -1.
    return Store(runner, *target, value == "-1" ? std::to_string(UINT32_MAX) : value);
  }
  // A failed screen read is stored as the unsigned form of -1.
  std::optional<uint32_t> color = ReadScreen(runner, request);
  std::string value = std::to_string(color.value_or(UINT32_MAX));
  if (color == 0u) value = CaptureColor(runner, request);
  Store(runner, *target, value);
}

// ---- number and word ------------------------------------------------------------------

// A word beginning with a hexadecimal letter or "0" is read as hexadecimal.
std::string AsHexCandidate(std::string_view w) {
  if (w.size() < 2 || w[1] == 'x') return std::string(w);
  char c = w.front();
  bool hexStart = c == '0' || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
  return (hexStart ? "0x" : "") + std::string(w);
}

void GetNumber(TScanThread& runner) {
  const std::string& line = runner.ScannedLine;
  std::optional<Target> number = ScalarTarget(Word(line, 2));
  std::optional<Target> position = ScalarTarget(Word(line, 3));
  if (!number || !position) return ReportBadTarget(runner);
  std::string text = BlankPunctuation(EvaluatedRest(runner, 4));
  std::string result = "-1";
  int i = 1;
  for (;; ++i) {
    std::string w = ParamOf(runner, text, i);
    if (w.empty()) break;
    w = AsHexCandidate(std::move(w));
    if (ParseInt64(w)) {
      result = std::move(w);
      break;
    }
  }
  // Without a result, the position tells how many words were examined.
  int examined = result == "-1" ? i - 1 : i;
  Store(runner, *number, result);
  Store(runner, *position, std::to_string(examined));
}

void GetWord(TScanThread& runner) {
  std::string targetWord = Word(runner.ScannedLine, 2);
  if (targetWord.size() < 2 || targetWord[0] != '$') return ReportBadTarget(runner);
  std::string text = BlankPunctuation(EvaluatedRest(runner, 3));
  int32_t n = StrToIntStrict(Word("word " + text, 1));
  std::string result;
  if (n > 0) result = ParamOf(runner, text, n + 1);
  if (n < 0) result = ParamOf(runner, text, -(std::abs(n) + 2));
  Store(runner, {VarKind::String, targetWord.substr(1)}, result);
}

// ---- clipboard ------------------------------------------------------------------------

// The desktop's answer does not tell a clipboard another program holds open from one
// without text, so it is read once: "" in both cases.
std::string ReadClipboard(TScanThread& runner) {
  return runner.env().desktop.ClipboardText();
}

// Lines end at a line feed; a carriage return before it, or at the very end, is dropped.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t lf = text.find('\n'); lf != std::string::npos; lf = text.find('\n', start)) {
    size_t end = lf > start && text[lf - 1] == '\r' ? lf - 1 : lf;
    lines.push_back(text.substr(start, end - start));
    start = lf + 1;
  }
  std::string last = text.substr(start);
  if (!last.empty() && last.back() == '\r') last.pop_back();
  lines.push_back(std::move(last));
  return lines;
}

// The words of a text into one row, the empty cell that ends them included. The text is
// data from outside the script: it is split, never evaluated.
void StoreWordsInRow(TScanThread& runner, const std::string& array, size_t row,
                     const std::string& text) {
  const std::string line = "clipboard " + text;
  for (int c = 1;; ++c) {
    std::string cell = Word(line, c);
    StoreCell(runner, array, row, static_cast<size_t>(c), cell);
    if (cell.empty()) return;
  }
}

void StoreClipboardArray(TScanThread& runner, const std::string& array, const std::string& text,
                         const std::string& mode) {
  bool byString = mode.find("string") != std::string::npos;
  bool byWord = mode.find("word") != std::string::npos;
  if (!byString) return StoreWordsInRow(runner, array, 1, text);
  std::vector<std::string> lines = SplitLines(text);
  for (size_t row = 1; row <= lines.size(); ++row) {
    if (byWord) {
      StoreWordsInRow(runner, array, row, lines[row - 1]);
    } else {
      StoreCell(runner, array, row, 1, lines[row - 1]);
    }
  }
}

void GetClipboard(TScanThread& runner) {
  std::string mode = Lower1251(Word(runner.ScannedLine, -3));
  std::string text = ReadClipboard(runner);
  std::string targetWord = Word(runner.ScannedLine, 2);
  if (targetWord.size() < 2) return ReportBadTarget(runner);
  if (targetWord[0] == '$') return Store(runner, {VarKind::String, targetWord.substr(1)}, text);
  if (targetWord[0] == '%') return StoreClipboardArray(runner, targetWord.substr(1), text, mode);
  ReportBadTarget(runner);
}

// ---- scripts --------------------------------------------------------------------------

// Without a tab strip the scripts are the runner table's slots that hold a runner.
std::vector<std::string> TabCaptions(TScanThread& runner) {
  if (auto captions = runner.env().host.ScriptTabCaptions(runner)) return *captions;
  std::vector<std::string> slots;
  if (!runner.env().runners) return slots;
  for (int slot = 0; slot < RunnerTable::kProcedureSlot; ++slot) {
    if (runner.env().runners->At(slot)) slots.push_back(std::to_string(slot));
  }
  return slots;
}

std::string StateText(const TScanThread& script) {
  if (script.StopRequested()) return "stoped";
  if (script.Paused()) return "paused";
  if (script.Running()) return "runing";
  return "stoped";
}

std::string FilePart(const std::string& path) {
  size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void GetScripts(TScanThread& runner) {
  std::string targetWord = Word(runner.ScannedLine, 2);
  if (targetWord.size() < 2 || targetWord[0] != '%') return ReportBadTarget(runner);
  std::string array = targetWord.substr(1);
  std::vector<std::string> captions = TabCaptions(runner);
  for (size_t row = 1; row <= captions.size(); ++row) {
    const std::string& caption = captions[row - 1];
    std::optional<int64_t> slot = ParseInt64(caption);
    TScanThread* script = slot ? RunnerOfScript(runner, *slot) : nullptr;
    StoreCell(runner, array, row, 1, caption);
    StoreCell(runner, array, row, 2, script ? FilePart(script->FileName()) : "");
    StoreCell(runner, array, row, 3, script ? StateText(*script) : "stoped");
  }
}

// ---- windowpos and easyuo* ------------------------------------------------------------

// The problems of get windowpos reach only the log; a later one replaces an earlier one.
const char* WindowPosProblem(int code) {
  switch (code) {
    case 1:
      return "'width' or 'height' not recognized";
    case 2:
      return "'x' or 'y' not recognized";
    case 3:
      return "windowpos false";
    default:
      return "handle not recognized";
  }
}

int StoreWindowPos(TScanThread& runner, platform::Hwnd handle) {
  const std::string& line = runner.ScannedLine;
  int code = 0;
  platform::Rect rect;
  if (!runner.env().desktop.GetWindowRect(handle, rect)) {
    code = 3;
    rect = {};
  }
  std::optional<Target> x = ScalarTarget(Word(line, 3)), y = ScalarTarget(Word(line, 4));
  if (!x || !y) return 2;
  Store(runner, *x, std::to_string(rect.left));
  Store(runner, *y, std::to_string(rect.top));
  std::optional<Target> w = ScalarTarget(Word(line, 5)), h = ScalarTarget(Word(line, 6));
  if (!w || !h) return 1;
  Store(runner, *w, std::to_string(rect.Width()));
  Store(runner, *h, std::to_string(rect.Height()));
  return code;
}

void GetWindowPos(TScanThread& runner) {
  std::string handleText = ParamOf(runner, Word(runner.ScannedLine, 2), 1);
  std::optional<int64_t> handle = ParseInt64(handleText);
  int code = 4;
  if (handle) {
    platform::Hwnd window = *handle ? static_cast<platform::Hwnd>(*handle) : runner.LineWorkWindow;
    code = StoreWindowPos(runner, window);
  }
  if (code > 0) runner.WriteLog(runner.CommandWord, WindowPosProblem(code));
}

void GetEasyUo(TScanThread& runner, const std::string& lowerForm) {
  std::string name = ParamOf(runner, lowerForm.substr(kEasyUoPrefix, kEasyUoNameLimit), 1);
  std::string value =
      runner.env()
          .desktop.RegistryRead(platform::RegistryRoot::CurrentUser, kEasyUoKey, name)
          .value_or("");
  std::optional<Target> target = ScalarTarget(Word(runner.ScannedLine, 2));
  if (!target) return ReportBadTarget(runner);
  Store(runner, *target, value);
}

void GetCommand(TScanThread& runner) {
  std::string form = Lower1251(Word(runner.ScannedLine, 1));
  if (form == "mouse_pos") return GetMousePos(runner);
  if (form == "color") return GetColor(runner);
  if (form == "number") return GetNumber(runner);
  if (form == "word") return GetWord(runner);
  if (form == "clipboard") return GetClipboard(runner);
  if (form == "scripts") return GetScripts(runner);
  if (form == "windowpos") return GetWindowPos(runner);
  if (form.starts_with("easyuo*")) return GetEasyUo(runner, form);
  runner.FailLine(MessageId::kUnknownOperation, "(" + LineNumber(runner) + UnknownFormText());
}

// ---- eval -----------------------------------------------------------------------------

// The content of the line's first parenthesised group, nested pairs counted, trimmed;
// "" when the group is not closed.
std::string FirstGroup(const std::string& line) {
  size_t open = line.find('(');
  if (open == std::string::npos) return "";
  int depth = 0;
  for (size_t i = open; i < line.size(); ++i) {
    if (line[i] == '(') ++depth;
    if (line[i] == ')' && --depth == 0) {
      size_t first = line.find_first_not_of(" \t", open + 1);
      size_t last = line.find_last_not_of(" \t", i - 1);
      return first >= i || last < first ? "" : line.substr(first, last - first + 1);
    }
  }
  return "";
}

// Counts the eval lines running inside one another, so a line that evaluates to itself
// fails instead of exhausting the stack.
class EvalDepthScope {
 public:
  explicit EvalDepthScope(TScanThread& runner) : runner_(runner) {
    if (runner_.EvalDepth >= kMaxEvalDepth) {
      throw ScriptError(kRangeError, "eval runs eval more than " + std::to_string(kMaxEvalDepth) +
                                         " levels deep");
    }
    ++runner_.EvalDepth;
  }
  ~EvalDepthScope() { --runner_.EvalDepth; }
  EvalDepthScope(const EvalDepthScope&) = delete;
  EvalDepthScope& operator=(const EvalDepthScope&) = delete;

 private:
  TScanThread& runner_;
};

void EvalCommand(TScanThread& runner) {
  EvalDepthScope depth(runner);
  std::string content = FirstGroup(runner.ScannedLine);
  std::string line = ParamOf(runner, content, -1);
  if (runner.StopRequested()) return;
  runner.CommandWord = RawWord(line, 0).text;
  // An empty line is no command: nothing runs.
  if (runner.CommandWord.empty()) return;
  runner.ScannedLine = std::move(line);
  // The runner's own dispatch, without the line delay and command logging that the eval
  // line has had already.
  runner.RunCommand(CommandIndex(runner.CommandWord));
}

// ---- test -----------------------------------------------------------------------------

std::string Pairs(const platform::Rect& r) {
  return std::to_string(r.left) + " " + std::to_string(r.top) + "  " + std::to_string(r.right) +
         " " + std::to_string(r.bottom);
}

void TestCommand(TScanThread& runner) {
  platform::Desktop& desktop = runner.env().desktop;
  platform::Hwnd window = runner.LineWorkWindow;
  platform::Rect rect, client;
  desktop.GetWindowRect(window, rect);
  desktop.GetClientRect(window, client);
  platform::Point topLeft{client.left, client.top}, bottomRight{client.right, client.bottom};
  desktop.ClientToScreen(window, topLeft);
  desktop.ClientToScreen(window, bottomRight);
  runner.WriteLog(runner.CommandWord, Pairs(rect));
  runner.WriteLog(runner.CommandWord, Pairs(client));
  runner.WriteLog(runner.CommandWord,
                  Pairs({topLeft.x, topLeft.y, bottomRight.x, bottomRight.y}) + "  ");
}

}  // namespace

void RegisterGetCommands(CommandHandlers& commands) {
  commands[static_cast<size_t>(CommandIndex("get"))] = GetCommand;
  commands[static_cast<size_t>(CommandIndex("eval"))] = EvalCommand;
  commands[static_cast<size_t>(CommandIndex("test"))] = TestCommand;
}

}  // namespace kestrix
