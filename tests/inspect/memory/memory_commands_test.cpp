// readmem and writemem run as scripts through the real runner on the simulated desktop:
// a 32-bit client process with a module and memory blocks, and a 64-bit process whose
// memory lies above 4 GB.
#include "inspect/memory/memory_commands.h"

#include <gtest/gtest.h>

#include <memory>

#include "base/message_catalog.h"
#include "engine_harness.h"

namespace kestrix::testing {
namespace {

using Lines = std::vector<std::string>;

// Process 4242 (32-bit, window 1001): 0x5000 eight bytes fe dc ba 98 76 54 32 10; 0x5010
// "Hero\0rest"; 0x5020 the double 3.5; 0x5030 the single -0.25; 0x5040 the six-byte
// real -10; 0x5050 only two bytes; 0x7000 sixteen zero bytes to write to; the module
// client.exe at 0x400000 with 777 at +0x1000 and "Mod\0" at +0x1010.
// Process 6464 (64-bit, window 1002): 4242 at 0x100005000.
constexpr const char* kScenario = R"({
  "windows": [{"handle": 1001, "class": "Ultima Online", "pid": 4242},
              {"handle": 1002, "class": "Other", "pid": 6464}],
  "processes": [
    {"pid": 4242, "name": "client.exe", "bits": 32,
     "modules": [{"name": "client.exe", "base": 4194304, "size": 65536}],
     "memory": [
       {"address": 20480, "hex": "fe dc ba 98 76 54 32 10"},
       {"address": 20496, "text": "Hero\u0000rest"},
       {"address": 20512, "hex": "00 00 00 00 00 00 0c 40"},
       {"address": 20528, "hex": "00 00 80 be"},
       {"address": 20544, "hex": "84 00 00 00 00 a0"},
       {"address": 20560, "hex": "0a 0b"},
       {"address": 28672, "hex": "00000000000000000000000000000000"},
       {"address": 4198400, "u32": [777]},
       {"address": 4198416, "text": "Mod\u0000"}]},
    {"pid": 6464, "name": "big.exe", "bits": 64,
     "memory": [{"address": 4294987776, "u32": [4242]}]}]
})";

class MemoryCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override { MessageCatalog::SetLanguageBase(kLanguageEnglish); }
  void TearDown() override { MessageCatalog::SetLanguageBase(kLanguageBuiltIn); }

  // A fresh desktop for every script, so that writes of one case never reach another.
  Lines Run(Lines lines, char separator = ',') {
    h = std::make_unique<EngineHarness>(true, kScenario);
    RegisterMemoryCommands(h->commands);
    h->options.decimalSeparator = separator;
    lines.push_back("end_script");
    EXPECT_TRUE(h->Start(std::move(lines)));
    EXPECT_TRUE(h->WaitIdle());
    return h->host.Texts("message_box");
  }
  std::string Shown(const std::string& line) {
    Lines boxes = Run({line, "msg $r"});
    return boxes.empty() ? "<none>" : boxes[0];
  }
  // Bytes of process 4242 in hexadecimal, as left by the last script.
  std::string MemoryHex(uint64_t address, size_t size) {
    platform::ProcessRef p = h->desktop().OpenProcess(platform::access::kVmRead, 4242);
    std::vector<uint8_t> bytes(size);
    size_t done = 0;
    h->desktop().ReadMemory(p, address, bytes.data(), size, &done);
    std::string out;
    for (size_t i = 0; i < done; ++i) {
      out += "0123456789abcdef"[bytes[i] >> 4];
      out += "0123456789abcdef"[bytes[i] & 15];
    }
    return out;
  }

  std::unique_ptr<EngineHarness> h;
};

TEST_F(MemoryCommandsTest, ReadmemFormatsEachType) {
  struct Case {
    const char* args;
    const char* shown;
  } cases[] = {
      {"0x5000 b", "254"},
      {"0x5000 byte", "254"},
      {"05000 b", "254"},  // a leading zero reads as hexadecimal
      {"20480 b", "254"},
      {"0x5000 w", "56574"},
      {"0x5000 d", "2562383102"},
      {"0x5000 l", "1167088121787636990"},
      {"0x5010 c", "H"},
      {"0x5010 s 10", "Hero"},
      {"0x5010 s 2", "He"},
      {"0x5010 s 300", "Hero"},
      {"0x5015 s 300", "rest"},  // the block ends before a zero byte
      {"0x5020 do", "3,5"},
      {"0x5030 f", "-0,25"},
      {"0x5040 r", "-10"},
      {"0x1000 d client.exe", "777"},
      {"0x1000 d CLIENT.EXE", "777"},
      {"0x1010 s 8 client.exe", "Mod"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Shown(std::string("readmem $r ") + c.args), c.shown) << c.args;
  }
}

