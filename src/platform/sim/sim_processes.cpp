// Process services of the simulated desktop.
#include <algorithm>
#include <cstring>

#include "base/cp1251.h"
#include "platform/host/process_start.h"
#include "platform/sim/sim_desktop.h"

namespace kestrix::sim {

using platform::ProcessRef;

namespace {

constexpr uint32_t kInfinite = 0xFFFFFFFF;
constexpr uint32_t kErrorFileNotFound = 2;
constexpr uint32_t kErrorInvalidHandle = 6;

// A handle remembers the desktop that opened it, so that one desktop never acts on a
// handle of another.
class SimProcessHandle : public platform::ProcessHandle {
 public:
  SimProcessHandle(const void* desktop, uint32_t pid, uint32_t access)
      : desktop_(desktop), pid_(pid), access_(access) {}
  uint32_t ProcessId() const override { return pid_; }
  uint32_t Access() const override { return access_; }
  const void* desktop() const { return desktop_; }

 private:
  const void* desktop_;
  // The handle keeps the number and not a pointer to the Process, since processes_ may move its
  // elements as it grows. Resolve looks the process up again on each call.
  uint32_t pid_;
  uint32_t access_;
};

// Visits the bytes of the blocks from address on while they run without a gap, calling
// fn(block, offset in block, length, bytes visited before); returns the bytes visited.
template <typename Fn>
size_t WalkBlocks(std::vector<MemoryBlock>& blocks, uint64_t address, size_t size, Fn fn) {
  // Needs the blocks sorted by address. The search finds the first block that starts beyond the
  // address, so the one before it is the candidate to hold it; if there is none before, nothing
  // can be visited.
  auto it = std::upper_bound(blocks.begin(), blocks.end(), address,
                             [](uint64_t a, const MemoryBlock& b) { return a < b.address; });
  if (it == blocks.begin()) return 0;
  --it;
  size_t done = 0;
  for (; done < size && it != blocks.end(); ++it) {
    // With 16-byte blocks at 0x1000 and 0x1010, 16 bytes from 0x1008 take 8 bytes at offset 8 of
    // the first and 8 at offset 0 of the second. Were the second at 0x1011, the walk would stop
    // after 8.
    uint64_t at = address + done;
    // Compares the distance into the block rather than its end address, which could overflow at
    // the top of the address range.
    if (at < it->address || at - it->address >= it->bytes.size()) break;
    size_t offset = static_cast<size_t>(at - it->address);
    size_t n = std::min(size - done, it->bytes.size() - offset);
    fn(*it, offset, n, done);
    done += n;
  }
  return done;
}

std::string ToHex(const void* data, size_t size) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < size; ++i) {
    auto b = static_cast<const unsigned char*>(data)[i];
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

// The program's file name from a command line: the first word, or the quoted text.
std::string ProgramName(const std::string& commandLine) {
  size_t start = commandLine.find_first_not_of(' ');
  if (start == std::string::npos) return "";
  std::string program;
  if (commandLine[start] == '"') {
    size_t end = commandLine.find('"', start + 1);
    // Without a closing quote the rest of the line is taken, as npos is then passed as the length.
    // "C:\My Tools\run.exe" in quotes keeps its space and ends up as run.exe.
    program = commandLine.substr(start + 1, end == std::string::npos ? end : end - start - 1);
  } else {
    // With no further space the length is npos - start, which substr cuts to the end of the line.
    program = commandLine.substr(start, commandLine.find(' ', start) - start);
  }
  size_t slash = program.find_last_of("\\/");
  return slash == std::string::npos ? program : program.substr(slash + 1);
}

}  // namespace

// Finds live processes only. Ended ones stay in processes_, where WaitForProcessEnd can still read
// their exit code. The caller holds mutex_, and the pointer must not be used after processes_ has
// grown.
SimDesktop::Process* SimDesktop::FindProcess(uint32_t pid) {
  for (Process& p : processes_) {
    if (p.model.pid == pid && !p.terminated && !p.model.exitCode) return &p;
  }
  return nullptr;
}

// The live process behind a handle of this desktop that carries all the given rights.
SimDesktop::Process* SimDesktop::Resolve(const ProcessRef& process, uint32_t rights) {
  // The cast gives null for an empty reference and for a handle of another class, so both are
  // refused here.
  auto* handle = dynamic_cast<const SimProcessHandle*>(process.get());
  if (!handle || handle->desktop() != this) return nullptr;
  // All the bits asked for must be present; rights of 0 ask for nothing and let any handle
  // through.
  if ((handle->Access() & rights) != rights) return nullptr;
  return FindProcess(handle->ProcessId());
}

// Ended processes count as taken, so a number never stands for two entries of processes_. Number 0
// is skipped.
uint32_t SimDesktop::NewPid() {
  auto taken = [&](uint32_t pid) {
    return std::any_of(processes_.begin(), processes_.end(),
                       [&](const Process& p) { return p.model.pid == pid; });
  };
  while (nextPid_ == 0 || taken(nextPid_)) ++nextPid_;
  return nextPid_++;
}

// Any access is granted for a live process. It is only remembered here, and Resolve tests it when
// the handle is used.
ProcessRef SimDesktop::OpenProcess(uint32_t access, uint32_t pid) {
  std::lock_guard lock(mutex_);
  if (!FindProcess(pid)) return nullptr;
  return std::make_shared<SimProcessHandle>(this, pid, access);
}

bool SimDesktop::ReadMemory(const ProcessRef& process, uint64_t address, void* buffer, size_t size,
                            size_t* done) {
  ++memoryReads_;
  std::lock_guard lock(mutex_);
  Process* p = Resolve(process, platform::access::kVmRead);
  size_t copied = 0;
  if (p) {
    copied = WalkBlocks(p->model.memory, address, size,
                        [&](MemoryBlock& b, size_t offset, size_t n, size_t before) {
                          std::memcpy(static_cast<char*>(buffer) + before, &b.bytes[offset], n);
                        });
  }
  if (done) *done = copied;
  return p && copied == size;
}

// Bytes written before a gap stay written although the call fails.
bool SimDesktop::WriteMemory(const ProcessRef& process, uint64_t address, const void* data,
                             size_t size, size_t* done) {
  std::lock_guard lock(mutex_);
  Process* p = Resolve(process, platform::access::kVmWrite | platform::access::kVmOperation);
  size_t copied = 0;
  if (p) {
    copied = WalkBlocks(p->model.memory, address, size,
                        [&](MemoryBlock& b, size_t offset, size_t n, size_t before) {
                          std::memcpy(&b.bytes[offset], static_cast<const char*>(data) + before, n);
                        });
  }
  if (done) *done = copied;
  bool ok = p && copied == size;
  TraceRecord r("write_memory");
  r.Unsigned("pid", process ? process->ProcessId() : 0).Unsigned("address", address);
  // The trace shows all the bytes the caller gave, even after a partial write; the "done" field
  // then tells how many arrived.
  r.Text("hex", ToHex(data, size));
  if (!ok) r.Bool("ok", false).Unsigned("done", copied);
  Trace(r);
  return ok;
}

void SimDesktop::PutProcessBytes(uint32_t pid, uint64_t address, const std::string& bytes) {
  Process* p = FindProcess(pid);
  if (!p) return;
  WalkBlocks(p->model.memory, address, bytes.size(),
             [&](MemoryBlock& b, size_t offset, size_t n, size_t before) {
               std::memcpy(&b.bytes[offset], bytes.data() + before, n);
             });
}

int SimDesktop::ProcessBits(const ProcessRef& process) {
  std::lock_guard lock(mutex_);
  Process* p = Resolve(process, platform::access::kQueryInformation);
  return p ? p->model.bits : 0;
}

std::vector<platform::ModuleInfo> SimDesktop::Modules(const ProcessRef& process) {
  std::lock_guard lock(mutex_);
  Process* p = Resolve(process, platform::access::kQueryInformation | platform::access::kVmRead);
  return p ? p->model.modules : std::vector<platform::ModuleInfo>{};
}

std::vector<platform::ProcessInfo> SimDesktop::Processes() {
  std::lock_guard lock(mutex_);
  std::vector<platform::ProcessInfo> out;
  for (const Process& p : processes_) {
    if (!p.terminated && !p.model.exitCode) out.push_back({p.model.pid, p.model.name});
  }
  return out;
}

// The sleep of the timeout state runs outside the lock, so other threads keep using the
// desktop meanwhile.
uint32_t SimDesktop::WaitForInputIdle(const ProcessRef& process, uint32_t timeoutMs) {
  IdleState state;
  {
    std::lock_guard lock(mutex_);
    // No right is required, only a live process of this desktop.
    Process* p = Resolve(process, 0);
    if (!p) return platform::kWaitFailed;
    state = p->model.idle;
  }
  switch (state) {
    case IdleState::Idle:
      return platform::kWaitIdle;
    case IdleState::Dead:
      return platform::kWaitFailed;
    case IdleState::Timeout:
      break;
  }
  // An infinite wait returns the timeout at once, since sleeping for it would hang the caller for
  // good.
  if (timeoutMs != kInfinite) clock_.SleepMs(timeoutMs);
  return platform::kWaitTimeout;
}

platform::StartedProcess SimDesktop::StartProcess(const std::string& commandLine,
                                                  const std::string& folder, int show) {
  std::lock_guard lock(mutex_);
  platform::StartedProcess started;
  std::string program = ProgramName(commandLine);
  auto listed = std::find_if(programs_.begin(), programs_.end(), [&](const ScenarioProgram& p) {
    return EqualsNoCase1251(p.name, program);
  });
  const ScenarioProgram* known = listed == programs_.end() ? nullptr : &*listed;
  if (realProcessesOn_) {
    started = realProcesses_->Start(commandLine, folder);
  } else if (program.empty()) {
    started.errorCode = kErrorFileNotFound;
  } else if (known && known->error != 0) {
    started.errorCode = known->error;
  } else {
    started.started = true;
    started.pid = NewPid();
    ScenarioProcess p;
    p.pid = started.pid;
    p.name = program;
    if (known) {
      p.exitCode = known->exitCode;
      p.memory = known->memory;
    }
    processes_.push_back({std::move(p)});
  }
  TraceRecord r("exec");
  r.Text("command", commandLine).Text("folder", folder).Int("show", show);
  if (!started.started) r.Unsigned("error", started.errorCode).Bool("ok", false);
  Trace(r);
  return started;
}

bool SimDesktop::TerminateProcess(const ProcessRef& process, uint32_t exitCode) {
  std::lock_guard lock(mutex_);
  Process* p = Resolve(process, platform::access::kTerminate);
  if (p) {
    p->terminated = true;
    // The exit code makes WaitForProcessEnd report the end. A second call for the same process
    // fails, as Resolve no longer finds it.
    p->model.exitCode = exitCode;
    // The handles are gathered first, so that RemoveWindows does not work on windows_ while the
    // loop runs over it.
    std::vector<platform::Hwnd> owned;
    for (const Window& w : windows_) {
      if (w.model.pid == p->model.pid) owned.push_back(w.model.handle);
    }
    for (platform::Hwnd h : owned) RemoveWindows(h);
  }
  TraceRecord r("terminate");
  r.Unsigned("pid", process ? process->ProcessId() : 0).Unsigned("exit_code", exitCode);
  if (!p) r.Bool("ok", false);
  Trace(r);
  return p != nullptr;
}

uint32_t SimDesktop::WaitForProcessEnd(uint32_t pid, uint32_t timeoutMs, uint32_t& exitCode) {
  if (realProcessesOn_) return realProcesses_->WaitForExit(pid, timeoutMs, exitCode);
  {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(processes_.begin(), processes_.end(),
                           [&](const Process& p) { return p.model.pid == pid; });
    if (it == processes_.end()) {
      // For an unknown process the caller gets an error code in exitCode. When the simulated wait
      // times out, exitCode is left untouched.
      exitCode = kErrorInvalidHandle;
      return platform::kWaitFailed;
    }
    if (it->model.exitCode) {
      exitCode = *it->model.exitCode;
      return platform::kWaitIdle;
    }
  }
  if (timeoutMs != kInfinite) clock_.SleepMs(timeoutMs);
  return platform::kWaitTimeout;
}

void SimDesktop::UseRealProcesses(bool use) {
  std::lock_guard lock(mutex_);
  // The starter is made on first use and kept when real processes are switched off, so switching
  // them on again uses the same one.
  if (use && !realProcesses_) realProcesses_ = std::make_unique<posix::ProcessStarter>();
  realProcessesOn_ = use;
}

bool SimDesktop::SetProcessIdle(uint32_t pid, IdleState state) {
  std::lock_guard lock(mutex_);
  Process* p = FindProcess(pid);
  if (p) p->model.idle = state;
  return p != nullptr;
}

}  // namespace kestrix::sim
