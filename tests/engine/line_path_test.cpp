// The prepared line path against the text path: every script of a corpus runs on both,
// and what the host was shown, the desktop's trace and the variable stores at each dump
// point must be the same.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "engine/stores.h"
#include "engine_harness.h"

namespace kestrix::testing {
namespace {

// "injection" stands for the dump in the corpus: no script of it uses the command.
constexpr std::string_view kDumpWord = "injection";

// Guards dumps: DumpStores appends to it while a script runs, and RunScript empties and copies it
// from the test.
std::mutex dumpsMutex;
std::vector<std::string> dumps;

// Writes the stores as one line of text, with variables in the order the stores hold them, so two
// runs that create the same variables in a different order also compare as different. The line
// index in front ties each dump to the place in the script where it was taken, which matters in
// loops that dump repeatedly.
void DumpStores(TScanThread& runner) {
  std::ostringstream out;
  out << "line " << runner.LineIndex.load() << ":";
  {
    // The store's lock ends with this block, before dumpsMutex is taken, so the two locks are
    // never held together.
    auto vars = runner.Vars.Lock();
    for (const TvarN& v : vars->NumVars) out << " #" << v.name << "=" << v.value;
    for (const TvarS& v : vars->StrVars) out << " $" << v.name << "=" << v.value;
    for (const TvArray& a : vars->ArrayVars) {
      out << " %" << a.name << "=";
      for (const auto& row : a.data) {
        // Each cell is closed by a bar and each row by a slash, which keeps an empty cell apart
        // from an absent one: a row of "a" and an empty cell gives "a||/", a row of "a" alone
        // gives "a|/".
        for (const std::string& cell : row) out << cell << "|";
        out << "/";
      }
    }
  }
  std::lock_guard lock(dumpsMutex);
  dumps.push_back(out.str());
}

// What one run leaves behind for the comparison. If ended is false the other members may be
// incomplete, so it is checked before them.
struct RunRecord {
  std::vector<std::string> events;
  std::string trace;
  std::vector<std::string> dumps;
  bool ended = false;
};

// Runs the script once in a new harness and collects its results. Everything except textPathOnly
// must be equal in the two runs that are compared, or a difference would say nothing about the
// paths.
RunRecord RunScript(const std::vector<std::string>& script, bool textPathOnly, bool inEditor,
                    const std::string& scenario) {
  {
    // dumps is shared by the whole file, so the lines of the previous run have to go before this
    // one starts.
    std::lock_guard lock(dumpsMutex);
    dumps.clear();
  }
  // Declared outside the harness's block because the harness is given its address. The text is
  // taken after the harness is gone, so whatever it writes while closing down is included.
  std::ostringstream trace;
  RunRecord record;
  {
    EngineHarness h(true, scenario, &trace);
    h.environment.textPathOnly = textPathOnly;
    // Handlers are found by command index, so replacing this one slot turns the word into a dump
    // and leaves the other commands as they are.
    h.commands[static_cast<size_t>(CommandIndex(kDumpWord))] = DumpStores;
    h.Runner(0).ShownInEditor = inEditor;
    h.Runner(0).LogCommands = false;
    // Another script's variable, for references by the script's number.
    TScanThread& neighbour = h.Runner(1);
    // FindVar supplies the position that StoreVar writes to. Runner 1 thus holds v = 11, which the
    // scripts read as #v.1.
    StoreVar(neighbour, VarKind::Number, FindVar(neighbour, VarKind::Number, "v"), 0, 0, "11");
    // EXPECT and not ASSERT, because ASSERT macros need a function that returns void. For the same
    // reason the result of WaitIdle is recorded and left to the caller to check.
    EXPECT_TRUE(h.Start(script));
    record.ended = h.WaitIdle();
    h.table.ShutdownAll();
    for (const HostEvent& e : h.host.Events()) {
      // An event becomes one string, so that the vectors compare directly and a failure prints
      // readable text. A field left out here would no longer be compared.
      record.events.push_back(e.step + "|" + e.script + "|" + e.text + "|" + e.caption + "|" +
                              (e.waitPanelVisible ? "1" : "0"));
    }
  }
  record.trace = trace.str();
  std::lock_guard lock(dumpsMutex);
  record.dumps = dumps;
  return record;
}

std::string Joined(const std::vector<std::string>& script) {
  std::string text;
  for (const std::string& line : script) text += line + "\n";
  return text;
}

// Four runs per script: both paths, first with the script not shown in the editor and then with it
// shown. A failed ASSERT leaves this function but not the test that called it.
void ExpectSameOnBothPaths(const std::vector<std::string>& script,
                           const std::string& scenario = "{}") {
  for (bool inEditor : {false, true}) {
    // Adds the whole script to any failure reported in this scope; the dumps alone would not tell
    // which script they came from.
    SCOPED_TRACE(Joined(script) + (inEditor ? "(shown in the editor)" : ""));
    RunRecord fast = RunScript(script, false, inEditor, scenario);
    RunRecord text = RunScript(script, true, inEditor, scenario);
    ASSERT_TRUE(fast.ended);
    ASSERT_TRUE(text.ended);
    EXPECT_EQ(fast.dumps, text.dumps);
    EXPECT_EQ(fast.events, text.events);
    EXPECT_EQ(fast.trace, text.trace);
  }
}

std::vector<std::string> ReadLines(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(LinePathTest, ExamplesRunTheSameOnBothPaths) {
  const std::filesystem::path examples = std::filesystem::path(KESTRIX_SOURCE_DIR) / "examples";
  std::ifstream scenarioFile(examples / "client.json");
  // The empty braces make a default iterator, which marks the end of the stream, so the whole file
  // becomes one string.
  const std::string scenario((std::istreambuf_iterator<char>(scenarioFile)), {});
  int scripts = 0;
  for (const auto& entry : std::filesystem::directory_iterator(examples)) {
    // The scenario file lies in the same directory and must not be run as a script.
    if (entry.path().extension() != ".txt") continue;
    std::vector<std::string> script = ReadLines(entry.path());
    // The dump goes in front of the last line, so that it is reached before a closing end_script:
    // A, end_script becomes A, injection, end_script.
    script.insert(script.end() - 1, std::string(kDumpWord));
    ExpectSameOnBothPaths(script, scenario);
    ++scripts;
  }
  // Without this, a directory with no scripts in it would pass with nothing compared.
  EXPECT_GT(scripts, 0);
}

// Lines the prepared forms take, and their neighbours that they must leave to the text
// path: re-expanding strings, script references, arrays, reserved words, hexadecimal
// literals, values beyond 32 bits, missing variables, comments, case, open blocks.
const std::vector<std::vector<std::string>> kHandWritten = {
    {"set #i 0", "while #i < 20", "set #i #i + 1", "end_while", "injection", "end_script"},
    {"SET #I 5", "While #i >= 3", "set #i #i - 1 // down", "End_While", "injection", "end_script"},
    {"set #a 2147483647", "set #a #a + 1", "injection", "set #b 0 - 2147483647", "set #b #b - 2",
     "injection", "set #c 5000000000", "set #c #c + 1", "injection", "set #d #c", "injection",
     "end_script"},
    {"set #a 010", "set #b 7", "set #b #b + 010", "injection", "if #a = 16", "set #b 1", "else",
     "set #b 2", "end_if", "injection", "end_script"},
    {"set $s #q", "set #q 5", "set #a $s + 1", "injection", "set $t #q", "if $t = 5",
     "set #a #a + 100", "end_if", "injection", "end_script"},
    {"set #a 1", "set #b #a.0 + 1", "set #a.0 #b + 1", "injection", "if #b.0 > 1", "set #c 9",
     "end_if", "injection", "end_script"},
    {"set %arr [1 1] 4", "set #a %arr [1 1] + 1", "if %arr [1 1] > 3", "set #b #a + 1", "end_if",
     "injection", "end_script"},
    {"set #timer 3", "set #min 2", "set #x #min + 1", "set #y #x + #timer", "injection",
     "end_script"},
    {"set #a 1", "set #b #zz + 1", "injection", "if #zz > 0", "set #a 2", "end_if", "injection",
     "end_script"},
    {"set #a 3", "if #a <> 3", "set #b 1", "end_if", "if #a != 4", "set #b 2", "end_if",
     "if_not #a == 3", "set #b 3", "else", "set #b 4", "end_if", "injection", "end_script"},
    {"set #a 2", "while_not #a > 5", "set #a #a + 1", "end_while", "if #a > 1 and #a < 9",
     "set #b 1", "end_if", "if (#a > 1)", "set #c 1", "end_if", "injection", "end_script"},
    {"set #a 1", "while #a < 3", "set #a #a + 1", "injection", "end_script"},
    {"set #a 1", "end_while", "injection", "end_script"},
    {"set #a 1", "if #a = 1", "set #a 2", "injection", "end_script"},
    {"(*", "set #a 99", "*)", "set #b 1", "injection", "end_script"},
    {"set #n 0", "for #k 1 4", "set #n #n + #k", "end_for", "repeat 3", "set #n #n - 1",
     "end_repeat", "injection", "end_script"},
    {"set #a 7", "set #a #a * 3", "set #a #a / 2", "set #b 1 + 2 + 3", "injection", "set #c 5 / 0",
     "injection", "end_script"},
    // Cells read as numbers only while they hold a plain whole number; the others, the
    // missing ones and a whole row go through the text.
    {"set %arr [1 1] 007",
     "set %arr [1 2] -3",
     "set %arr [2 1] x",
     "set %arr [2 2] 12",
     "set #a 4",
     "set #b 0",
     "set #c 0",
     "set #b %arr [1 1] + 1",
     "set #c %arr [2 2] - #a",
     "set #b %arr [2 2] - %arr [1 2]",
     "set #c %arr [1 2] - %arr [2 2]",
     "set #f %arr [1]",
     "injection",
     "set %arr [1 1] 2147483647",
     "set #g 0",
     "set #g %arr [1 1] + %arr [2 2]",
     "set %arr [1 1] 0",
     "set #h 0",
     "set #h 1 - %arr [1 1]",
     "set #h %arr [2 2]",
     "set #i %arr[2 2]",
     "injection",
     "set #d 0",
     "set #d %arr [9 9] + 1",
     "injection",
     "set #d %arr [2 1] + 0",
     "injection",
     "end_script"},
    // References by a script's number: to this script, to another one, to a variable
    // the script does not hold, to a script that does not exist (the line fails the
    // same on both paths).
    {"set #a 5",  "set #b 0",         "set #b #a.0 - 1",    "if #a.0 >= #b.0", "set #d 1",
     "end_if",    "while #b.0 < 9",   "set #b #b.0 + #a.0", "end_while",       "set #v 2",
     "set #w 0",  "set #w #v.1 + #v", "if #v.1 = 11",       "set #w #w + 100", "end_if",
     "injection", "set #c 0",         "set #c #none.1 + 1", "injection",       "end_script"},
    {"set #a 5", "set #e 0", "set #e #a.7", "injection", "end_script"},
};

TEST(LinePathTest, HandWrittenScriptsRunTheSameOnBothPaths) {
  for (const auto& script : kHandWritten) ExpectSameOnBothPaths(script);
}

// Random scripts from a fixed seed: loops bounded by a counter the body never writes,
// with bodies of lines drawn from a pool that mixes the prepared forms with lines that
// re-expand.
class ScriptGenerator {
 public:
  // A seed repeats its script within one build. Another standard library may map the same random
  // numbers to other choices, since the distribution's algorithm is not fixed by the standard.
  explicit ScriptGenerator(uint32_t seed) : random_(seed) {}

  std::vector<std::string> Script() {
    // $s holds "#b", which expands again wherever $s stands.
    std::vector<std::string> script = {"set $s #b", "set #a 1", "set #b 2", "set %arr [1 2] 3",
                                       "set %arr [2 1] 6"};
    // Depth 2 allows a block inside a block; the bodies of the inner one hold statements alone.
    Body(script, 2);
    script.push_back(std::string(kDumpWord));
    script.push_back("end_script");
    return script;
  }

 private:
  // Gives 0 to count - 1, both included, so count must be at least 1.
  int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random_); }

