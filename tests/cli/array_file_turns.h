#pragma once
// Two runs at once that each save their own table to one array file and load it back,
// over and over, keeping a copy of every load: with the file's lock taking turns across
// processes, every copy is one whole table, never a mix or a part. Shared by the Linux
// and the Windows kestrix-run tests.
#include <filesystem>
#include <functional>
#include <string>

namespace kestrix::testing {

struct ArrayFileTurns {
  int rows[2];
  int rounds;
  static constexpr const char* kMarks[2] = {"a", "b"};

  // The script of run i (0 or 1): a table of rows[i] rows of its mark, saved to
  // shared.txt, loaded back and kept as <mark>_copy_<n>.
  std::string Script(int i) const {
    std::string m = kMarks[i], text = "for #k 1 " + std::to_string(rows[i]) + "\r\n";
    text += "set %w [#k 1] " + m + "\r\nset %w [#k 2] " + m + "\r\nend_for\r\n";
    text += "for #n 1 " + std::to_string(rounds) + "\r\n";
    text += "save_array %w shared.txt\r\nload_array %r shared.txt\r\n";
    return text + "save_array %r " + m + "_copy_#n\r\nend_for\r\nend_script\r\n";
  }

  // The file as run i saves its whole table.
  std::string WholeTable(int i) const {
    std::string whole;
    for (int r = 0; r < rows[i]; ++r) whole += std::string(kMarks[i]) + "\t" + kMarks[i] + "\t\r\n";
    return whole;
  }

  bool IsWhole(const std::string& text) const {
    return text == WholeTable(0) || text == WholeTable(1);
  }

  // How many of the kept copies in folder are no whole table.
  int TornCopies(const std::filesystem::path& folder,
                 const std::function<std::string(const std::filesystem::path&)>& read) const {
    int torn = 0;
    for (int i = 0; i < 2; ++i) {
      for (int n = 1; n <= rounds; ++n) {
        if (!IsWhole(read(folder / (std::string(kMarks[i]) + "_copy_" + std::to_string(n)))))
          ++torn;
      }
    }
    return torn;
  }
};

}  // namespace kestrix::testing
