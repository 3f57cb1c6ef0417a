#pragma once
// The server list of the game client's "login.cfg": one "LoginServer=address,port" line
// per server, optionally followed by "//" and a comment. A line that "LoginServer" begins
// is active; one that carries it later (after ";") is listed as inactive. Saving rewrites
// the file with the server lines alone.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrix::assist {

inline constexpr const char* kLoginConfigName = "login.cfg";

struct ServerLine {
  bool active = false;
  std::string address;
  std::string port;
  std::string comment;
  bool operator==(const ServerLine&) const = default;
};

// The server rows of a file's text (code page 1251, any line ends). Rows whose port is no
// whole number are dropped.
std::vector<ServerLine> ParseServerList(std::string_view text);

// The file's new text: rows with a whole-number port, inactive ones after ";", lines
// ended with CR LF as the client's own file is.
std::string FormatServerList(const std::vector<ServerLine>& rows);

// The file in a client's folder (path text as the "UO path" field holds it).
std::filesystem::path LoginConfigPath(const std::string& folder1251);

// Messages the server-list window shows.
inline constexpr int kNoClientPathMessage = 400;   // on Reload
inline constexpr int kConfigMissingMessage = 401;  // + "login.cfg" + 402 + folder
inline constexpr int kConfigMissingInMessage = 402;
inline constexpr int kNoClientPathOnSaveMessage = 406;
inline constexpr int kConfigNotWrittenMessage = 407;  // + the path

// Reading: absent with the message when the path is empty or the file missing or empty.
struct ServerListRead {
  std::vector<ServerLine> rows;
  int message = 0;
};
ServerListRead ReadServerList(const std::string& folder1251);
// Writing: 0 when written, else the message number.
int WriteServerList(const std::string& folder1251, const std::vector<ServerLine>& rows);

}  // namespace kestrix::assist
