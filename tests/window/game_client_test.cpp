#include "client/game_client.h"

#include <gtest/gtest.h>

#include <set>

#include "base/cp1251.h"

namespace kestrix::client {
namespace {

TEST(ClientVersions, NamesAndLookup) {
  EXPECT_EQ(kVersionNames.front(), "1.26.4a");
  EXPECT_EQ(kVersionNames[kCustomVersionIndex], "custom");
  EXPECT_EQ(kVersionNames[10], Utf8ToCp1251("MU 1.04J(3 сезон)"));
  // A set drops duplicates, so the sizes agree only while every name is different; with a repeated
  // name a lookup by text could not tell the two entries apart.
  EXPECT_EQ(std::set<std::string_view>(kVersionNames.begin(), kVersionNames.end()).size(),
            kVersionCount);
  EXPECT_EQ(VersionIndex("7.0.18.0"), 22);
  EXPECT_EQ(VersionIndex("MU"), 9);
  EXPECT_EQ(VersionIndex(Utf8ToCp1251("MU 1.04J(3 сезон)")), 10);
  // A lookup needs the whole name: "7.0.18" is just the start of entry 22, and "MU" finds entry 9
  // although entry 10 starts with it too.
  EXPECT_EQ(VersionIndex("7.0.18"), -1);
  EXPECT_EQ(VersionIndex(""), -1);
}

TEST(LoginStatus, TextEndsAtNulAndIsJudgedByItsWords) {
  // The explicit length of 16 (7 + NUL + 1 + 7) carries the bytes after the NUL into the string;
  // without it the literal would end at "Welcome" and nothing would be cut.
  EXPECT_EQ(StatusText(std::string("Welcome\0\x01garbage", 16)), "Welcome");
  EXPECT_EQ(StatusText(std::string(16, '\0')), "");
  EXPECT_EQ(StatusText("no terminator"), "no terminator");
  EXPECT_TRUE(IsLoginAccepted("Welcome to Brit"));
  // "Welcome" must stand at the very start, so one leading blank is enough to fail, while "Sorry"
  // counts anywhere in the text. Both words are matched with their case.
  EXPECT_FALSE(IsLoginAccepted(" Welcome"));
  EXPECT_FALSE(IsLoginAccepted("welcome"));
  EXPECT_TRUE(IsLoginRefused("Sorry"));
  EXPECT_TRUE(IsLoginRefused("We're Sorry, the"));
  EXPECT_FALSE(IsLoginRefused("sorry"));
  EXPECT_FALSE(IsLoginRefused("Connecting..."));
}

// The last field of the expected value is false when the line is commented out with ";" or "#",
// yet such a line still parses. Blanks, key case and stray ";" or ":" around the number are
// tolerated, and an empty host is accepted.
TEST(LoginCfgLine, ServerLinesAndWhatTheyTolerate) {
  struct Case {
    const char* line;
    LoginServer server;
  };
  const Case cases[] = {
      {"LoginServer=login.example.com,7775", {"login.example.com", 7775, "", true}},
      {"LoginServer=127.0.0.1,2593 //Local shard", {"127.0.0.1", 2593, "Local shard", true}},
      {"LoginServer=127.0.0.1,2593//x", {"127.0.0.1", 2593, "x", true}},
      {";LoginServer=10.0.0.1,7775", {"10.0.0.1", 7775, "", false}},
      {"; LoginServer=10.0.0.1,7775 // old", {"10.0.0.1", 7775, "old", false}},
      {"#LoginServer=h,1", {"h", 1, "", false}},
      {"loginserver=host,2593", {"host", 2593, "", true}},
      {"  LOGINSERVER = host , 2593  ", {"host", 2593, "", true}},
      {"\tLoginServer=host,2593\r", {"host", 2593, "", true}},
      {"LoginServer=host,2593;", {"host", 2593, "", true}},
      {"LoginServer=host,:2593:", {"host", 2593, "", true}},
      {"LoginServer=,2593", {"", 2593, "", true}},
  };
  for (const auto& c : cases) {
    auto server = ParseLoginServerLine(c.line);
    // Stops the test here, because the next line dereferences the optional.
    ASSERT_TRUE(server.has_value()) << c.line;
    EXPECT_EQ(*server, c.server) << c.line;
  }
}

TEST(LoginCfgLine, LinesThatAreNoServer) {
  // The number must be unbroken digits in range: "25 93" has a blank inside, "//2593" turns into a
  // remark and leaves no number, and 99999999999 does not fit in 32 bits.
  for (const char* line : {"", "Crypt=on", "; a comment", "LoginServer=host",
                           "LoginServer host,2593", "LoginServer=host,", "LoginServer=host,port",
                           "LoginServer=host,25 93", "LoginServer=host,//2593",
                           "; LoginServer is the key, see 5", "LoginServer=h,99999999999"}) {
    EXPECT_FALSE(ParseLoginServerLine(line).has_value()) << line;
  }
}

TEST(LoginCfgFile, ReadsServerLinesInOrderAndWritesThemBackAlone) {
  // Mixes CRLF, a bare LF and a missing final line end, so that each way of ending a line is split
  // correctly.
  const std::string file =
      "; generated\r\n"
      "LoginServer=a.example.com,7775 //main\r\n"
      "Crypt=on\n"
      ";LoginServer=b.example.com,2593\r\n"
      "LoginServer=c.example.com,2594";  // no line end after the last line
  auto servers = ParseLoginCfg(file);
  ASSERT_EQ(servers.size(), 3u);
  EXPECT_EQ(servers[0], (LoginServer{"a.example.com", 7775, "main", true}));
  EXPECT_EQ(servers[1], (LoginServer{"b.example.com", 2593, "", false}));
  EXPECT_EQ(servers[2], (LoginServer{"c.example.com", 2594, "", true}));

  const std::string written = FormatLoginCfg(servers);
  // The plain comment and the Crypt line are gone, the disabled server keeps its ";", and each
  // line now ends with CRLF, the last one included.
  EXPECT_EQ(written,
            "LoginServer=a.example.com,7775 //main\r\n"
            ";LoginServer=b.example.com,2593\r\n"
            "LoginServer=c.example.com,2594\r\n");
  EXPECT_EQ(ParseLoginCfg(written), servers);
  EXPECT_TRUE(ParseLoginCfg("").empty());
  EXPECT_EQ(FormatLoginCfg({}), "");
}

TEST(WindowTitle, CharacterName) {
  struct Case {
    const char* title;
    const char* name;
  };
  // The name runs from the first "-" to the first bracket after it, with blanks trimmed: "UO - Sir
  // - Knight (x) (y)" gives "Sir - Knight", since a later "-" belongs to the name.
  const Case cases[] = {
      {"Ultima Online - Hero (Atlantic)", "Hero"},
      {"Ultima Online - Lord British", "Lord British"},
      {"Ultima Online", ""},
      {"Ultima Online - ", ""},
      {"Ultima Online - (Atlantic)", ""},
      {"UO-Hero(x)", "Hero"},
      {"UO - Sir - Knight (x) (y)", "Sir - Knight"},
      {"(beta) UO - Hero", "Hero"},  // a bracket before the "-" ends nothing
      {"Ultima Online - Вася (Шард)", "Вася"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CharacterNameFromTitle(Utf8ToCp1251(c.title)), Utf8ToCp1251(c.name)) << c.title;
  }
}

TEST(WindowTitle, PageWatcherCaption) {
  struct Case {
    const char* title;
    const char* caption;
  };
  const Case cases[] = {
      {"Ultima Online - Hero (Atlantic)", " Hero"},  // the blank after "-" stays
      {"Ultima Online - Hero", ""},                  // no bracket
      {"Hero (x)", "Hero"},                          // no "-": from the start
      {"A-BC(x)", "B"},                              // two before the bracket, blank or not
      {"A-B(x)", ""},
      {"A- (x)", ""},
      {"A-(x)", ""},
      {"(x) - Hero", ""},
  };
  // The caption's last character is the one two places before the bracket: in "A-BC(x)" the C is
  // dropped and B stays, and in "A-B(x)" nothing is left.
  for (const auto& c : cases) EXPECT_EQ(PageWatcherCaption(c.title), c.caption) << c.title;
}

}  // namespace
}  // namespace kestrix::client
