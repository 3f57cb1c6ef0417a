// The functions on numbers, texts and arrays, called through the evaluator as a script's
// parameters call them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/cp1251.h"
#include "base/script_error.h"
#include "values_fixture.h"

namespace kestrix::testing {
namespace {

// Function calls are written as script text, run through the evaluator and compared with the text
// they leave behind, so number formatting is tested along with the arithmetic. Fn evaluates a call
// as the rest of a line, and Assigned puts it behind a set target for functions whose result
// depends on the receiver. Results that go into variables or arrays are read back separately. A
// second runner table with its own host serves the tests that inspect log lines; its variables are
// separate from those of the ordinary runner.
struct Case {
  std::string call;
  std::string expected;
};

// Keeps the log lines the functions write.
class LogHost : public SilentHost {
 public:
  void WriteLogLine(TScanThread&, const std::string& commandWord,
                    const std::string& text) override {
    lines.push_back(commandWord + ": " + text);
  }
  std::vector<std::string> lines;
};

class FunctionsTest : public ValuesTest {
 protected:
  void SetUp() override { options.decimalSeparator = ','; }

  // The function calls in a text, as a rest-of-line parameter substitutes them.
  std::string Fn(const std::string& text) { return Eval("calc " + text, -1); }
  // A call whose value is assigned, so that the receiver is known.
  std::string Assigned(const std::string& target, const std::string& call) {
    // The call starts at word 2, after the target, hence the -2 below. The target decides the
    // result: indexof gives a list of addresses for %r but a single row number for #r.
    std::string line = "set " + target + " " + call;
    runner().ScannedLine = line;
    return Eval(line, -2);
  }
  std::string Var(VarKind kind, const std::string& name) {
    // The marker tells a variable that was not created from one that holds empty text.
    return ReadVar(runner(), kind, name).value_or("<missing>");
  }
  void Check(const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(Fn(c.call), c.expected) << c.call;
  }

  // A runner with event logging on, whose log lines are kept.
  TScanThread& Logged() {
    // Each call passes 0, and variables stored through one call are still there on the next, which
    // the match limit test relies on.
    TScanThread& r = loggedTable.Create(0);
    r.LogScriptEvents = true;
    return r;
  }
  std::string FnLogged(const std::string& text) {
    return evaluator.EvalWord(Logged(), "calc " + text, -1);
  }

