// The real-number functions: arithmetic on numbers written with the decimal separator of
// the options, the smallest, largest and mean of a list, angles and distances, and pi.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <optional>
#include <utility>

#include "base/numbers.h"
#include "base/script_error.h"
#include "engine/stores.h"
#include "values/functions_common.h"

namespace kestrix::functions {

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

// Sine, cosine and tangent with the argument reduced here, exactly enough for every digit
// shown: x = k * pi/2 + r, |r| about pi/4 at most, with pi/2 in three parts of 33 bits
// each (k times a part is exact for |k| < 2^20) and a fourth for the rest. Some C
// runtimes (MinGW's, the x87 fsin) reduce by a pi of 66 bits only, which loses digits
// near multiples of pi: sin(pi) there is off from the 7th digit. Larger arguments go to
// the runtime as they are.
constexpr double kHalfPi1 = 1.57079632673412561417e+00;      // the first 33 bits of pi/2
constexpr double kHalfPi2 = 6.07710050630396597660e-11;      // the next 33 bits
constexpr double kHalfPi3 = 2.02226624871116645580e-21;      // and the next
constexpr double kHalfPi3Tail = 8.47842766036889956997e-32;  // the rest, rounded
constexpr double kExactReductionLimit = 1048576.0 * 1.5;     // |k| stays below 2^20

struct Reduced {
  double r;
  int quarter;  // k modulo 4
};

std::optional<Reduced> ReduceByHalfPi(double x) {
  if (!(std::fabs(x) < kExactReductionLimit)) return std::nullopt;
  const double k = std::nearbyint(x * (2.0 / std::numbers::pi));
  const double r = (((x - k * kHalfPi1) - k * kHalfPi2) - k * kHalfPi3) - k * kHalfPi3Tail;
  return Reduced{r, static_cast<int>(static_cast<int64_t>(k) & 3)};
}

double Sine(double x) {
  std::optional<Reduced> p = ReduceByHalfPi(x);
  if (!p) return std::sin(x);
  switch (p->quarter) {
    case 0:
      return std::sin(p->r);
    case 1:
      return std::cos(p->r);
    case 2:
      return -std::sin(p->r);
    default:
      return -std::cos(p->r);
  }
}

double Cosine(double x) {
  std::optional<Reduced> p = ReduceByHalfPi(x);
  if (!p) return std::cos(x);
  switch (p->quarter) {
    case 0:
      return std::cos(p->r);
    case 1:
      return -std::sin(p->r);
    case 2:
      return -std::cos(p->r);
    default:
      return std::sin(p->r);
  }
}

double Tangent(double x) {
  std::optional<Reduced> p = ReduceByHalfPi(x);
  if (!p) return std::tan(x);
  return p->quarter % 2 == 0 ? std::tan(p->r) : -1.0 / std::tan(p->r);
}

ReservedValue RealError(const ReservedCall& call) {
  return TextResult(call, "-1");
}

ReservedValue Result(const ReservedCall& call, double value) {
  if (!std::isfinite(value)) return RealError(call);
  return TextResult(call, FormatReal(value, DecimalSeparator(call)));
}

ReservedValue Result(const ReservedCall& call, std::optional<int64_t> value) {
  if (!value) return RealError(call);
  return TextResult(call, std::to_string(*value));
}

// The argument words. The comma is a decimal separator here, so it must not split a
// number: it is hidden as "_" while the text is split and put back in every word.
std::vector<std::string> RealWords(const std::string& evaluated) {
  std::string text = evaluated;
  std::replace(text.begin(), text.end(), ',', '_');
  std::vector<std::string> words = SplitWords(text);
  for (std::string& word : words) std::replace(word.begin(), word.end(), '_', ',');
  return words;
}

// The first `count` words as real numbers; nothing when one is missing or no number.
std::optional<std::vector<double>> Reals(const ReservedCall& call,
                                         const std::vector<std::string>& words, size_t count) {
  if (words.size() < count) return std::nullopt;
  std::vector<double> values;
  for (size_t i = 0; i < count; ++i) {
    std::optional<double> value = ParseReal(words[i], DecimalSeparator(call));
    if (!value) return std::nullopt;
    values.push_back(*value);
  }
  return values;
}

template <auto F, size_t... I>
auto Apply(const std::vector<double>& x, std::index_sequence<I...>) {
  return F(x[I]...);
}

// A function of N real arguments; F gives a real (written in the general format) or a
// whole number (nothing when it does not fit).
template <size_t N, auto F>
ReservedValue RealFunction(ReservedCall& call) {
  std::optional<std::string> arguments = call.TakeArguments();
  if (!arguments) return KeepName();
  std::optional<std::vector<double>> x = Reals(call, RealWords(Evaluate(call, *arguments)), N);
  if (!x) return RealError(call);
  return Result(call, Apply<F>(*x, std::make_index_sequence<N>()));
}

template <typename T>
std::optional<int64_t> Whole(double value) {
  // The bounds are powers of two, exact as doubles; NaN fails both tests.
  constexpr double low = static_cast<double>(std::numeric_limits<T>::min());
  constexpr double high = -low;
  if (!(value >= low && value < high)) return std::nullopt;
  return static_cast<int64_t>(value);
}

// Halves go to the even neighbour.
std::optional<int64_t> RoundEven(double x) {
  double rounded = std::round(x);
  if (std::fabs(x - std::trunc(x)) == 0.5) rounded = 2.0 * std::round(x / 2.0);
  return Whole<int64_t>(rounded);
}

double Direction(double x1, double y1, double x2, double y2) {
  double dx = x2 - x1, dy = y2 - y1;
  if (dx != 0 && dy != 0) {
    double t = std::fabs(std::atan(dy / dx)) / kDegree;
    if (dx > 0) return dy > 0 ? t : 360 - t;
    return dy > 0 ? 180 - t : 180 + t;
  }
  if (dx != 0) return dx > 0 ? 0 : 180;
  if (dy != 0) return dy > 0 ? 90 : 270;
  return 0;
}

// frac works on the text: what follows the first "," or, without one, the first ".".
ReservedValue Frac(ReservedCall& call) {
  std::optional<std::string> arguments = call.TakeArguments();
  if (!arguments) return KeepName();
  std::vector<std::string> words = RealWords(Evaluate(call, *arguments));
  if (!Reals(call, words, 1)) return RealError(call);
  const std::string& x = words[0];
  size_t mark = x.find(',');
  if (mark == std::string::npos) mark = x.find('.');
  return TextResult(call, mark == std::string::npos ? "0" : x.substr(mark + 1));
}

ReservedValue IsReal(ReservedCall& call, bool wantReal) {
  std::optional<std::string> arguments = call.TakeArguments();
  if (!arguments) return KeepName();
  bool real = Reals(call, RealWords(Evaluate(call, *arguments)), 1).has_value();
  return Inserted(real == wantReal ? "1" : "0");
}

// The smallest (or largest) numeric element of each column, joined by "|"; a column
// without numbers gives an empty entry.
template <bool Largest>
ReservedValue ColumnExtremes(ReservedCall& call, const std::string& word) {
  std::optional<ArrayName> array = ParseArrayName(call, word);
  std::optional<ArrayDims> dims = array ? GetArraySize(*array->store, array->name) : std::nullopt;
  if (!dims) return RealError(call);
  std::string joined;
  for (size_t col = 1; col <= dims->cols; ++col) {
    std::optional<double> best;
    for (size_t row = 1; row <= dims->rows; ++row) {
      std::optional<double> value =
          ParseReal(ReadArrayElement(*array->store, array->name, row, col), DecimalSeparator(call));
      if (value && (!best || (Largest ? *value > *best : *value < *best))) best = value;
    }
    if (col > 1) joined += '|';
    if (best) joined += FormatReal(*best, DecimalSeparator(call));
  }
  return TextResult(call, joined);
}

template <bool Largest>
ReservedValue Extreme(ReservedCall& call) {
  std::optional<std::string> arguments = call.TakeArguments();
  if (!arguments) return KeepName();
  std::string evaluated = Evaluate(call, *arguments);
  std::vector<std::string> plain = SplitWords(evaluated);
  if (!plain.empty() && plain[0].size() > 1 && plain[0][0] == '%') {
    return ColumnExtremes<Largest>(call, plain[0]);
  }
  std::vector<std::string> words = RealWords(evaluated);
  std::optional<std::vector<double>> values = Reals(call, words, words.size());
  if (!values || values->empty()) return RealError(call);
  // The starting values are the bounds of a 64-bit integer.
  double best = Largest ? -9223372036854775808.0 : 9223372036854775807.0;
  for (double value : *values) best = Largest ? std::max(best, value) : std::min(best, value);
  return Result(call, best);
}

// With no values, or one that is no number, the division is by zero.
ReservedValue Mean(ReservedCall& call) {
  std::optional<std::string> arguments = call.TakeArguments();
  if (!arguments) return KeepName();
  std::vector<std::string> words = RealWords(Evaluate(call, *arguments));
  std::optional<std::vector<double>> values = Reals(call, words, words.size());
  if (!values || values->empty()) {
    throw ScriptError(kZeroDivide,
                      "mean: division by zero (no values, or a value that is "
                      "not a number)");
  }
  double sum = 0;
  for (double value : *values) sum += value;
  return Result(call, sum / static_cast<double>(values->size()));
}

// Whole-number remainder (sign of a) and quotient truncated toward zero.
template <bool Quotient>
ReservedValue IntegerDivision(ReservedCall& call) {
  std::optional<std::string> arguments = call.TakeArguments();
  if (!arguments) return KeepName();
  std::vector<std::string> words = RealWords(Evaluate(call, *arguments));
  std::optional<int64_t> a = words.size() > 0 ? ParseInt64(words[0]) : std::nullopt;
  std::optional<int64_t> b = words.size() > 1 ? ParseInt64(words[1]) : std::nullopt;
  if (!a || !b) return RealError(call);
  if (*b == 0) {
    throw ScriptError(kDivByZero, std::string(Quotient ? "div" : "mod") + ": division by zero");
  }
  // The one quotient that does not fit: the smallest number divided by -1.
  if (*b == -1) {
    if (!Quotient) return Result(call, std::optional<int64_t>(0));
    if (*a == std::numeric_limits<int64_t>::min()) return RealError(call);
    return Result(call, std::optional<int64_t>(-*a));
  }
  return Result(call, std::optional<int64_t>(Quotient ? *a / *b : *a % *b));
}

double Sqrt(double x) {
  return std::sqrt(std::fabs(x));
}
double Power(double x, double n) {
  return std::pow(x, n);
}
double Log(double n, double x) {
  return std::log(x) / std::log(n);
}
double Distance(double x1, double y1, double x2, double y2) {
  return std::sqrt(std::fabs((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1)));
}

void Add(ReservedWordTable& words, std::string_view name, ReservedWordFn fn) {
  words.Register(WordIndex(name), fn);
}

void RegisterArithmetic(ReservedWordTable& words) {
  Add(words, "abs", RealFunction<1, [](double x) { return std::fabs(x); }>);
  Add(words, "round", RealFunction<1, RoundEven>);
  Add(words, "floor", RealFunction<1, [](double x) { return Whole<int32_t>(std::floor(x)); }>);
  Add(words, "ceil", RealFunction<1, [](double x) { return Whole<int32_t>(std::ceil(x)); }>);
  Add(words, "trunc", RealFunction<1, [](double x) { return Whole<int64_t>(std::trunc(x)); }>);
  Add(words, "frac", Frac);
  Add(words, "sqrt", RealFunction<1, Sqrt>);
  Add(words, "power", RealFunction<2, Power>);
  Add(words, "exp", RealFunction<1, [](double x) { return std::exp(x); }>);
  Add(words, "ln", RealFunction<1, [](double x) { return std::log(x); }>);
  Add(words, "log", RealFunction<2, Log>);
}

void RegisterAngles(ReservedWordTable& words) {
  Add(words, "sin", RealFunction<1, Sine>);
  Add(words, "cos", RealFunction<1, Cosine>);
  Add(words, "tan", RealFunction<1, Tangent>);
  Add(words, "arcsin", RealFunction<1, [](double x) { return std::asin(x); }>);
  Add(words, "arccos", RealFunction<1, [](double x) { return std::acos(x); }>);
  Add(words, "arctan", RealFunction<1, [](double x) { return std::atan(x); }>);
  Add(words, "degtorad", RealFunction<1, [](double x) { return x * kDegree; }>);
  Add(words, "radtodeg", RealFunction<1, [](double x) { return x / kDegree; }>);
  Add(words, "point_distance", RealFunction<4, Distance>);
  Add(words, "point_direction", RealFunction<4, Direction>);
  // On the screen y grows downwards: the x part is the sine, the y part the cosine.
  Add(words, "lengthdir_x",
      RealFunction<2, [](double len, double dir) { return len * Sine(dir * kDegree); }>);
  Add(words, "lengthdir_y",
      RealFunction<2, [](double len, double dir) { return len * Cosine(dir * kDegree); }>);
}

}  // namespace

void RegisterRealFunctions(ReservedWordTable& words) {
  RegisterArithmetic(words);
  RegisterAngles(words);
  Add(words, "minx", Extreme<false>);
  Add(words, "maxx", Extreme<true>);
  Add(words, "mean", Mean);
  Add(words, "mod", IntegerDivision<false>);
  Add(words, "div", IntegerDivision<true>);
  Add(words, "is_real", [](ReservedCall& c) { return IsReal(c, true); });
  Add(words, "is_string", [](ReservedCall& c) { return IsReal(c, false); });
  Add(words, "pi", [](ReservedCall& c) {
    return TextResult(c, FormatReal(std::numbers::pi, DecimalSeparator(c)));
  });
}

}  // namespace kestrix::functions
