// kestrix-run loads the plug-ins of the "Plugins" folder below its program folder, the
// current folder, before the script's first line, and releases them at the end.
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

TEST(KestrixRunPluginsTest, ThePluginsOfTheCurrentFolderAnswerTheScript) {
  const fs::path dir =
      fs::temp_directory_path() / ("kestrix-run-plugins-" + std::to_string(getpid()));
  fs::create_directories(dir / "Plugins");
  fs::copy_file(KESTRIX_TEST_PLUGIN, dir / "Plugins" / "tools.so");
  std::ofstream(dir / "script.txt", std::ios::binary)
      << "msg tools.hello (1 2)\r\npluginreload\r\nmsg tools.echo (3)\r\nend_script\r\n";
  const fs::path log = dir / "calls.log", out = dir / "out.txt", err = dir / "err.txt";
  setenv("KESTRIX_TEST_PLUGIN_LOG", log.c_str(), 1);

  std::vector<std::string> args = {KESTRIX_RUN_PATH, "--desktop", "sim",
                                   "--line-delay",   "0",         "script.txt"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, KESTRIX_RUN_PATH, &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  EXPECT_EQ(ReadFile(out), "hello[1 2|3]\nabc\n");
  const std::string errors = ReadFile(err);
  const std::string loaded = "Plugin loaded: tools.so. 6 functions found";
  const size_t first = errors.find(loaded);
  EXPECT_NE(first, std::string::npos) << errors;
  EXPECT_NE(errors.find(loaded, first + 1), std::string::npos) << errors;
  // Loaded at the start, reloaded by the script, released at the end.
  EXPECT_EQ(ReadFile(log), "init 2.19 0 0\ndone 0\ninit 2.19 0 0\ndone 0\n");
  fs::remove_all(dir);
}

}  // namespace
