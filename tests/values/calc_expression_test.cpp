#include "values/calc_expression.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "base/cp1251.h"

namespace kestrix {
namespace {

struct Case {
  const char* text;
  const char* result;
  int code;
  int position;
};

template <size_t N>
void ExpectCases(const Case (&cases)[N]) {
  for (const Case& c : cases) {
    CalcResult r = CalcExpression(c.text);
    EXPECT_EQ(r.result, c.result) << "'" << c.text << "'";
    EXPECT_EQ(r.code, c.code) << "'" << c.text << "'";
    EXPECT_EQ(r.position, c.position) << "'" << c.text << "'";
  }
}

TEST(CalcExpression, Arithmetic) {
  const Case cases[] = {
      {"((5+4)/(3+-2)* 7 )-(2-(-5+9))*3", "69", 0, 0},
      {"5 + 3", "8", 0, 0},
      {"2+3*4", "14", 0, 0},
      {"(2+3)*4", "20", 0, 0},
      {"10-4-3", "3", 0, 0},  // left to right
      {"100/10/5", "2", 0, 0},
      {"2*3-4/2", "4", 0, 0},
      {"8-(3-1)", "6", 0, 0},
      {"((5))+0", "5", 0, 0},
      {"7/2", "3", 0, 0},
      {"-7/2", "-3", 0, 0},  // truncated toward zero
      {"7/(-2)", "-3", 0, 0},
      {"(-7)/(-2)", "3", 0, 0},
      {"5*(-3)", "-15", 0, 0},
      {"(5)-3", "2", 0, 0},
      {"0x10+1", "17", 0, 0},
      {"0X1F+1", "32", 0, 0},  // lower-cased first
      {"007+1", "8", 0, 0},    // decimal: the leading-zero rule is not applied here
      {"-5", "-5", 0, 0},
      {"-0x10", "-16", 0, 0},
  };
  ExpectCases(cases);
}

TEST(CalcExpression, SignPairsMergeOnceFromTheLeft) {
  const Case cases[] = {
      {"5--3", "8", 0, 0},
      {"5+-3", "2", 0, 0},
      {"5 - - 3", "8", 0, 0},               // blanks go first
      {"5+--3", "8", 0, 0},                 // "+-" -> "-", then "--" -> "+"
      {"5---3", "", kCalcMissingValue, 2},  // "--" -> "+" leaves "5+-3"
      {"--5", "", kCalcBadSymbol, 1},       // "+5": "+" is no sign
      {"5*-3", "", kCalcMissingValue, 2},
  };
  ExpectCases(cases);
}

TEST(CalcExpression, SignedNegatesTheOperandOrTheGroupThatFollows) {
  const Case cases[] = {
      {"-(2+3)*2", "-10", 0, 0},
      {"(-(5+1))*2", "-12", 0, 0},
      {"-2147483648/2", "-1073741824", 0, 0},  // the sign belongs to the operand
      {"-3000000000", "-3000000000", 0, 0},    // no operation: written as parsed
  };
  ExpectCases(cases);
}

TEST(CalcExpression, ThirtyTwoBitWrapAround) {
  const Case cases[] = {
      {"2147483647+1", "-2147483648", 0, 0},
      {"-2147483648-1", "2147483647", 0, 0},
      {"2147483647*2", "-2", 0, 0},
      {"65536*65536", "0", 0, 0},
      {"-2147483648/(-1)", "-2147483648", 0, 0},
      {"0x80000000/(-1)", "-2147483648", 0, 0},
      {"4294967296+5", "5", 0, 0},  // only the low 32 bits of an operand count
      {"0xffffffff+2", "1", 0, 0},
      {"9223372036854775807+1", "0", 0, 0},
      {"-(2147483647+1)", "-2147483648", 0, 0},
  };
  ExpectCases(cases);
}

TEST(CalcExpression, OperatorFreeTextIsReturnedAsNormalised) {
  const Case cases[] = {
      {"", "", 0, 0},
      {"   ", "", 0, 0},
      {"3000000000", "3000000000", 0, 0},
      {"0x1f", "0x1f", 0, 0},
      {"0XFF", "0xff", 0, 0},
      {"ff", "ff", 0, 0},
      {"1,5", "1,5", 0, 0},
      {"(5)", "(5)", 0, 0},
      {"0x", "0x", 0, 0},
      {"((((((((((((((((((1))))))))))))))))))", "((((((((((((((((((1))))))))))))))))))", 0, 0},
  };
  ExpectCases(cases);
}

TEST(CalcExpression, OldNumberForms) {
  const Case cases[] = {
      {"$1f+1", "32", 0, 0},
      {"$1F", "31", 0, 0},
      {"10h+1", "11", 0, 0},
      {"10h", "10", 0, 0},
      {"$0ffffffff+1", "0", 0, 0},
      {"$ff", "", kCalcBadSymbol, 1},  // no digit after "$": left alone
      {"$", "", kCalcBadSymbol, 1},
      {"1fh+1", "", kCalcBadSymbol, 3},                 // a run with a-f keeps its "h"
      {"$1fh", "", kCalcBadSymbol, 4},                  // the "h" is not part of the $ number
      {"$11111111111111111+1", "", kCalcBadSymbol, 1},  // beyond 64 bits: left alone
      // Positions count the text before the rewriting.
      {"$10+x", "", kCalcBadSymbol, 5},
      {"10h+x", "", kCalcBadSymbol, 5},
      {"(1+$10", "", kCalcNoClosingBracket, 4},  // the digits written for "$10" stand at the "$"
  };
  ExpectCases(cases);
}

TEST(CalcExpression, CharacterChecks) {
  const Case cases[] = {
      {"1+x", "", kCalcBadSymbol, 3},          {"x1", "", kCalcBadSymbol, 1},
      {"1+g", "", kCalcBadSymbol, 3},          {"1 + h", "", kCalcBadSymbol, 3},
      {"#a+1", "", kCalcBadSymbol, 1},         {"1.5+1", "", kCalcBadSymbol, 2},
      {"\xE0+1", "", kCalcBadSymbol, 1},  // a Cyrillic letter
      {"5+*3", "", kCalcMissingValue, 2},      {"5*/3", "", kCalcMissingValue, 2},
      {"()", "", kCalcMissingValue, 1},        {"(*5)", "", kCalcMissingValue, 1},
      {"(+5)", "", kCalcMissingValue, 1},      {"(,5)", "", kCalcMissingValue, 1},
      {"(5+)", "", kCalcMissingValue, 4},      {"(-)", "", kCalcMissingValue, 3},
      {"5(3)", "", kCalcMissingOperator, 2},   {"(5)3", "", kCalcMissingOperator, 3},
      {"(1)(2)", "", kCalcMissingOperator, 3},  // at the ")", which comes first
      {"5()", "", kCalcMissingValue, 2},        // "(" followed by ")" outranks its predecessor
      {"(5+3", "", kCalcNoClosingBracket, 4},  {"5+3)", "", kCalcNoOpeningBracket, 4},
      {"((1)", "", kCalcNoClosingBracket, 4},
  };
  ExpectCases(cases);
}

TEST(CalcExpression, EvaluationFailures) {
  const Case cases[] = {
      {"10/0", "", kCalcBadSymbol, -1},
      {"5/(3-3)", "", kCalcBadSymbol, -1},
      {"1,5+1", "", kCalcBadSymbol, 1},
      {"ff+1", "", kCalcBadSymbol, 1},
      {"0x+1", "", kCalcBadSymbol, 1},
      {"10x5+1", "", kCalcBadSymbol, 1},
      {"9223372036854775808+1", "", kCalcBadSymbol, 1},  // beyond 64 bits
      {"1+2,", "", kCalcBadSymbol, 1},
      {"(1),5+1", "", kCalcBadSymbol, 1},
      {"5+", "", kCalcBadSymbol, 1},  // a missing operand
      {"-", "", kCalcBadSymbol, 1},
      {"1/0+ff", "", kCalcBadSymbol, -1},  // the first failure from the left counts
      {"ff+1/0", "", kCalcBadSymbol, 1},
      // The counts agree, but this ")" has no "(" before it.
      {"5)+(3", "", kCalcNoOpeningBracket, 2},
  };
  ExpectCases(cases);
}

TEST(CalcExpression, SeparatorsCutOrVanish) {
  const Case cases[] = {
      {"1+2;3*4", "3 12", 0, 0},
      {"1&2", "1 2", 0, 0},
      {"(1);(2)", "(1) (2)", 0, 0},
      {"(1+1);(2*2);0x1f", "2 4 0x1f", 0, 0},
      {"1;;2", "1 2", 0, 0},  // the first ";" has a separator on its right
      {"5\t3", "5 3", 0, 0},  // a tab is no blank
      {"1+&2", "3", 0, 0},    // an operator beside it: dropped
      {"1+2;-3", "0", 0, 0},
      {"&1+2&", "3", 0, 0},
      {"a\"b", "a b", 0, 0},
      {"1+2;3*x", "3", kCalcBadSymbol, 7},
      {"1+2;(3", "3", kCalcNoClosingBracket, 6},
      {"(1;2", "", kCalcNoClosingBracket, 2},  // each expression counts its own
      {"1/0;2+2", "", kCalcBadSymbol, -1},
      {"1+1;1/0", "2", kCalcBadSymbol, -1},
      // A dropped character still counts for positions.
      {"1+&x", "", kCalcBadSymbol, 4},
  };
  ExpectCases(cases);
}

std::string Nested(int depth, const std::string& inner) {
  return std::string(static_cast<size_t>(depth), '(') + inner +
         std::string(static_cast<size_t>(depth), ')');
}

// The operator stack holds 16 entries; the 17th is refused with -2 at its character.
TEST(CalcExpression, OperatorStackOverflow) {
  EXPECT_EQ(CalcExpression(Nested(15, "1+1")).result, "2");
  CalcResult deep = CalcExpression(Nested(16, "1+1"));
  EXPECT_EQ(deep.code, kCalcBadSymbol);
  EXPECT_EQ(deep.position, 18);  // the "+"
  EXPECT_EQ(deep.result, "");

  // Each level of "1-(" keeps two entries pending.
  std::string chain;
  for (int i = 0; i < 8; ++i) chain += "1-(";
  chain += "1" + std::string(8, ')');
  EXPECT_EQ(CalcExpression(chain).result, "1");  // 1-(1-(...)) over eight levels
  CalcResult longer = CalcExpression("1-(" + chain + ")");
  EXPECT_EQ(longer.code, kCalcBadSymbol);
  EXPECT_EQ(longer.position, 26);  // the ninth "-"

  // The conversion comes before the evaluation, so the overflow outranks 1/0.
  CalcResult both = CalcExpression("1/0+" + Nested(16, "1"));
  EXPECT_EQ(both.code, kCalcBadSymbol);
  EXPECT_EQ(both.position, 20);
}

TEST(CalcErrorText, RussianTextsInCodePage1251) {
  EXPECT_EQ(CalcErrorText(kCalcBadSymbol), Utf8ToCp1251("Символ не распознан"));
  EXPECT_EQ(CalcErrorText(kCalcNoOpeningBracket), Utf8ToCp1251("Нет открывающей скобки"));
  EXPECT_EQ(CalcErrorText(kCalcNoClosingBracket), Utf8ToCp1251("Нет закрывающей скобки"));
  EXPECT_EQ(CalcErrorText(kCalcMissingValue), Utf8ToCp1251("Пропущено значение"));
  EXPECT_EQ(CalcErrorText(kCalcMissingOperator), Utf8ToCp1251("Пропущено действие"));
  // One byte per character: "Сим" is D1 E8 EC.
  EXPECT_EQ(CalcErrorText(kCalcBadSymbol).substr(0, 3), "\xD1\xE8\xEC");
  EXPECT_EQ(CalcErrorText(0), "");
  EXPECT_EQ(CalcErrorText(-1), "");
  EXPECT_EQ(CalcErrorText(-7), "");
}

// Random expression trees printed with only the parentheses they need, against a direct
// evaluation of the tree; this catches priority and grouping faults.
class TreeGenerator {
 public:
  explicit TreeGenerator(uint32_t seed) : rng_(seed) {}

