// The plug-in subsystem through the real loader and the real runner: the test plug-ins
// (test_plugin.c) are copied into a program folder's "Plugins", loaded, and called from
// scripts.
#include <algorithm>

#include "plugin_fixture.h"
#include "plugins/plugin_abi.h"

namespace kestrix::testing {
namespace {

// Takes a copy and sorts it, for comparisons that must not depend on the order in which the
// plug-ins were loaded.
std::vector<std::string> Sorted(std::vector<std::string> lines) {
  std::sort(lines.begin(), lines.end());
  return lines;
}

// ParamString is the argument list evaluated, ParamStringOrig the list as written, its
// blanks at both ends removed (Hello answers with its length).
TEST_F(PluginTest, FunctionsAnswerThroughTheInterface) {
  Install(KESTRIX_TEST_PLUGIN, PluginFile("tools"));
  Load();
  // 4242 is kAppWindow, which ProgramSetup hands to the manager.
  EXPECT_EQ(PluginLog(), std::vector<std::string>{"init 2.19 4242 0"});
  // In "(  #n 7 )" the trimmed text "#n 7" has 4 characters and evaluates to "5 7", hence "hello[5
  // 7|4]". Tools.Hello is found whatever its case, a call without a list gets empty parameters and
  // length 0, and an unknown function stays as written.
  std::vector<std::string> shown = Run({
      "set $a tools.hello (1 2)",
      "msg $a",
      "set #n 5",
      "set $b Tools.Hello (  #n 7 )",
      "msg $b",
      "set $c tools.hello",
      "msg $c",
      "set $d tools.echo (3)",
      "msg $d",
      "set $e tools.echo (10)",
      "msg $e",
      "set $f tools.missing (x)",
      "msg $f",
  });
  EXPECT_EQ(shown, (std::vector<std::string>{"hello[1 2|3]", "hello[5 7|4]", "hello[|0]", "abc",
                                             "abcdef", "tools.missing (x)"}));
}

// Plug-in words get the indexes from kReservedWordCount on, so a load must not shift the fixed
// words and an unload must take its own away again.
TEST_F(PluginTest, NamesAreWordsAfterTheFixedTable) {
  Install(KESTRIX_TEST_PLUGIN, PluginFile("my.tools"));
  Load();
  // The plug-in's name is the file name up to its first "."; the functions are entered
  // from the last declared to the first.
  ASSERT_EQ(manager.Loaded().size(), 1u);
  EXPECT_EQ(manager.Loaded()[0].name, "my");
  EXPECT_EQ(manager.Loaded()[0].functions.front(), "Slow");
  const ReservedWordTable& words = harness.evaluator.words();
  // Of the six functions Slow, declared last, comes first at +0, and Hello, declared first, comes
  // last at +5.
  EXPECT_EQ(words.WordIndex("my.slow"), kReservedWordCount);
  EXPECT_EQ(words.WordIndex("my.hello"), kReservedWordCount + 5);
  // A word of the fixed table keeps its index while a plug-in is loaded.
  EXPECT_EQ(words.WordIndex("hits"), 4);
  // The file is my.tools plus the extension; what follows the first "." does not become a name.
  EXPECT_EQ(words.WordIndex("tools.hello"), -1);
  // The plug-in counted its declared number down to 0 as the names were taken.
  manager.UnloadPlugins();
  EXPECT_EQ(PluginLog().back(), "done 0");
  EXPECT_EQ(words.WordIndex("my.slow"), -1);
}

TEST_F(PluginTest, SetSpreadsAResultOverAnArray) {
  Install(KESTRIX_TEST_PLUGIN, PluginFile("tools"));
  Load();
  // One call fills four elements of %t, and the message reads them back one by one.
  std::vector<std::string> shown =
      Run({"set %t tools.table ()", "msg %t [1 1] %t [1 2] %t [2 1] %t [2 2]"});
  EXPECT_EQ(shown, std::vector<std::string>{"a b c d"});
}

TEST_F(PluginTest, TheCallCarriesTheWorkWindowAndItsProcess) {
  Install(KESTRIX_TEST_PLUGIN, PluginFile("tools"));
  Load();
  // The runner of slot 0 is the one Run uses. Its fields are read after Run has waited for the
  // script to end, so they can be compared with what the call received.
  TScanThread& runner = harness.Runner(0);
  std::vector<std::string> shown = Run({"set $w tools.window ()", "msg $w"});
  // Stops the test here if no message came, since shown[0] would then be out of range.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], std::to_string(static_cast<uint32_t>(runner.LineWorkWindow)) + " " +
                          std::to_string(runner.WorkProcessId.load()));
}

TEST_F(PluginTest, EachFileIsReportedAndOnlyGoodOnesStay) {
  Install(KESTRIX_TEST_PLUGIN, PluginFile("tools"));
  Install(KESTRIX_TEST_PLUGIN_EMPTY, PluginFile("empty"));
  Install(KESTRIX_TEST_PLUGIN_NO_INIT, PluginFile("noinit"));
  Install(KESTRIX_TEST_PLUGIN_UNDERSCORE, PluginFile("under"));
  Install(KESTRIX_TEST_PLUGIN_NO_ANSWER, PluginFile("noanswer"));
  // The name ends in ".bak", not in the plug-in extension, so the file is passed over without a
  // report line, although its content is a good plug-in.
  Install(KESTRIX_TEST_PLUGIN, PluginFile("backup") + ".bak");
  InstallText(PluginFile("junk"), "no library");
  Load();
  // An empty name leaves just the extension, ".so" or ".dll", so the expected lines fit both
  // systems.
  const std::string file = PluginFile("");
  // Six files bring six lines: two loaded and four errors, each with its own ending. The file that
  // has no functions to offer gets an empty reason after the full stop.
  EXPECT_EQ(Sorted(report),
            Sorted({
                "Plugin loaded: tools" + file + ". 6 functions found",
                "Error loading plugin: empty" + file + ". ",
                "Error loading plugin: noinit" + file + ". 'InitPlugin' not found.",
                "Plugin loaded: under" + file + ". 6 functions found",
                "Error loading plugin: noanswer" + file + ". Call 'InitPlugin' failed.",
                "Error loading plugin: junk" + file + ". Load failed.",
            }));
  std::vector<std::string> names;
  for (const plugins::PluginInfo& plugin : manager.Loaded()) names.push_back(plugin.name);
  EXPECT_EQ(Sorted(names), (std::vector<std::string>{"tools", "under"}));
  // One message mixes a loaded plug-in with two that are not: under.hello is replaced by its
  // answer, while the other calls stay as text.
  EXPECT_EQ(Run({"msg under.hello (x) backup.hello (x) empty.hello (x)"}),
            std::vector<std::string>{"hello[x|1] backup.hello (x) empty.hello (x)"});
}

TEST_F(PluginTest, ReloadCallsDoneAndInitOnceAndUnloadLeavesNamesAsWritten) {
  Install(KESTRIX_TEST_PLUGIN, PluginFile("tools"));
  Install(KESTRIX_TEST_PLUGIN_UNDERSCORE, PluginFile("under"));
  // The commands reach the manager through the host's pluginCommands hook that SetUp installs, not
  // through Load(), so the reports go to the host's log and not to the report member.
  std::vector<std::string> shown = Run({
      "pluginload",
      "msg tools.hello (a)",
      "pluginreload",
      "msg tools.hello (b)",
      "pluginunload",
      "msg tools.hello (c)",
  });
  EXPECT_EQ(shown, (std::vector<std::string>{"hello[a|1]", "hello[b|1]", "tools.hello (c)"}));
  const std::vector<std::string> init(2, "init 2.19 4242 0"), done(2, "done 0");
  std::vector<std::string> log = PluginLog();
  // Two plug-ins, loaded twice and unloaded twice, write 2 x 2 x 2 = 8 lines. The slices below
  // need all of them, hence the ASSERT.
  ASSERT_EQ(log.size(), 8u);
  EXPECT_EQ(Sorted({log.begin(), log.begin() + 2}), init);
  // Both plug-ins are done before either is initialised again; a reload that handled them one at a
  // time would mix the pairs.
  EXPECT_EQ(Sorted({log.begin() + 2, log.begin() + 4}), done);
  EXPECT_EQ(Sorted({log.begin() + 4, log.begin() + 6}), init);
  EXPECT_EQ(Sorted({log.begin() + 6, log.end()}), done);
  // Each load wrote its report as log lines of script 0.
  std::vector<std::string> logged = harness.host.Texts("log");
  // Two lines, one from pluginload and one from pluginreload; pluginunload adds none of this text.
  EXPECT_EQ(std::count(logged.begin(), logged.end(),
                       "Plugin loaded: " + PluginFile("tools") + ". 6 functions found"),
            2);
  EXPECT_TRUE(manager.Loaded().empty());
}

// The evaluator remembers texts that hold no reserved word; a load makes new ones.
TEST_F(PluginTest, ALineSeenBeforeALoadIsExaminedAgain) {
  Install(KESTRIX_TEST_PLUGIN, PluginFile("tools"));
  // The same text three times: the first run finds no word in it, and a memory kept across
  // pluginload would leave the second unanswered. The third shows that the unload is noticed as
  // well.
  std::vector<std::string> script = {"msg tools.hello (a)", "pluginload", "msg tools.hello (a)",
                                     "pluginunload", "msg tools.hello (a)"};
  EXPECT_EQ(Run(script),
            (std::vector<std::string>{"tools.hello (a)", "hello[a|1]", "tools.hello (a)"}));
}

TEST_F(PluginTest, TheReportIsWrittenOnlyWithItsOption) {
  Install(KESTRIX_TEST_PLUGIN, PluginFile("tools"));
  // Must be set before Run, because ProgramSetup reads the options when the script's pluginload is
  // served.
  harness.options.logPluginLoading = false;
  Run({"pluginload"});
  // The option silences the report but not the load itself.
  EXPECT_EQ(manager.Loaded().size(), 1u);
  EXPECT_TRUE(harness.host.Texts("log").empty());
}

TEST_F(PluginTest, AMissingFolderLoadsNothing) {
  // SetUp has made the folder, so it is removed again before the load. The result is an empty list
  // without even an error line.
  fs::remove_all(folder_ / "Plugins");
  Load();
  EXPECT_TRUE(report.empty());
  EXPECT_TRUE(manager.Loaded().empty());
}

}  // namespace
}  // namespace kestrix::testing
