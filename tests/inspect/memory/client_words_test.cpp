// The game client's reserved words and set targets, run as scripts through the real
// runner against a simulated client whose memory is laid out at a version's addresses.
#include "inspect/memory/client_words.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "app/char_panel.h"
#include "app/client_actions.h"
#include "base/message_catalog.h"
#include "client_fixture.h"
#include "engine_harness.h"

namespace kestrix::testing {
namespace {

using Lines = std::vector<std::string>;

// Versions of each layout kind: 0 kind 1 (one more pointer step), 5 kind 2, 8 kind 7
// ("3.0.8"), 11 kind 3 (no status address), 12 kind 5 (skills further on), 17 kind 6.
constexpr int kFirstLayout = 5, kSecondLayout = 17;

// Runs short scripts against a simulated client and compares what their "say" lines produced. Make
// must come before Run, as it creates the harness; Said does both, and One does it for a single
// parameter.
class ClientWordsTest : public ::testing::Test {
 protected:
  // The failure tests look for English message text. The language is set through a static call
  // rather than on the harness, so TearDown switches it back for the tests that follow.
  void SetUp() override { MessageCatalog::SetLanguageBase(kLanguageEnglish); }
  void TearDown() override { MessageCatalog::SetLanguageBase(kLanguageBuiltIn); }

  // Replaces any earlier harness with a new one, so memory and counters start afresh. The version
  // is set apart from the image, which lets a test read one version's layout under another
  // version's number. Words, set targets and options have to be in place before a script starts.
  void Make(int version, const client::ClientImage& image) {
    h = std::make_unique<EngineHarness>(true, ClientScenario(image), &trace);
    RegisterClientWords(h->evaluator);
    RegisterClientSetTargets(targets);
    h->environment.setTargets = &targets;
    h->options.clientVersion = version;
    UseSay(*h);
  }
  // What each "say" line of the script said.
  Lines Said(int version, Lines lines, const client::ClientImage& image) {
    Make(version, image);
    return Run(std::move(lines));
  }
  Lines Said(int version, Lines lines) {
    return Said(version, std::move(lines), TestClient(version));
  }
  // Appends the end_script line, so callers pass just the lines under test, and waits for the
  // runner to finish before collecting the texts.
  Lines Run(Lines lines) {
    lines.push_back("end_script");
    EXPECT_TRUE(h->Start(std::move(lines)));
    EXPECT_TRUE(h->WaitIdle());
    return SaidTexts();
  }
  std::string One(int version, const std::string& parameter) {
    Lines said = Said(version, {"say " + parameter});
    return said.empty() ? "<none>" : said[0];
  }