  struct Node {
    std::string text;
    int32_t value;
    int priority;  // 4 for an operand
  };

  // Returns false when a division by zero makes the tree useless.
  bool Make(int depth, Node& out) {
    if (depth == 0 || Pick(3) == 0) {
      int32_t v = static_cast<int32_t>(Pick(1000));
      out = {std::to_string(v), v, 4};
      return true;
    }
    Node a, b;
    if (!Make(depth - 1, a) || !Make(depth - 1, b)) return false;
    const char op = "+-*/"[Pick(4)];
    const int priority = op == '+' || op == '-' ? 2 : 3;
    if (op == '/' && b.value == 0) return false;
    // The left operand needs parentheses when it binds looser, the right one also when
    // it binds equally, because operators group from the left.
    std::string left = a.priority < priority ? "(" + a.text + ")" : a.text;
    std::string right = b.priority <= priority ? "(" + b.text + ")" : b.text;
    out = {left + op + right, Apply(op, a.value, b.value), priority};
    return true;
  }

 private:
  static int32_t Apply(char op, int32_t a, int32_t b) {
    auto ua = static_cast<uint32_t>(a);
    auto ub = static_cast<uint32_t>(b);
    switch (op) {
      case '+':
        return static_cast<int32_t>(ua + ub);
      case '-':
        return static_cast<int32_t>(ua - ub);
      case '*':
        return static_cast<int32_t>(ua * ub);
      default:
        return a == INT32_MIN && b == -1 ? a : a / b;
    }
  }
  uint32_t Pick(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(rng_); }

