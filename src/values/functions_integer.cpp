// Functions on whole numbers: eval, hexadecimal conversion, the day of the week and the
// channels of a colour number (red in the low byte, then green, then blue).
#include <cstdint>
#include <optional>
#include <string>

#include "base/numbers.h"
#include "engine/stores.h"
#include "values/calc_expression.h"
#include "values/functions_common.h"

namespace kestrix::functions {

namespace {

// colortorgb grows the array to the row it writes; a row beyond this is refused rather
// than allocating millions of empty rows by mistake.
constexpr int64_t kMaxColourRow = 1000000;
constexpr const char* kConvertError = "Convert error";

std::string FirstWord(ReservedCall& call, const std::string& arguments) {
  std::vector<std::string> words = SplitWords(Evaluate(call, arguments));
  return words.empty() ? "" : words[0];
}

// An integer, or an integer expression.
std::optional<int64_t> WholeOrExpression(const std::string& text) {
  if (std::optional<int64_t> value = ParseInt64(text)) return value;
  CalcResult computed = CalcExpression(text);
  return computed.code == 0 ? ParseInt64(computed.result) : std::nullopt;
}

// The substituted text computed as an integer expression, or the text itself.
ReservedValue EvalFunction(ReservedCall& call) {
  std::optional<std::string> arguments = call.TakeArguments();
  if (!arguments) return KeepName();
  std::string text = Evaluate(call, *arguments);
  CalcResult computed = CalcExpression(text);
  return Inserted(computed.code == 0 ? computed.result : text);
}

ReservedValue HexToDec(ReservedCall& call) {
  std::optional<std::string> arguments = call.TakeArguments();
  if (!arguments) {
    LogEvent(call, "hex2dec", kWrongParameter);
    return {Outcome::Remove, ""};
  }
  std::string x = FirstWord(call, *arguments);
  if (x.size() < 2 || x[0] != '0' || (x[1] != 'x' && x[1] != 'X')) x = "0x" + x;
  std::optional<int64_t> value = ParseInt64(x);
  if (!value) {
    LogEvent(call, "hex2dec", kConvertError);
    return Inserted("-1");
  }
  return Inserted(std::to_string(*value));
}

// "0x" and at least eight upper-case digits; a negative number shows all sixteen.
ReservedValue DecToHex(ReservedCall& call) {
  std::optional<std::string> arguments = call.TakeArguments();
  if (!arguments) {
    LogEvent(call, "dec2hex", kWrongParameter);
    return {Outcome::Remove, ""};
  }
  std::optional<int64_t> value = ParseInt64(FirstWord(call, *arguments));
  if (!value) {
    LogEvent(call, "dec2hex", kConvertError);
    return Inserted("-1");
  }
  std::string digits;
  for (auto bits = static_cast<uint64_t>(*value); bits != 0 || digits.size() < 8; bits >>= 4) {
    digits.insert(digits.begin(), "0123456789ABCDEF"[bits & 0x0F]);
  }
  return Inserted("0x" + digits);
}

// Whole-number arithmetic wraps around, as 64-bit machine arithmetic does.
int64_t Wrap(uint64_t bits) {
  return static_cast<int64_t>(bits);
}
int64_t Plus(int64_t a, int64_t b) {
  return Wrap(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}
int64_t Minus(int64_t a, int64_t b) {
  return Wrap(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}

// 0 = Sunday ... 6 = Saturday; div and mod truncate toward zero.
int64_t DayOfWeek(int64_t year, int64_t month, int64_t day) {
  int64_t a = Minus(14, month) / 12;
  int64_t y = Minus(year, a);
  int64_t m = 12 - Minus(14, month) % 12;
  int64_t sum = Plus(day, y);
  sum = Plus(sum, y / 4);
  sum = Plus(sum, y / 400);
  sum = Plus(sum, 31 * m / 12);
  sum = Minus(sum, y / 100);
  return Plus(sum, 7000) % 7;
}

ReservedValue DayOfWeekFunction(ReservedCall& call) {
  std::optional<std::string> arguments = call.TakeArguments();
  if (!arguments) return KeepName();
  std::vector<std::string> words = SplitWords(Evaluate(call, *arguments));
  std::optional<int64_t> parts[3];
  for (size_t i = 0; i < 3; ++i) {
    if (i < words.size()) parts[i] = ParseInt64(words[i]);
  }
  if (!parts[0] || !parts[1] || !parts[2]) {
    LogEvent(call, "dayofweek", kWrongParameter);
    return Inserted("");
  }
  return Inserted(std::to_string(DayOfWeek(*parts[0], *parts[1], *parts[2])));
}

int64_t ChannelOf(int64_t colour, int channel) {
  return static_cast<int64_t>((static_cast<uint64_t>(colour) >> (8 * channel)) & 0xFF);
}

constexpr const char* kChannelNames[] = {"colortored", "colortogreen", "colortoblue"};

template <int Channel>
ReservedValue ChannelFunction(ReservedCall& call) {
  std::optional<std::string> arguments = call.TakeArguments();
  if (!arguments) return KeepName();
  std::optional<int64_t> colour = ParseInt64(FirstWord(call, *arguments));
  if (!colour) {
    LogEvent(call, kChannelNames[Channel], kWrongParameter);
    return Inserted("-1");
  }
  return Inserted(std::to_string(ChannelOf(*colour, Channel)));
}

// colortorgb (colour %name [row]): red, green and blue into columns 1 to 3 of the row.
ReservedValue ColourToRgb(ReservedCall& call) {
  std::optional<std::string> arguments = call.TakeArguments();
  if (!arguments) return KeepName();
  const std::string evaluated = Evaluate(call, *arguments);
  ArgumentScanner scanner(evaluated);
  std::optional<std::string> colourWord = scanner.Next(), arrayWord = scanner.Next();
  std::string rowText = scanner.Rest();
  std::optional<int64_t> colour = colourWord ? ParseInt64(*colourWord) : std::nullopt;
  std::optional<ArrayName> array = arrayWord ? ParseArrayName(call, *arrayWord) : std::nullopt;
  std::optional<int64_t> row = rowText.find_first_not_of(" \t") == std::string::npos
                                   ? std::optional<int64_t>(1)
                                   : WholeOrExpression(rowText);
  if (!colour || !array || !row || *row < 1 || *row > kMaxColourRow) {
    LogEvent(call, "colortorgb", kWrongParameter);
    return Inserted("-1");
  }
  auto r = static_cast<size_t>(*row);
  size_t index = FindVar(*array->store, VarKind::Array, array->name, r, 3);
  for (int channel = 0; channel < 3; ++channel) {
    StoreVar(*array->store, VarKind::Array, index, r, static_cast<size_t>(channel) + 1,
             std::to_string(ChannelOf(*colour, channel)));
  }
  return Inserted("");
}

void Add(ReservedWordTable& words, std::string_view name, ReservedWordFn fn) {
  words.Register(WordIndex(name), fn);
}

}  // namespace

void RegisterIntegerFunctions(ReservedWordTable& words) {
  Add(words, "eval", EvalFunction);
  Add(words, "hex2dec", HexToDec);
  Add(words, "dec2hex", DecToHex);
  Add(words, "dayofweek", DayOfWeekFunction);
  Add(words, "colortored", ChannelFunction<0>);
  Add(words, "colortogreen", ChannelFunction<1>);
  Add(words, "colortoblue", ChannelFunction<2>);
  Add(words, "colortorgb", ColourToRgb);
}

}  // namespace kestrix::functions
