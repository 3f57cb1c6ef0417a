#include "base/executable_path.h"

#include "base/file_paths.h"
#include "base/system_calls.h"

namespace kestrix {

std::string ProgramExecutablePath() {
  const std::filesystem::path self = system_calls::ExecutableFile();
  return self.empty() ? std::string() : ScriptPathText(self);
}

}  // namespace kestrix
