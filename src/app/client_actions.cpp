/*
 * Switches and reads one-byte options inside a game client's process and copies the client's
 * console text to the clipboard. A call looks up the version's column of the address table, opens
 * the window's process with the rights it needs, and reads through DesktopMemory. Nothing is kept
 * between calls. Switching and copying find the top client window themselves, while
 * ReadClientOption takes the window from its caller.
 */
#include "app/client_actions.h"

#include "base/message_catalog.h"
#include "client/client_reads.h"
#include "client/game_client.h"

namespace kestrix {

namespace {

constexpr int kReadErrorMessage = 475;

client::ClientValue ValueOf(ClientOption option) {
  switch (option) {
    case ClientOption::ShowNames:
      return client::ClientValue::ShowNames;
    case ClientOption::Transparency:
      return client::ClientValue::Transparency;
    case ClientOption::PathFinding:
      return client::ClientValue::PathFinding;
    case ClientOption::CriminalActions:
      return client::ClientValue::CriminalActions;
    case ClientOption::AlwaysRun:
      break;
  }
  return client::ClientValue::AlwaysRun;
}

// Null when the window is 0, has no process id or its process cannot be opened, so callers have
// one pointer to test.
platform::ProcessRef OpenClient(platform::Desktop& desktop, platform::Hwnd window,
                                uint32_t access) {
  uint32_t pid = window ? desktop.WindowProcessId(window) : 0;
  return pid ? desktop.OpenProcess(access, pid) : nullptr;
}

platform::Hwnd TopClient(platform::Desktop& desktop) {
  return desktop.FindWindow(std::string(client::kWindowClass), std::nullopt);
}

}  // namespace

// The count starts at 0, so with a null process the readers see a read of no bytes.
size_t DesktopMemory::Read(uint64_t address, void* buffer, size_t size) {
  size_t done = 0;
  if (process_) desktop_.ReadMemory(process_, address, buffer, size, &done);
  return done;
}

std::optional<bool> ReadClientOption(platform::Desktop& desktop, platform::Hwnd window, int version,
                                     ClientOption option) {
  uint32_t address = client::ClientVersions().Column(version).Address(ValueOf(option));
  platform::ProcessRef process = OpenClient(desktop, window, client::kAccessReadOnly);
  // An address of 0 means the version has none for this option, and must not be read.
  if (address == 0 || !process) return std::nullopt;
  DesktopMemory memory(desktop, process);
  std::optional<uint8_t> byte = client::ReadU8(memory, address);
  if (!byte) return std::nullopt;
  return *byte != 0;
}

std::optional<bool> ToggleClientOption(platform::Desktop& desktop, int version,
                                       ClientOption option) {
  uint32_t address = client::ClientVersions().Column(version).Address(ValueOf(option));
  platform::ProcessRef process = OpenClient(desktop, TopClient(desktop), client::kAccessReadWrite);
  if (address == 0 || !process) return std::nullopt;
  DesktopMemory memory(desktop, process);
  std::optional<uint8_t> byte = client::ReadU8(memory, address);
  if (!byte) return std::nullopt;
  // A byte of 5 counts as on, so 0 is written and the result is false.
  const uint8_t state = *byte == 0 ? 1 : 0;
  size_t done = 0;
  // The new state is reported when exactly one byte was written, so a check box does not show a
  // switch that did not happen.
  if (!desktop.WriteMemory(process, address, &state, 1, &done) || done != 1) return std::nullopt;
  return state == 1;
}

std::string CopyConsoleText(platform::Desktop& desktop, int version) {
  platform::ProcessRef process = OpenClient(desktop, TopClient(desktop), client::kAccessReadOnly);
  std::optional<std::string> text;
  if (process) {
    DesktopMemory memory(desktop, process);
    text = client::ReadConsoleText(memory, client::ClientVersions().Column(version));
  }
  // The clipboard is replaced in both cases, by the console text or by the error text, and the
  // caller gets the same string to show.
  std::string copied = text ? *text : MessageCatalog::Text(kReadErrorMessage);
  desktop.SetClipboardText(copied);
  return copied;
}

}  // namespace kestrix
