// The evaluator: which words are substituted, variables, arrays, quotes, the leading
// zero, script references and size.
#include <gtest/gtest.h>

#include "base/script_error.h"
#include "values/substitution.h"
#include "values_fixture.h"

namespace kestrix::testing {
namespace {

// The tests hand a script line and a word number to the evaluator and compare the text that comes
// back with a literal. The fixture first fills variables of the current script and of scripts 2
// and 3, so the tables can name them without preparation. A positive number asks for one word, a
// negative one for the rest of the line from that word on. Later tests write through StoreVar or
// SetArraySize and read back through the evaluator or ReadArrayElement.
struct Case {
  std::string line;
  int n;
  std::string expected;
};

class EvalWordTest : public ValuesTest {
 protected:
  void SetUp() override {
    SetString("s", "test string");
    SetNumber("a", 5);
    SetNumber("n", 3);
    SetString("self", "$self");
    SetString("chain", "$s tail");
    // Row 1 is not written here, yet size (%a) gives 2, because storing in row 2 makes the array
    // two rows high.
    SetElement("a", 2, 1, "x");
    SetElement("a", 2, 2, "y");
    SetElement("a", 2, 3, "z");
    SetElement("q", 4, 3, "test string here");
    SetNumber("q", 12);
    // The third argument is the script number. The current script gets no #i of its own, so a
    // plain #i stays as written while #i.2 reads 22.
    SetNumber("i", 22, 2);
    SetNumber("i", 33, 3);
  }
  void Check(const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(Eval(c.line, c.n), c.expected) << c.line << " / " << c.n;
  }
};

TEST_F(EvalWordTest, Variables) {
  Check({
      {"msg $s", 1, "test string"},
      {"msg $S", 1, "test string"},        // names ignore case
      {"msg #a+1", 1, "#a+1"},             // the operator joins the name: variable a+1
      {"msg #a + 1", -1, "5 + 1"},
      {"msg \"$s\"", 1, "$s"},             // quoted: kept, and the quotes go
      {"msg $self", 1, "$self"},           // a value naming itself stops expanding
      {"msg $chain", 1, "test string tail"},  // a string value is expanded again
      {"msg $missing", 1, "$missing"},     // reading creates nothing
      {"msg #a$s", 1, "5test string"},
      {"msg x#a", 1, "x5"},
  });
}

TEST_F(EvalWordTest, ArrayElementsAndRows) {
  Check({
      {"msg %a [2 3]", -1, "z"},
      {"msg %a [2]", -1, "xyz"},
      {"msg %a [5 1]", -1, ""},
      {"msg %a [0 1]", -1, ""},
      {"msg %a [2 9]", -1, ""},
      {"msg %nothing [1 1]", -1, ""},
      {"msg %a [2 #n]", -1, "z"},          // variables in the index are replaced first
      {"msg %a", 1, "%a"},                 // no "]": left as written
  });
  // A row reference joins its cells with this text; the table above still saw the row as xyz.
  runner().Delimiter = "+";
  EXPECT_EQ(Eval("msg %a [2]", -1), "x+y+z");
  // An index that is no number raises an error, whereas a numeric index outside the array gives
  // empty text.
  EXPECT_THROW(Eval("msg %a [x]", -1), ScriptError);
}

// Asked for as a single word, 007 gains the prefix 0x, while a lone 0 and a word already starting
// with 0x are left alone. The rest-of-line form adds no prefix.
TEST_F(EvalWordTest, LeadingZeroAndQuotes) {
  Check({
      {"msg 007", 1, "0x007"},
      {"msg 007", -1, "007"},
      {"msg 0x10", 1, "0x10"},
      {"msg 0", 1, "0"},
      {"msg \"a b\"", 1, "a b"},
      {"msg \"a\" \"b\"", -1, "\"a\" \"b\""},  // more than one pair: kept
  });
}

TEST_F(EvalWordTest, WhichWordsTheCommandLetsSubstitute) {
  Check({
      {"set #a #a", 1, "#a"},              // the target is returned as written
      {"set #a #a", 2, "5"},
      {"for #a 1 #n", 3, "3"},
      {"get #a #a", 2, "#a"},              // get substitutes nothing
      {"msg 1 2 3 4 #a", 5, "#a"},         // only words 1 to 4
      {"msg 1 2 3 4 #a", -5, "5"},         // but every rest of line
      {"call 1 2 3 4 #a", 5, "5"},         // call substitutes beyond 4
      {"exec #a #a", 1, "#a"},
      {"exec #a #a", 2, "5"},
      {"supvaronly timer #a", -1, "timer 5"},
      {"SET #a #a", 1, "#a"},
  });
}

TEST_F(EvalWordTest, ScriptReferences) {
  Check({
      {"msg #i.2", 1, "22"},
      {"msg #i.#n", 1, "33"},
      {"msg #I.3", 1, "33"},
  });
  // Here the suffix is not a number or names no usable script, which is an error and not text left
  // as written. Only size answers -1 for such a reference, as %a.77 shows.
  for (const char* line : {"msg #i.ab", "msg #i.200", "msg #i.5", "msg #i.-1"}) {
    EXPECT_THROW(Eval(line, 1), ScriptError) << line;
  }
}

TEST_F(EvalWordTest, StoreThroughAReferenceReachesTheOtherScript) {
  TScanThread& other = runner(2);
  StoreVar(other, VarKind::Number, FindVar(other, VarKind::Number, "i"), 0, 0, "44");
  EXPECT_EQ(Eval("msg #i.2", 1), "44");
  EXPECT_EQ(Eval("msg #i", 1), "#i") << "the current script has no #i";
}

TEST_F(EvalWordTest, Size) {
  Check({
      {"calc size (%q [4 3])", -1, "16"},
      {"calc size (#q)", -1, "2"},
      {"calc size (another test string)", -1, "19"},
      {"calc size (%a)", -1, "2"},
      {"calc size (%a [1])", -1, "3"},
      {"calc size (%nothing)", -1, "-1"},
      {"calc size (%a [9])", -1, "-1"},
      {"calc size (%a.77)", -1, "-1"},
      {"calc x size y", -1, "x  y"},       // no argument list: the name goes
  });
}

TEST_F(EvalWordTest, NumbersStoredFromText) {
  struct NumberCase {
    const char* text;
    int64_t stored;
  };
  const NumberCase cases[] = {{"12", 12}, {"-7", -7}, {"0x10", 16}, {"$ff", 255},
                              {"abc", 0}, {"", 0},    {"1.5", 0}};
  for (const NumberCase& c : cases) {
    TScanThread& r = runner();
    // The same variable is reused for the whole table, so the 0 expected for abc after 255 shows
    // that unreadable text overwrites the old number.
    StoreVar(r, VarKind::Number, FindVar(r, VarKind::Number, "v"), 0, 0, c.text);
    EXPECT_EQ(Eval("msg #v", 1), std::to_string(c.stored)) << c.text;
  }
}

TEST_F(EvalWordTest, ArraysGrowRectangularAndShrink) {
  TScanThread& r = runner();
  // The array is requested as 1 by 1, and the store at row 3, column 2 enlarges it to 3 by 2.
  StoreVar(r, VarKind::Array, FindVar(r, VarKind::Array, "g", 1, 1), 3, 2, "v");
  auto dims = GetArraySize(r, "g");
  ASSERT_TRUE(dims);
  EXPECT_EQ(dims->rows, 3u);
  EXPECT_EQ(dims->cols, 2u);
  EXPECT_EQ(ReadArrayElement(r, "G", 3, 2), "v");
  EXPECT_TRUE(SetArraySize(r, "g", 1, 1));
  EXPECT_EQ(ReadArrayElement(r, "g", 3, 2), "");
  EXPECT_FALSE(SetArraySize(r, "none", 1, 1));
}

TEST_F(EvalWordTest, LongNamesAreCut) {
  std::string longName(300, 'k');
  // The 300-character name is read back by its first 255 characters, so names that differ only
  // beyond that point mean the same variable.
  SetNumber(longName, 9);
  EXPECT_EQ(Eval("msg #" + std::string(255, 'k'), 1), "9");
}

// An expansion that keeps growing fails the line instead of going on with a text that is
// half substituted; a line with more plain variables than that bound is no expansion.
TEST_F(EvalWordTest, ExpansionThatKeepsGrowingFailsTheLine) {
  SetString("grow", "$grow$grow");
  EXPECT_THROW(Eval("msg $grow", 1), ScriptError);
  SetString("one", "1");
  std::string many;
  for (int i = 0; i <= kMaxReplacements; ++i) many += "$one";
  EXPECT_EQ(Eval("msg " + many, 1), std::string(kMaxReplacements + 1, '1'));
}

}  // namespace
}  // namespace kestrix::testing