  // The harness holds pointers to trace and targets. Members are destroyed in reverse order, so h
  // has to stay declared after them.
  std::ostringstream trace;
  SetTargets targets;
  std::unique_ptr<EngineHarness> h;
};

// Runs every word of the table in one script per version and matches the results by position. An
// empty expectation means that the layout has no such value, which differs from the -1 of a failed
// read.
TEST_F(ClientWordsTest, EveryWordInBothLayouts) {
  struct Case {
    const char* word;
    const char* first;   // under version 5
    const char* second;  // under version 17
  };
  // Ids and types are expected in decimal: 0x40001234 from the fixture reads as 1073746484, 0x0EED
  // as 3821.
  const Case cases[] = {
      {"name", "Hero", "Hero"},
      {"hits", "51", "51"},
      {"mana", "54", "54"},
      {"stam", "52", "52"},
      {"str", "60", "60"},
      {"int", "55", "55"},
      {"dex", "53", "53"},
      {"gold", "70000", "70000"},
      {"armor", "12", ""},
      {"wght", "130", "130"},
      {"wghtmax", "", "400"},
      {"hitsmax", "", "61"},
      {"manamax", "", "63"},
      {"stammax", "", "62"},
      {"psysresist", "", "21"},
      {"fireresist", "", "22"},
      {"coldresist", "", "23"},
      {"poisresist", "", "24"},
      {"enerresist", "", "25"},
      {"luck", "", "300"},
      {"damage", "", "11"},
      {"damagemax", "", "15"},
      {"followers", "", "2"},
      {"followersmax", "", "5"},
      {"lastmsg", "You see: a dog", "You see: a dog"},
      {"coordx", "1500", "1500"},
      {"coordy", "1600", "1600"},
      {"coordz", "-5", "-5"},
      {"charposx", "1500", "1500"},
      {"charposy", "1600", "1600"},
      {"charposz", "-5", "-5"},
      {"chardir", "3", "3"},
      {"lastobjectid", "1073746484", "1073746484"},
      {"lastobject", "1073746484", "1073746484"},
      {"lasttargetid", "2147483649", "2147483649"},
      {"lasttarget", "2147483649", "2147483649"},
      {"lastobjecttype", "3821", "3821"},
      {"lasttargetx", "1400", "1400"},
      {"lasttargety", "1401", "1401"},
      {"lasttargetz", "-20", "-20"},
      {"lasttargetkind", "2", "2"},
      {"lastliftedid", "1073741977", "1073741977"},
      {"lastskill", "25", "25"},
      {"lastspell", "4", "4"},
      {"laststatictype", "4660", "4660"},
      {"target", "1", "1"},
      {"war", "0", "0"},
      {"hidden", "1", "1"},
      {"arun", "1", "1"},
      {"fontcolor", "1153", "1153"},
      {"shownames", "1", "1"},
      {"transparency", "0", "0"},
      {"pathfinding", "1", "1"},
      {"criminalactions", "0", "0"},
      {"skills[25]", "1000", "1000"},
      {"skills[Magery]", "1000", "1000"},
      {"skills[0]", "500", "500"},
      {"spellname[5]", "Night Sight", "Magic Arrow"},  // the second counts from 1
  };
  for (int version : {kFirstLayout, kSecondLayout}) {
    Lines lines;
    // The parentheses make an empty result visible as "()".
    for (const Case& c : cases) lines.push_back(std::string("say (") + c.word + ")");
    Lines said = Said(version, lines);
    // A lost or extra line would shift all later pairs and run the index past the table, so the
    // count is checked first.
    ASSERT_EQ(said.size(), std::size(cases)) << version;
    for (size_t i = 0; i < said.size(); ++i) {
      const char* wanted = version == kFirstLayout ? cases[i].first : cases[i].second;
      EXPECT_EQ(said[i], "(" + std::string(wanted) + ")") << cases[i].word << " in " << version;
    }
  }
}

// Covers the layouts that differ from the two main ones by an extra pointer step or by shifted
// fields.
TEST_F(ClientWordsTest, KindsWithTheirOwnOffsets) {
  struct Case {
    int version;
    const char* parameter;
    const char* said;
  };
  // Kind 5 has maximum hits but no armor, so "hitsmax armor hidden" leaves two blanks between 61
  // and 1. Skill 2 is also read by its name, animallore.
  const Case cases[] = {
      // kind 1: the status object lies one pointer further
      {0, "name hits str armor gold", "Hero 51 60 12 70000"},
      {0, "skills[2]", "333"},
      // kind 5: skills from 1 on lie 112 bytes further, skill 0 does not
      {12, "skills[0] skills[2] skills[animallore]", "500 333 333"},
      {12, "hitsmax armor hidden", "61  1"},
      // kind 7 ("3.0.8"): x from below y, z at the target; status and flags further on
      {8, "coordx coordy coordz", "1500 1600 -5"},
      {8, "name hits stammax hidden war", "Hero 51 62 1 0"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(One(c.version, c.parameter), c.said) << c.version << " " << c.parameter;
}

// The flag 0x40 gives 1 whatever the war-mode word holds; without the flag, the word's own number
// comes through, here 7.
TEST_F(ClientWordsTest, WarIsSetByTheFlagOrTheWarModeWord) {
  for (int version : {kSecondLayout, 8}) {
    client::ClientImage image = TestClient(version);
    image.SetFlags(0x40, 0);  // the flag alone
    EXPECT_EQ(Said(version, {"say war hidden"}, image), Lines{"1 0"}) << version;
    // The image was written out as JSON for the first run, so this change takes effect through the
    // new harness of the next Said call.
    image.SetFlags(0, 7);  // no flag: the war-mode word as it stands
    EXPECT_EQ(Said(version, {"say war"}, image), Lines{"7"}) << version;
  }
}

// Numeric words and the name give -1 on failure, while lastmsg gives "error". In the first result
// hitsmax is empty, hence the two blanks, and chardir still reads 3: one failed word does not
// spoil the others.
TEST_F(ClientWordsTest, MissingAddressesAndFailedReadsGiveMinusOne) {
  // Version 11 has no status, message, weight or skill address; version 0 no flags.
  // (kind 3 has the first layout: no maximum hits to read)
  EXPECT_EQ(One(11, "name hits hitsmax lastmsg skills[1] chardir"), "-1 -1  error -1 3");
  EXPECT_EQ(One(0, "war hidden arun fontcolor"), "-1 -1 -1 -1");
  // The pointers lead nowhere: an empty client.
  client::ClientImage empty(client::ClientVersions().Column(kSecondLayout));
  // Here the version does have addresses, but the image holds no data behind them, so the reads
  // themselves fail.
  EXPECT_EQ(Said(kSecondLayout, {"say name lastmsg coordx war"}, empty), Lines{"-1 error -1 -1"});
}

// Skill names match in any case, and numbers run from 0 to 57, so 58 gives -1. A spell number that
// has no name gives an empty text instead.
TEST_F(ClientWordsTest, SkillAndSpellNames) {
  struct Case {
    int version;
    const char* parameter;
    const char* said;
  };
  // The two versions count spells from 0 and from 1, so the same spell differs by one: Rising
  // Colossus is 692 in the first and 693 in the second. The numbers also have gaps, as 64 shows.
  const Case cases[] = {
      {kFirstLayout, "skills[MAGERY]", "1000"},
      {kFirstLayout, "skills[Clumsy]", "-1"},  // a spell, no skill
      {kFirstLayout, "skills[58]", "-1"},
      {kFirstLayout, "skills", ""},  // no bracket: nothing
      {kFirstLayout, "spellname[0]", "Clumsy"},
      {kFirstLayout, "spellname[63]", "Summon Water"},
      {kFirstLayout, "spellname[64]", ""},
      {kFirstLayout, "spellname[100]", "Animate Dead"},
      {kFirstLayout, "spellname[692]", "Rising Colossus"},
      {kFirstLayout, "spellname[693]", ""},
      {kSecondLayout, "spellname[1]", "Clumsy"},
      {kSecondLayout, "spellname[0]", ""},  // below the first number: no slot -1
      {kSecondLayout, "spellname[693]", "Rising Colossus"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(One(c.version, c.parameter), c.said) << c.version << " " << c.parameter;
  // Blanks inside the brackets need the rest of a line, where both names are found.
  Make(kFirstLayout, TestClient(kFirstLayout));
  EXPECT_EQ(Run({"say skills [Animal Lore] skills [AnimalLore] skills [2]"}), Lines{"333 333 333"});
}

// Both encodings are read under the same version, so nothing but the image tells the reader which
// one it has.
TEST_F(ClientWordsTest, LastMessageSingleByteUtf16AndQuotes) {
  EXPECT_EQ(Said(kSecondLayout, {"say lastmsg"}, TestClient(kSecondLayout, "Wide text", true)),
            Lines{"Wide text"});
  EXPECT_EQ(Said(kSecondLayout, {"say lastmsg"}, TestClient(kSecondLayout, "Plain text", false)),
            Lines{"Plain text"});
  // Inside double quotes a word stays as written.
  EXPECT_EQ(One(kSecondLayout, "\"lastmsg\"x"), "\"lastmsg\"x");
  // The condition searches the message, in any case.
  Make(kSecondLayout, TestClient(kSecondLayout, "That is too HEAVY"));
  // "too heavy" is found inside "That is too HEAVY", while "light" is not found, so its block must
  // be skipped.
  EXPECT_EQ(
      Run({"if lastmsg too heavy", "say yes", "end_if", "if lastmsg light", "say no", "end_if"}),
      Lines{"yes"});
}

// Words of one evaluation share the blocks already read. The cost of a single word is measured
// first, then compared with five words from the same status block.
TEST_F(ClientWordsTest, OneEvaluationReadsEachBlockOnce) {
  Make(kSecondLayout, TestClient(kSecondLayout));
  Run({"say hits"});
  const uint64_t one = h->desktop().MemoryReads();
  // Without this check the comparisons below would also pass if nothing were counted, as 0 equals
  // 0.
  ASSERT_GT(one, 0u);
  Make(kSecondLayout, TestClient(kSecondLayout));
  Run({"say hits mana stam str name"});
  EXPECT_EQ(h->desktop().MemoryReads(), one);
  // Each evaluation reads afresh.
  Make(kSecondLayout, TestClient(kSecondLayout));
  Run({"say hits", "say hits"});
  // Two lines are two evaluations, so the second must not reuse what the first one read; otherwise
  // a script would keep seeing old values.
  EXPECT_EQ(h->desktop().MemoryReads(), 2 * one);
}

// The suffix .1 picks runner 1, which is given an open process but no script of its own. The
// quoted word stays as written, suffix included.
TEST_F(ClientWordsTest, AScriptReferenceReadsThatScriptsClient) {
  Make(kSecondLayout, TestClient(kSecondLayout));
  TScanThread& other = h->Runner(1);
  other.SetWorkProcess(h->desktop().OpenProcess(0x438, 4242));
  EXPECT_EQ(Run({"say hits.1 name.1 \"hits.1\""}), Lines{"51 Hero \"hits.1\""});
}

// One combination of option bits with its outcome: whether the script ends or pauses at the first
// failing line, and how many message boxes appear.
struct FailureCase {
  int options;
  bool stops, pauses;
  size_t boxes;
};

// Version 11 has neither a status nor a message address, so three lines of the script fail. The
// first holds two failing words but counts as one failure, which is why the inform option gives 3
// boxes and not 4.
TEST_F(ClientWordsTest, FailureOptionsAfterAFailedRead) {
  const FailureCase cases[] = {
      {0, false, false, 0},
      {kClientReadStop, true, false, 0},
      {kClientReadPause, false, true, 0},
      {kClientReadStop | kClientReadPause, true, false, 0},   // stop wins
      {kClientReadInform, false, false, 3},                   // once for each of three lines
      {kClientReadStop | kClientReadInform, true, false, 1},  // the stop's own box
  };
  for (const FailureCase& c : cases) {
    Make(11, TestClient(11));
    h->options.clientReadFailure = c.options;
    // Two failed words in one evaluation, a failed message test, then a line that reads
    // nothing.
    ASSERT_TRUE(h->Start(
        {"say hits mana", "if lastmsg x", "end_if", "say lastmsg", "say after", "end_script"}));
    // A paused script does not reach its end, so this case waits for the suspension instead of for
    // idle. The runners are then shut down before the next case replaces the harness.
    if (c.pauses) {
      ASSERT_TRUE(h->WaitPausedSuspended());
      EXPECT_EQ(SaidTexts(), Lines{"-1 -1"});
      h->table.ShutdownAll();
      continue;
    }
    ASSERT_TRUE(h->WaitIdle());
    // The failing line itself is still said, with -1 in place of its values. With stop that is the
    // one text; without it "say lastmsg" and "say after" follow, which makes three.
    EXPECT_EQ(SaidTexts().size(), c.stops ? 1u : 3u) << c.options;
    Lines boxes = h->host.Texts("message_box");
    EXPECT_EQ(boxes.size(), c.boxes) << c.options;
    for (const std::string& box : boxes)
      EXPECT_NE(box.find("Error reading char parameters"), std::string::npos) << box;
  }
}

// Checks the address, the byte count and the byte order of each write through the trace of the
// simulated desktop.
TEST_F(ClientWordsTest, SetWritesTheClientAtTheRightWidth) {
  struct Case {
    const char* line;
    uint32_t address;  // version 17's
    const char* hex;
  };
  // Bytes are lowest first. Ids take four bytes, coordinates and the font colour two, direction
  // and show names one. 0x1234 + 1 is evaluated to 0x1235 and written as 3512; -2 becomes feff;
  // 0x10481 loses what lies above 16 bits and becomes 8104. War is written inside an object, not
  // at a fixed table address.
  const Case cases[] = {
      {"set lastobjectid 0x01020304", 0x95F950, "04030201"},
      {"set lasttarget 4294967295", 0x95F95C, "ffffffff"},
      {"set lasttargety 0x1234 + 1", 0x95FAEE + 2, "3512"},
      {"set lasttargetz -2", 0x95FAEE + 4, "feff"},
      {"set chardir 5", 0x960700, "05"},
      {"set shownames 0", 0x6F7F0D, "00"},
      {"set fontcolor 0x10481", 0x9634DC, "8104"},
      {"set war 1", client::ClientImage::kObjects + 0x3000 + 340, "01000000"},
  };
  for (const Case& c : cases) {
    Make(kSecondLayout, TestClient(kSecondLayout));
    // The trace outlives each harness, so it is emptied here: a write found below then belongs to
    // this line.
    trace.str("");
    Run({c.line});
    std::string wanted = R"({"op":"write_memory","pid":4242,"address":)" +
                         std::to_string(c.address) + R"(,"hex":")" + c.hex + "\"}";
    EXPECT_NE(trace.str().find(wanted), std::string::npos) << c.line << "\n" << trace.str();
  }
  // The written value is what the client then shows.
  Make(kSecondLayout, TestClient(kSecondLayout));
  // Reads the value back in the same script, so the read must see the memory just written.
  EXPECT_EQ(Run({"set lasttargetid 77", "say lasttargetid"}), Lines{"77"});
}

// Fills the custom column from version 17 and expects the same results as under that version.
// First spell and family are set separately, because the addresses alone do not say how spells are
// counted or which layout applies.
TEST_F(ClientWordsTest, CustomVersionTakesItsColumnAsEdited) {
  client::ClientVersionTable& table = client::ClientVersions();
  const int custom = static_cast<int>(client::kCustomVersionIndex);
  // A copy, taken before the table is edited.
  const client::ClientAddresses like = table.Column(kSecondLayout);
  for (size_t i = 0; i < client::kClientValueCount; ++i) {
    table.SetCustomAddress(static_cast<client::ClientValue>(i), like.at[i]);
  }
  table.SetCustomFirstSpell(1);
  table.SetCustomFamily(6);  // "ML7.0.4.3": kind 6
  EXPECT_EQ(Said(custom, {"say hitsmax spellname[1]"}, TestClient(kSecondLayout)),
            Lines{"61 Clumsy"});
  // A stored 0 counts as no address, so "say hits" falls back to -1.
  table.SetCustomAddress(client::ClientValue::StatusObject, -5);  // below 0 counts as 0
  EXPECT_EQ(table.CustomAddress(client::ClientValue::StatusObject), 0u);
  EXPECT_EQ(Said(custom, {"say hits"}, TestClient(kSecondLayout)), Lines{"-1"});
  // The table is shared by the whole process, so the custom column is cleared again; otherwise
  // later tests would see these addresses.
  for (size_t i = 0; i < client::kClientValueCount; ++i) {
    table.SetCustomAddress(static_cast<client::ClientValue>(i), 0);
  }
  table.SetCustomFirstSpell(0);
  table.SetCustomFamily(-1);
}

// These calls work straight on the desktop, without a script. A toggle returns the new state: show
// names goes from 1 to false, transparency from 0 to true.
TEST_F(ClientWordsTest, ClientOptionsToggleAndConsoleTextGoesToTheClipboard) {
  client::ClientImage image = TestClient(kSecondLayout);
  image.SetConsoleText(u"Hail, traveller");
  Make(kSecondLayout, image);
  platform::Desktop& desktop = h->desktop();
  // Show names is 1, transparency 0 in the test client.
  EXPECT_EQ(ToggleClientOption(desktop, kSecondLayout, ClientOption::ShowNames), false);
  EXPECT_EQ(ToggleClientOption(desktop, kSecondLayout, ClientOption::Transparency), true);
  // A separate read confirms that the new state is in the client's memory and was not just
  // returned.
  EXPECT_EQ(ReadClientOption(desktop, 1001, kSecondLayout, ClientOption::ShowNames), false);
  EXPECT_NE(trace.str().find(R"({"op":"write_memory","pid":4242,"address":)" +
                             std::to_string(0x6F7F0D) + R"(,"hex":"00"})"),
            std::string::npos)
      << trace.str();
  EXPECT_EQ(ToggleClientOption(desktop, 22, ClientOption::CriminalActions),
            std::nullopt);  // no address
  EXPECT_EQ(CopyConsoleText(desktop, kSecondLayout), "Hail, traveller");
  EXPECT_EQ(desktop.ClipboardText(), "Hail, traveller");
  // On failure the error text is returned in place of the console text.
  EXPECT_EQ(CopyConsoleText(desktop, 22), "Error reading memory");
}

// Choice 0 takes the shown script's window, 2 the main work window, and 1 looks for the top client
// window itself.
TEST_F(ClientWordsTest, ThePanelReadsTheWindowTheOptionsChoose) {
  Make(kSecondLayout, TestClient(kSecondLayout));
  platform::Desktop& desktop = h->desktop();
  const ClientSource script{0, nullptr};  // the shown script is not bound
  const ClientSource mainWork{77, nullptr};
  EXPECT_EQ(ChooseClientSource(desktop, 0, script, mainWork, 0x418).window, 0u);
  EXPECT_EQ(ChooseClientSource(desktop, 2, script, mainWork, 0x418).window, 77u);
  // The top client window, with its process opened for this read.
  ClientSource top = ChooseClientSource(desktop, 1, script, mainWork, 0x418);
  EXPECT_EQ(top.window, 1001u);
  // Stops here if no process was opened, since the memory reader below is built on it.
  ASSERT_TRUE(top.process);
  DesktopMemory memory(desktop, top.process);
  // The name is read even with the three switches off.
  EXPECT_EQ(ReadCharPanel(memory, {kSecondLayout, false, false, false}).name, "Hero");
}

// Compares what the panel shows with the same fixture the scripts read. In the first layout hits
// are shown against strength, as it has no maximum: 51/60. The second shows the maximum and then
// strength: 51/61 - 60.
TEST_F(ClientWordsTest, PanelRefreshInBothLayouts) {
  struct Case {
    int version;
    const char* firstLine;
    size_t lines;
    const char* spell;  // last spell 4 as the version counts its spells
  };
  // Spell 4 is Magic Arrow when counted from 0 and Heal when counted from 1.
  const Case cases[] = {{kFirstLayout, "51/60", 6, "4 (Magic Arrow)"},
                        {kSecondLayout, "51/61 - 60", 8, "4 (Heal)"}};
  for (const Case& c : cases) {
    Make(c.version, TestClient(c.version));
    DesktopMemory memory(h->desktop(), h->desktop().OpenProcess(0x418, 4242));
    CharPanelView view = ReadCharPanel(memory, {c.version, true, false, true});
    EXPECT_EQ(view.name, "Hero");
    ASSERT_EQ(view.valueLines.size(), c.lines);
    EXPECT_EQ(view.valueLines[0], c.firstLine);
    EXPECT_EQ(view.lastMessage, "You see: a dog");
    // The fixed sizes are asserted before single entries are picked by index.
    ASSERT_EQ(view.secondColumn.size(), 15u);
    EXPECT_EQ(view.secondColumn[3], "3 (SE)");
    // The target id 0x80000001 is shown in hexadecimal with a 0 in front.
    EXPECT_EQ(view.secondColumn[6], "080000001");
    EXPECT_EQ(view.secondColumn[13], c.spell);
    ASSERT_EQ(view.skills.size(), 58u);
    EXPECT_EQ(view.skills[25].value, "100.0");
  }
  // Kind 5 moves skills 1 on: a script and the panel read the same place for them.
  Make(12, TestClient(12));
  // Skill 25 lies in the part that kind 5 moves and skill 0 outside it, so the pair catches a
  // shift applied to both or to neither.
  EXPECT_EQ(Run({"say skills[25] skills[0]"}), Lines{"1000 500"});
  DesktopMemory kind5(h->desktop(), h->desktop().OpenProcess(0x418, 4242));
  CharPanelView skills = ReadCharPanel(kind5, {12, true, false, false});
  ASSERT_EQ(skills.skills.size(), 58u);
  EXPECT_EQ(skills.skills[25].value, "100.0");
  EXPECT_EQ(skills.skills[0].value, "50.0");
  // Version 11 has no status address: "error" where scripts see -1.
  Make(11, TestClient(11));
  DesktopMemory memory(h->desktop(), h->desktop().OpenProcess(0x418, 4242));
  CharPanelView view = ReadCharPanel(memory, {11, false, false, false});
  EXPECT_EQ(view.name, "error");
  // Six lines, as in the first layout, each replaced by the error text.
  EXPECT_EQ(view.valueLines, Lines(6, "error"));
  EXPECT_EQ(view.lastMessage, "error");
  // Coordinates have their own address in the table, so they still read while the status block is
  // absent.
  EXPECT_EQ(view.secondColumn[0], "1500");
}

}  // namespace
}  // namespace kestrix::testing
