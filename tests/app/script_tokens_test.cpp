/*
 * Feeds script text through the editor's line tokenizer and compares every token with a
 * written-out expectation. Lines go in one at a time, and the LineState returned for one line is
 * passed into the next, because that is how an open comment reaches the following line. The block
 * comment test also runs its lines through the scanner's search, so that running and drawing a
 * script cannot drift apart. The keyword table and the highlighter's looks are then checked on
 * their own, without any line state.
 */
#include "app/script_tokens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scanning.h"

namespace kestrix {
namespace {

using A = TokenAttribute;

// The attributes of a line's tokens with their texts, as "text:Name" joined by "|".
std::string Describe(const std::string& line, LineState& state) {
  std::vector<Token> tokens;
  state = TokenizeLine(line, state, tokens);
  std::string out;
  // The end of the previous token. For "set #i 10" the tokens start at 0, 3, 4, 6 and 7 and the
  // last ends at 9, the length of the line.
  int covered = 0;
  for (const Token& token : tokens) {
    EXPECT_EQ(token.start, covered) << "tokens leave a gap in: " << line;
    covered = token.start + token.length;
    if (!out.empty()) out += "|";
    out += line.substr(static_cast<size_t>(token.start), static_cast<size_t>(token.length)) + ":" +
           AttributeName(token.attribute);
  }
  // The check in the loop passes when the tokenizer stops early, so the tail is checked here. An
  // empty line has to give 0 and an empty description.
  EXPECT_EQ(covered, static_cast<int>(line.size())) << "tokens do not cover: " << line;
  return out;
}

// Both lists need the same length, because the test uses the index of a line to pick its expected
// text.
struct ScriptCase {
  const char* name;
  std::vector<std::string> lines;
  std::vector<std::string> expected;  // one description a line
};

TEST(ScriptTokens, LinesOfAScriptGiveTheirTokens) {
  // The closer of a "(*" comment counts only on a later line with nothing but blanks before it: "x
  // *) not yet" stays a comment, " *) done" ends it. A brace comment ends in mid-line, as in "two
  // } wait". In numbers, "1.e" keeps its point while "3..4" leaves both points to a ".." symbol.
  const std::vector<ScriptCase> cases = {
      {"variables, numbers and a keyword group",
       {"set #i 10", "msg $text.1"},
       {"set:RW Get| :Space|#i:Character| :Space|10:Number",
        "msg:RW Msg| :Space|$text.1:Hexadecimal"}},
      {"a \"(*\" after text opens nothing",
       {"x (* note", "left"},
       {"x:Identifier| :Space|(:Symbol|*:Symbol| :Space|note:Identifier", "left:RW Mouse"}},
      {"a block comment closed three lines later",
       {"  (* start *)", "left 1 1", "x *) not yet", " *) done", "right"},
       {"  :Space|(* start *):Comment", "left 1 1:Comment", "x *) not yet:Comment",
        " *):Comment| :Space|done:Identifier", "right:RW Mouse"}},
      {"an unclosed block comment runs to the end",
       {"(*", "if a = 1", ""},
       {"(*:Comment", "if a = 1:Comment", ""}},
      {"brace comments over lines, the preprocessor form",
       {"{ one", "two } wait", "{$x} 1"},
       {"{ one:Comment", "two }:Comment| :Space|wait:RW Wait",
        "{$x}:Preprocessor| :Space|1:Number"}},
      {"strings, line comments and symbol pairs",
       {"say 'it''s' // note", "if a <> b", "a:=1..2", "a / b"},
       {"say:RW Keyboard| :Space|'it''s':String| :Space|// note:Comment",
        "if:RW If| :Space|a:Identifier| :Space|<>:Symbol| :Space|b:Identifier",
        "a:Identifier|:=:Symbol|1:Number|..:Symbol|2:Number",
        "a:Identifier| :Space|/:Symbol| :Space|b:Identifier"}},
      {"numbers: points and hex letters",
       {"1.5 2a 1.e 3..4 12f.5"},
       {"1.5:Number| :Space|2a:Number| :Space|1.:Number|e:Identifier| :Space|3:Number|..:Symbol|"
        "4:Number| :Space|12f:Number|.:Symbol|5:Number"}},
      {"an unclosed string ends the line; an array name; letters beyond Latin",
       {"'open", "%arr", "a\xE4"},
       {"'open:String", "%:Symbol|arr:Identifier", "a:Identifier|\xE4:Symbol"}},
      {"keywords in any case, plug-in words",
       {"LEFT EasyUO pluginload"},
       {"LEFT:RW Mouse| :Space|EasyUO:RW Other| :Space|pluginload:RW Plugin"}},
  };
  for (const ScriptCase& c : cases) {
    // Starts each case afresh, or the case that leaves its comment open would turn the next case's
    // lines into comments.
    LineState state = LineState::Normal;
    for (size_t i = 0; i < c.lines.size(); ++i) {
      EXPECT_EQ(Describe(c.lines[i], state), c.expected[i]) << c.name << ", line " << i;
    }
  }
}

// Whether a line opens a block comment, and where the comment it opens ends: the runner
// skips lines by the same rule as the editor draws them.
TEST(ScriptTokens, TheScannerAndTheEditorAgreeOnBlockComments) {
  struct Case {
    std::vector<std::string> lines;
    int closing;  // the line that ends the comment opened at line 0, -1 for none
  };
  const std::vector<Case> cases = {
      {{"(*", "a", "*)"}, 2},       {{" \t(* x *)", "a", "  *) rest"}, 2},
      {{"(* a", "b *)", "*)"}, -1}, {{"(*", "a"}, -1},
      {{"set (*", "*)"}, -1},
  };
  for (const Case& c : cases) {
    // Without an opener there is nothing to search for: "set (*" has its mark after other text, so
    // the answer stays -1 although "*)" follows.
    const int scanner = OpensBlockComment(c.lines[0]) ? FindBlockCommentEnd(c.lines, 0) : -1;
    EXPECT_EQ(scanner, c.closing) << c.lines[0];
    // The editor: the comment is open after line 0, and closes on the scanner's line.
    LineState state = LineState::Normal;
    std::vector<Token> tokens;
    state = TokenizeLine(c.lines[0], state, tokens);
    EXPECT_EQ(state == LineState::BlockComment, OpensBlockComment(c.lines[0])) << c.lines[0];
    int closedAt = -1;
    for (size_t i = 1; i < c.lines.size() && state == LineState::BlockComment; ++i) {
      state = TokenizeLine(c.lines[i], state, tokens);
      if (state == LineState::Normal) closedAt = static_cast<int>(i);
    }
    // A comment the runner finds unclosed is not skipped at all; the editor still draws
    // it to its next closer, so only closed ones are compared.
    if (c.closing >= 0) {
      EXPECT_EQ(closedAt, c.closing) << c.lines[0];
    }
  }
}

TEST(ScriptTokens, TheKeywordTableHoldsItsGroups) {
  size_t words = 0;
  for (size_t g = 0; g < kKeywordGroupCount; ++g) {
    for (std::string_view word : KeywordGroupWords(g)) {
      ++words;
      // The groups must stand in the enum in table order and without gaps from RwTime on, as group
      // g is taken to be RwTime + g. A word listed in two groups fails here for one of them.
      EXPECT_EQ(KeywordGroup(word), static_cast<TokenAttribute>(static_cast<size_t>(A::RwTime) + g))
          << word;
    }
  }
  // The loop only sees words that are in the table, so a word dropped by mistake shows up only in
  // this total.
  EXPECT_EQ(words, 327u);
  EXPECT_EQ(KeywordGroup("hitz"), std::nullopt);
  EXPECT_EQ(KeywordGroup(""), std::nullopt);
}

TEST(ScriptTokens, LooksAreReadFromAndWrittenToTheSettingsSection) {
  HighlighterLooks looks;
  EXPECT_EQ(looks.Look(A::Comment), (AttributeLook{kWindowColour, kNavy, kItalic}));
  EXPECT_EQ(looks.Look(A::RwPlugin), (AttributeLook{kWindowColour, kBlack, kBold}));
  // The unknown name has to be passed over. The size check below would fail if it had gained an
  // entry of its own.
  looks.Read({{"Comment", 255, 65280, 5}, {"No Such", 1, 2, 3}});
  EXPECT_EQ(looks.Look(A::Comment), (AttributeLook{255, 65280, 5}));
  const std::vector<HighlighterAttribute> section = looks.Write();
  ASSERT_EQ(section.size(), kTokenAttributeCount);
  EXPECT_EQ(section[1], (HighlighterAttribute{"Comment", 255, 65280, 5}));
  EXPECT_EQ(section[4].name, "Reserved Word");
  EXPECT_EQ(section.back().name, "RW Plugin");
  HighlighterLooks again;
  again.Read(section);
  EXPECT_EQ(again.Write(), section);
}

}  // namespace
}  // namespace kestrix
