#include "base/file_replace.h"

#include <fstream>
#include <system_error>

namespace kestrix {

namespace fs = std::filesystem;

ReplaceOutcome ReplaceFileContents(const fs::path& target, std::string_view bytes) {
  fs::path temporary = target;
  temporary += ".kxtmp";
  std::error_code ignored;
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return ReplaceOutcome::NotCreated;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      out.close();
      fs::remove(temporary, ignored);
      return ReplaceOutcome::Failed;
    }
  }
  std::error_code error;
  fs::rename(temporary, target, error);
  if (!error) return ReplaceOutcome::Written;
  fs::remove(temporary, ignored);
  return ReplaceOutcome::Failed;
}

}  // namespace kestrix
