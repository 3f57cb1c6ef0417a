/*
 * Reads and writes the text of the client's server list, and picks names and login results out of
 * status texts and window titles. ParseLoginCfg cuts the text into lines, ParseLoginServerLine
 * finds the keyword in each, and ParseServerValue splits what follows the equals sign. The Format
 * functions go the other way, but lines that were not parsed as servers are lost on the way. It is
 * all plain string work on single-byte text, with no state between calls.
 */
#include "client/game_client.h"

#include <algorithm>

#include "base/cp1251.h"
#include "base/numbers.h"

namespace kestrix::client {
namespace {

constexpr std::string_view kServerKeyword = "LoginServer";
constexpr std::string_view kBlanks = " \t";

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

std::string_view TrimBlanks(std::string_view s) {
  size_t first = s.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

// Non-digits around the port are dropped ("2593;"), so a stray character after the number
// does not cost the server line.
std::string_view TrimNonDigits(std::string_view s) {
  while (!s.empty() && !IsDigit(s.front())) s.remove_prefix(1);
  while (!s.empty() && !IsDigit(s.back())) s.remove_suffix(1);
  // Only the ends are trimmed: "25x93" stays whole for ParseInt32 to judge, while "-5" loses its
  // sign and becomes 5.
  return s;
}

size_t FindNoCase(std::string_view text, std::string_view word) {
  // Adding on the left avoids an unsigned underflow when the text is shorter than the word.
  for (size_t i = 0; i + word.size() <= text.size(); ++i) {
    if (EqualsNoCase1251(text.substr(i, word.size()), word)) return i;
  }
  return std::string_view::npos;
}

// Splits "address,port //comment" (the text after "="); false when there is no comma or
// the port is no whole number.
bool ParseServerValue(std::string_view value, LoginServer& server) {
  size_t comma = value.find(',');
  if (comma == std::string_view::npos) return false;
  server.address = std::string(TrimBlanks(value.substr(0, comma)));
  std::string_view rest = value.substr(comma + 1);
  std::string_view portText = rest;
  // The comment is cut off before the port is trimmed; otherwise the digit in "2593 //shard 2"
  // would keep the comment attached to the number.
  size_t slashes = rest.find("//");
  if (slashes != std::string_view::npos) {
    portText = rest.substr(0, slashes);
    server.comment = std::string(TrimBlanks(rest.substr(slashes + 2)));
  }
  auto port = ParseInt32(TrimNonDigits(portText));
  if (!port) return false;
  server.port = *port;
  return true;
}

}  // namespace

int VersionIndex(std::string_view name) {
  // The comparison is exact, including case and blanks.
  auto it = std::find(kVersionNames.begin(), kVersionNames.end(), name);
  return it == kVersionNames.end() ? -1 : static_cast<int>(it - kVersionNames.begin());
}

std::string StatusText(std::string_view rawBytes) {
  // Without a NUL, find gives npos and substr keeps all the bytes.
  return std::string(rawBytes.substr(0, rawBytes.find('\0')));
}

bool IsLoginAccepted(std::string_view status) {
  return status.starts_with(kLoginWelcome);
}

bool IsLoginRefused(std::string_view status) {
  return status.find(kLoginSorry) != std::string_view::npos;
}

// The keyword may stand after blanks and still count as active; anything else in front of
// it (";", "#", "//") is how users switch a server off.
std::optional<LoginServer> ParseLoginServerLine(std::string_view line) {
  // ParseLoginCfg splits at LF only, and TrimBlanks does not remove a CR, which would otherwise
  // end up in the comment.
  if (line.ends_with('\r')) line.remove_suffix(1);
  size_t at = FindNoCase(line, kServerKeyword);
  if (at == std::string_view::npos) return std::nullopt;
  LoginServer server;
  server.active = line.substr(0, at).find_first_not_of(kBlanks) == std::string_view::npos;
  std::string_view value = TrimBlanks(line.substr(at + kServerKeyword.size()));
  // Also rejects longer words that start with the keyword, such as "LoginServers=".
  if (!value.starts_with('=')) return std::nullopt;
  if (!ParseServerValue(value.substr(1), server)) return std::nullopt;
  return server;
}

std::vector<LoginServer> ParseLoginCfg(std::string_view text) {
  std::vector<LoginServer> servers;
  while (!text.empty()) {
    size_t end = text.find('\n');
    // A last line without LF has end == npos, so substr takes the rest and the loop stops below.
    if (auto server = ParseLoginServerLine(text.substr(0, end))) servers.push_back(*server);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return servers;
}

std::string FormatLoginServerLine(const LoginServer& server) {
  // An inactive server is written with ";" whatever stood in front of it when it was read.
  std::string line = server.active ? "" : ";";
  line += kServerKeyword;
  line += "=" + server.address + "," + std::to_string(server.port);
  if (!server.comment.empty()) line += " //" + server.comment;
  return line;
}

std::string FormatLoginCfg(const std::vector<LoginServer>& servers) {
  std::string text;
  for (const auto& server : servers) text += FormatLoginServerLine(server) + "\r\n";
  return text;
}

std::string CharacterNameFromTitle(std::string_view title) {
  size_t dash = title.find('-');
  if (dash == std::string_view::npos) return {};
  std::string_view name = title.substr(dash + 1);
  return std::string(TrimBlanks(name.substr(0, name.find('('))));
}

std::string PageWatcherCaption(std::string_view title) {
  size_t dash = title.find('-');
  size_t begin = dash == std::string_view::npos ? 0 : dash + 1;
  size_t paren = title.find('(');
  // Requires at least one character for the caption and also catches a bracket before the dash,
  // where the length below would wrap. In "Ultima Online - Hero (Server)" begin is 15 and paren
  // 21, so 5 characters remain: " Hero".
  if (paren == std::string_view::npos || paren < begin + 2) return {};
  return std::string(title.substr(begin, paren - 1 - begin));
}

}  // namespace kestrix::client
