// Reading script files: line breaks and text encodings.
#include <gtest/gtest.h>

#include "cli/script_source.h"

namespace kestrix {
namespace {

TEST(ScriptSourceTest, LineBreaks) {
  using Lines = std::vector<std::string>;
  EXPECT_EQ(SplitScriptText("a\r\nb\r\n"), (Lines{"a", "b"}));
  EXPECT_EQ(SplitScriptText("a\nb"), (Lines{"a", "b"}));
  // A lone carriage return breaks a line, and a pair counts as one break, so two pairs in a row
  // leave one empty line.
  EXPECT_EQ(SplitScriptText("a\rb\r\n\r\nc"), (Lines{"a", "b", "", "c"}));
  EXPECT_EQ(SplitScriptText(""), Lines{});
  // A break ends a line and does not open another, so this is one empty line, while empty text has
  // none.
  EXPECT_EQ(SplitScriptText("\r\n"), Lines{""});
}

TEST(ScriptSourceTest, Encodings) {
  const std::string privet1251 = "\xCF\xF0\xE8\xE2\xE5\xF2";
  // These bytes are not valid UTF-8, so they are kept as they are.
  EXPECT_EQ(ScriptTextTo1251("msg \xCF\xF0\xE8\xE2\xE5\xF2"), "msg " + privet1251);
  EXPECT_EQ(ScriptTextTo1251("msg Привет"), "msg " + privet1251);
  // The byte order mark is dropped and does not become part of the first command.
  EXPECT_EQ(ScriptTextTo1251("\xEF\xBB\xBFmsg Привет"), "msg " + privet1251);
  EXPECT_EQ(ScriptTextTo1251("plain ascii"), "plain ascii");
}

}  // namespace
}  // namespace kestrix
