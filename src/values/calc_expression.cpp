// Integer expressions of a script line. The text goes through four stages:
//   1. normalising (blanks out, sign pairs merged, lower case),
//   2. rewriting the old number forms "$1f" and "10h",
//   3. cutting the text into expressions and checking each one character by character,
//   4. converting a checked expression to postfix order and evaluating it at once.
// Positions in error reports count characters of the text after stage 1: the rewriting
// of stage 2 and the stray separators dropped in stage 3 do not shift them.
//
// Decisions where the language leaves room:
//   - More than 16 pending operators and parentheses: code -2 at the position of the
//     operator or parenthesis that found the stack full.
//   - A ")" that meets no "(" while converting ("5)+(3", whose counts agree): code -3 at
//     that ")".
//   - An operator that lacks an operand ("5+", "+5", a lone "-"): an evaluation failure,
//     code -2 at position 1, as for an operand that is not an integer.
//   - A "-" at the start or after "(" signs the operand that follows; when a parenthesis
//     follows, the whole group is negated ("-(2+3)*2" is -10).
//   - Every operation, negation of a group included, works on the low 32 bits of its
//     operands and wraps; a lone signed operand ("-3000000000") is written as parsed.
//     -2147483648 / -1 wraps to -2147483648.
//   - A "$" number that does not fit 64 bits is left as written (and then fails the
//     check at the "$"); one that fits is written as its signed 64-bit value.
#include "values/calc_expression.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/cp1251.h"
#include "base/message_catalog.h"
#include "base/numbers.h"
#include "engine/message_ids.h"

namespace kestrix {
namespace {

constexpr int kMaxPending = 16;
// A negated "(" on the operator stack: "-(" closes with a negation of the group.
constexpr char kNegatedOpen = 'n';

struct Failure {
  int code = 0;
  int position = 0;
  explicit operator bool() const { return code != 0; }
};

// Classes of the characters an expression may hold.
enum CharFlag : uint16_t {
  kOperatorChar = 1 << 0,    // + - * /
  kDecimalChar = 1 << 1,     // 0-9
  kHexChar = 1 << 2,         // 0-9 a-f
  kOperandChar = 1 << 3,     // 0-9 a-f x ,
  kAlwaysAllowed = 1 << 4,   // ( ) * + , - / 0-9 a-f; "x" only after "0"
  kBadAfterOpen = 1 << 5,    // ) * + , /
  kGoodAfterClose = 1 << 6,  // ) * + , - /
  kOldFormChar = 1 << 7,     // $ h
};

constexpr std::array<uint8_t, 256> BuildFlags() {
  std::array<uint8_t, 256> t{};
  auto mark = [&t](std::string_view chars, uint8_t flag) {
    for (unsigned char c : chars) t[c] |= flag;
  };
  mark("+-*/", kOperatorChar);
  mark("0123456789", kDecimalChar);
  mark("0123456789abcdef", kHexChar);
  mark("0123456789abcdefx,", kOperandChar);
  mark("0123456789abcdef()*+,-/", kAlwaysAllowed);
  mark(")*+,/", kBadAfterOpen);
  mark(")*+,-/", kGoodAfterClose);
  mark("$h", kOldFormChar);
  return t;
}
constexpr auto kFlags = BuildFlags();

bool Has(char c, uint8_t flag) {
  return (kFlags[static_cast<unsigned char>(c)] & flag) != 0;
}

bool IsOperator(char c) {
  return Has(c, kOperatorChar);
}
bool IsDecimalDigit(char c) {
  return Has(c, kDecimalChar);
}
bool IsHexDigit(char c) {
  return Has(c, kHexChar);
}
bool IsOperandChar(char c) {
  return Has(c, kOperandChar);
}
// Neither a word character nor the comma: such a character cuts the text or is dropped.
bool IsSeparator(char c) {
  return c != ',' && !IsWordChar(static_cast<unsigned char>(c));
}
// A neighbour on both sides of which a separator cuts the text: an operand character, a
// parenthesis or any other word character, but no operator.
bool IsCutNeighbour(char c) {
  return !IsSeparator(c) && !IsOperator(c);
}

// ---- Stage 1 ------------------------------------------------------------------------

// Drops blanks and lower-cases, then replaces "+-" by "-" and, in that result, "--" by
// "+". Each replacement scans once from the left without looking back at what it wrote,
// so "+--" gives "--" and then "+", while "---" gives "+-". The passes run as one, each
// holding back the one character that may start its pair.
class Normaliser {
 public:
  std::string Run(std::string_view text) {
    out_.reserve(text.size());
    for (char c : text) {
      if (c != ' ') MergePlusMinus(LowerChar1251(c));
    }
    if (plusHeld_) MergeMinusMinus('+');
    if (minusHeld_) out_ += '-';
    return std::move(out_);
  }

