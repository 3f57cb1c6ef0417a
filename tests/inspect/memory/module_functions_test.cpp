// moduleaddress, relativeaddress2absolute and absoluteaddress2relative, evaluated
// directly on the simulated desktop.
#include <gtest/gtest.h>

#include "app/runner_services.h"
#include "base/script_error.h"
#include "engine/command_table.h"
#include "inspect/memory/memory_access.h"
#include "inspect/memory/memory_commands.h"
#include "values_fixture.h"

namespace kestrix::testing {
namespace {

// The work process 4242 has client.exe at 0x400000 (4194304); process 5150, behind the
// window 40000, has ntdll.dll at 0x7ff000000000 (140668768878592); process 40001 has
// no window.
constexpr const char* kScenario = R"({
  "windows": [{"handle": 40000, "class": "Notepad", "pid": 5150}],
  "processes": [
    {"pid": 4242, "name": "client.exe",
     "modules": [{"name": "client.exe", "base": 4194304, "size": 65536}]},
    {"pid": 5150, "name": "notepad.exe",
     "modules": [{"name": "notepad.exe", "base": 65536, "size": 4096},
                 {"name": "ntdll.dll", "base": 140668768878592, "size": 8589934592,
                  "path": "C:\\Windows\\ntdll.dll", "entry": 140668768878608}]},
    {"pid": 40001, "name": "late.exe",
     "modules": [{"name": "late.exe", "base": 131072, "size": 4096}]}]
})";

class ModuleFunctionsTest : public ValuesTest {
 protected:
  ModuleFunctionsTest() : ValuesTest(kScenario) {
    RegisterMemoryFunctions(evaluator.words());
    runner().WorkProcessId = 4242;
  }
  // Blanks and commas separate words, so calls are evaluated as the rest of a line.
  std::string Value(const std::string& text) { return Eval("calc " + text, -1); }
};

TEST_F(ModuleFunctionsTest, AddressesRelativeToAModule) {
  struct Case {
    const char* word;
    const char* value;
  } cases[] = {
      {"moduleaddress (client.exe)", "4194304"},
      {"moduleaddress (CLIENT.EXE)", "4194304"},
      {"moduleaddress (nosuch.dll)", "0"},
      {"moduleaddress ()", "0"},
      {"relativeaddress2absolute (client.exe, 0x10)", "4194320"},
      {"relativeaddress2absolute (nosuch.dll, 0x10)", "16"},
      {"absoluteaddress2relative (client.exe, 4194320)", "16"},
      {"absoluteaddress2relative (client.exe, 16)", "-4194288"},
      {"absoluteaddress2relative (nosuch.dll, 4194320)", "4194320"},
      // another process by id, and by a window handle above 32000
      {"moduleaddress (ntdll.dll, 5150)", "140668768878592"},
      {"moduleaddress (ntdll.dll, 40000)", "140668768878592"},
      {"relativeaddress2absolute (ntdll.dll, 0x20, 40000)", "140668768878624"},
      {"moduleaddress (late.exe, 40001)", "131072"},  // no window 40001: a process id
      {"moduleaddress (ntdll.dll)", "0"},             // not in the work process
      {"moduleaddress (client.exe, 9999)", "0"},      // no such process
      {"moduleaddress", "moduleaddress"},             // no argument list: the name stays
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Value(c.word), c.value) << c.word;
  }
}

TEST_F(ModuleFunctionsTest, ArgumentsAreEvaluated) {
  SetString("m", "client.exe");
  SetNumber("off", 256);
  EXPECT_EQ(Value("relativeaddress2absolute ($m, #off)"), "4194560");
}

TEST_F(ModuleFunctionsTest, AnAddressThatIsNoNumberFailsTheLine) {
  EXPECT_THROW(Value("relativeaddress2absolute (client.exe, abc)"), ScriptError);
}

// The module list in load order; a path the desktop does not know is the file name, and
// an image size beyond 32 bits is cut to the largest one.
TEST_F(ModuleFunctionsTest, ProcessInfoListsTheModules) {
  memory::PROCESS_INFO info = memory::GetProcessInfo(desktop, 5150);
  ASSERT_EQ(info.Modules.Count, 2);
  const memory::TModuleInfo& exe = info.Modules.Modules[0];
  EXPECT_EQ(exe.BaseName, "notepad.exe");
  EXPECT_EQ(exe.FullPath, "notepad.exe");
  EXPECT_EQ(exe.ImageSize, 4096u);
  const memory::TModuleInfo& dll = info.Modules.Modules[1];
  EXPECT_EQ(dll.FullPath, "C:\\Windows\\ntdll.dll");
  EXPECT_EQ(dll.EntryPoint, 140668768878608u);
  EXPECT_EQ(dll.ImageSize, 0xFFFFFFFFu);
  EXPECT_EQ(memory::GetProcessInfo(desktop, 9999).Modules.Count, 0);
}

// The program and kestrix-run get the memory commands and functions with everything else.
TEST(MemoryWiringTest, TheProgramsRunnersHaveTheMemoryCommandsAndFunctions) {
  RunnerServices services;
  for (const char* word : {"readmem", "writemem"}) {
    EXPECT_NE(services.commands[static_cast<size_t>(CommandIndex(word))], nullptr) << word;
  }
  for (const char* name :
       {"moduleaddress", "relativeaddress2absolute", "absoluteaddress2relative"}) {
    EXPECT_NE(services.evaluator.words().Handler(ReservedWordIndex(name)), nullptr) << name;
  }
}

}  // namespace
}  // namespace kestrix::testing