TEST_F(MemoryCommandsTest, ReadmemFailuresStoreMinusOne) {
  const char* cases[] = {
      "0x5050 d",             // two of the four bytes are there
      "0x9000 b",             // nothing is there
      "0x5000 x",             // no such type
      "zz b",                 // no address
      "0x5010 s 0",           // nothing asked for
      "0x5010 s many",        // no size
      "0x1000 d nosuch.dll",  // no such module
      "0x100005000 d",        // above 4 GB of a 32-bit process; 0x5000 is not read instead
  };
  for (const char* args : cases) EXPECT_EQ(Shown(std::string("readmem $r ") + args), "-1") << args;
}

TEST_F(MemoryCommandsTest, ReadmemTakesVariablesAndStoresByTheTargetsKind) {
  Lines boxes = Run({"set $a 0x5000", "readmem #n $a b", "readmem #d 0x5020 do",
                     "readmem $d 0x5020 do", "msg #n #d $d"});
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "254 0 3,5");  // a real number survives only in a string
}

TEST_F(MemoryCommandsTest, ASixtyFourBitProcessIsReadAtTheFullAddress) {
  EXPECT_EQ(Run({"set workwindow 1002", "readmem #v 0x100005000 d", "msg #v"}), Lines{"4242"});
}

TEST_F(MemoryCommandsTest, ATargetWithoutSignStopsTheScript) {
  EXPECT_EQ(Run({"readmem v 0x5000 b", "msg after"}), Lines{"(0): Can't define variable name"});
}

TEST_F(MemoryCommandsTest, WritememConvertsAsTheTypeSays) {
  struct Case {
    const char* line;
    const char* count;
    const char* memory;  // the first eight bytes at 0x7000 afterwards
  } cases[] = {
      {"writemem 300 0x7000 w #n", "2", "2c01000000000000"},
      {"writemem -1 0x7000 b #n", "1", "ff00000000000000"},
      {"writemem 256 0x7000 b #n", "0", "0000000000000000"},  // does not fit a byte
      {"writemem 65 0x7000 c #n", "1", "3600000000000000"},
      {"writemem 0x1122334455667788 0x7000 l #n", "8", "8877665544332211"},
      {"writemem 1.5 0x7000 do #n", "8", "000000000000f83f"},
      {"writemem -0.25 0x7000 f #n", "4", "000080be00000000"},
      {"writemem 1.5 0x7000 r #n", "6", "8100000000400000"},
      {"writemem 1,5 0x7000 do #n", "0", "0000000000000000"},  // "1" and "5" are two words
      {"writemem abc 0x7000 d #n", "0", "0000000000000000"},
      {"writemem 7 0x7000 x #n", "0", "0000000000000000"},
      {"writemem 7 zz d #n", "0", "0000000000000000"},
      {"writemem 7 0x9000 d #n", "0", "0000000000000000"},
      {"writemem 7 0x1000 d nosuch.dll #n", "0", "0000000000000000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run({c.line, "msg #n"}, '.'), Lines{c.count}) << c.line;
    EXPECT_EQ(MemoryHex(0x7000, 8), c.memory) << c.line;
  }
}

TEST_F(MemoryCommandsTest, WritememTakesVariablesAndWritesTextWithoutAZero) {
  Lines boxes = Run({"writemem 0x4141414141414141 0x7000 l", "set $t Hi", "set #x 258",
                     "writemem $t 0x7000 s #n", "writemem #x 0x7004 d #m", "msg #n #m"});
  EXPECT_EQ(boxes, Lines{"2 4"});
  EXPECT_EQ(MemoryHex(0x7000, 8), "4869414102010000");
}

// One optional word is the module unless it begins with "#"; with two, the module comes
// first.
TEST_F(MemoryCommandsTest, WritememAddsTheModuleBase) {
  EXPECT_EQ(Run({"writemem 5 0x1000 d client.exe", "writemem 6 0x1004 w client.exe #n", "msg #n"}),
            Lines{"0"});  // 0x401004 lies outside the module's memory block
  EXPECT_EQ(MemoryHex(0x401000, 4), "05000000");
  EXPECT_EQ(Run({"writemem 200 0x1000 b client.exe #n", "msg #n"}), Lines{"1"});
  EXPECT_EQ(MemoryHex(0x401000, 4), "c8030000");
}

}  // namespace
}  // namespace kestrix::testing
