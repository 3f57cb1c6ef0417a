// A stand-in game client for the tests that drive kestrix-run.exe on the Win32 desktop: a
// window of the client's class with a known title and picture, which records the mouse
// and key messages it receives, posted or sent, in a record in its own memory. The record
// also holds a text for the memory commands. The test asks for the record's address with
// a sent message and reads it with ReadProcessMemory.
//
// Its process also holds a game client's memory at the addresses of a custom client
// version, for the scripts that read the character.
//
// Usage: game_window.exe [SECONDS]. The program ends when it is posted the quit message,
// or after SECONDS (default 120), so that it never outlives a test that failed; its exit
// code is 0 in the first case and 3 in the second.
#include "base/windows_header.h"
//
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <set>

#include "client_fixture.h"
#include "game_window.h"

namespace {

namespace gw = kestrix::gamewindow;

gw::Record record;
constexpr UINT_PTR kTimeLimitTimer = 1;

bool Watched(UINT message) {
  switch (message) {
    case WM_SETCURSOR:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
      return true;
    default:
      return message >= WM_MOUSEFIRST && message <= WM_MOUSELAST;
  }
}

// The entry is complete before the count that shows it to a reader in another process.
void Keep(UINT message, WPARAM wparam, LPARAM lparam, gw::Delivery delivery) {
  if (record.count >= gw::kMaxEntries) {
    ++record.lost;
    return;
  }
  record.entries[record.count] = {message, static_cast<uint32_t>(delivery),
                                  static_cast<uint64_t>(wparam), static_cast<int64_t>(lparam)};
  std::atomic_thread_fence(std::memory_order_release);
  std::atomic_ref<uint32_t>(record.count).store(record.count + 1, std::memory_order_release);
}

void Paint(HDC dc, HWND hwnd) {
  RECT client;
  ::GetClientRect(hwnd, &client);
  HBRUSH fill = ::CreateSolidBrush(gw::kFillColor);
  HBRUSH strip = ::CreateSolidBrush(gw::kStripColor);
  ::FillRect(dc, &client, fill);
  const RECT stripRect{gw::kStripX, gw::kStripY, gw::kStripX + gw::kStripLength, gw::kStripY + 1};
  ::FillRect(dc, &stripRect, strip);
  ::DeleteObject(fill);
  ::DeleteObject(strip);
}

LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // Messages sent from another program; those this program's own code sends itself (the
  // system's handling of the cursor, for one) are not the test's.
  if (Watched(message) && ::InSendMessage()) Keep(message, wparam, lparam, gw::Delivery::Sent);
  switch (message) {
    case gw::kRecordAddressMessage:
      return static_cast<LRESULT>(reinterpret_cast<ULONG_PTR>(&record));
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(hwnd, &ps);
      Paint(dc, hwnd);
      ::EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_PRINTCLIENT:
      Paint(reinterpret_cast<HDC>(wparam), hwnd);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_DESTROY:
      ::PostQuitMessage(0);
      return 0;
    default:
      return ::DefWindowProcA(hwnd, message, wparam, lparam);
  }
}

// The custom column of the client's addresses, as the test's settings file sets it.
kestrix::client::ClientAddresses CustomClient() {
  using kestrix::client::ClientValue;
  kestrix::client::ClientVersionTable& table = kestrix::client::ClientVersions();
  table.SetCustomFamily(gw::kClientFamily);
  table.SetCustomAddress(ClientValue::StatusObject, gw::kClientStatus);
  table.SetCustomAddress(ClientValue::LastMessage, gw::kClientMessage);
  table.SetCustomAddress(ClientValue::Coordinates, gw::kClientCoords);
  table.SetCustomAddress(ClientValue::LastTargetId, gw::kClientLastTarget);
  return table.Column(static_cast<int>(kestrix::client::kCustomVersionIndex));
}

// Reserves and commits the 64 KB regions the client's blocks need at their own addresses,
// the unit in which the system places memory, and copies the blocks in.
bool MapClient() {
  constexpr uint64_t kRegion = 64 * 1024;
  const kestrix::client::ClientAddresses column = CustomClient();
  const std::vector<kestrix::client::ImageBlock> blocks =
      kestrix::testing::TestClient(column.version).Blocks();
  std::set<uint64_t> regions;
  for (const auto& block : blocks) {
    for (uint64_t at = block.address & ~(kRegion - 1); at < block.address + block.bytes.size();
         at += kRegion) {
      regions.insert(at);
    }
  }
  for (uint64_t at : regions) {
    void* want = reinterpret_cast<void*>(static_cast<uintptr_t>(at));
    if (::VirtualAlloc(want, kRegion, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE) != want) {
      record.clientRefused = static_cast<uint32_t>(at);
      return false;
    }
  }
  for (const auto& block : blocks) {
    std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(block.address)), block.bytes.data(),
                block.bytes.size());
  }
  return true;
}

HWND CreateGameWindow(HINSTANCE instance) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = Procedure;
  wc.hInstance = instance;
  wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = gw::kClass;
  if (!::RegisterClassA(&wc)) return nullptr;
  // Topmost: under Wine a window of another process is read from the screen, where
  // nothing may cover it.
  HWND hwnd =
      ::CreateWindowExA(WS_EX_TOPMOST, gw::kClass, gw::kTitle, WS_OVERLAPPEDWINDOW, gw::kLeft,
                        gw::kTop, gw::kWidth, gw::kHeight, nullptr, nullptr, instance, nullptr);
  if (!hwnd) return nullptr;
  ::ShowWindow(hwnd, SW_SHOWNORMAL);
  ::UpdateWindow(hwnd);
  return hwnd;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  std::strcpy(record.text, gw::kInitialText);
  record.moduleBase = reinterpret_cast<ULONG_PTR>(::GetModuleHandleA(nullptr));
  record.clientMapped = MapClient() ? 1 : 0;
  int seconds = commandLine && *commandLine ? std::atoi(commandLine) : 0;
  if (seconds <= 0) seconds = 120;
  HWND hwnd = CreateGameWindow(instance);
  if (!hwnd) return 2;
  ::SetTimer(hwnd, kTimeLimitTimer, static_cast<UINT>(seconds) * 1000, nullptr);
  // Keys are not translated: a posted key-down arrives alone, as it was posted.
  MSG msg;
  while (::GetMessageA(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == gw::kQuitMessage) return 0;
    if (msg.message == WM_TIMER && msg.wParam == kTimeLimitTimer) return 3;
    if (msg.hwnd == hwnd && Watched(msg.message))
      Keep(msg.message, msg.wParam, msg.lParam, gw::Delivery::Posted);
    ::DispatchMessageA(&msg);
  }
  return 0;
}
