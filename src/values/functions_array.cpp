// indexof: searching the elements of an array for a text, column by column.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/cp1251.h"
#include "base/numbers.h"
#include "base/words.h"
#include "engine/stores.h"
#include "values/functions_common.h"

namespace kestrix::functions {

namespace {

struct SearchOptions {
  bool substring = false;      // noabs: the text may stand anywhere in the element
  bool caseSensitive = false;  // case
  int64_t startRow = 1;
  int64_t endRow = 0;  // 0: the last row
  int64_t count = 0;
};

// The words after the array: "noabs", "case", then up to three numbers; the last number
// is the count, two numbers are the start row and the count, three start, end and count.
SearchOptions ReadOptions(const std::vector<std::string>& words) {
  SearchOptions options;
  std::vector<int64_t> numbers;
  for (const std::string& word : words) {
    std::string lower = Lower1251(word);
    if (lower == "noabs") {
      options.substring = true;
    } else if (lower == "case") {
      options.caseSensitive = true;
    } else if (std::optional<int64_t> number = ParseInt64(word); number && numbers.size() < 3) {
      numbers.push_back(*number);
    }
  }
  if (!numbers.empty()) options.count = numbers.back();
  if (numbers.size() >= 2) options.startRow = numbers[0];
  if (numbers.size() == 3) options.endRow = numbers[1];
  return options;
}

// The first parenthesised part of the list, removed from it; "" when there is none.
std::string TakeSearchText(std::string& list) {
  size_t open = list.find('(');
  if (open == std::string::npos) return "";
  int depth = 0;
  size_t close = open;
  for (; close < list.size(); ++close) {
    if (list[close] == '(') ++depth;
    if (list[close] == ')' && --depth == 0) break;
  }
  std::string text = list.substr(open + 1, close - open - 1);
  list.erase(open, close - open + (close < list.size() ? 1 : 0));
  return text;
}

// The value goes to a numeric variable: then it is one row number, not a list.
bool AssignedToNumber(const TScanThread& runner) {
  return RawWord(runner.ScannedLine, 0).text == "set" &&
         RawWord(runner.ScannedLine, 1).text.starts_with('#');
}

struct Search {
  const ArrayName& array;
  std::string key;  // upper-cased unless the search is case-sensitive
  SearchOptions options;
  bool oneRow = false;  // a row number, not a list of addresses
};

bool Matches(const Search& search, size_t row, size_t col) {
  std::string element = ReadArrayElement(*search.array.store, search.array.name, row, col);
  if (!search.options.caseSensitive) element = Upper1251(element);
  return search.options.substring ? element.find(search.key) != std::string::npos
                                  : element == search.key;
}

// Columns in order, the rows of each from start to end (from end to start for a
// negative count). A row-number result is the count-th match (the first for 0); a list
// holds every match, or as many as the count asks for.
std::string Run(const Search& search, const ArrayDims& dims) {
  const SearchOptions& o = search.options;
  auto last = static_cast<int64_t>(dims.rows);
  int64_t first = std::max<int64_t>(o.startRow, 1);
  int64_t end = o.endRow < 1 || o.endRow > last ? last : o.endRow;
  bool backwards = o.count < 0;
  uint64_t wanted = backwards ? 0 - static_cast<uint64_t>(o.count) : static_cast<uint64_t>(o.count);
  uint64_t found = 0;
  std::string list;
  for (size_t col = 1; col <= dims.cols; ++col) {
    for (int64_t i = 0; i <= end - first; ++i) {
      int64_t row = backwards ? end - i : first + i;
      if (!Matches(search, static_cast<size_t>(row), col)) continue;
      ++found;
      if (search.oneRow && (wanted == 0 || found == wanted)) return std::to_string(row);
      if (search.oneRow) continue;
      list += std::to_string(row) + "|" + std::to_string(col) + "/";
      if (found == wanted) return list;
    }
  }
  return search.oneRow ? "-1" : list;
}

// indexof ( %name [noabs] [case] [[startRow endRow] count] (text) )
ReservedValue IndexOf(ReservedCall& call) {
  std::optional<std::string> arguments = call.TakeArguments();
  if (!arguments) return KeepName();
  std::string list = *arguments;
  std::string written = TakeSearchText(list);
  ArgumentScanner scanner(list);
  std::optional<std::string> first = scanner.Next();
  std::optional<ArrayName> array = first ? ParseArrayName(call, *first) : std::nullopt;
  if (!array) return Inserted("");
  std::string rest = scanner.Rest();
  SearchOptions options = ReadOptions(SplitWords(rest.empty() ? "" : Evaluate(call, rest)));
  std::string text = Evaluate(call, TrimRightBlanks(written));
  Search search{*array, options.caseSensitive ? text : Upper1251(text), options,
                AssignedToNumber(call.context.runner)};
  std::optional<ArrayDims> dims = GetArraySize(*array->store, array->name);
  if (!dims) return Inserted(search.oneRow ? "-1" : "");
  return Inserted(Run(search, *dims));
}

}  // namespace

void RegisterArrayFunctions(ReservedWordTable& words) {
  words.Register(WordIndex("indexof"), IndexOf);
}

}  // namespace kestrix::functions
