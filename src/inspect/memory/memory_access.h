#pragma once
// Reading and writing another process's memory, and the modules loaded in it, through
// the desktop's process services. The memory commands, the module functions and the
// game client's values all read through ReadTarget.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop.h"

namespace kestrix::memory {

// One loaded module.
struct TModuleInfo {
  std::string FullPath;
  std::string BaseName;  // the file name alone
  uint64_t BaseAddress = 0;
  uint64_t EntryPoint = 0;
  uint32_t ImageSize = 0;
};

// The modules of a process in its load order.
struct TModulesList {
  int32_t Count = 0;
  std::vector<TModuleInfo> Modules;
};

// What is known about one process; the memory commands use its module list.
struct PROCESS_INFO {
  uint32_t ProcessId = 0;
  int Bits = 0;  // 32, 64, or 0 when unknown
  TModulesList Modules;
};

// The bytes transferred. Addresses are 64-bit; a 32-bit process has nothing above 4 GB,
// so a transfer there moves nothing instead of landing at the address cut to 32 bits.
size_t ReadTarget(platform::ProcessServices& services, const platform::ProcessRef& process,
                  uint64_t address, void* buffer, size_t size);
size_t WriteTarget(platform::ProcessServices& services, const platform::ProcessRef& process,
                   uint64_t address, const void* data, size_t size);

// Opens the process with the rights the module list needs and closes it again; a process
// that cannot be opened gives an empty module list.
PROCESS_INFO GetProcessInfo(platform::ProcessServices& services, uint32_t processId);

// The base of the first module whose file name equals name, ignoring case.
std::optional<uint64_t> ModuleBase(platform::ProcessServices& services, uint32_t processId,
                                   const std::string& name);

}  // namespace kestrix::memory
