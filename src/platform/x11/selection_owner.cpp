/*
 * Serves our clipboard text to other X clients, and reads the text from whichever client holds it.
 * Open makes a separate connection and a wake pipe; the constructor creates the owning window and
 * starts Run, which sleeps until the socket or the pipe has something and passes each request to
 * Serve. Own runs on the caller's thread, so it shares the text and the connection with Run under
 * mutex_. ReadClipboard uses none of this state: it works on the connection and window its caller
 * gives.
 */
#include "platform/x11/selection_owner.h"

#include <X11/Xatom.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <vector>

#include "platform/x11/connection_wait.h"
#include "platform/x11/error_trap.h"

namespace kestrix::x11 {

namespace {

// Characters up to U+00FF become one byte: C3 A9 gives (3 << 6) | 0x29 = E9. Others become one
// question mark each, so D0 96 (U+0416) and the three bytes E2 82 AC both give a single '?'. Stray
// continuation bytes are dropped.
std::string Utf8ToLatin1(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size(); ++i) {
    auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
      unsigned int ucs = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3Fu);
      out += ucs < 0x100 ? static_cast<char>(ucs) : '?';
    } else if (c >= 0xC0) {
      out += '?';
      while (i + 1 < utf8.size() && (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80) ++i;
    }
  }
  return out;
}

// Bytes from 0x80 up become two: E9 gives C0 | 3 = C3 and 80 | 29 = A9.
std::string Latin1ToUtf8(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Waits for the owner's answer to one conversion; the property's bytes and type.
std::optional<std::pair<std::string, Atom>> Convert(Display* display, Window requestor,
                                                    Atom selection, Atom target, Atom property,
                                                    std::chrono::steady_clock::time_point end) {
  XConvertSelection(display, selection, target, property, requestor, CurrentTime);
  XFlush(display);
  XEvent event;
  for (;;) {
    // Takes only this window's SelectionNotify and leaves other events queued for whoever reads
    // them.
    if (XCheckTypedWindowEvent(display, requestor, SelectionNotify, &event)) break;
    // Recomputed on each pass, because unrelated traffic also ends the poll; the deadline itself
    // does not move.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    poll(&fd, 1, static_cast<int>(left.count()));
  }
  // The owner refused the conversion.
  if (event.xselection.property == None) return std::nullopt;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::optional<std::pair<std::string, Atom>> result;
  // The length counts 4-byte units, so up to 64 MiB are read, and True deletes the property once
  // it has been read whole. An incremental transfer announces itself with format 32 and so yields
  // no result.
  if (XGetWindowProperty(display, requestor, property, 0, 1 << 24, True, AnyPropertyType, &type,
                         &format, &count, &after, &data) == Success &&
      format == 8) {
    result.emplace(std::string(reinterpret_cast<const char*>(data), count), type);
  }
  if (data) XFree(data);
  return result;
}

}  // namespace

std::unique_ptr<SelectionOwner> SelectionOwner::Open(const std::string& displayName) {
  Display* display = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
  if (!display) return nullptr;
  SurviveConnectionLoss(display);
  int pipeFds[2];
  // Close-on-exec keeps the pipe out of programs this process starts.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    XCloseDisplay(display);
    return nullptr;
  }
  return std::unique_ptr<SelectionOwner>(new SelectionOwner(display, pipeFds[0], pipeFds[1]));
}

SelectionOwner::SelectionOwner(Display* display, int wakeRead, int wakeWrite)
    : display_(display), wakeRead_(wakeRead), wakeWrite_(wakeWrite) {
  XSetWindowAttributes attributes{};
  // Keeps a window manager from managing the window.
  attributes.override_redirect = True;
  // Input-only and never mapped: not a window of the user's.
  window_ = XCreateWindow(display_, DefaultRootWindow(display_), -10, -10, 1, 1, 0, 0, InputOnly,
                          CopyFromParent, CWOverrideRedirect, &attributes);
  clipboard_ = XInternAtom(display_, "CLIPBOARD", False);
  targets_ = XInternAtom(display_, "TARGETS", False);
  utf8String_ = XInternAtom(display_, "UTF8_STRING", False);
  text_ = XInternAtom(display_, "TEXT", False);
  XFlush(display_);
  // Started last, since Run uses the window, the atoms and the pipe at once.
  thread_ = std::thread([this] { Run(); });
}

// The thread must have ended before the pipe and the connection it uses are closed. The stop byte
// stays in the pipe, so it is not lost if the thread is busy when it is written.
SelectionOwner::~SelectionOwner() {
  char stop = 1;
  (void)!write(wakeWrite_, &stop, 1);
  thread_.join();
  close(wakeRead_);
  close(wakeWrite_);
  CloseConnection(display_);
}

