#include "values/substitution.h"

#include <limits>
#include <optional>

#include "base/cp1251.h"
#include "base/script_error.h"
#include "engine/stores.h"

namespace kestrix {

namespace {

constexpr int kGuardInterval = 32;

bool IsWord(char c) { return IsWordChar(static_cast<unsigned char>(c)); }

// Name characters stop before the signs of other variables and before brackets.
bool EndsName(char c) {
  switch (c) {
    case '#': case '$': case '%': case '(': case ')': case '[': case ']': case '{': case '}':
      return true;
    default:
      return !IsWord(c);
  }
}

// The end of a name that starts at `start`; after a "." one sign is part of the name, so
// that the script reference may itself be a variable.
size_t NameEnd(const std::string& text, size_t start) {
  size_t end = start;
  while (end < text.size()) {
    char c = text[end];
    // In "#x.$y+1" the ".$" is passed over as a pair, so the "$" does not end the name as it
    // otherwise would.
    if (c == '.' && end + 1 < text.size() &&
        (text[end + 1] == '#' || text[end + 1] == '$' || text[end + 1] == '%')) {
      end += 2;
      continue;
    }
    if (EndsName(c)) break;
    ++end;
  }
  return end;
}

struct SplitName {
  std::string name;
  std::string reference;  // empty: the current script
  bool referenced = false;
};

SplitName Split(const std::string& full) {
  // Only the first dot splits: "a.b.c" is the name "a" with the reference "b.c".
  size_t dot = full.find('.');
  if (dot == std::string::npos) return {full, "", false};
  return {full.substr(0, dot), full.substr(dot + 1), true};
}

TScanThread& StoreOf(TScanThread& runner, const SplitName& name) {
  return name.referenced ? ReferencedRunner(runner, name.reference) : runner;
}

// Skips to the next digits and leaves pos behind them, so a second call reads the next number:
// "3,12" gives 3, then 12.
size_t ReadDigits(const std::string& text, size_t& pos) {
  while (pos < text.size() && (text[pos] < '0' || text[pos] > '9')) ++pos;
  size_t value = 0;
  bool any = false;
  for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
    any = true;
    size_t digit = static_cast<size_t>(text[pos] - '0');
    // A number too large for size_t becomes the largest one instead of wrapping round to a valid
    // small index.
    value = value > (std::numeric_limits<size_t>::max() - digit) / 10
                ? std::numeric_limits<size_t>::max()
                : value * 10 + digit;
  }
  return any ? value : 0;
}

// The value of "%name.ref [index]" with the index text given.
std::string ArrayValue(TScanThread& runner, const SplitName& name, const std::string& index) {
  if (index.find_first_of("0123456789") == std::string::npos) {
    throw ScriptError(kConvertError, "array index [" + index + "] holds no number");
  }
  size_t pos = 0;
  size_t row = ReadDigits(index, pos);
  bool hasColumn = index.find_first_of("0123456789", pos) != std::string::npos;
  size_t col = hasColumn ? ReadDigits(index, pos) : 0;
  TScanThread& store = StoreOf(runner, name);
  // With a second number this reads one element; with one, the whole row, where a missing row
  // gives an empty text.
  if (hasColumn) return ReadArrayElement(store, name.name, row, col);
  return ReadArrayRow(store, name.name, row, runner.Delimiter, name.referenced).value_or("");
}

}  // namespace

TScanThread& ReferencedRunner(TScanThread& runner, const std::string& reference) {
  int64_t script = ResolveScriptRef(runner, reference);
  TScanThread* target = RunnerOfScript(runner, script);
  if (!target) {
    throw ScriptError(kRangeError, "script reference ." + reference + " names no script");
  }
  return *target;
}

void SubstituteVariables(TScanThread& runner, std::string& text) {
  if (text.find_first_of("#$") == std::string::npos) return;
  // The text at the last check of the self-reference guard; copied only once something
  // was replaced, since an unchanged text needs no copy to compare with.
  std::optional<std::string> atLastCheck;
  int found = 0, replacements = 0;
  bool inQuotes = false;
  for (size_t i = 0; i + 1 < text.size() && !runner.StopRequested();) {
    char c = text[i];
    if (c == '"') inQuotes = !inQuotes;
    if (inQuotes || (c != '#' && c != '$') || !IsWord(text[i + 1])) {
      ++i;
      continue;
    }
    size_t end = NameEnd(text, i + 1);
    if (end == i + 1) {
      ++i;
      continue;
    }
    if (++found >= kGuardInterval) {
      if (!atLastCheck || text == *atLastCheck) return;
      atLastCheck = text;
      found = 0;
    }
    SplitName name = Split(text.substr(i + 1, end - i - 1));
    VarKind kind = c == '#' ? VarKind::Number : VarKind::String;
    std::optional<std::string> value = ReadVar(StoreOf(runner, name), kind, name.name);
    if (!value) {
      i = end;
      continue;
    }
    if (value->find_first_of("#$") != std::string::npos && ++replacements > kMaxReplacements) {
      throw ScriptError(kRangeError, "the variables of a parameter expand more than " +
                                         std::to_string(kMaxReplacements) + " times");
    }
    if (text.size() - (end - i) + value->size() > kMaxSubstitutedLength) {
      throw ScriptError(kRangeError, "the variables of a parameter expand beyond " +
                                         std::to_string(kMaxSubstitutedLength) + " characters");
    }
    if (!atLastCheck) atLastCheck = text;
    text.replace(i, end - i, *value);
    if (runner.ResumeAfterInsertedValues) {
      i += value->size();
    } else if (kind == VarKind::Number) {
      i += 1;
    }
  }
}

void SubstituteArrayElements(TScanThread& runner, std::string& text) {
  if (text.find('%') == std::string::npos) return;
  bool inQuotes = false;
  // In "%a[%b[1]]" the inner element goes first; if it is 2, "%a[2]" remains, and the first "]"
  // after a name is its own. The scan moves on to the left, so an inserted value is not searched
  // itself.
  for (size_t i = text.size(); i-- > 0;) {
    char c = text[i];
    if (c == '"') inQuotes = !inQuotes;
    if (inQuotes || c != '%' || i + 1 >= text.size() || !IsWord(text[i + 1])) continue;
    size_t nameEnd = NameEnd(text, i + 1);
    size_t close = text.find(']', nameEnd);
    if (nameEnd == i + 1 || close == std::string::npos) continue;
    SplitName name = Split(text.substr(i + 1, nameEnd - i - 1));
    std::string value = ArrayValue(runner, name, text.substr(nameEnd, close - nameEnd));
    text.replace(i, close + 1 - i, value);
  }
}

}  // namespace kestrix