  // Members are constructed in the order they are declared, so the host must precede the
  // environment that receives it, and the environment the table built on it.
  LogHost logHost;
  RunnerEnvironment loggedEnvironment{desktop, logHost, options, evaluator, commands};
  RunnerTable loggedTable{loggedEnvironment};
};

// Halves round to the even neighbour: 2,5 gives 2 and 3,5 gives 4. frac returns the digits behind
// the separator as text, so -3,75 gives 75, and sqrt ignores the sign. log takes the base first.
// Results that are undefined or out of range come back as -1, which looks the same as a genuine
// -1.
TEST_F(FunctionsTest, RealArithmeticWithACommaSeparator) {
  Check({
      {"abs (-3,5)", "3,5"},
      {"round (2,5)", "2"},
      {"round (3,5)", "4"},
      {"round (-2,5)", "-2"},
      {"round (2,51)", "3"},
      {"round (1E19)", "-1"},  // beyond 64 bits
      {"floor (-1,5)", "-2"},
      {"ceil (1,2)", "2"},
      {"floor (3000000000)", "-1"},  // floor and ceil are 32-bit
      {"trunc (-3,7)", "-3"},
      {"trunc (3000000000,5)", "3000000000"},
      {"frac (3,75)", "75"},
      {"frac (-3,75)", "75"},
      {"frac (5)", "0"},
      {"frac (x)", "-1"},
      {"sqrt (-16)", "4"},
      {"power (2 10)", "1024"},
      {"power (2 0,5)", "1,4142135623731"},  // 15 significant digits, trailing zero cut
      {"power (-8 0,5)", "-1"},              // not a real number
      {"power (10 400)", "-1"},              // overflow
      {"exp (0)", "1"},
      {"ln (0)", "-1"},
      {"ln (-1)", "-1"},
      {"log (2 8)", "3"},
      {"log (1 5)", "-1"},
      {"cos (0)", "1"},
      {"arcsin (2)", "-1"},
      {"arctan (1)", "0,785398163397448"},
      {"degtorad (180)", "3,14159265358979"},
      {"radtodeg (pi)", "180"},
      {"pi", "3,14159265358979"},
      {"sin (pi)", "3,23108914886517E-15"},  // pi as written has 15 digits
  });
}

// Up to 15 significant digits are written. A 15-digit integer therefore stays plain, while an
// 18-digit one is rounded and gets an exponent; on the small side 0,00001 is still plain and
// 0,0000015 is not. A sign or separator may stand without digits on one side, but a second
// separator, a hexadecimal form or an overflow makes the text no number.
TEST_F(FunctionsTest, RealNumbersAreReadAndWrittenInTheGeneralFormat) {
  Check({
      {"abs (1,5E3)", "1500"},
      {"abs (1e20)", "1E20"},
      {"abs (123456789012345678)", "1,23456789012346E17"},
      {"abs (999999999999999)", "999999999999999"},
      {"abs (0,00001)", "0,00001"},
      {"abs (0,0000015)", "1,5E-6"},
      {"abs (+,5)", "0,5"},
      {"abs (5,)", "5"},
      {"abs (-0)", "0"},
      {"abs (1,5.5)", "-1"},
      {"abs (1e999)", "-1"},
      {"abs (nan)", "-1"},
      {"abs (inf)", "-1"},
      {"abs (0x10)", "-1"},
      {"abs ()", "-1"},
      {"abs", "abs"},  // no argument list: the name stays
  });
}

TEST_F(FunctionsTest, TheSeparatorIsAnOption) {
  // The change takes effect on calls made after it, both for reading and for writing numbers; 1,5
  // then no longer counts as real.
  options.decimalSeparator = '.';
  Check({
      {"round (2.5)", "2"},
      {"abs (-1.5)", "1.5"},
      {"abs (1,5)", "-1"},
      {"frac (3.25)", "25"},
      {"pi", "3.14159265358979"},
      {"is_real (1,5)", "0"},
  });
}

// The arguments are x and y of the start, then of the end. A negative angle is brought into the
// range by adding 360: from 0 0 to -5 -5 it is -135 and becomes 225. The lengthdir functions
// measure differently, taking the sine for x and the cosine for y, so length 10 at 90 degrees
// gives x = 10.
TEST_F(FunctionsTest, AnglesAndDistances) {
  Check({
      {"point_direction (0 0 0 10)", "90"},  // y grows downwards on the screen
      {"point_direction (0 0 -5 -5)", "225"},
      {"point_direction (0 0 5 -5)", "315"},
      {"point_direction (0 0 -5 5)", "135"},
      {"point_direction (0 0 5 5)", "45"},
      {"point_direction (0 0 3 0)", "0"},
      {"point_direction (0 0 -3 0)", "180"},
      {"point_direction (0 0 0 -2)", "270"},
      {"point_direction (1 1 1 1)", "0"},
      {"point_direction (0 0 1)", "-1"},
      {"point_distance (1 1 4 5)", "5"},
      {"lengthdir_x (10 90)", "10"},
      {"lengthdir_y (10 0)", "10"},
      {"lengthdir_y (10 180)", "-10"},
      {"point_distance (0 0 1e308 1e308)", "-1"},  // the square overflows
  });
}

// Near multiples of pi the result is the small difference to it: every digit shown must
// be right on every build, whatever the C runtime's own reduction of the argument.
TEST_F(FunctionsTest, AnglesNearMultiplesOfPiKeepEveryDigit) {
  // The written 1,5707963267949 exceeds half of pi by about 3,49E-15, so its cosine is that
  // difference with a minus sign and its tangent about -1 / 3,49E-15. The lengthdir cases start
  // from whole degrees, and their tiny results come from the rounded conversion to radians.
  Check({
      {"cos (1,5707963267949)", "-3,49148133884313E-15"},
      {"tan (3,14159265358979)", "-3,23108914886517E-15"},
      {"tan (1,5707963267949)", "-286411383293069"},
      {"sin (-6,28318530717959)", "-3,30778431897103E-15"},
      {"sin (4,71238898038469)", "-1"},
      {"lengthdir_x (100 180)", "1,22464679914735E-14"},
      {"lengthdir_y (100 90)", "6,12323399573677E-15"},
      {"sin (1000000)", "-0,349993502171293"},
      {"cos (1000000)", "0,936752127533145"},
  });
}

TEST_F(FunctionsTest, SmallestLargestAndMean) {
  Check({
      {"minx (3 1 2)", "1"},
      {"minx (3 x 2)", "-1"},
      {"minx ()", "-1"},
      {"maxx (3 1 2)", "3"},
      {"maxx (1,5 -2)", "1,5"},
      {"minx (1E20)", "9,22337203685478E18"},  // the search starts at the largest integer
      {"maxx (-1E20)", "-9,22337203685478E18"},
      {"mean (1 2 4)", "2,33333333333333"},
      {"mean (0,1 0,2)", "0,15"},
  });
  // An empty list or a word that is no number raises an error in mean, where minx answers -1.
  EXPECT_THROW(Fn("mean ()"), ScriptError);
  EXPECT_THROW(Fn("mean (1 x)"), ScriptError);
}

TEST_F(FunctionsTest, SmallestAndLargestOfArrayColumns) {
  // Column 1 holds 5 and x, column 2 holds 3,5 and -1, and column 3 exists but has no number. The
  // three results are separated by bars, so the expected text ends in one.
  SetElement("a", 1, 1, "5");
  SetElement("a", 1, 2, "3,5");
  SetElement("a", 2, 1, "x");
  SetElement("a", 2, 2, "-1");
  SetElement("a", 1, 3, "");
  EXPECT_EQ(Fn("minx (%a)"), "5|-1|");  // non-numbers skipped, an empty column is empty
  EXPECT_EQ(Fn("maxx (%a)"), "5|3,5|");
  // The row is expanded to text before minx sees it, so the delimiter has to be a blank for the
  // cells to count as separate numbers.
  runner().Delimiter = " ";
  EXPECT_EQ(Fn("minx (%a [1])"), "3,5");  // a row reference is already its elements
  EXPECT_EQ(Fn("minx (%nothing)"), "-1");
  SetElement("b", 2, 1, "7", 2);
  EXPECT_EQ(Fn("maxx (%b.2)"), "7");
}

// Division cuts towards zero and the remainder takes the sign of the dividend: -7 div 2 is -3 and
// -7 mod 3 is -1. The smallest 64-bit number divided by -1 has no 64-bit result, so div gives -1
// there and mod 0.
TEST_F(FunctionsTest, WholeNumberDivision) {
  Check({
      {"mod (-7 3)", "-1"},
      {"div (-7 2)", "-3"},
      {"div (7 -2)", "-3"},
      {"mod (0x10 3)", "1"},
      {"mod (7 x)", "-1"},
      {"mod (7,5 2)", "-1"},  // the comma belongs to the number
      {"mod (-9223372036854775808 -1)", "0"},
      {"div (-9223372036854775808 -1)", "-1"},
      {"div (9223372036854775807 -1)", "-9223372036854775807"},
  });
  // A zero divisor raises an error, unlike an operand that is no whole number, which gives -1.
  EXPECT_THROW(Fn("div (7 0)"), ScriptError);
  EXPECT_THROW(Fn("mod (7 0)"), ScriptError);
}

TEST_F(FunctionsTest, RealOrString) {
  Check({
      {"is_real (1,5)", "1"},
      {"is_real (-2)", "1"},
      {"is_real (abc)", "0"},
      {"is_real (1,5,5)", "0"},
      {"is_real ()", "0"},
      {"is_string (abc)", "1"},
      {"is_string (-2)", "0"},
  });
}

// Positions count from 1, and delete (Osupuk 2 4) removes supu. A start of 0 makes delete change
// nothing but makes copy begin at the first character. Without a count, delete returns the text
// unchanged and copy returns nothing. insert moves a position outside the text to the nearer end,
// and posex counts from the start of the text even when it searches from a later position.
TEST_F(FunctionsTest, PiecesAndPositions) {
  Check({
      {"delete (Osupuk 2 4)", "Ok"},
      {"delete (abc 0 1)", "abc"},
      {"delete (abc 4 1)", "abc"},
      {"delete (abc 2 99)", "a"},
      {"delete (abc 2)", "abc"},
      {"copy (abcdef 3 2)", "cd"},
      {"copy (abc 0 2)", "ab"},
      {"copy (abc 4 1)", ""},
      {"copy (abc 2)", ""},
      {"copy (abc 2 99)", "bc"},
      {"copy (abc 2 -1)", ""},
      {"insert (XY abcd 3)", "abXYcd"},
      {"insert (XY abcd)", "XYabcd"},
      {"insert (XY abcd 0)", "XYabcd"},
      {"insert (XY abcd 99)", "abcdXY"},
      {"posex (b abcabc 3)", "5"},
      {"posex (b abcabc)", "2"},
      {"posex (z abc)", "0"},
      {"posex (b abc 0)", "0"},
      {"posex (b abc 4)", "0"},
      {"copy (\"a b c\" 3 1)", "b"},  // a quoted word keeps its blanks
  });
}

TEST_F(FunctionsTest, PiecesOfVariablesWithBlanks) {
  // The value contains a blank but still counts as one parameter when written as $s. Otherwise
  // world would be taken for the next argument.
  SetString("s", "hello world");
  SetNumber("i", 7);
  SetElement("t", 1, 1, "x y z");
  Check({
      {"posex (world $s)", "7"},
      {"copy ($s #i 5)", "world"},
      {"copy ($s #i)", ""},
      {"posex (z %t [1 1])", "5"},
      {"insert (%t [1 1] $s 6)", "hellox y z world"},
  });
}

// string_count counts overlapping hits, so aa is found in aaaa at positions 1, 2 and 3. Without
// the word all, string_replace changes only the first hit, and an empty search text leaves the
// subject as it was.
TEST_F(FunctionsTest, ReplacingAndCounting) {
  Check({
      {"string_replace (aXbxc x - all)", "a-b-c"},
      {"string_replace (aXbxc x -)", "a-bxc"},
      {"string_replace (abc \"\" z all)", "abc"},
      {"string_replace (\"a b a\" a \"c d\" all)", "c d b c d"},
      {"string_count (aa aaaa)", "3"},
      {"string_count (x abc)", "0"},
      {"string_count (x)", "0"},
  });
  // Script texts are single-byte Windows-1251, so the UTF-8 literals must be converted before they
  // are used on either side of a comparison.
  const std::string cyrillic = Utf8ToCp1251("ЯбВ");
  EXPECT_EQ(Fn("string_replace (" + cyrillic + " " + Utf8ToCp1251("б") + " 1 all)"),
            Utf8ToCp1251("Я1В"));
  // A capital letter is searched for and the small one is found, so case is ignored for Cyrillic
  // too.
  EXPECT_EQ(Fn("string_replace (" + cyrillic + " " + Utf8ToCp1251("Б") + " 1)"),
            Utf8ToCp1251("Я1В"));
}

TEST_F(FunctionsTest, CaseLettersDigitsAndTrimming) {
  SetString("p", "\t  ab  ");
  // In Windows-1251 the letter ё lies outside the unbroken run from а to я, so a case change by a
  // fixed distance alone would miss it. A text without digits gives -1 and not an empty result.
  Check({
      {"string_lower (" + Utf8ToCp1251("ЯбВ Ab") + ")", Utf8ToCp1251("ябв ab")},
      {"string_upper (" + Utf8ToCp1251("ябв ёa") + ")", Utf8ToCp1251("ЯБВ ЁA")},
      {"string_letters (a1b2)", "ab"},
      {"string_digits (a1b2)", "12"},
      {"string_digits (ab)", "-1"},
      {"ltrim ($p)", "ab  "},
      {"rtrim ($p)", "\t  ab"},
      {"trim ($p)", "ab"},
  });
}

TEST_F(FunctionsTest, CharacterCodes) {
  Check({
      {"chr (65)", "A"},
      {"chr (0x41)", "A"},
      {"chr (256)", ""},
      {"chr (-1)", ""},
      {"chr (x)", ""},
      {"ord (A)", "65"},
      {"ord (" + Utf8ToCp1251("Я") + ")", "223"},
      {"ord ()", "0"},
      {"chartohex (AZ" + Utf8ToCp1251("я") + ")", "415AFF"},
  });
  // The expected string is built with a length of 1, because a plain literal would end at the zero
  // character and compare as empty.
  EXPECT_EQ(Fn("chr (0)"), std::string(1, '\0'));
}

TEST_F(FunctionsTest, HexDumpLinesOfSixteen) {
  // This must be checked before the first dump, since chartohexf itself switches the flag on for
  // the runner.
  EXPECT_FALSE(runner().ResumeAfterInsertedValues);
  // Twenty letters make one line of 16 bytes in two groups of eight and one of 4 bytes. The short
  // line is not padded, so its text column moves left.
  EXPECT_EQ(Fn("chartohexf (ABCDEFGHIJKLMNOPQRST)"),
            "\r\n"
            "4142434445464748 494A4B4C4D4E4F50   ABCDEFGH IJKLMNOP \r\n"
            "51525354  QRST\r\n");
  EXPECT_EQ(Fn("chartohexf (ABCDEFGHIJKLMNOP)"),
            "\r\n4142434445464748 494A4B4C4D4E4F50   ABCDEFGH IJKLMNOP \r\n");
  EXPECT_EQ(Fn("chartohexf ()"), "\r\n");
  // From now on the runner's substitution resumes after each inserted value.
  EXPECT_TRUE(runner().ResumeAfterInsertedValues);
}

// The command word decides about the quotes: supoponly gets them around text results, so that a
// value with blanks such as a b stays one operand, and msg does not. The result of sqrt counts as
// text here.
TEST_F(FunctionsTest, ConditionsGetTextResultsInQuotes) {
  EXPECT_EQ(Eval("supoponly copy (abcdef 3 2) = cd", -1), "\"cd\" = cd");
  EXPECT_EQ(Eval("supoponly trim (a b)", -1), "\"a b\"");
  EXPECT_EQ(Eval("supoponly sqrt (2,25) > 1", -1), "\"1,5\" > 1");
  EXPECT_EQ(Eval("supoponly posex (b abc)", -1), "2");  // a position is no text
  EXPECT_EQ(Eval("msg copy (abcdef 3 2)", -1), "cd");
}

// Sixteen hexadecimal digits fill 64 bits, so a leading 8 gives the most negative number, and a
// seventeenth digit is an error. dec2hex pads to at least 8 digits, uses more when needed, and
// writes -1 as sixteen F.
TEST_F(FunctionsTest, HexadecimalConversion) {
  Check({
      {"hex2dec (FF)", "255"},
      {"hex2dec (0x10)", "16"},
      {"hex2dec (0XfF)", "255"},
      {"hex2dec (8000000000000000)", "-9223372036854775808"},
      {"hex2dec (xyz)", "-1"},
      {"hex2dec (10000000000000000)", "-1"},
      {"dec2hex (255)", "0x000000FF"},
      {"dec2hex (4294967296)", "0x100000000"},
      {"dec2hex (-1)", "0xFFFFFFFFFFFFFFFF"},
      {"dec2hex (0x1f)", "0x0000001F"},
      {"dec2hex (abc)", "-1"},
      {"(hex2dec)", "()"},  // without an argument list nothing is inserted
      {"dec2hex x", " x"},
  });
}

// Sunday is 0 and Saturday 6. A missing or unreadable part gives empty text, not the -1 many other
// functions return.
TEST_F(FunctionsTest, DayOfTheWeek) {
  Check({
      {"dayofweek (2000 1 1)", "6"},
      {"dayofweek (2024 2 29)", "4"},
      {"dayofweek (1970 1 1)", "4"},
      {"dayofweek (2023 12 31)", "0"},
      {"dayofweek (2000 x 1)", ""},
      {"dayofweek (2000 1)", ""},
      // The sums wrap around as 64-bit arithmetic does.
      {"dayofweek (-9223372036854775808 -9223372036854775808 9223372036854775807)", "0"},
  });
}

TEST_F(FunctionsTest, ColourChannels) {
  Check({
      {"colortored (66051)", "3"},  // 0x010203
      {"colortogreen (66051)", "2"},
      {"colortoblue (66051)", "1"},
      {"colortoblue (0xFF0000)", "255"},
      {"colortored (x)", "-1"},
  });
  // With #r at 1, the row argument #r + 1 is computed to 2, so the channels go into row 2 in the
  // order red, green, blue.
  SetNumber("r", 1);
  EXPECT_EQ(Fn("colortorgb (66051 %c #r + 1)"), "");
  EXPECT_EQ(ReadArrayElement(runner(), "c", 2, 1), "3");
  EXPECT_EQ(ReadArrayElement(runner(), "c", 2, 2), "2");
  EXPECT_EQ(ReadArrayElement(runner(), "c", 2, 3), "1");
  EXPECT_EQ(GetArraySize(runner(), "c")->rows, 2u);
  // Without a row argument row 1 is used.
  EXPECT_EQ(Fn("colortorgb (255 %d)"), "");
  EXPECT_EQ(ReadArrayElement(runner(), "d", 1, 1), "255");
  // From here on the calls fail on the colour, row 0, a target without its percent sign and an
  // excessive row. A failed call answers -1, whereas a successful one returns nothing.
  EXPECT_EQ(Fn("colortorgb (x %c)"), "-1");
  EXPECT_EQ(Fn("colortorgb (255 %c 0)"), "-1");
  EXPECT_EQ(Fn("colortorgb (255 c)"), "-1");
  EXPECT_EQ(Fn("colortorgb (255 %c 99999999999)"), "-1");  // not millions of rows
}

TEST_F(FunctionsTest, EvalComputesOrGivesTheText) {
  SetNumber("n", 5);
  Check({
      {"eval (2+3*4)", "14"},
      {"eval (#n * 2)", "10"},
      {"eval (abc)", "abc"},
      {"eval (eval (eval (1+1)))", "2"},
      {"eval", "eval"},
  });
}

TEST_F(FunctionsTest, AValueThatEvaluatesItselfEndsTheLine) {
  // Without rescanning of inserted values each level is cheap, and the recursion would
  // only end with the stack.
  runner().ResumeAfterInsertedValues = true;
  // Reading $x brings in another eval of $x, so the nesting has no end of its own.
  SetString("x", "ltrim (eval ($x))");
  // The error is caught by hand because its message matters: another ScriptError would satisfy a
  // plain EXPECT_THROW.
  try {
    Fn("eval ($x)");
    FAIL() << "no error";
  } catch (const ScriptError& error) {
    EXPECT_NE(std::string(error.what()).find("nested deeper"), std::string::npos) << error.what();
  }
  EXPECT_EQ(Fn("eval (1+2)"), "3") << "the nesting count is back at zero";
}

class IndexOfTest : public FunctionsTest {
 protected:
  // This takes the place of the base SetUp, so no decimal separator is set here; the indexof cases
  // contain no fractions.
  void SetUp() override {
    // Column 1: apple, x, Xylo; column 2: X, pear, x.
    const char* cells[3][2] = {{"apple", "X"}, {"x", "pear"}, {"Xylo", "x"}};
    for (size_t row = 0; row < 3; ++row) {
      for (size_t col = 0; col < 2; ++col) SetElement("a", row + 1, col + 1, cells[row][col]);
    }
  }
};

// An address is row|column followed by a slash, and column 1 is finished before column 2 begins.
// noabs also accepts x inside an element, which adds Xylo at 3|1. A single number limits the
// matches, so 2 keeps the first two. With three numbers the first two are the start and end row,
// and the 0 sets no limit: 2 9 0 returns three hits from rows 2 and 3.
TEST_F(IndexOfTest, ListsOfAddressesColumnByColumn) {
  SetString("k", "pear");
  const Case cases[] = {
      {"indexof ( %a (x) )", "2|1/1|2/3|2/"},  // whole elements, any case
      {"indexof ( %a case (X) )", "1|2/"},
      {"indexof ( %a noabs (x) )", "2|1/3|1/1|2/3|2/"},
      {"indexof ( %a noabs case (x) )", "2|1/3|2/"},
      {"indexof ( %a noabs 2 (x) )", "2|1/3|1/"},
      {"indexof ( %a noabs -1 (x) )", "3|1/"},  // backwards from the end row
      {"indexof ( %a noabs 2 2 0 (x) )", "2|1/"},
      {"indexof ( %a noabs 2 9 0 (x) )", "2|1/3|1/3|2/"},  // an end beyond the array
      {"indexof ( %a ($k) )", "2|2/"},
      {"indexof ( %a (none) )", ""},
      {"indexof ( abc (x) )", ""},
      {"indexof ( %missing (x) )", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Assigned("%r", c.call), c.expected) << c.call;
}

// For a numeric target the number picks one match and only its row is returned. The noabs matches
// run 2|1, 3|1, 1|2, 3|2, so the third gives row 1. No match gives -1 where a list would be empty.
TEST_F(IndexOfTest, OneRowForANumericVariable) {
  const Case cases[] = {
      {"indexof ( %a (x) )", "2"},
      {"indexof ( %a noabs 2 (x) )", "3"},  // the second match
      {"indexof ( %a noabs -1 (x) )", "3"},
      {"indexof ( %a noabs -2 (x) )", "2"},
      {"indexof ( %a noabs 3 (x) )", "1"},  // counting goes on into column 2
      {"indexof ( %a (none) )", "-1"},
      {"indexof ( %missing (x) )", "-1"},
  };
  for (const Case& c : cases) EXPECT_EQ(Assigned("#r", c.call), c.expected) << c.call;
}

TEST_F(FunctionsTest, RegexpStoresPositionAndHit) {
  SetString("s", "order 123-456 done");
  EXPECT_EQ(Assigned("#r", "regexp (#p $h $s (\\d+)-(\\d+))"), "1");
  EXPECT_EQ(Var(VarKind::Number, "p"), "7");
  EXPECT_EQ(Var(VarKind::String, "h"), "123-456");

  SetString("re", "d[a-z]+");
  EXPECT_EQ(Assigned("#r", "regexp (#p $h $s $re)"), "1");
  EXPECT_EQ(Var(VarKind::String, "h"), "der");

  // A search without a hit returns 0 and overwrites both variables with -1, so the values of the
  // previous hit do not linger.
  EXPECT_EQ(Assigned("#r", "regexp (#p $h $s ORDER)"), "0");  // case-sensitive
  EXPECT_EQ(Var(VarKind::Number, "p"), "-1");
  EXPECT_EQ(Var(VarKind::String, "h"), "-1");

  EXPECT_EQ(Assigned("#r", "regexp (#q $g $s x*)"), "0");   // an empty match does not count
  // At the letter a the pattern matches only emptiness, so the search moves on and finds b at
  // position 2.
  EXPECT_EQ(Assigned("#r", "regexp (#q $g abc b*)"), "1");  // written text, non-empty match
  EXPECT_EQ(Var(VarKind::Number, "q"), "2");
}

TEST_F(FunctionsTest, RegexpOnArrayElements) {
  SetElement("t", 1, 1, "abc 42");
  SetElement("t", 1, 2, "x");
  SetElement("e", 1, 1, "[0-9]+");
  SetNumber("i", 1);
  // The delimiter becomes part of the text when a whole row is searched: the row reads abc 42+x,
  // and 2\+x is found at position 6.
  runner().Delimiter = "+";
  EXPECT_EQ(Assigned("#r", "regexp (#p $h %t [#i 1] %e [1 1])"), "1");
  EXPECT_EQ(Var(VarKind::String, "h"), "42");
  EXPECT_EQ(Assigned("#r", "regexp (#p $h %t [ 1 ] 2\\+x)"), "1");  // the row joined
  EXPECT_EQ(Var(VarKind::Number, "p"), "6");
  EXPECT_EQ(Assigned("#r", "regexp (#p $h %t [(#i)*1 2] x)"), "1");  // an expression
  EXPECT_EQ(Var(VarKind::Number, "p"), "1");
  // The index computes to row 2, which does not exist. A missing element gives -1, which keeps it
  // apart from the 0 of a search without a hit.
  EXPECT_EQ(Assigned("#r", "regexp (#p $h %t [(#i)+1 2] x)"), "-1");  // row 2 is outside
  EXPECT_EQ(Assigned("#r", "regexp (#p $h %t [1 3] x)"), "-1");
  EXPECT_EQ(Assigned("#r", "regexp (#p $h %none [1 1] x)"), "-1");
}

TEST_F(FunctionsTest, RegexpErrorsGiveMinusOne) {
  // A pattern that backtracks without end on a long text stops at the match limit.
  SetString("s", std::string(5000, 'a') + "b");
  // The logged runner has variables of its own, so the text must be stored there as well.
  StoreVar(Logged(), VarKind::String, FindVar(Logged(), VarKind::String, "s"), 0, 0,
           std::string(5000, 'a') + "b");
  EXPECT_EQ(FnLogged("regexp (#p $h $s (a|aa)+$)"), "-1");
  // ASSERT stops the test here if no line was written; reading element 0 below would otherwise go
  // out of range.
  ASSERT_EQ(logHost.lines.size(), 1u);
  EXPECT_NE(logHost.lines[0].find("limit"), std::string::npos) << logHost.lines[0];

  EXPECT_EQ(Assigned("#r", "regexp (#p $h $s *a)"), "-1");  // does not compile
  EXPECT_EQ(Assigned("#r", "regexp (#p $h $s (a|aa)+$)"), "-1");
  EXPECT_EQ(Var(VarKind::Number, "p"), "<missing>") << "nothing is stored on an error";
  EXPECT_EQ(Assigned("#r", "regexp (#p $h)"), "-1");
  // The same pattern matches when the text lets it.
  SetString("s", "aaaa");
  EXPECT_EQ(Assigned("#r", "regexp (#p $h $s (a|aa)+$)"), "1");
  EXPECT_EQ(Var(VarKind::String, "h"), "aaaa");
}

TEST_F(FunctionsTest, EventLoggingOfFailedConversions) {
  // Event logging has not been turned on for this runner yet, so the failed conversion must leave
  // no line.
  EXPECT_EQ(evaluator.EvalWord(loggedTable.Create(0), "calc hex2dec (xyz)", -1), "-1");
  EXPECT_TRUE(logHost.lines.empty()) << "event logging is off";
  // Entries are substituted in table order: hex2dec before dec2hex.
  EXPECT_EQ(FnLogged("hex2dec (xyz) dec2hex (q) hex2dec"), "-1 -1 ");
  // The failed dayofweek leaves empty text, which is why the result starts with a blank. The range
  // {2,1} runs downwards, so the pattern does not compile.
  EXPECT_EQ(FnLogged("dayofweek (1 x 1) colortoblue (q) regexp (#p $h abc a{2,1})"), " -1 -1");
  // Three lines come from each of the two calls above. The count is asserted first because the
  // checks below index up to the sixth line.
  ASSERT_EQ(logHost.lines.size(), 6u);
  EXPECT_EQ(
      std::vector<std::string>(logHost.lines.begin(), logHost.lines.begin() + 5),
      (std::vector<std::string>{"hex2dec: Convert error", "hex2dec: Wrong parameter specified",
                                "dec2hex: Convert error", "dayofweek: Wrong parameter specified",
                                "colortoblue: Wrong parameter specified"}));
  EXPECT_NE(logHost.lines[5].find("regexp: expression does not compile"), std::string::npos)
      << logHost.lines[5];
}

}  // namespace
}  // namespace kestrix::testing
