// Edits of the variables grid reach a running script's variables.
#include "app/variable_edit.h"

#include <gtest/gtest.h>

#include "engine/stores.h"
#include "engine_harness.h"

namespace kestrix::testing {
namespace {

TEST(VariableEditTest, EditsReachTheRunningScript) {
  EngineHarness h;
  UseSay(h);
  ASSERT_TRUE(h.Start({"set #n 1", "set $s old", "set #go 0", "while #go = 0", "end_while",
                       "say #n $s", "end_script"}));
  TScanThread& r = h.Runner();
  // In the loop: "set #go 0" has run, so it cannot undo the edits below.
  ASSERT_TRUE(Eventually([&] {
    return r.LineIndex >= 3 && ReadVar(r, VarKind::Number, "go").has_value();
  }));
  EXPECT_TRUE(EditShownVariable(r, "#n", "42"));
  EXPECT_TRUE(EditShownVariable(r, "$S", "new text"));
  EXPECT_FALSE(EditShownVariable(r, "#missing", "1"));  // a name that is gone is ignored
  EXPECT_FALSE(EditShownVariable(r, "#", "1"));
  EXPECT_TRUE(EditShownVariable(r, "#go", "x"));  // no number: 0, the loop goes on
  EXPECT_TRUE(EditShownVariable(r, "#go", "1"));
  ASSERT_TRUE(h.WaitIdle());
  EXPECT_EQ(SaidTexts(), std::vector<std::string>{"42 new text"});
}

}  // namespace
}  // namespace kestrix::testing
