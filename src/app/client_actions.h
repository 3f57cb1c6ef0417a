#pragma once
// What the program does to the top game-client window on its own, without a script: the
// five client options switched (names, transparency, path finding, criminal actions,
// always run) and the console text put on the clipboard. The hot keys and the character
// panel's check boxes call these.
#include <optional>
#include <string>

#include "client/client_reads.h"
#include "client/client_versions.h"
#include "platform/desktop.h"

namespace kestrix {

// A process's memory through the desktop, for the client readers.
class DesktopMemory : public client::MemorySource {
 public:
  DesktopMemory(platform::Desktop& desktop, platform::ProcessRef process)
      : desktop_(desktop), process_(std::move(process)) {}
  size_t Read(uint64_t address, void* buffer, size_t size) override;

 private:
  platform::Desktop& desktop_;
  platform::ProcessRef process_;
};

enum class ClientOption { ShowNames = 1, Transparency, PathFinding, CriminalActions, AlwaysRun };

// The option's byte of the top client window's process is inverted (0 becomes 1, anything
// else 0) and written back. The new state; nothing when there is no client, no address
// for the version, or the byte cannot be read or written.
std::optional<bool> ToggleClientOption(platform::Desktop& desktop, int version,
                                       ClientOption option);
// The option's state as the process of the window shows it; nothing when unreadable.
std::optional<bool> ReadClientOption(platform::Desktop& desktop, platform::Hwnd client, int version,
                                     ClientOption option);

// The top client window's console text onto the clipboard, or text 475 ("Error reading
// memory") when it cannot be read. The text put there.
std::string CopyConsoleText(platform::Desktop& desktop, int version);

}  // namespace kestrix
