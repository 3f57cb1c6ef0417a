// A small program that the process tests start: test_child REPORT EXIT [ARGS...]
// writes its working folder, its process id and then each of ARGS on a line of its own to
// the file REPORT ("-" for none) and ends with the exit code EXIT; EXIT "wait" makes it
// sleep for a minute instead, for tests that stop or end it.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc < 3) return 100;
  std::string report = argv[1];
  if (report != "-") {
    std::ofstream out(report + ".part", std::ios::binary);
    out << std::filesystem::current_path().string() << '\n' << getpid() << '\n';
    for (int i = 3; i < argc; ++i) out << argv[i] << '\n';
    out.close();
    // Readers see the report whole or not at all.
    std::filesystem::rename(report + ".part", report);
  }
  if (std::string(argv[2]) == "wait") {
    sleep(60);
    return 0;
  }
  return std::atoi(argv[2]);
}