  std::mt19937 rng_;
};

TEST(CalcExpression, AgreesWithTreeEvaluation) {
  TreeGenerator gen(20240611);
  int checked = 0;
  for (int i = 0; i < 3000; ++i) {
    TreeGenerator::Node node;
    if (!gen.Make(4, node) || node.priority == 4) continue;
    CalcResult r = CalcExpression(node.text);
    ASSERT_EQ(r.code, 0) << node.text;
    ASSERT_EQ(r.result, std::to_string(node.value)) << node.text;
    ++checked;
  }
  EXPECT_GT(checked, 1000);  // the generator really produced expressions
}

// Short random strings over the expression alphabet: every call returns, with a code of
// the table and a position that fits it.
TEST(CalcExpression, RandomTextNeverBreaks) {
  const std::string alphabet = "0123456789abcdefx()+-*/, $h;";
  std::mt19937 rng(7);
  std::uniform_int_distribution<size_t> length(0, 24);
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
  for (int i = 0; i < 5000; ++i) {
    std::string text;
    for (size_t n = length(rng); n > 0; --n) text += alphabet[pick(rng)];
    CalcResult r = CalcExpression(text);
    if (r.code == 0) {
      EXPECT_EQ(r.position, 0) << text;
      continue;
    }
    EXPECT_GE(r.code, kCalcMissingOperator) << text;
    EXPECT_LE(r.code, kCalcBadSymbol) << text;
    EXPECT_FALSE(CalcErrorText(r.code).empty()) << text;
    if (r.position == -1) {
      EXPECT_EQ(r.code, kCalcBadSymbol) << text;
    } else {
      EXPECT_GE(r.position, 1) << text;
      EXPECT_LE(r.position, static_cast<int>(text.size())) << text;
    }
  }
}

}  // namespace
}  // namespace kestrix
