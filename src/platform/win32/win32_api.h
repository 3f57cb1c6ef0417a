#pragma once
// windows.h for the Win32 back-end. Its A/W macros (FindWindow, PostMessage, AddAtom, ...)
// would rename the Desktop methods of the same names, so they are taken back out here;
// every call in this folder names the ANSI function and its global scope (::PostMessageA).
#include "base/windows_header.h"

#undef AddAtom
#undef FindAtom
#undef FindWindow
#undef MapVirtualKey
#undef PostMessage
#undef SendMessage
#undef SendMessageTimeout
#undef SetWindowText
#undef VkKeyScan

#include <cstdint>

#include "platform/desktop.h"

namespace kestrix::win32 {

inline HWND ToHwnd(platform::Hwnd hwnd) {
  return reinterpret_cast<HWND>(static_cast<uintptr_t>(hwnd));
}
inline platform::Hwnd FromHwnd(HWND hwnd) {
  return static_cast<platform::Hwnd>(reinterpret_cast<uintptr_t>(hwnd));
}

}  // namespace kestrix::win32
