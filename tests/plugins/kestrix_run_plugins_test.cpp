// kestrix-run loads the plug-ins of the folder --plugins names, before the script's first
// line, and releases them at the end; without the option it loads none.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// A folder with Plugins/tools.so and a script that calls it, reloads it and calls again.
class KestrixRunPluginsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir / "Plugins");
    fs::copy_file(KESTRIX_TEST_PLUGIN, dir / "Plugins" / "tools.so");
    std::ofstream(dir / "script.txt", std::ios::binary)
        << "msg tools.hello (1 2)\r\npluginreload\r\nmsg tools.echo (3)\r\nend_script\r\n";
    setenv("KESTRIX_TEST_PLUGIN_LOG", log.c_str(), 1);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs kestrix-run in the folder with the extra options; its exit status.
  int Run(std::vector<std::string> extra) {
    std::vector<std::string> args = {KESTRIX_RUN_PATH, "--desktop", "sim", "--line-delay", "0"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back("script.txt");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, KESTRIX_RUN_PATH, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  const fs::path dir =
      fs::temp_directory_path() / ("kestrix-run-plugins-" + std::to_string(getpid()));
  const fs::path log = dir / "calls.log", out = dir / "out.txt", err = dir / "err.txt";
};

TEST_F(KestrixRunPluginsTest, ThePluginsOfTheFolderNamedAnswerTheScript) {
  ASSERT_EQ(Run({"--plugins", "Plugins"}), 0);
  EXPECT_EQ(ReadFile(out), "hello[1 2|3]\nabc\n");
  const std::string errors = ReadFile(err);
  const std::string loaded = "Plugin loaded: tools.so. 6 functions found";
  const size_t first = errors.find(loaded);
  EXPECT_NE(first, std::string::npos) << errors;
  EXPECT_NE(errors.find(loaded, first + 1), std::string::npos) << errors;
  // Loaded at the start, reloaded by the script, released at the end.
  EXPECT_EQ(ReadFile(log), "init 2.19 0 0\ndone 0\ninit 2.19 0 0\ndone 0\n");
}

// The current folder's Plugins may be anybody's: nothing of it runs unless asked for.
TEST_F(KestrixRunPluginsTest, WithoutTheOptionNoPluginIsLoadedNotEvenByTheScript) {
  ASSERT_EQ(Run({}), 0);
  EXPECT_EQ(ReadFile(out), "tools.hello (1 2)\ntools.echo (3)\n");
  EXPECT_EQ(ReadFile(err).find("Plugin"), std::string::npos) << ReadFile(err);
  EXPECT_FALSE(fs::exists(log));
}

}  // namespace
