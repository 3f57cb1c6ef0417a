// Opening the display, and the process services the desktop forwards.
#include "platform/x11/x11_desktop.h"

#include <X11/Xatom.h>
#include <X11/extensions/XShm.h>
#ifdef KESTRIX_X11_COMPOSITE
#include <X11/extensions/Xcomposite.h>
#endif

#include <cstdlib>

#include "platform/x11/error_trap.h"
#include "platform/x11/hot_key_grabber.h"
#include "platform/x11/registry_store.h"
#include "platform/x11/selection_owner.h"
#include "platform/x11/shm_buffer.h"
#include "platform/x11/x11_atoms.h"
#include "platform/x11/x11_journal.h"

namespace kestrix::x11 {

// Interning with False creates a missing atom, so each id is valid even if a window manager starts
// later. Every lookup waits for the server's reply, hence one table filled at construction and not
// a query at each use.
X11Desktop::Atoms::Atoms(Display* d) {
  auto intern = [d](const char* name) { return XInternAtom(d, name, False); };
  netClientListStacking = intern("_NET_CLIENT_LIST_STACKING");
  netClientList = intern("_NET_CLIENT_LIST");
  netSupportingWmCheck = intern("_NET_SUPPORTING_WM_CHECK");
  netActiveWindow = intern("_NET_ACTIVE_WINDOW");
  netWmName = intern("_NET_WM_NAME");
  netWmPid = intern("_NET_WM_PID");
  netFrameExtents = intern("_NET_FRAME_EXTENTS");
  netWmState = intern("_NET_WM_STATE");
  netWmStateHidden = intern("_NET_WM_STATE_HIDDEN");
  netWmStateAbove = intern("_NET_WM_STATE_ABOVE");
  netWmStateMaxVert = intern("_NET_WM_STATE_MAXIMIZED_VERT");
  netWmStateMaxHorz = intern("_NET_WM_STATE_MAXIMIZED_HORZ");
  netMoveResizeWindow = intern("_NET_MOVERESIZE_WINDOW");
  utf8String = intern("UTF8_STRING");
  wmState = intern("WM_STATE");
  wmChangeState = intern("WM_CHANGE_STATE");
}

// On success the desktop owns the display and closes it in its destructor. The process services
// and the clock are kept by reference, so both must outlive the desktop.
std::unique_ptr<X11Desktop> X11Desktop::Open(const X11Options& options,
                                             platform::ProcessServices& processes, Clock& clock,
                                             std::string& error) {
  // Comes before connecting, so the constructor's own requests are covered: Xlib's default handler
  // ends the process on a protocol error.
  InstallErrorHandler();
  // A null name makes Xlib read DISPLAY, and tells the error path below to do the same.
  const char* name = options.displayName.empty() ? nullptr : options.displayName.c_str();
  Display* display = XOpenDisplay(name);
  if (!display) {
    // With no name in the options and DISPLAY=":5", the message ends in ":5"; an unset or empty
    // DISPLAY gives the other text.
    std::string shown = name ? name : (getenv("DISPLAY") ? getenv("DISPLAY") : "");
    error =
        shown.empty() ? "no X display: DISPLAY is not set" : "cannot open the X display " + shown;
    return nullptr;
  }
  // Needed for each connection; the journal repeats it for its two.
  SurviveConnectionLoss(display);
  // The constructor is private, out of make_unique's reach.
  return std::unique_ptr<X11Desktop>(new X11Desktop(display, options, processes, clock));
}

std::unique_ptr<platform::Desktop> OpenX11Desktop(const X11Options& options,
                                                  platform::ProcessServices& processes,
                                                  Clock& clock, std::string& error) {
  return X11Desktop::Open(options, processes, clock, error);
}

// The clipboard and hot key members stay null here; the first RegisterHotKey opens the grabber.
X11Desktop::X11Desktop(Display* display, const X11Options& options,
                       platform::ProcessServices& processes, Clock& clock)
    : display_(display),
      root_(DefaultRootWindow(display)),
      options_(options),
      processes_(processes),
      clock_(clock),
      atoms_(std::make_unique<Atoms>(display)) {
  // With the option off, the server is not even asked.
  shmAvailable_ = options.sharedMemory && XShmQueryExtension(display_) == True;
  shm_ = std::make_unique<ShmBuffer>(display_);
#ifdef KESTRIX_X11_COMPOSITE
  // Naming a window's pixmap needs version 0.2.
  int event = 0, error = 0, major = 0, minor = 2;
  // The version query overwrites major and minor: 0.1 fails the test, 0.2 and 1.0 pass. Without
  // the extension, the first call stops the chain.
  compositeAvailable_ = XCompositeQueryExtension(display_, &event, &error) &&
                        XCompositeQueryVersion(display_, &major, &minor) &&
                        (major > 0 || minor >= 2);
#endif
  registry_ = std::make_unique<RegistryStore>(
      options.registryFile.empty() ? RegistryStore::DefaultPath() : options.registryFile);
  // Only stores the name and the clock: the journal connects at the first recording or playback.
  journal_ = std::make_unique<X11Journal>(options.displayName, clock);
}

// The resets are explicit because members are otherwise destroyed after this body, when the
// display is already closed.
X11Desktop::~X11Desktop() {
  pressFlushes_.reset();  // the presses still held are sent now, on the open connection
  flashes_.reset();       // so are the flashes' ends
  clipboard_.reset();     // its thread has its own connection
  hotKeys_.reset();       // so has this one
  // Ends a recording still running, which joins its thread and closes the journal's connections.
  journal_.reset();
  shm_.reset();  // detached while the connection is open
  CloseConnection(display_);
}

// A window manager announces itself by a child window named in _NET_SUPPORTING_WM_CHECK
// on the root window that names itself the same way.
bool X11Desktop::HasWindowManager() {
  std::vector<unsigned long> check =
      CardinalProperty(root_, atoms_->netSupportingWmCheck, XA_WINDOW);
  if (check.empty() || check[0] == 0) return false;
  // The root property can outlast the manager that set it. If the root names 0x400001, that window
  // must exist and name 0x400001 too; a vanished window yields an empty list.
  std::vector<unsigned long> self =
      CardinalProperty(check[0], atoms_->netSupportingWmCheck, XA_WINDOW);
  return !self.empty() && self[0] == check[0];
}

// Reads any format 32 property, window ids included. A missing property, another type and a
// vanished window all give an empty list.
std::vector<unsigned long> X11Desktop::CardinalProperty(Window window, Atom property, Atom type) {
  // The window may belong to another program and disappear at any moment; the trap turns that
  // error into a failed Ok().
  ErrorTrap trap(display_);
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> values;
  // The length counts 32-bit units, so at most the first 4096 items are read.
  int status = XGetWindowProperty(display_, window, property, 0, 4096, False, type, &actualType,
                                  &format, &count, &after, &data);
  if (status == Success && trap.Ok() && data && format == 32 && actualType == type) {
    // Format 32 properties come as longs, whatever their size on the wire.
    const unsigned long* items = reinterpret_cast<const unsigned long*>(data);
    values.assign(items, items + count);
  }
  // Outside the test above, since Xlib can return a buffer even when the type did not match.
  if (data) XFree(data);
  return values;
}

// This and the following forwarders leave mutex_ alone, as they never touch the display.
platform::ProcessRef X11Desktop::OpenProcess(uint32_t access, uint32_t pid) {
  return processes_.OpenProcess(access, pid);
}
bool X11Desktop::ReadMemory(const platform::ProcessRef& process, uint64_t address, void* buffer,
                            size_t size, size_t* done) {
  return processes_.ReadMemory(process, address, buffer, size, done);
}
bool X11Desktop::WriteMemory(const platform::ProcessRef& process, uint64_t address,
                             const void* data, size_t size, size_t* done) {
  return processes_.WriteMemory(process, address, data, size, done);
}
int X11Desktop::ProcessBits(const platform::ProcessRef& process) {
  return processes_.ProcessBits(process);
}
std::vector<platform::ModuleInfo> X11Desktop::Modules(const platform::ProcessRef& process) {
  return processes_.Modules(process);
}
std::vector<platform::ProcessInfo> X11Desktop::Processes() {
  return processes_.Processes();
}
uint32_t X11Desktop::WaitForInputIdle(const platform::ProcessRef& process, uint32_t timeoutMs) {
  return processes_.WaitForInputIdle(process, timeoutMs);
}
platform::StartedProcess X11Desktop::StartProcess(const std::string& commandLine,
                                                  const std::string& folder, int show) {
  return processes_.StartProcess(commandLine, folder, show);
}
bool X11Desktop::TerminateProcess(const platform::ProcessRef& process, uint32_t exitCode) {
  return processes_.TerminateProcess(process, exitCode);
}
bool X11Desktop::SetMainThreadPriority(uint32_t pid, int priority) {
  return processes_.SetMainThreadPriority(pid, priority);
}

// Called straight through on the caller's thread, which matters to a service that acts on the
// current thread.
bool X11Desktop::SetThreadPriority(int priority) {
  return processes_.SetThreadPriority(priority);
}
// No desktop lock is held during the wait, so other threads can go on using windows and input.
uint32_t X11Desktop::WaitForProcessEnd(uint32_t pid, uint32_t timeoutMs, uint32_t& exitCode) {
  return processes_.WaitForProcessEnd(pid, timeoutMs, exitCode);
}
uint32_t X11Desktop::CurrentProcessId() {
  return processes_.CurrentProcessId();
}

}  // namespace kestrix::x11
