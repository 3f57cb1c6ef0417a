#include "values/conditions.h"

#include <algorithm>

#include "base/cp1251.h"
#include "base/message_catalog.h"
#include "base/numbers.h"
#include "base/script_error.h"
#include "base/words.h"
#include "engine/host.h"
#include "engine/message_ids.h"
#include "engine/options.h"
#include "values/eval_word.h"

namespace kestrix {

namespace {

constexpr int kLastMessageWord = 7;

bool IsLogicWord(const std::string& word) {
  return word == "and" || word == "&&" || word == "or" || word == "||" || word == "xor";
}

// "->" is matched whole, since a leading minus may also begin a negative number. For the other
// operators the first character decides, so "<-", "!=" and "<>" all pass.
bool IsOperator(const std::string& word) {
  return word == "->" ||
         (!word.empty() && (word[0] == '!' || word[0] == '<' || word[0] == '=' || word[0] == '>'));
}

// Stops the script with an error box of the main window.
bool SyntaxError(TScanThread& runner, MessageId id, const std::string& text) {
  runner.StopScript(id, text, StopMessage::ErrorBox);
  return false;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The words after `used`, each evaluated, joined by single blanks.
std::string RemainingWords(ValueEvaluator& evaluator, TScanThread& runner,
                           const std::string& text, int used) {
  std::string rest;
  for (int n = used + 1, count = WordCount(text); n <= count; ++n) {
    if (!rest.empty()) rest += ' ';
    rest += evaluator.EvalWord(runner, text, n);
  }
  return rest;
}

// "&" and "|" separate words, so "&&" and "||" would vanish in the splitting; they are
// spelled out before the chain is read.
void SpellOutSymbolicLogic(std::string& text) {
  for (auto [symbol, word] : {std::pair{"&&", " and "}, std::pair{"||", " or "}}) {
    for (size_t pos = text.find(symbol); pos != std::string::npos; pos = text.find(symbol, pos)) {
      text.replace(pos, 2, word);
      // 4 suits both words: it steps past " or " and onto the closing blank of " and ", where no
      // symbol can start.
      pos += 4;
    }
  }
}

// Array elements and string variables become quoted values, so that they stay one
// operand whatever their text.
void QuoteArrayElementsAndStrings(ValueEvaluator& evaluator, TScanThread& runner,
                                  std::string& text) {
  for (size_t pos = text.find('%'); pos != std::string::npos; pos = text.find('%', pos + 1)) {
    size_t open = text.find('[', pos), close = std::string::npos;
    if (open != std::string::npos) close = text.find(']', open);
    if (close == std::string::npos) break;
    std::string value = evaluator.EvalWord(runner, "calc " + text.substr(pos, close + 1 - pos), -1);
    text.replace(pos, close + 1 - pos, Quoted(value));
    // Moves to the closing quote, so the inserted value is not searched again in this pass: "ab"
    // quoted at 10 ends at 13, and the search resumes at 14.
    pos += value.size() + 1;
  }
  for (size_t pos = text.find('$'); pos != std::string::npos; pos = text.find('$', pos + 1)) {
    size_t end = pos + 1;
    while (end < text.size() && IsWordChar(static_cast<unsigned char>(text[end])) &&
           std::string_view("#$%()[]{}").find(text[end]) == std::string_view::npos) {
      ++end;
    }
    // A "$" without a name after it stays as written.
    if (end == pos + 1) continue;
    std::string value = evaluator.EvalWord(runner, "calc " + text.substr(pos, end - pos), -1);
    text.replace(pos, end - pos, Quoted(value));
    pos += value.size() + 1;
  }
}

bool Fold(TScanThread& runner, const std::string& chain) {
  bool value = !chain.empty() && chain[0] == '1';
  for (size_t i = 1; i < chain.size(); i += 2) {
    bool digit = i + 1 < chain.size() && chain[i + 1] == '1';
    switch (chain[i]) {
      case 'a': case '&': value = value && digit; break;
      case 'o': case '|': value = value || digit; break;
      case 'x': value = value != digit; break;
      default: return SyntaxError(runner, MessageId::kSyntaxError, "Syntax error (Exp1)");
    }
  }
  return value;
}

// Two integers compare by value, so 10 > 9 holds; if either side is no integer, both compare as
// lower-cased text, and "10a" > "9" fails because '1' sorts before '9'. The arrows search text
// even between numbers: 123 <- 23 is true. For text, "<=" means that the left side contains the
// right one, and ">=" the reverse. An operator not listed, such as "!=" or "<>", tests for
// inequality.
bool Compare(const std::string& op, const std::string& left, const std::string& right) {
  auto l = ParseInt64(left), r = ParseInt64(right);
  const bool numbers = l && r;
  if (numbers && op != "<-" && op != "->") {
    if (op == "<") return *l < *r;
    if (op == ">") return *l > *r;
    if (op == "<=") return *l <= *r;
    if (op == ">=") return *l >= *r;
    if (op == "=" || op == "==") return *l == *r;
    return *l != *r;
  }
  std::string a = Lower1251(left), b = Lower1251(right);
  if (op == "<-") return ContainsText(a, b);
  if (op == "->") return ContainsText(b, a);
  if (op == "<") return numbers ? *l < *r : a < b;
  if (op == ">") return numbers ? *l > *r : a > b;
  if (op == "<=") return numbers ? *l <= *r : ContainsText(a, b);
  if (op == ">=") return numbers ? *l >= *r : ContainsText(b, a);
  if (op == "=" || op == "==") return numbers ? *l == *r : a == b;
  return numbers ? *l != *r : a != b;
}

bool ValueComparison(ValueEvaluator& evaluator, TScanThread& runner, std::string& text,
                     const std::string& op) {
  std::string left = evaluator.EvalWord(runner, text, 1);
  std::string right = evaluator.EvalWord(runner, text, 3);
  bool leftArray = left.size() > 1 && left[0] == '%';
  bool rightArray = right.size() > 1 && right[0] == '%';
  if (left.size() > 1 && right.size() > 1 && leftArray != rightArray) {
    StrToInt64Strict(leftArray ? left : right);  // a whole array is no single value
  }
  bool result = Compare(op, left, right);
  text = RemainingWords(evaluator, runner, text, 3);
  return result;
}

uint32_t Channel(uint32_t colour, int shift) { return (colour >> shift) & 0xFF; }

// The bounds may be given in either order, but all three channels must agree on it. With 0x102030
// and 0x302010 the lowest channel falls while the highest rises, so 0x202020 is outside. The top
// byte is ignored.
bool InRange(uint32_t pixel, uint32_t low, uint32_t high) {
  bool ascending = true, descending = true;
  for (int shift : {0, 8, 16}) {
    uint32_t p = Channel(pixel, shift), a = Channel(low, shift), b = Channel(high, shift);
    ascending = ascending && a <= p && p <= b;
    descending = descending && a >= p && p >= b;
  }
  return ascending || descending;
}

// Takes signed and unsigned spellings of the same 32 bits: -1 and 4294967295 both give 0xFFFFFFFF.
uint32_t ColourWord(const std::string& word) {
  int64_t colour = StrToInt64Strict(word);
  if (colour < INT32_MIN || colour > static_cast<int64_t>(UINT32_MAX)) {
    throw ScriptError(kRangeError, "colour " + word + " does not fit 32 bits");
  }
  return static_cast<uint32_t>(colour);
}

// The point is relative to the work window unless `screen` is set; a failed conversion gives no
// pixel.
std::optional<uint32_t> ReadPixel(TScanThread& runner, platform::Point point, bool screen) {
  platform::Desktop& desktop = runner.env().desktop;
  if (!screen && !desktop.ClientToScreen(runner.LineWorkWindow, point)) return std::nullopt;
  return desktop.ScreenPixel(point);
}

bool ColourTest(ValueEvaluator& evaluator, TScanThread& runner, std::string& text) {
  // Variables were put in quotes by EvalChain; coordinates and colours have to be bare numbers
  // here.
  text.erase(std::remove(text.begin(), text.end(), '"'), text.end());
  platform::Point point{StrToIntStrict(evaluator.EvalWord(runner, text, 1)),
                        StrToIntStrict(evaluator.EvalWord(runner, text, 2))};
  std::string colour = evaluator.EvalWord(runner, text, 3);
  std::string fourth = Lower1251(evaluator.EvalWord(runner, text, 4));
  // The fourth word chooses the form: absent or a logic word means one exact colour, "abs" one
  // exact colour at screen coordinates, and anything else is the second bound of a range. A logic
  // word must stay in the text for EvalChain, hence 3 words used instead of 4.
  bool single = fourth.empty() || IsLogicWord(fourth);
  bool absolute = fourth == "abs";
  std::optional<uint32_t> pixel = ReadPixel(runner, point, absolute);
  bool result = false;
  if (!pixel) {
    if (runner.env().options.logColourErrors && runner.LogScriptEvents) {
      runner.WriteLog("", "pixel not found");
    }
  } else if (single || absolute) {
    result = *pixel == ColourWord(colour);
  } else {
    result = InRange(*pixel, ColourWord(colour), ColourWord(fourth));
  }
  text = RemainingWords(evaluator, runner, text, single ? 3 : 4);
  return result;
}

// The game client's last message comes from the reserved word that reads it.
bool LastMessageTest(ValueEvaluator& evaluator, TScanThread& runner, std::string& text) {
  std::string wanted = Lower1251(evaluator.EvalWord(runner, text, -2));
  std::string message = "error";
  if (ReservedWordFn read = evaluator.words().Handler(kLastMessageWord)) {
    EvalContext context{runner, EvalMode::Full};
    std::string scratch;
    ReservedCall call(context, runner, false, scratch, 0);
    message = read(call).text;
    if (context.clientReadFailed) evaluator.ClientReadFailed(runner);
  }
  text.clear();
  return ContainsText(message, wanted);
}

}  // namespace

// Ignores case; an empty `b` is found in every text.
bool ContainsText(const std::string& a, const std::string& b) {
  return Lower1251(a).find(Lower1251(b)) != std::string::npos;
}

// The operator is looked for first, so a first word "lastmsg" followed by one is an ordinary value
// comparison. Whatever fits neither form is read as a colour test.
bool EvalComparison(ValueEvaluator& evaluator, TScanThread& runner, std::string& text) {
  const std::string op(RawWordView(text, 2).text);
  if (IsOperator(op)) return ValueComparison(evaluator, runner, text, op);
  if (Lower1251(RawWord(text, 1).text) != "lastmsg") return ColourTest(evaluator, runner, text);
  return LastMessageTest(evaluator, runner, text);
}

bool EvalChain(ValueEvaluator& evaluator, TScanThread& runner, std::string text) {
  text = Lower1251(text);
  SpellOutSymbolicLogic(text);
  QuoteArrayElementsAndStrings(evaluator, runner, text);
  std::string chain;
  for (;;) {
    std::string second = evaluator.EvalWord(runner, text, 2);
    if (second.empty()) {
      text.erase(std::remove(text.begin(), text.end(), '"'), text.end());
      second = evaluator.EvalWord(runner, text, 2);
    }
    if (!second.empty() && !IsLogicWord(second)) {
      chain += EvalComparison(evaluator, runner, text) ? '1' : '0';
      // The word after the test is now word 0: a logic word goes on as the filler.
      std::string next = RawWord(text, 0).text;
      if (!next.empty()) chain += next[0];
      if (!IsLogicWord(next)) break;
    } else if (IsLogicWord(second)) {
      chain += evaluator.EvalWord(runner, text, 1);
      chain += second[0];
      text = RawWord(text, -2).text;
    } else {
      chain += evaluator.EvalWord(runner, text, 1);
      break;
    }
    if (runner.StopRequested()) return false;
  }
  return Fold(runner, chain);
}

bool EvalCondition(ValueEvaluator& evaluator, TScanThread& runner, const std::string& line) {
  std::string text = evaluator.EvalWord(runner, "supoponly " + line, -1);
  for (size_t close = text.find(')'); close != std::string::npos; close = text.find(')')) {
    size_t open = text.rfind('(', close);
    if (open == std::string::npos) {
      return SyntaxError(runner, MessageId::kNoOpeningBracket,
                         CatalogText(MessageId::kNoOpeningBracket));
    }
    bool inner = EvalChain(evaluator, runner, "exp " + text.substr(open + 1, close - open - 1));
    if (runner.StopRequested()) return false;
    text.replace(open, close + 1 - open, inner ? " 1 " : " 0 ");
  }
  return EvalChain(evaluator, runner, text);
}

}  // namespace kestrix
