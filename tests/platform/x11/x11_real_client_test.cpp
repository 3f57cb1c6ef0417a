// kestrix-run against a real process that holds a game client's memory at a version's own
// addresses, behind an X window of its process: the script finds the client by its X
// class, reads the character out of the process and writes the last target into it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "memory_child.h"
#include "xvfb_fixture.h"

namespace kestrix::x11::testing {
namespace {

namespace fs = std::filesystem;

class X11RealClientTest : public X11Fixture {
 protected:
  void SetUp() override {
    X11Fixture::SetUp();
    dir_ = fs::temp_directory_path() / ("kestrix-x11-client-" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    fs::remove_all(dir_);
    X11Fixture::TearDown();
  }
  std::string Write(const std::string& name, const std::string& text) {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }

  fs::path dir_;
};

TEST_F(X11RealClientTest, KestrixRunReadsTheCharacterAndWritesTheLastTarget) {
  kestrix::testing::MemoryChild child(KESTRIX_CLIENT_CHILD, "17");
  ASSERT_TRUE(child.Started()) << "the client child did not start or could not map its memory";
  client_->Create({.resName = "client.exe",
                   .resClass = "client.exe",
                   .title = "Ultima Online - Hero",
                   .pid = static_cast<long>(child.Pid())});
  // The client version comes from the settings file, as the program keeps it.
  const std::string settings = Write("kestrix.ini", "[Client]\r\nNumber=17\r\n");
  const std::string script = Write("script.txt",
                                   "msg name hits coordx coordy coordz lastmsg\r\n"
                                   "set lasttarget 0x12345678\r\n"
                                   "msg lasttarget\r\n"
                                   "end_script\r\n");
  RunResult r = RunKestrix({"--desktop", "x11", "--client-class", "client.exe", "--settings",
                            settings, "--lang", "en", "--line-delay", "0", script},
                           display_, dir_.string());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "Hero 51 1500 1600 -5 You see: a dog\n305419896\n") << r.err;
  // The child sees the id written into its own memory, little-endian.
  EXPECT_EQ(child.Show(), "78563412");
}

}  // namespace
}  // namespace kestrix::x11::testing
