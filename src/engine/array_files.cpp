#include "engine/array_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/cp1251.h"
#include "base/file_paths.h"
#include "base/file_replace.h"
#include "base/numbers.h"
#include "base/script_error.h"
#include "base/words.h"
#include "engine/arguments.h"
#include "engine/command_table.h"
#include "engine/evaluator.h"
#include "engine/options.h"
#include "engine/stores.h"

namespace kestrix {

namespace {

namespace fs = std::filesystem;

using Cells = std::vector<std::vector<std::string>>;

constexpr int64_t kNoLimit = -1;
constexpr int64_t kLockPollMs = 100;
// The file word is looked for from this word down to word 1.
constexpr int kLastFileWord = 8;
// An array parameter names an array of another runner; a chain this long is a loop.
constexpr int kMaxAliasHops = 1000;
constexpr char kTab = '\t';

#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

// ---------------------------------------------------------------------------------------
// The array: found among the script's own arrays, cells changed in place.

std::string ArrayKey(const std::string& line) {
  Word word = RawWord(line, 1);
  std::string_view name = word.text;
  if (!name.empty() && name.front() == '%') name.remove_prefix(1);
  return NormaliseVarName(name);
}

// Runs fn on the cells of the runner's array `key` under the store lock of the runner
// that owns them (a procedure's array parameter names the caller's array). Reading and
// writing the whole table under one lock lets no other script see it half-changed.
// False when there is no such array.
template <typename Fn>
bool WithCells(TScanThread& runner, std::string key, Fn&& fn) {
  TScanThread* store = &runner;
  for (int hop = 0; hop < kMaxAliasHops; ++hop) {
    auto vars = store->Vars.Lock();
    auto found = std::find_if(vars->ArrayVars.begin(), vars->ArrayVars.end(),
                              [&key](const TvArray& a) { return a.name == key; });
    if (found == vars->ArrayVars.end()) return false;
    if (!found->sharedOwner) {
      fn(found->data);
      return true;
    }
    // The next hop locks the owner only after this store's lock is let go.
    key = found->sharedName;
    store = found->sharedOwner;
  }
  return false;
}

size_t Width(const Cells& cells) {
  return cells.empty() ? 0 : cells[0].size();
}

// Grows the table to at least rows x cols; existing cells stay. The vector's own
// geometric growth stands in for growing by blocks of rows, and the commands cut the
// table to its exact size at the end.
void GrowTo(Cells& cells, size_t rows, size_t cols) {
  size_t width = Width(cells);
  if (cols > width) {
    for (auto& row : cells) row.resize(cols);
    width = cols;
  }
  if (rows > cells.size()) cells.resize(rows, std::vector<std::string>(width));
}

void ResizeExactly(Cells& cells, size_t rows, size_t cols) {
  cells.resize(rows, std::vector<std::string>(cols));
  for (auto& row : cells) row.resize(cols);
}

// ---------------------------------------------------------------------------------------
// The file word, the options before it, the path and the file turn.

struct FileWord {
  std::string name;  // evaluated, case kept
  int word = 0;      // 0: no file word
};

// The rest of the line from word 8 down to word 1: the first that is not empty is the
// file name. With dropAppend a rest that is just "append" is cut off the line and the
// search goes on, so that the word may follow the file name.
FileWord FindFileWord(TScanThread& runner, std::string& line, bool dropAppend) {
  for (int k = kLastFileWord; k >= 1; --k) {
    std::string rest = WordOf(runner, line, -k);
    if (rest.empty()) continue;
    if (dropAppend && Lower1251(rest) == "append") {
      line.erase(static_cast<size_t>(RawWord(line, k).start - 1));
      line.erase(line.find_last_not_of(" \t") + 1);
      continue;
    }
    return {std::move(rest), k};
  }
  return {};
}

// Words 2 to fileWord - 1, as many as there are defaults: a missing word, one that is no
// whole number and one below 1 give the default.
std::vector<int64_t> ReadOptions(TScanThread& runner, const std::string& line, int fileWord,
                                 std::vector<int64_t> values) {
  for (size_t i = 0; i < values.size(); ++i) {
    const int word = static_cast<int>(i) + 2;
    if (word >= fileWord) break;
    std::optional<int64_t> n = ParseInt64(WordOf(runner, line, word));
    if (n && *n >= 1) values[i] = *n;
  }
  return values;
}

bool IsBareName(const std::string& name) {
  return name.find_first_of("\\/:") == std::string::npos;
}

// A bare name lies in the folder Scripts of the program's folder.
std::string ResolvePath(TScanThread& runner, const std::string& name) {
  if (!IsBareName(name)) return name;
  std::string folder = runner.env().options.ProgramFolder();
  if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += kSeparator;
  return folder + "Scripts" + kSeparator + name;
}

// Files of one name share one turn whatever their folder: the lock is named by the
// lower-cased name without folders.
std::string LockName(const std::string& path) {
  const size_t cut = path.find_last_of("\\/:");
  return Lower1251(cut == std::string::npos ? path : path.substr(cut + 1));
}

// Waits in steps of 100 ms for the file's turn, across all runners and all copies of the
// program. Null when the script is stopped first: going on without the turn could read
// or replace a file another script is working on, so the command is abandoned instead.
std::unique_ptr<platform::NamedLock> TakeFileTurn(TScanThread& runner, const std::string& path) {
  const std::string name = LockName(path);
  for (;;) {
    if (auto lock = runner.env().desktop.TryLockNamed(name)) return lock;
    if (runner.StopRequested()) return nullptr;
    runner.PollingWait(kLockPollMs);
  }
}

void LogEvent(TScanThread& runner, const std::string& text) {
  if (runner.LogScriptEvents && !text.empty()) runner.WriteLog(runner.CommandWord, text);
}

// ---------------------------------------------------------------------------------------
// load_array.

struct LoadWindow {
  int64_t firstRow = 1, firstColumn = 1, firstLine = 1, firstField = 1;
  int64_t lineCount = kNoLimit, fieldCount = kNoLimit;
};

// Lines end with CR LF, LF or a lone CR; a last line without an ending counts.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
  return lines;
}

// The cells of one line from field firstField on, at most fieldCount of them. Every cell
// ends with a tab; a last cell without one is accepted.
std::vector<std::string> LineCells(std::string_view line, const LoadWindow& w) {
  std::vector<std::string> cells;
  int64_t skip = w.firstField - 1;
  size_t start = 0;
  while (start < line.size()) {
    if (w.fieldCount != kNoLimit && static_cast<int64_t>(cells.size()) >= w.fieldCount) break;
    size_t tab = line.find(kTab, start);
    if (tab == std::string_view::npos) tab = line.size();
    if (skip > 0) {
      --skip;
    } else {
      cells.emplace_back(line.substr(start, tab - start));
    }
    start = tab + 1;
  }
  return cells;
}

// A table of rows x cols cells beyond the limit of every array fails the line, before
// the rows that would make it are kept. Rows cost memory even without cells.
void CheckTableSize(const std::string& key, uint64_t rows, uint64_t cols) {
  const uint64_t width = std::max<uint64_t>(cols, 1);
  if (rows <= kMaxArrayCells / width) return;
  throw ScriptError(kRangeError, "array %" + key + " [" + std::to_string(rows) + " " +
                                     std::to_string(cols) + "] is too large");
}

// How many cells LineCells takes from the line, without making them.
uint64_t CellCount(std::string_view line, const LoadWindow& w) {
  uint64_t fields = static_cast<uint64_t>(std::count(line.begin(), line.end(), kTab));
  if (!line.empty() && line.back() != kTab) ++fields;
  const auto skipped = static_cast<uint64_t>(w.firstField - 1);
  const uint64_t cells = fields > skipped ? fields - skipped : 0;
  return w.fieldCount == kNoLimit ? cells : std::min(cells, static_cast<uint64_t>(w.fieldCount));
}

// Stores the rows read from firstRow on and cuts the table after the last of them (rows
// that were there before go too); with no row read it keeps firstRow - 1 rows.
void StoreRows(Cells& cells, const std::string& key, const LoadWindow& w,
               const std::vector<std::vector<std::string>>& rows) {
  const size_t firstColumn = static_cast<size_t>(w.firstColumn);
  size_t row = static_cast<size_t>(w.firstRow) - 1;
  size_t widest = Width(cells);
  for (const auto& read : rows) widest = std::max(widest, firstColumn - 1 + read.size());
  CheckTableSize(key, std::max(row + rows.size(), cells.size()), widest);
  for (const auto& read : rows) {
    ++row;
    GrowTo(cells, row, firstColumn - 1 + read.size());
    std::copy(read.begin(), read.end(),
              cells[row - 1].begin() + static_cast<ptrdiff_t>(firstColumn - 1));
  }
  ResizeExactly(cells, row, Width(cells));
}

struct ReadOutcome {
  bool opened = false;
  std::vector<std::vector<std::string>> rows;
  std::string failure;
};

// Reads the window's lines while holding the file's turn; a stop ends the reading with
// the rows read so far.
ReadOutcome ReadWindow(TScanThread& runner, const fs::path& path, const std::string& key,
                       const LoadWindow& w) {
  ReadOutcome outcome;
  std::ifstream in(path, std::ios::binary);
  if (!in) return outcome;
  outcome.opened = true;
  std::ostringstream content;
  content << in.rdbuf();
  if (in.bad()) outcome.failure = "EInOutError. Read error. " + std::string(std::strerror(errno));
  const std::string text = content.str();
  const std::vector<std::string_view> lines = SplitLines(text);
  // The size of the table is known from the text before any cell is made, so a file
  // that would make too large an array fails the line without taking the memory first.
  const size_t first = static_cast<size_t>(w.firstLine) - 1;
  size_t last = lines.size();
  if (first >= last) return outcome;
  if (w.lineCount != kNoLimit && static_cast<uint64_t>(w.lineCount) < last - first) {
    last = first + static_cast<size_t>(w.lineCount);
  }
  uint64_t widest = 0;
  for (size_t i = first; i < last; ++i) widest = std::max(widest, CellCount(lines[i], w));
  CheckTableSize(key, static_cast<uint64_t>(w.firstRow) - 1 + (last - first),
                 static_cast<uint64_t>(w.firstColumn) - 1 + widest);
  for (size_t i = first; i < last && !runner.StopRequested(); ++i) {
    outcome.rows.push_back(LineCells(lines[i], w));
  }
  return outcome;
}

void LoadArray(TScanThread& runner) {
  std::string line = runner.ScannedLine;
  const FileWord file = FindFileWord(runner, line, false);
  if (file.word == 0) return;
  const std::vector<int64_t> o = ReadOptions(runner, line, file.word, {1, 1, 1, 1, -1, -1});
  const LoadWindow w{o[0], o[1], o[2], o[3], o[4], o[5]};
  const std::string key = ArrayKey(line);
  FindVar(runner, VarKind::Array, key);
  std::string outcome;
  const std::string path = ResolvePath(runner, file.name);
  {
    std::unique_ptr<platform::NamedLock> turn = TakeFileTurn(runner, path);
    if (!turn) return;
    ReadOutcome read = ReadWindow(runner, FileSystemPath(path), key, w);
    if (read.opened) {
      WithCells(runner, key, [&](Cells& cells) { StoreRows(cells, key, w, read.rows); });
      outcome = read.failure;
    } else {
      outcome = "Cannot open file " + path;
    }
  }
  LogEvent(runner, outcome);
}

// ---------------------------------------------------------------------------------------
// save_array.

struct SaveWindow {
  int64_t firstRow = 1, firstColumn = 1, rowCount = kNoLimit, columnCount = kNoLimit;
};

std::string RowText(const std::vector<std::string>& row, const SaveWindow& w) {
  std::string text;
  size_t column = static_cast<size_t>(w.firstColumn) - 1;
  for (int64_t n = 0; column < row.size() && n != w.columnCount; ++column, ++n) {
    text += row[column];
    text += kTab;
  }
  return text + "\r\n";
}

// The whole file's text, built before the file is touched; nothing when the script has
// no such array.
std::optional<std::string> ArrayText(TScanThread& runner, const std::string& key,
                                     const SaveWindow& w) {
  std::string text;
  const bool found = WithCells(runner, key, [&](Cells& cells) {
    size_t row = static_cast<size_t>(w.firstRow) - 1;
    for (int64_t n = 0; row < cells.size() && n != w.rowCount; ++row, ++n) {
      text += RowText(cells[row], w);
    }
  });
  if (!found) return std::nullopt;
  return text;
}

void SaveArray(TScanThread& runner) {
  std::string line = runner.ScannedLine;
  const FileWord file = FindFileWord(runner, line, true);
  if (file.word == 0) return;
  const std::vector<int64_t> o = ReadOptions(runner, line, file.word, {1, 1, -1, -1});
  const SaveWindow w{o[0], o[1], o[2], o[3]};
  // A misspelt array name leaves the file as it was instead of emptying it.
  const std::optional<std::string> text = ArrayText(runner, ArrayKey(line), w);
  if (!text) return;
  const std::string path = ResolvePath(runner, file.name);
  const fs::path target = FileSystemPath(path);
  std::error_code ignored;
  // The program's Scripts folder may not exist yet (kestrix-run makes none).
  if (IsBareName(file.name)) fs::create_directories(target.parent_path(), ignored);
  ReplaceOutcome outcome;
  {
    std::unique_ptr<platform::NamedLock> turn = TakeFileTurn(runner, path);
    if (!turn) return;
    // A reader, or a failure half-way, never meets a half-written table.
    outcome = ReplaceFileAtomically(target, *text);
  }
  if (outcome == ReplaceOutcome::Failed) LogEvent(runner, "Ops...");
}

// ---------------------------------------------------------------------------------------
// init_arr.

// The words of a text as written (RawWord lower-cases word 0, so a blank word goes first).
std::vector<std::string> WordsOf(const std::string& text) {
  std::vector<std::string> words;
  std::string rest = "_ " + text;
  for (int n = 1;; ++n) {
    Word word = RawWord(rest, n);
    if (word.start == 0) return words;
    words.push_back(std::move(word.text));
  }
}

// The first "(" and its matching ")", nested pairs counted: the group's content, removed
// from the text with its parentheses. Nothing when there is no closed group.
std::optional<std::string> TakeFirstGroup(std::string& text) {
  const size_t open = text.find('(');
  if (open == std::string::npos) return std::nullopt;
  int depth = 0;
  for (size_t i = open; i < text.size(); ++i) {
    if (text[i] == '(') ++depth;
    if (text[i] == ')' && --depth == 0) {
      std::string content = text.substr(open + 1, i - open - 1);
      text.erase(open, i - open + 1);
      return content;
    }
  }
  return std::nullopt;
}

struct FillPlan {
  size_t firstRow = 1, firstColumn = 1;
  size_t columns = 0;  // 0: no wrapping
};

std::optional<size_t> PositiveWord(const std::vector<std::string>& words, size_t i) {
  if (i >= words.size()) return std::nullopt;
  std::optional<int64_t> n = ParseInt64(words[i]);
  if (!n || *n < 1) return std::nullopt;
  return static_cast<size_t>(*n);
}

// (first row, columns, first column); without a first row the values go down column 1.
FillPlan PlanOf(const std::optional<std::string>& group) {
  FillPlan plan;
  const std::vector<std::string> words = group ? WordsOf(*group) : std::vector<std::string>{};
  plan.firstColumn = PositiveWord(words, 2).value_or(1);
  plan.columns = PositiveWord(words, 1).value_or(0);
  if (std::optional<size_t> row = PositiveWord(words, 0)) {
    plan.firstRow = *row;
  } else {
    plan.columns = 1;
  }
  return plan;
}

// Stores the values from the plan's first cell on, wrapping at the end of the band of
// columns when there is one, and sizes the table to what was written (never smaller).
void Fill(Cells& cells, const FillPlan& plan, const std::vector<std::string>& values) {
  const size_t initialRows = cells.size(), initialColumns = Width(cells);
  size_t row = plan.firstRow, column = plan.firstColumn;
  size_t lastRow = row, lastColumn = column;
  for (const std::string& value : values) {
    GrowTo(cells, row, column);
    cells[row - 1][column - 1] = value;
    lastRow = row;
    lastColumn = std::max(lastColumn, column);
    if (plan.columns > 0 && column >= plan.firstColumn + plan.columns - 1) {
      column = plan.firstColumn;
      ++row;
    } else {
      ++column;
    }
  }
  ResizeExactly(cells, std::max(lastRow, initialRows), std::max(lastColumn, initialColumns));
}

// Square brackets only separate words here; a script that writes them is told so.
void WarnOfBrackets(TScanThread& runner, const std::string& line, const Word& array) {
  for (size_t i = static_cast<size_t>(array.start - 1) + array.text.size(); i < line.size(); ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    if (c != '[' && c != ']' && IsWordChar(c)) return;
    if (c == '[') {
      runner.ShowMessage("(" + std::to_string(runner.LineIndex.load()) +
                         "): '[',']' must be '(',')' ");
      return;
    }
  }
}

void InitArr(TScanThread& runner) {
  std::string line = runner.ScannedLine;
  Word array = RawWord(line, 1);
  if (array.start == 0) return;
  // %a(2) is read as %a (2).
  if (size_t open = array.text.find('('); open != std::string::npos) {
    line.insert(static_cast<size_t>(array.start - 1) + open, " ");
    array = RawWord(line, 1);
  }
  WarnOfBrackets(runner, line, array);
  std::string text = ParamOf(runner, RawWord(line, -2).text, -1);
  const std::string key = ArrayKey(line);
  FindVar(runner, VarKind::Array, key, 1, 1);
  const FillPlan plan = PlanOf(TakeFirstGroup(text));
  const std::vector<std::string> values = WordsOf(text);
  WithCells(runner, key, [&](Cells& cells) { Fill(cells, plan, values); });
}

}  // namespace

void RegisterArrayFileCommands(CommandHandlers& commands) {
  commands[static_cast<size_t>(CommandIndex("load_array"))] = LoadArray;
  commands[static_cast<size_t>(CommandIndex("save_array"))] = SaveArray;
  commands[static_cast<size_t>(CommandIndex("init_arr"))] = InitArr;
}

}  // namespace kestrix