  // #none is not among the targets of Statement and stays missing throughout, while #A and #B.0
  // name existing variables in another case. #v.1 belongs to the neighbour that RunScript sets up.
  std::string Term() {
    static const char* kTerms[] = {"#a",   "#b",         "#A",         "3",     "0",  "2147483647",
                                   "#a.0", "$s",         "%arr [1 2]", "#none", "07", "#min",
                                   "#B.0", "%arr [2 1]", "%ARR [1 2]", "#v.1"};
    return kTerms[Pick(static_cast<int>(std::size(kTerms)))];
  }

  std::string Comparison() {
    static const char* kOps[] = {"<", ">", "<=", ">=", "=", "==", "<>", "!="};
    return Term() + " " + kOps[Pick(static_cast<int>(std::size(kOps)))] + " " + Term();
  }

  // Writes to the fixed targets below and never to a loop counter, which is what keeps the
  // generated loops finite. A new target must not begin with #c and a number.
  std::string Statement() {
    static const char* kTargets[] = {"#a", "#b", "#a.0", "$s", "%arr [1 2]"};
    std::string target = kTargets[Pick(static_cast<int>(std::size(kTargets)))];
    switch (Pick(4)) {
      case 0:
        return "set " + target + " " + Term();
      case 1:
        return "set " + target + " " + Term() + " + " + Term();
      case 2:
        return "set " + target + " " + Term() + " - " + Term();
      default:
        return "set " + target + " " + Term() + " * 2";
    }
  }

