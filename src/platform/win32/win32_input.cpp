// System input: the cursor, injected mouse and key events, key state and keyboard layouts.
// Layouts are per thread on Windows: a switch changes the calling runner thread's layout.
#include "platform/win32/win32_api.h"
//
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/win32/win32_desktop.h"

namespace kestrix::win32 {

namespace {

bool IsLayoutId(const std::string& id) {
  return id.size() == 8 && std::all_of(id.begin(), id.end(), [](char c) {
           return std::isxdigit(static_cast<unsigned char>(c)) != 0;
         });
}

}  // namespace

bool Win32Desktop::SetCursorPos(int32_t x, int32_t y) {
  return ::SetCursorPos(x, y) != 0;
}

platform::Point Win32Desktop::GetCursorPos() {
  POINT p{0, 0};
  if (!::GetCursorPos(&p)) return {};
  return {p.x, p.y};
}

void Win32Desktop::MouseEvent(uint32_t flags, int32_t dx, int32_t dy, int32_t data) {
  ::mouse_event(flags, static_cast<DWORD>(dx), static_cast<DWORD>(dy), static_cast<DWORD>(data), 0);
}

void Win32Desktop::KeyEvent(uint8_t vk, uint8_t scan, uint32_t flags) {
  ::keybd_event(vk, scan, flags, 0);
}

int16_t Win32Desktop::GetAsyncKeyState(int vk) {
  return ::GetAsyncKeyState(vk);
}

// The calling thread's layout name; when the system has no name for it, the language of
// its layout handle in the same eight-digit form.
std::string Win32Desktop::ActiveLayout() {
  char name[KL_NAMELENGTH] = {};
  if (::GetKeyboardLayoutNameA(name)) {
    std::string id(name);
    std::transform(id.begin(), id.end(), id.begin(), [](char c) {
      return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    });
    return id;
  }
  auto hkl = reinterpret_cast<uintptr_t>(::GetKeyboardLayout(0));
  char id[9];
  std::snprintf(id, sizeof id, "%08X", static_cast<unsigned>(hkl & 0xFFFF));
  return id;
}

// Only a layout identifier (eight hexadecimal digits) reaches LoadKeyboardLayoutA. The
// switch counts as done when the thread's layout is then the one asked for: a system may
// hand back another layout than the one named (Wine's X11 driver keeps the X server's).
bool Win32Desktop::ActivateLayout(const std::string& id) {
  if (!IsLayoutId(id)) return false;
  HKL layout = ::LoadKeyboardLayoutA(id.c_str(), KLF_ACTIVATE);
  if (!layout || !::ActivateKeyboardLayout(layout, 0)) return false;
  return _stricmp(ActiveLayout().c_str(), id.c_str()) == 0;
}

int16_t Win32Desktop::VkKeyScan(char c) {
  return ::VkKeyScanA(c);
}

uint32_t Win32Desktop::MapVirtualKey(uint32_t code, uint32_t mapType) {
  return ::MapVirtualKeyA(code, mapType);
}

}  // namespace kestrix::win32
