#include "platform/x11/x11_journal.h"

#include <X11/XKBlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <utility>

#include "platform/x11/error_trap.h"
#include "platform/x11/keymap.h"

namespace kestrix::x11 {

using platform::JournalEvent;
namespace wm = platform::wm;

namespace {

constexpr uint32_t kJournalExtended = 0x8000;  // in paramH of a key event
constexpr uint32_t kShift = 0x10, kControl = 0x11, kMenu = 0x12, kRightShift = 0xA1;
constexpr uint8_t kRightShiftScan = 0x36;
// Evdev keycodes are the kernel's key numbers plus 8; up to KEY_F12's neighbours those
// numbers are the set-1 scan codes.
constexpr unsigned int kEvdevOffset = 8, kLastPlainKey = 88;
constexpr int kStartTimeoutMs = 2000;

// Kernel key numbers of the extended keys, and their set-1 scan codes.
struct ExtendedKey {
  unsigned int kernel;
  uint8_t scan;
};
constexpr ExtendedKey kExtendedKeys[] = {
    {96, 0x1C},  {97, 0x1D},  {98, 0x35},  {100, 0x38}, {102, 0x47}, {103, 0x48},
    {104, 0x49}, {105, 0x4B}, {106, 0x4D}, {107, 0x4F}, {108, 0x50}, {109, 0x51},
    {110, 0x52}, {111, 0x53}, {125, 0x5B}, {126, 0x5C}, {127, 0x5D},
};
constexpr unsigned int kRightAltKernel = 100, kPauseKernel = 119;
// Pause with Ctrl held is Break (VK_CANCEL), as the system's keyboard gives it: the key
// that ends a recording.
constexpr uint32_t kPause = 0x13, kCancel = 0x03;
constexpr uint8_t kPauseScan = 0x45, kBreakScan = 0x46;

struct ButtonMessages {
  unsigned int button;
  uint32_t down, up;
};
constexpr ButtonMessages kButtons[] = {{1, wm::kLButtonDown, wm::kLButtonUp},
                                       {2, wm::kMButtonDown, wm::kMButtonUp},
                                       {3, wm::kRButtonDown, wm::kRButtonUp}};

bool IsKeyMessage(uint32_t m) {
  return m == wm::kKeyDown || m == wm::kKeyUp || m == wm::kSysKeyDown || m == wm::kSysKeyUp;
}

}  // namespace

X11Journal::X11Journal(std::string displayName, Clock& clock)
    : displayName_(std::move(displayName)), clock_(clock) {}

X11Journal::~X11Journal() {
  std::lock_guard lock(mutex_);
  if (data_) EndRecording();
  if (control_) CloseConnection(control_);
}

bool X11Journal::Connect(std::string& error) {
  if (!control_) {
    InstallErrorHandler();
    control_ = XOpenDisplay(displayName_.empty() ? nullptr : displayName_.c_str());
    if (!control_) {
      error = "The X display cannot be opened.";
      return false;
    }
    SurviveConnectionLoss(control_);
    ErrorTrap trap(control_);
    int major = 0, minor = 0, event = 0, errorBase = 0;
    // Asked by name first: the library's own query complains on stderr when it is missing.
    int opcode = 0;
    hasRecord_ = XQueryExtension(control_, "RECORD", &opcode, &event, &errorBase) == True &&
                 XRecordQueryVersion(control_, &major, &minor) != 0;
    hasXTest_ = XTestQueryExtension(control_, &event, &errorBase, &major, &minor) == True;
  }
  return true;
}

// The generic Shift, Ctrl and Alt are recorded, their side in the scan code and the
// extended flag, as the system's journal gives them.
void X11Journal::LearnKeys() {
  ErrorTrap trap(control_);
  int minCode = 0, maxCode = 0;
  XDisplayKeycodes(control_, &minCode, &maxCode);
  keys_ = {};
  for (int code = minCode; code <= maxCode && code < 256; ++code) {
    unsigned int kernel = static_cast<unsigned int>(code) - kEvdevOffset;
    KeyFacts facts;
    if (kernel <= kLastPlainKey) facts.scan = static_cast<uint8_t>(kernel);
    if (kernel == kPauseKernel) facts.scan = kPauseScan;
    for (const ExtendedKey& e : kExtendedKeys) {
      if (e.kernel == kernel) facts.scan = e.scan, facts.extended = true;
    }
    uint32_t vk = KeySymToVk(XkbKeycodeToKeysym(control_, static_cast<KeyCode>(code), 0, 0));
    if (vk >= 0xA0 && vk <= 0xA5) vk = kShift + (vk - 0xA0) / 2;
    // AltGr keymaps name the right Alt ISO_Level3_Shift.
    if (vk == 0 && kernel == kRightAltKernel) vk = kMenu;
    facts.vk = static_cast<uint8_t>(vk);
    keys_[static_cast<size_t>(code)] = facts;
  }
}

bool X11Journal::StartRecording(std::string& error) {
  std::lock_guard lock(mutex_);
  if (!Connect(error)) return false;
  if (!hasRecord_) {
    error = "The X server has no RECORD extension.";
    return false;
  }
  if (data_) {
    error = "A recording is running already.";
    return false;
  }
  LearnKeys();
  XRecordRange* range = XRecordAllocRange();
  if (!range) {
    error = "Not enough memory.";
    return false;
  }
  range->device_events.first = KeyPress;
  range->device_events.last = MotionNotify;
  XRecordClientSpec clients = XRecordAllClients;
  {
    ErrorTrap trap(control_);
    context_ = XRecordCreateContext(control_, 0, &clients, 1, &range, 1);
    if (!trap.Ok()) context_ = 0;
  }
  XFree(range);
  data_ = context_ ? XOpenDisplay(displayName_.empty() ? nullptr : displayName_.c_str()) : nullptr;
  if (!data_) {
    if (context_) XRecordFreeContext(control_, context_);
    context_ = 0;
    error = "The X server refused the recording.";
    return false;
  }
  SurviveConnectionLoss(data_);
  {
    std::lock_guard events(eventsMutex_);
    dataStarted_ = dataEnded_ = altDown_ = controlDown_ = false;
    recorded_.clear();
  }
  recordThread_ = std::thread([this] {
    // Blocks, calling OnData, until the control connection disables the context.
    XRecordEnableContext(data_, context_, &X11Journal::OnData, reinterpret_cast<XPointer>(this));
    std::lock_guard events(eventsMutex_);
    dataEnded_ = true;
    dataChanged_.notify_all();
  });
  // Input made after this returns must be in the recording.
  std::unique_lock events(eventsMutex_);
  bool started = dataChanged_.wait_for(events, std::chrono::milliseconds(kStartTimeoutMs), [this] {
    return dataStarted_ || dataEnded_;
  }) && dataStarted_;
  events.unlock();
  if (!started) {
    EndRecording();
    error = "The X server refused the recording.";
    return false;
  }
  return true;
}

void X11Journal::OnData(XPointer self, XRecordInterceptData* data) {
  auto* journal = reinterpret_cast<X11Journal*>(self);
  if (data->category == XRecordStartOfData) {
    std::lock_guard events(journal->eventsMutex_);
    journal->dataStarted_ = true;
    journal->dataChanged_.notify_all();
  } else if (data->category == XRecordFromServer && data->data_len * 4 >= sizeof(xEvent)) {
    const auto* event = reinterpret_cast<const xEvent*>(data->data);
    journal->Record(event->u.u.type & 0x7F, event->u.u.detail, event->u.keyButtonPointer.rootX,
                    event->u.keyButtonPointer.rootY);
  }
  XRecordFreeData(data);
}

// Runs on the record thread: keys_ is not written while a recording runs.
void X11Journal::Record(int type, unsigned int detail, int rootX, int rootY) {
  JournalEvent e;
  e.time = clock_.TickCount();
  std::lock_guard events(eventsMutex_);
  if (type == KeyPress || type == KeyRelease) {
    const KeyFacts& key = keys_[detail & 0xFF];
    bool down = type == KeyPress;
    if (key.vk == kMenu) altDown_ = down;
    if (key.vk == kControl) controlDown_ = down;
    // Alt itself, and keys with Alt held, are system keys, unless Ctrl is held too.
    bool sys = (altDown_ || key.vk == kMenu) && !controlDown_;
    e.message = down ? (sys ? wm::kSysKeyDown : wm::kKeyDown) : (sys ? wm::kSysKeyUp : wm::kKeyUp);
    KeyFacts recorded = key;
    if (key.vk == kPause && controlDown_) recorded = {kCancel, kBreakScan, true};
    e.paramL = recorded.vk | (uint32_t{recorded.scan} << 8);
    e.paramH = recorded.scan | (recorded.extended ? kJournalExtended : 0);
  } else if (type == MotionNotify || type == ButtonPress || type == ButtonRelease) {
    e.message = type == MotionNotify ? wm::kMouseMove : 0;
    for (const ButtonMessages& b : kButtons) {
      if (type != MotionNotify && b.button == detail)
        e.message = type == ButtonPress ? b.down : b.up;
    }
    if (e.message == 0) return;  // the wheel and side buttons
    e.paramL = static_cast<uint32_t>(rootX);
    e.paramH = static_cast<uint32_t>(rootY);
  } else {
    return;
  }
  recorded_.push_back(e);
}

std::vector<JournalEvent> X11Journal::TakeRecorded() {
  std::lock_guard events(eventsMutex_);
  return std::exchange(recorded_, {});
}

void X11Journal::EndRecording() {
  {
    ErrorTrap trap(control_);
    XRecordDisableContext(control_, context_);
    trap.Ok();  // the data connection ends its wait once the server has done it
  }
  if (recordThread_.joinable()) recordThread_.join();
  {
    ErrorTrap trap(control_);
    XRecordFreeContext(control_, context_);
  }
  CloseConnection(data_);
  data_ = nullptr;
  context_ = 0;
}

std::vector<JournalEvent> X11Journal::StopRecording() {
  std::lock_guard lock(mutex_);
  if (data_) EndRecording();
  return TakeRecorded();
}

bool X11Journal::StartPlayback() {
  std::lock_guard lock(mutex_);
  std::string error;
  if (!Connect(error) || !hasXTest_ || playing_) return false;
  playing_ = true;
  return true;
}

bool X11Journal::PlayEvent(const JournalEvent& e) {
  std::lock_guard lock(mutex_);
  if (!playing_) return false;
  ErrorTrap trap(control_);
  if (IsKeyMessage(e.message)) {
    uint32_t vk = e.paramL & 0xFF;
    uint8_t scan = static_cast<uint8_t>((e.paramL >> 8) & 0xFF);
    bool extended = (e.paramH & kJournalExtended) != 0;
    if (vk == kShift && scan == kRightShiftScan) vk = kRightShift;
    if (vk == kCancel) vk = kPause, extended = false;  // Break is Ctrl+Pause
    KeySym sym = VkToKeySym(vk, extended);
    KeyCode keycode = sym == NoSymbol ? 0 : XKeysymToKeycode(control_, sym);
    // A key with no virtual key X knows goes by its scan code.
    if (keycode == 0 && scan != 0 && !extended) keycode = static_cast<KeyCode>(scan + kEvdevOffset);
    bool down = e.message == wm::kKeyDown || e.message == wm::kSysKeyDown;
    if (keycode != 0) XTestFakeKeyEvent(control_, keycode, down ? True : False, CurrentTime);
  } else if (e.message >= wm::kMouseMove && e.message <= wm::kMButtonDblClk) {
    XTestFakeMotionEvent(control_, -1, static_cast<int32_t>(e.paramL),
                         static_cast<int32_t>(e.paramH), CurrentTime);
    for (const ButtonMessages& b : kButtons) {
      if (e.message == b.down) XTestFakeButtonEvent(control_, b.button, True, CurrentTime);
      if (e.message == b.up) XTestFakeButtonEvent(control_, b.button, False, CurrentTime);
    }
  }
  XFlush(control_);
  return true;
}

void X11Journal::StopPlayback() {
  std::lock_guard lock(mutex_);
  playing_ = false;
}

}  // namespace kestrix::x11