  // Adds two to six entries, where a block counts as one. With depth left, half of the draws are
  // statements, and an if, a loop and a dump have one sixth each; at depth 0 there are statements
  // only, which ends the recursion.
  void Body(std::vector<std::string>& script, int depth) {
    const int lines = 2 + Pick(5);
    for (int i = 0; i < lines; ++i) {
      const int kind = depth > 0 ? Pick(6) : 0;
      if (kind <= 2) {
        script.push_back(Statement());
      } else if (kind == 3) {
        script.push_back("if " + Comparison());
        Body(script, depth - 1);
        if (Pick(2) == 0) {
          script.push_back("else");
          Body(script, depth - 1);
        }
        script.push_back("end_if");
      } else if (kind == 4) {
        // The number is never reused within a script, so a nested loop cannot reset the counter of
        // the loop around it.
        const std::string counter = "#c" + std::to_string(counters_++);
        script.push_back("set " + counter + " 0");
        // From a counter of 0, "while c < 3" and "while_not c >= 3" run the body for 0, 1 and 2.
        // The other two pairings are false at once, so skipped bodies are covered as well.
        script.push_back((Pick(2) == 0 ? "while " : "while_not ") +
                         (Pick(2) == 0 ? counter + " < 3" : counter + " >= 3"));
        Body(script, depth - 1);
        script.push_back("set " + counter + " " + counter + " + 1");
        script.push_back("end_while");
      } else {
        script.push_back(std::string(kDumpWord));
      }
    }
  }

  std::mt19937 random_;
  int counters_ = 0;
};

TEST(LinePathTest, GeneratedScriptsRunTheSameOnBothPaths) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    // The script is made once and handed to both paths, so they run the same text whatever the
    // generator chose.
    std::vector<std::string> script = ScriptGenerator(seed).Script();
    ExpectSameOnBothPaths(script);
    // Stops at the first failing seed, as a failure inside the helper does not end this loop by
    // itself.
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace kestrix::testing
