/*
 * Moves bytes to and from another process and finds where its modules are loaded. Both transfers
 * clip the request to the target's address space first and then hand back the count the process
 * service filled in, so a short or zero count is how a caller learns of a failure. The module
 * lookup lists the process's modules afresh on each call and keeps nothing between calls.
 */
#include "inspect/memory/memory_access.h"

#include <algorithm>
#include <limits>

#include "base/cp1251.h"

namespace kestrix::memory {

namespace {

constexpr uint64_t k32BitSpace = uint64_t{1} << 32;

// How much of a transfer lies in the process's address space.
size_t Reachable(platform::ProcessServices& services, const platform::ProcessRef& process,
                 uint64_t address, size_t size) {
  if (!process) return 0;
  // A width of 0 (unknown) is treated like 64 bits, so such a request goes through unclipped.
  if (services.ProcessBits(process) != 32) return size;
  if (address >= k32BitSpace) return 0;
  // The check above keeps the subtraction from wrapping. In a 32-bit process, 8 bytes asked at
  // 0xFFFFFFFE become 2.
  return static_cast<size_t>(std::min<uint64_t>(size, k32BitSpace - address));
}

TModuleInfo ToModuleInfo(const platform::ModuleInfo& m) {
  TModuleInfo info;
  info.FullPath = m.path.empty() ? m.name : m.path;
  info.BaseName = m.name;
  info.BaseAddress = m.base;
  info.EntryPoint = m.entry;
  // Clamped rather than cast, since a size of exactly 4 GB would otherwise be stored as 0.
  info.ImageSize =
      static_cast<uint32_t>(std::min<uint64_t>(m.size, std::numeric_limits<uint32_t>::max()));
  return info;
}

}  // namespace

size_t ReadTarget(platform::ProcessServices& services, const platform::ProcessRef& process,
                  uint64_t address, void* buffer, size_t size) {
  size_t n = Reachable(services, process, address, size);
  size_t done = 0;
  // When nothing is reachable the service is not called and done stays 0.
  if (n) services.ReadMemory(process, address, buffer, n, &done);
  return done;
}

size_t WriteTarget(platform::ProcessServices& services, const platform::ProcessRef& process,
                   uint64_t address, const void* data, size_t size) {
  size_t n = Reachable(services, process, address, size);
  size_t done = 0;
  if (n) services.WriteMemory(process, address, data, n, &done);
  return done;
}

PROCESS_INFO GetProcessInfo(platform::ProcessServices& services, uint32_t processId) {
  PROCESS_INFO info;
  info.ProcessId = processId;
  platform::ProcessRef process = services.OpenProcess(
      platform::access::kQueryInformation | platform::access::kVmRead, processId);
  // The result still carries the process id, with Bits left at 0.
  if (!process) return info;
  info.Bits = services.ProcessBits(process);
  for (const platform::ModuleInfo& m : services.Modules(process)) {
    info.Modules.Modules.push_back(ToModuleInfo(m));
  }
  info.Modules.Count = static_cast<int32_t>(info.Modules.Modules.size());
  return info;
}

std::optional<uint64_t> ModuleBase(platform::ProcessServices& services, uint32_t processId,
                                   const std::string& name) {
  // Tested before the process is opened; an empty name would otherwise match a module whose own
  // name is empty.
  if (name.empty()) return std::nullopt;
  std::string wanted = Lower1251(name);
  for (const TModuleInfo& m : GetProcessInfo(services, processId).Modules.Modules) {
    if (Lower1251(m.BaseName) == wanted) return m.BaseAddress;
  }
  return std::nullopt;
}

}  // namespace kestrix::memory