 private:
  void MergePlusMinus(char c) {
    if (plusHeld_) {
      plusHeld_ = false;
      if (c == '-') return MergeMinusMinus('-');
      MergeMinusMinus('+');
    }
    if (c == '+') {
      plusHeld_ = true;
    } else {
      MergeMinusMinus(c);
    }
  }

  void MergeMinusMinus(char c) {
    if (minusHeld_) {
      minusHeld_ = false;
      if (c == '-') {
        out_ += '+';
        return;
      }
      out_ += '-';
    }
    if (c == '-') {
      minusHeld_ = true;
    } else {
      out_ += c;
    }
  }

  std::string out_;
  bool plusHeld_ = false;
  bool minusHeld_ = false;
};

bool HasOldNumberForm(std::string_view s) {
  for (char c : s) {
    if (Has(c, kOldFormChar)) return true;
  }
  return false;
}

// ---- Stage 2 ------------------------------------------------------------------------

void AppendDecimal(std::string& out, int64_t value) {
  char digits[24];
  auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

// Old number forms rewritten in place. `origin` maps each character of `out` to the
// character of the normalised text it came from.
class OldNumberRewriter {
 public:
  OldNumberRewriter(std::string_view s, std::string& out, std::vector<int>& origin)
      : s_(s), out_(out), origin_(origin) {}

  void Run() {
    out_.reserve(s_.size() + 8);
    origin_.reserve(s_.size() + 8);
    while (i_ < s_.size()) {
      if (s_[i_] == '$' && DollarNumber()) continue;
      if (IsHexDigit(s_[i_])) {
        DigitRun();
      } else {
        Copy(i_, i_ + 1);
      }
    }
  }

 private:
  // "$" with a decimal digit and further hexadecimal digits becomes the decimal value;
  // an "h" after it is not part of it.
  bool DollarNumber() {
    if (i_ + 1 >= s_.size() || !IsDecimalDigit(s_[i_ + 1])) return false;
    size_t end = i_ + 2;
    while (end < s_.size() && IsHexDigit(s_[end])) ++end;
    auto value = ParseInt64(s_.substr(i_, end - i_));
    if (!value) return false;
    AppendDecimal(out_, *value);
    origin_.resize(out_.size(), static_cast<int>(i_));
    i_ = end;
    return true;
  }

  // A run of decimal digits drops a following "h" (10h is 10); a run with a-f keeps it.
  void DigitRun() {
    size_t end = i_;
    bool decimal = true;
    for (; end < s_.size() && IsHexDigit(s_[end]); ++end) {
      decimal = decimal && IsDecimalDigit(s_[end]);
    }
    Copy(i_, end);
    if (decimal && i_ < s_.size() && s_[i_] == 'h') ++i_;
  }

  void Copy(size_t from, size_t to) {
    for (size_t k = from; k < to; ++k) {
      out_ += s_[k];
      origin_.push_back(static_cast<int>(k));
    }
    i_ = to;
  }

  std::string_view s_;
  std::string& out_;
  std::vector<int>& origin_;
  size_t i_ = 0;
};

// ---- Stage 3 ------------------------------------------------------------------------

// Scratch space for one expression's characters and their positions; ordinary lines need
// no heap.
template <typename T>
class ScratchArray {
 public:
  explicit ScratchArray(size_t n) {
    if (n > kInline) {
      heap_ = std::make_unique<T[]>(n);
      data_ = heap_.get();
    }
  }
  ScratchArray(const ScratchArray&) = delete;
  ScratchArray& operator=(const ScratchArray&) = delete;
  T* data() { return data_; }

 private:
  static constexpr size_t kInline = 64;
  T inline_[kInline];
  std::unique_ptr<T[]> heap_;
  T* data_ = inline_;
};

// Walks the text expression by expression. A character that is neither a word character
// nor a comma cuts the text when operand characters or parentheses stand on both sides
// of it, and is dropped otherwise; a dropped character leaves its left neighbour as the
// neighbour of the next one.
class Splitter {
 public:
  Splitter(std::string_view text, const int* origin) : text_(text), origin_(origin) {}

  struct Piece {
    size_t length;
    bool more;  // false for the last expression of the text
  };

  // Collects the next expression's characters and positions.
  Piece Next(char* chars, int* pos) {
    size_t n = 0;
    for (; at_ < text_.size(); ++at_) {
      char c = text_[at_];
      if (!IsSeparator(c)) {
        pos[n] = origin_ != nullptr ? origin_[at_] : static_cast<int>(at_);
        chars[n++] = c;
        last_ = c;
      } else if (IsCutNeighbour(last_) && at_ + 1 < text_.size() &&
                 IsCutNeighbour(text_[at_ + 1])) {
        last_ = c;
        ++at_;
        return {n, true};
      }
    }
    return {n, false};
  }

 private:
  std::string_view text_;
  const int* origin_;
  size_t at_ = 0;
  char last_ = '\0';  // the last character not dropped; a separator when there is none
};

bool IsAllowed(char c, char prev) {
  return Has(c, kAlwaysAllowed) || (c == 'x' && prev == '0');
}

// The code of the first rule that character k breaks, 0 when it breaks none. A rule
// about what follows a character is reported at that character.
int BrokenRule(std::string_view e, size_t k) {
  char c = e[k];
  char prev = k > 0 ? e[k - 1] : '\0';
  char next = k + 1 < e.size() ? e[k + 1] : '\0';
  if (!IsAllowed(c, prev)) return kCalcBadSymbol;
  if (IsOperator(c) && IsOperator(next)) return kCalcMissingValue;
  if (c == '(') {
    if (Has(next, kBadAfterOpen)) return kCalcMissingValue;
    if (prev != '\0' && prev != '(' && !IsOperator(prev)) return kCalcMissingOperator;
  }
  if (c == ')') {
    if (IsOperator(prev)) return kCalcMissingValue;
    if (next != '\0' && !Has(next, kGoodAfterClose)) return kCalcMissingOperator;
  }
  return 0;
}

Failure CheckExpression(std::string_view e, const int* pos, bool& hasOperator) {
  int opens = 0;
  int closes = 0;
  for (size_t k = 0; k < e.size(); ++k) {
    if (int code = BrokenRule(e, k)) return {code, pos[k] + 1};
    opens += e[k] == '(';
    closes += e[k] == ')';
    hasOperator = hasOperator || IsOperator(e[k]);
  }
  if (opens > closes) return {kCalcNoClosingBracket, pos[e.size() - 1] + 1};
  if (closes > opens) return {kCalcNoOpeningBracket, pos[e.size() - 1] + 1};
  return {};
}

// ---- Stage 4 ------------------------------------------------------------------------

int Priority(char op) {
  return op == '*' || op == '/' ? 3 : op == '+' || op == '-' ? 2 : 0;
}

uint32_t Low32(int64_t v) {
  return static_cast<uint32_t>(v);
}

// Signed 32-bit arithmetic with wrap-around, done on unsigned values so that nothing
// overflows; false for a division by zero.
bool Compute(char op, uint32_t a, uint32_t b, int32_t& r) {
  switch (op) {
    case '+':
      r = static_cast<int32_t>(a + b);
      return true;
    case '-':
      r = static_cast<int32_t>(a - b);
      return true;
    case '*':
      r = static_cast<int32_t>(a * b);
      return true;
    default:  // "/"
      break;
  }
  auto x = static_cast<int32_t>(a);
  auto y = static_cast<int32_t>(b);
  if (y == 0) return false;
  // The one quotient that does not fit wraps back to the dividend.
  r = (x == std::numeric_limits<int32_t>::min() && y == -1) ? x : x / y;
  return true;
}

// Operands are nearly always short decimal numbers; those are read here, where no
// overflow is possible below 19 digits, and everything else by the general parser.
std::optional<int64_t> ParseOperand(std::string_view token) {
  bool negative = token[0] == '-';
  std::string_view digits = token.substr(negative ? 1 : 0);
  if (digits.empty() || digits.size() > 18) return ParseInt64(token);
  int64_t value = 0;
  for (char c : digits) {
    if (!IsDecimalDigit(c)) return ParseInt64(token);
    value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

// Shunting yard with the output applied at once: each operator that leaves the stack is
// evaluated on the value stack, which is the same as evaluating the postfix form from the
// left. After an evaluation failure the conversion still runs to the end, because a
// conversion failure found later comes first (conversion precedes evaluation).
class Evaluation {
 public:
  Evaluation(std::string_view e, const int* pos) : e_(e), pos_(pos) {}

  Failure Run(int64_t& value) {
    for (size_t k = 0; k < e_.size();) {
      if (IsOperandChar(e_[k])) {
        k = Operand(k);
        continue;
      }
      if (Failure f = Operator(k)) return f;
      ++k;
    }
    // The counts agree and every ")" found its "(", so only operators are left.
    while (nOps_ > 0) Apply(ops_[--nOps_]);
    if (nValues_ != 1) FailEval(1);
    if (evalFailure_) return evalFailure_;
    value = values_[0];
    return {};
  }

 private:
  bool IsSignAt(size_t k) const { return e_[k] == '-' && (k == 0 || e_[k - 1] == '('); }

  size_t Operand(size_t k) {
    size_t end = k;
    while (end < e_.size() && IsOperandChar(e_[end])) ++end;
    size_t start = k > 0 && IsSignAt(k - 1) ? k - 1 : k;
    PushValue(ParseOperand(e_.substr(start, end - start)));
    return end;
  }

  Failure Operator(size_t k) {
    char c = e_[k];
    if (IsSignAt(k)) {
      // Read with the operand or group that follows; nothing follows a lone sign.
      if (k + 1 == e_.size()) FailEval(1);
      return {};
    }
    if (c == '(') return Push(k > 0 && IsSignAt(k - 1) ? kNegatedOpen : '(', k);
    if (c == ')') return Close(k);
    while (nOps_ > 0 && Priority(ops_[nOps_ - 1]) >= Priority(c)) Apply(ops_[--nOps_]);
    return Push(c, k);
  }

  Failure Push(char op, size_t k) {
    if (nOps_ == kMaxPending) return {kCalcBadSymbol, pos_[k] + 1};
    ops_[nOps_++] = op;
    return {};
  }

  Failure Close(size_t k) {
    while (nOps_ > 0 && Priority(ops_[nOps_ - 1]) > 0) Apply(ops_[--nOps_]);
    if (nOps_ == 0) return {kCalcNoOpeningBracket, pos_[k] + 1};
    if (ops_[--nOps_] == kNegatedOpen) Negate();
    return {};
  }

  void PushValue(std::optional<int64_t> v) {
    if (evalFailure_) return;
    if (!v || nValues_ == kMaxValues) return FailEval(1);
    values_[nValues_++] = *v;
  }

  void Apply(char op) {
    if (evalFailure_) return;
    if (nValues_ < 2) return FailEval(1);
    int64_t b = values_[--nValues_];
    int64_t a = values_[--nValues_];
    int32_t r = 0;
    if (!Compute(op, Low32(a), Low32(b), r)) return FailEval(-1);
    values_[nValues_++] = r;
  }

  void Negate() {
    if (evalFailure_) return;
    if (nValues_ < 1) return FailEval(1);
    int64_t& v = values_[nValues_ - 1];
    v = static_cast<int32_t>(0u - Low32(v));
  }

  void FailEval(int position) {
    if (!evalFailure_) evalFailure_ = {kCalcBadSymbol, position};
  }

  // Every value but the first waits for a binary operator on the operator stack.
  static constexpr int kMaxValues = kMaxPending + 1;

  std::string_view e_;
  const int* pos_;
  char ops_[kMaxPending];
  int nOps_ = 0;
  int64_t values_[kMaxValues];
  int nValues_ = 0;
  Failure evalFailure_;
};

// Checks one expression and appends its result to `result` (after a blank unless it is
// the first).
Failure AppendExpression(std::string_view e, const int* pos, bool first, std::string& result) {
  bool hasOperator = false;
  if (Failure f = CheckExpression(e, pos, hasOperator)) return f;
  int64_t value = 0;
  // Without an operator the text stands for itself: "0x1f" stays "0x1f".
  if (hasOperator) {
    if (Failure f = Evaluation(e, pos).Run(value)) return f;
  }
  if (!first) result += ' ';
  if (hasOperator) {
    AppendDecimal(result, value);
  } else {
    result += e;
  }
  return {};
}

}  // namespace

CalcResult CalcExpression(std::string_view text) {
  CalcResult out;
  const std::string normal = Normaliser().Run(text);
  std::string rewritten;
  std::vector<int> origin;
  std::string_view work = normal;
  if (HasOldNumberForm(normal)) {
    OldNumberRewriter(normal, rewritten, origin).Run();
    work = rewritten;
  }
  ScratchArray<char> chars(work.size());
  ScratchArray<int> pos(work.size());
  Splitter splitter(work, origin.empty() ? nullptr : origin.data());
  bool more = true;
  for (bool first = true; more; first = false) {
    Splitter::Piece piece = splitter.Next(chars.data(), pos.data());
    more = piece.more;
    std::string_view expr(chars.data(), piece.length);
    if (Failure f = AppendExpression(expr, pos.data(), first, out.result)) {
      out.code = f.code;
      out.position = f.position;
      break;
    }
  }
  return out;
}

MessageId CalcErrorMessage(int code) {
  switch (code) {
    case kCalcBadSymbol:
      return MessageId::kBadSymbol;
    case kCalcNoOpeningBracket:
      return MessageId::kNoOpeningParenthesis;
    case kCalcNoClosingBracket:
      return MessageId::kNoClosingParenthesis;
    case kCalcMissingValue:
      return MessageId::kMissingValue;
    case kCalcMissingOperator:
      return MessageId::kMissingOperation;
    default:
      return MessageId::kNone;
  }
}

std::string CalcErrorText(int code) {
  const MessageId id = CalcErrorMessage(code);
  return id == MessageId::kNone ? "" : CatalogText(id);
}

}  // namespace kestrix
