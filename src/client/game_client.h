#pragma once
// What the program fixes about the game client: how its window, process, installation and
// server list are found, the client versions it knows, and the login status texts. Texts
// are code page 1251.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrix::client {

// The client's top-level window is found by this class and no title.
inline constexpr std::string_view kWindowClass = "Ultima Online";

// Rights for opening the client's process.
inline constexpr uint32_t kAccessReadWrite = 0x438;  // query, memory operation, read, write
inline constexpr uint32_t kAccessReadOnly = 0x418;   // query, memory operation, read
inline constexpr uint32_t kAccessAll = 0x1F0FFF;     // after the program started the client

// Where the installer records the client, under HKEY_LOCAL_MACHINE.
inline constexpr std::string_view kRegistryRoot = "HKEY_LOCAL_MACHINE";
inline constexpr std::string_view kRegistryKey =
    "\\Software\\Origin Worlds Online\\Ultima Online\\1.0";
inline constexpr std::string_view kExePathValue = "ExePath";        // the client program
inline constexpr std::string_view kInstCdPathValue = "InstCDPath";  // that program's folder

// The server list in the client's folder.
inline constexpr std::string_view kLoginCfgName = "login.cfg";

// The client versions whose memory addresses the program knows, in the order of the
// version box; the last one takes its addresses from the user.
inline constexpr size_t kVersionCount = 24;
inline constexpr size_t kCustomVersionIndex = kVersionCount - 1;
inline constexpr std::array<std::string_view, kVersionCount> kVersionNames = {
    "1.26.4a",
    "1.26.4b",
    "1.26.4e",
    "2.0.0",
    "2.0.0b",
    "2.0.3",
    "3.0.0c",
    "3.0.0g",
    "3.0.8",
    "MU",
    "MU 1.04J(3 \xF1\xE5\xE7\xEE\xED)",  // "сезон" in code page 1251
    "ML 6.0.7.0 p81",
    "6.0.12.3",
    "6.0.12.4",
    "6.0.13.0",
    "6.0.14.1",
    "6.0.14.2",
    "7.0.4.3",
    "7.0.4.4",
    "7.0.4.5",
    "7.0.5.0",
    "7.0.6.3",
    "7.0.18.0",
    "custom",
};

// The index of a version name in kVersionNames, or -1.
int VersionIndex(std::string_view name);

// The login screen's status text: it begins with kLoginWelcome after a successful login
// and contains kLoginSorry after a refused one.
inline constexpr std::string_view kLoginWelcome = "Welcome";
inline constexpr std::string_view kLoginSorry = "Sorry";
// The client keeps the status in a fixed buffer; the text ends at its first NUL.
inline constexpr size_t kStatusBytes = 16;
std::string StatusText(std::string_view rawBytes);
bool IsLoginAccepted(std::string_view status);
bool IsLoginRefused(std::string_view status);

// One server line of login.cfg: LoginServer=address,port with an optional "//" comment.
// A line that does not begin with "LoginServer" (for example one commented out with ";")
// is kept as an inactive server.
struct LoginServer {
  std::string address;
  int32_t port = 0;
  std::string comment;
  bool active = true;

  bool operator==(const LoginServer&) const = default;
};

// A line that names "LoginServer" (any case) followed by "=", an address, "," and a whole
// number as the port; anything else gives nothing. Blanks around the parts are dropped,
// and non-digits around the port ("2593;" or "2593 ") are ignored.
std::optional<LoginServer> ParseLoginServerLine(std::string_view line);
// Every server line of a login.cfg text (lines end with CR LF or LF); other lines drop out.
std::vector<LoginServer> ParseLoginCfg(std::string_view text);
// "LoginServer=address,port", then " //comment" when there is one; ";" in front when the
// server is inactive.
std::string FormatLoginServerLine(const LoginServer& server);
// The file written back: the server lines alone, each ended with CR LF.
std::string FormatLoginCfg(const std::vector<LoginServer>& servers);

// The character's name in a client window title such as "Ultima Online - Hero (Server)":
// the text after the first "-" up to the next "(" (or the end), without the blanks around
// it. A title without "-" names no character and gives "".
std::string CharacterNameFromTitle(std::string_view title);

// The caption of the page watcher's window button: the title from just after the first
// "-" (from its start without one) to two characters before the first "(", which leaves
// out the blank before the bracket but keeps the one after the "-". Empty without "(" or
// when nothing lies between.
std::string PageWatcherCaption(std::string_view title);

}  // namespace kestrix::client
