// The headless run in process, where a test command can make a line fail.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/message_catalog.h"
#include "base/numbers.h"
#include "cli/headless_session.h"
#include "engine/command_table.h"
#include "platform/sim/sim_desktop.h"

namespace kestrix {
namespace {

// Takes the place of a real command and throws a conversion error each time it is called.
void FailConversion(TScanThread&) { StrToIntStrict("12x"); }

TEST(HeadlessSessionTest, ErrorStopExitsOneAndPrintsTheErrorMessage) {
  auto path = std::filesystem::temp_directory_path() / "kestrix-headless-error.txt";
  // The temporary stream closes at the end of this statement, so the script is fully on disk
  // before the run reads it.
  std::ofstream(path, std::ios::binary) << "msg before\r\nsend 12x\r\nmsg never\r\n";
  CliOptions options;
  options.scriptPath = path.string();
  options.lineDelay = "0";
  RunnerServices services;
  // Only the slot of "send" is filled, so msg keeps its normal behaviour.
  services.commands[static_cast<size_t>(CommandIndex("send"))] = FailConversion;
  sim::SimDesktop desktop{sim::Scenario{}};
  MessageCatalog::SetLanguageBase(kLanguageEnglish);
  std::ostringstream out, err;
  int code = RunHeadless(options, desktop, services, out, err);
  // The base is program-wide, so it goes back for the tests that follow in this process.
  MessageCatalog::SetLanguageBase(kLanguageBuiltIn);
  std::filesystem::remove(path);
  EXPECT_EQ(code, kExitErrorStop);
  // Searching backwards from position 0 can only match at the very start. Script lines count from
  // 0 here, so the second line is reported as (1).
  EXPECT_EQ(out.str().rfind("before\n(1): Error, check the script!EConvertError", 0), 0u)
      << out.str();
  EXPECT_NE(out.str().find("12x"), std::string::npos);
  // The output ends with the failing script line itself; the expected ending is 10 characters
  // long.
  EXPECT_EQ(out.str().substr(out.str().size() - 10), "\nsend 12x\n");
}

TEST(HeadlessSessionTest, ExitEndsTheRunAsClosingTheProgramWould) {
  auto path = std::filesystem::temp_directory_path() / "kestrix-headless-exit.txt";
  std::ofstream(path, std::ios::binary) << "msg before\r\nexit\r\nwait 30s\r\nmsg never\r\n";
  CliOptions options;
  options.scriptPath = path.string();
  options.lineDelay = "0";
  // Shorter than the 30 second wait in the script, so a run that went on past exit would end by
  // the timeout and not with kExitDone.
  options.timeoutSeconds = 20;
  RunnerServices services;
  sim::SimDesktop desktop{sim::Scenario{}};
  std::ostringstream out, err;
  int code = RunHeadless(options, desktop, services, out, err);
  std::filesystem::remove(path);
  EXPECT_EQ(code, kExitDone) << err.str();
  EXPECT_EQ(out.str(), "before\n");
}

}  // namespace
}  // namespace kestrix
