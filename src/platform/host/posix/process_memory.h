#pragma once
// The memory of the machine's real processes on Linux: opening by process id, reading and
// writing through process_vm_readv / process_vm_writev, the address size from the ELF
// class of the executable, the loaded modules from /proc/PID/maps and the process list
// from /proc. A Linux desktop hands these process services here.
//
// Rights are checked as the system checks them: a handle is only given out when the
// kernel lets this process reach the target's memory (the same ptrace check that Yama's
// ptrace_scope tightens), so a refused access is a null handle with a reason, never a
// handle whose reads all fail later.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/desktop.h"

namespace kestrix::posix {

class ProcessMemory {
 public:
  // How memory moves: the process_vm calls with /proc/PID/mem where they are refused, or
  // /proc/PID/mem alone (for systems known to filter the calls, and to test that path).
  enum class Transport { VmCallsFirst, MemFileOnly };
  explicit ProcessMemory(Transport transport = Transport::VmCallsFirst) : transport_(transport) {}

  // Null when /proc has no such process or the rights asked for are refused; the
  // reason is then LastOpenError(). Memory rights open /proc/PID/mem read-only, or
  // read-write when writing is asked for, which is also the fall-back transfer path
  // where the process_vm calls are refused (some sandboxes filter them).
  platform::ProcessRef OpenProcess(uint32_t access, uint32_t pid);
  // Reads or writes up to size bytes; done receives how many were transferred. A
  // transfer that runs into unmapped memory stops there and returns false.
  bool ReadMemory(const platform::ProcessRef& process, uint64_t address, void* buffer, size_t size,
                  size_t* done);
  bool WriteMemory(const platform::ProcessRef& process, uint64_t address, const void* data,
                   size_t size, size_t* done);
  // 32 or 64 from the executable's ELF class; 0 when unknown.
  int ProcessBits(const platform::ProcessRef& process);
  // File-backed mappings grouped by file, in the order of their lowest address: base is
  // the lowest start, size the span to the highest end; the entry point comes from the
  // ELF or PE header mapped at the base.
  std::vector<platform::ModuleInfo> Modules(const platform::ProcessRef& process);
  std::vector<platform::ProcessInfo> Processes();

  // Why the last OpenProcess of the calling thread gave no handle.
  static std::string LastOpenError();

 private:
  Transport transport_;
};

// The entry point of an executable image from the first bytes mapped at its base: an
// ELF file's (a Linux program or library) or a PE file's (a Windows program under Wine).
// 0 for anything else, or when the header is cut short.
inline constexpr size_t kImageHeaderBytes = 512;
uint64_t ImageEntry(const uint8_t* header, size_t size, uint64_t base);

// One line of /proc/PID/maps.
struct MapsLine {
  uint64_t start = 0;
  uint64_t end = 0;
  uint64_t offset = 0;
  std::string path;  // empty for anonymous memory
};
// Nothing usable in a malformed line gives start = end = 0.
MapsLine ParseMapsLine(const std::string& line);
// The file-backed mappings of a maps text grouped by path (name, base, size, path).
std::vector<platform::ModuleInfo> GroupModules(const std::string& mapsText);

}  // namespace kestrix::posix
