#include "platform/host/posix/process_memory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "base/cp1251.h"

namespace kestrix::posix {

namespace {

namespace rights = platform::access;

thread_local std::string lastOpenError;

// A handle keeps /proc/PID/mem open when memory rights were granted: the open is the
// kernel's access check, and the descriptor is the fall-back transfer path.
class PosixProcessHandle : public platform::ProcessHandle {
 public:
  PosixProcessHandle(uint32_t pid, uint32_t access, int memFd, bool vmCalls)
      : pid_(pid), access_(access), memFd_(memFd), vmCalls_(vmCalls) {}
  ~PosixProcessHandle() override {
    if (memFd_ >= 0) close(memFd_);
  }
  PosixProcessHandle(const PosixProcessHandle&) = delete;
  PosixProcessHandle& operator=(const PosixProcessHandle&) = delete;
  uint32_t ProcessId() const override { return pid_; }
  uint32_t Access() const override { return access_; }
  int memFd() const { return memFd_; }
  bool vmCalls() const { return vmCalls_; }
  // The address size is looked up once: every memory command asks for it.
  std::atomic<int> bits{-1};

 private:
  uint32_t pid_;
  uint32_t access_;
  int memFd_;
  bool vmCalls_;
};

PosixProcessHandle* Resolve(const platform::ProcessRef& process, uint32_t rights) {
  auto* handle = dynamic_cast<PosixProcessHandle*>(process.get());
  if (!handle || (handle->Access() & rights) != rights) return nullptr;
  return handle;
}

std::string ProcPath(uint32_t pid, const char* entry) {
  return "/proc/" + std::to_string(pid) + "/" + entry;
}

std::string RefusalText(uint32_t pid, int error) {
  std::string text = "process " + std::to_string(pid) + ": " + std::strerror(error);
  if (error == EACCES || error == EPERM) {
    text +=
        " (the kernel refuses access to its memory: it belongs to another user, or "
        "kernel.yama.ptrace_scope allows only descendants or privileged tracers)";
  }
  return text;
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The refusals after which /proc/PID/mem is tried: the call itself is not allowed here
// (a seccomp filter, a kernel without it), as opposed to unmapped memory.
bool CallRefused(int error) {
  return error == EPERM || error == ENOSYS || error == EACCES;
}

// One transfer through process_vm_readv / process_vm_writev, then through the mem file
// when the calls are refused. Returns the bytes transferred.
size_t Transfer(PosixProcessHandle& handle, uint64_t address, void* local, size_t size,
                bool write) {
  if (handle.vmCalls()) {
    iovec here{local, size};
    iovec there{reinterpret_cast<void*>(static_cast<uintptr_t>(address)), size};
    auto pid = static_cast<pid_t>(handle.ProcessId());
    ssize_t n = write ? process_vm_writev(pid, &here, 1, &there, 1, 0)
                      : process_vm_readv(pid, &here, 1, &there, 1, 0);
    if (n >= 0) return static_cast<size_t>(n);
    if (!CallRefused(errno)) return 0;
  }
  if (handle.memFd() < 0) return 0;
  size_t done = 0;
  while (done < size) {
    auto at = static_cast<off_t>(address + done);
    char* p = static_cast<char*>(local) + done;
    ssize_t m = write ? pwrite(handle.memFd(), p, size - done, at)
                      : pread(handle.memFd(), p, size - done, at);
    if (m <= 0) break;
    done += static_cast<size_t>(m);
  }
  return done;
}

uint64_t Little(const uint8_t* p, size_t n) {
  uint64_t v = 0;
  for (size_t i = n; i-- > 0;) v = (v << 8) | p[i];
  return v;
}

// The entry point of an ELF image mapped at base: absolute in an executable of fixed
// address, relative to the load address in a position-independent one.
uint64_t ElfEntry(const uint8_t* h, size_t size, uint64_t base) {
  constexpr uint64_t kDynamic = 3;
  bool is64 = h[4] == 2;
  if (size < (is64 ? 32u : 28u)) return 0;
  uint64_t entry = is64 ? Little(h + 24, 8) : Little(h + 24, 4);
  return Little(h + 16, 2) == kDynamic ? base + entry : entry;
}

// A PE image (a Windows program under Wine) keeps its entry as an offset from the base.
uint64_t PeEntry(const uint8_t* h, size_t size, uint64_t base) {
  if (size < 0x40) return 0;
  uint64_t pe = Little(h + 0x3C, 4);
  constexpr uint64_t kEntryField = 24 + 16;  // signature, file header, then the field
  if (pe + kEntryField + 4 > size || std::memcmp(h + pe, "PE\0\0", 4) != 0) return 0;
  uint64_t rva = Little(h + pe + kEntryField, 4);
  return rva ? base + rva : 0;
}

uint64_t EntryPoint(PosixProcessHandle& handle, uint64_t base) {
  uint8_t header[kImageHeaderBytes] = {};
  size_t size = Transfer(handle, base, header, sizeof header, false);
  return ImageEntry(header, size, base);
}

}  // namespace

uint64_t ImageEntry(const uint8_t* header, size_t size, uint64_t base) {
  if (size >= 5 && std::memcmp(header, "\177ELF", 4) == 0) return ElfEntry(header, size, base);
  if (size >= 2 && header[0] == 'M' && header[1] == 'Z') return PeEntry(header, size, base);
  return 0;
}

namespace {

std::string FileNameOf(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The program's file name: argv[0] of the command line (a Windows path under Wine), or
// the kernel's short name where the command line is empty.
std::string ExeNameOf(uint32_t pid) {
  std::string cmdline = ReadWholeFile(ProcPath(pid, "cmdline"));
  std::string first = cmdline.substr(0, cmdline.find('\0'));
  if (!first.empty()) return FileNameOf(first);
  std::string comm = ReadWholeFile(ProcPath(pid, "comm"));
  if (!comm.empty() && comm.back() == '\n') comm.pop_back();
  return comm;
}

}  // namespace

MapsLine ParseMapsLine(const std::string& line) {
  MapsLine m;
  std::istringstream in(line);
  std::string range, perms, offset, device, inode;
  if (!(in >> range >> perms >> offset >> device >> inode)) return m;
  size_t dash = range.find('-');
  if (dash == std::string::npos) return m;
  try {
    m.start = std::stoull(range.substr(0, dash), nullptr, 16);
    m.end = std::stoull(range.substr(dash + 1), nullptr, 16);
    m.offset = std::stoull(offset, nullptr, 16);
  } catch (const std::exception&) {
    return MapsLine{};
  }
  std::getline(in >> std::ws, m.path);
  return m;
}

std::vector<platform::ModuleInfo> GroupModules(const std::string& mapsText) {
  std::vector<platform::ModuleInfo> modules;
  std::map<std::string, size_t> byPath;
  std::istringstream in(mapsText);
  for (std::string line; std::getline(in, line);) {
    MapsLine m = ParseMapsLine(line);
    // Only files: "[heap]", "[stack]" and anonymous memory are no modules.
    if (m.end <= m.start || m.path.empty() || m.path[0] != '/') continue;
    auto [it, added] = byPath.try_emplace(m.path, modules.size());
    if (added) {
      std::string path = Utf8ToCp1251(m.path);
      modules.push_back({FileNameOf(path), m.start, m.end - m.start, path, 0});
      continue;
    }
    platform::ModuleInfo& module = modules[it->second];
    uint64_t end = std::max(module.base + module.size, m.end);
    module.base = std::min(module.base, m.start);
    module.size = end - module.base;
  }
  std::stable_sort(modules.begin(), modules.end(),
                   [](const auto& a, const auto& b) { return a.base < b.base; });
  return modules;
}

platform::ProcessRef ProcessMemory::OpenProcess(uint32_t access, uint32_t pid) {
  struct stat info {};
  if (pid == 0 || stat(ProcPath(pid, "").c_str(), &info) != 0) {
    lastOpenError = "process " + std::to_string(pid) + ": no such process";
    return nullptr;
  }
  int memFd = -1;
  bool write = access & (rights::kVmWrite | rights::kVmOperation);
  if (write || (access & rights::kVmRead)) {
    memFd = open(ProcPath(pid, "mem").c_str(), (write ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (memFd < 0) {
      lastOpenError = RefusalText(pid, errno);
      return nullptr;
    }
  }
  lastOpenError.clear();
  return std::make_shared<PosixProcessHandle>(pid, access, memFd,
                                              transport_ == Transport::VmCallsFirst);
}

bool ProcessMemory::ReadMemory(const platform::ProcessRef& process, uint64_t address, void* buffer,
                               size_t size, size_t* done) {
  PosixProcessHandle* handle = Resolve(process, rights::kVmRead);
  size_t n = handle && size ? Transfer(*handle, address, buffer, size, false) : 0;
  if (done) *done = n;
  return handle && n == size;
}

bool ProcessMemory::WriteMemory(const platform::ProcessRef& process, uint64_t address,
                                const void* data, size_t size, size_t* done) {
  PosixProcessHandle* handle = Resolve(process, rights::kVmWrite | rights::kVmOperation);
  size_t n = handle && size ? Transfer(*handle, address, const_cast<void*>(data), size, true) : 0;
  if (done) *done = n;
  return handle && n == size;
}

int ProcessMemory::ProcessBits(const platform::ProcessRef& process) {
  PosixProcessHandle* handle = Resolve(process, rights::kQueryInformation);
  if (!handle) return 0;
  int bits = handle->bits.load();
  if (bits >= 0) return bits;
  unsigned char h[5] = {};
  std::ifstream exe(ProcPath(handle->ProcessId(), "exe"), std::ios::binary);
  exe.read(reinterpret_cast<char*>(h), sizeof h);
  bits = 0;
  if (exe && std::memcmp(h, "\177ELF", 4) == 0) bits = h[4] == 1 ? 32 : h[4] == 2 ? 64 : 0;
  handle->bits = bits;
  return bits;
}

std::vector<platform::ModuleInfo> ProcessMemory::Modules(const platform::ProcessRef& process) {
  PosixProcessHandle* handle = Resolve(process, rights::kQueryInformation | rights::kVmRead);
  if (!handle) return {};
  std::vector<platform::ModuleInfo> modules =
      GroupModules(ReadWholeFile(ProcPath(handle->ProcessId(), "maps")));
  for (platform::ModuleInfo& module : modules) module.entry = EntryPoint(*handle, module.base);
  return modules;
}

std::vector<platform::ProcessInfo> ProcessMemory::Processes() {
  std::vector<platform::ProcessInfo> list;
  DIR* proc = opendir("/proc");
  if (!proc) return list;
  while (dirent* entry = readdir(proc)) {
    std::string_view name = entry->d_name;
    bool digits = !name.empty() && std::all_of(name.begin(), name.end(),
                                               [](char c) { return c >= '0' && c <= '9'; });
    if (!digits) continue;
    auto pid = static_cast<uint32_t>(std::stoul(std::string(name)));
    list.push_back({pid, Utf8ToCp1251(ExeNameOf(pid))});
  }
  closedir(proc);
  std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.pid < b.pid; });
  return list;
}

std::string ProcessMemory::LastOpenError() {
  return lastOpenError;
}

}  // namespace kestrix::posix