// The lock is held from storing the text to the check of ownership, so Serve cannot answer a
// request with the old text once the selection is taken.
bool SelectionOwner::Own(const std::string& utf8) {
  std::lock_guard lock(mutex_);
  ErrorTrap trap(display_);
  utf8_ = utf8;
  XSetSelectionOwner(display_, clipboard_, window_, CurrentTime);
  // XSetSelectionOwner has no reply of its own; asking for the owner shows whether it took effect.
  bool owned = XGetSelectionOwner(display_, clipboard_) == window_;
  // That reply may have brought requests into the queue while the thread sleeps on the
  // socket: wake it to look.
  char nudge = 0;
  (void)!write(wakeWrite_, &nudge, 1);
  return trap.Ok() && owned;
}

// The lock is released before the wait, or Own could not get in while the thread sleeps.
void SelectionOwner::Run() {
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      {
        // A requestor's window may vanish before its answer arrives; the trap covers the X error
        // this causes.
        ErrorTrap trap(display_);
        while (XPending(display_)) {
          XEvent event;
          XNextEvent(display_, &event);
          // Other events are taken off the queue and dropped. Losing the selection needs no
          // action: requests then go to the new owner.
          if (event.type == SelectionRequest) Serve(event.xselectionrequest);
        }
      }
      // The trap's last round trip may have queued more: the socket would not show them.
      if (XEventsQueued(display_, QueuedAlready) > 0) continue;
    }
    if (!WaitForInputOrWake(display_, wakeRead_)) return;
  }
}

// Runs with mutex_ held by Run. Each request gets exactly one SelectionNotify, refusals included,
// so that the requestor need not wait for its timeout.
void SelectionOwner::Serve(const XSelectionRequestEvent& request) {
  // Old clients name no property: the answer then goes into one named after the target.
  Atom property = request.property == None ? request.target : request.property;
  // The maximum is in 4-byte units, and 64 bytes are left for the request's own fields: 65535
  // units give 65535 * 4 - 64 = 262076 bytes.
  size_t limit = static_cast<size_t>(XMaxRequestSize(display_)) * 4 - 64;
  if (request.target == targets_) {
    Atom offered[] = {targets_, utf8String_, text_, XA_STRING};
    XChangeProperty(display_, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(offered), 4);
  } else if ((request.target == utf8String_ || request.target == text_) && utf8_.size() < limit) {
    // TEXT leaves the encoding to the owner, so the property's type names the one used.
    XChangeProperty(display_, request.requestor, property, utf8String_, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8_.data()),
                    static_cast<int>(utf8_.size()));
  } else if (request.target == XA_STRING && utf8_.size() < limit) {
    // The limit was checked on the UTF-8 length, which is enough because the Latin-1 text is never
    // longer.
    std::string latin1 = Utf8ToLatin1(utf8_);
    XChangeProperty(display_, request.requestor, property, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(latin1.data()),
                    static_cast<int>(latin1.size()));
  } else {
    property = None;  // refused
  }
  XEvent answer{};
  answer.xselection.type = SelectionNotify;
  answer.xselection.display = display_;
  answer.xselection.requestor = request.requestor;
  answer.xselection.selection = request.selection;
  answer.xselection.target = request.target;
  answer.xselection.property = property;
  answer.xselection.time = request.time;
  // Sent after the property is written, because the requestor reads it as soon as this event
  // arrives.
  XSendEvent(display_, request.requestor, False, NoEventMask, &answer);
}

std::optional<std::string> ReadClipboard(Display* display, Window requestor, int timeoutMs) {
  ErrorTrap trap(display);
  Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
  Atom utf8String = XInternAtom(display, "UTF8_STRING", False);
  Atom property = XInternAtom(display, "KESTRIX_CLIPBOARD", False);
  if (XGetSelectionOwner(display, clipboard) == None) return std::nullopt;
  // One deadline for both attempts: time spent on UTF8_STRING is not given again to STRING.
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  auto answer = Convert(display, requestor, clipboard, utf8String, property, end);
  // The type is checked too, since an owner may answer in another type than the one asked for.
  if (answer && answer->second == utf8String) return answer->first;
  answer = Convert(display, requestor, clipboard, XA_STRING, property, end);
  if (answer && answer->second == XA_STRING) return Latin1ToUtf8(answer->first);
  return std::nullopt;
}

}  // namespace kestrix::x11
