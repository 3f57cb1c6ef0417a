/*
 * Reads the client's login configuration into server rows and writes such rows back as the whole
 * file. Reading goes from the file through ParseServerList to ParseServerLine, which gives up on
 * lines without the key or a usable port; writing formats the rows first and then replaces the
 * file. Since other lines are not kept in the rows, a read followed by a write drops them.
 */
#include "app/assist/server_list.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "base/file_paths.h"
#include "base/file_replace.h"
#include "base/numbers.h"

namespace kestrix::assist {
namespace {

constexpr std::string_view kServerKey = "loginserver";

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

bool IsDigit(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// Strips blanks and other marks around the number. Non-digits between digits stay, and the
// whole-number check in ParseServerLine has to judge them.
std::string_view TrimNonDigits(std::string_view text) {
  while (!text.empty() && !IsDigit(text.front())) text.remove_prefix(1);
  while (!text.empty() && !IsDigit(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<ServerLine> ParseServerLine(std::string_view line) {
  const size_t key = Lower(line).find(kServerKey);
  if (key == std::string::npos) return std::nullopt;
  ServerLine row;
  // The key is searched in a lower-case copy, so its case does not matter. Anything in front of
  // it, even a blank, makes the row inactive.
  row.active = key == 0;
  // The key and the one character after it ("=") go.
  std::string_view rest = line.substr(std::min(line.size(), key + kServerKey.size() + 1));
  const size_t comma = rest.find(',');
  if (comma != std::string_view::npos) {
    row.address = std::string(rest.substr(0, comma));
    rest.remove_prefix(comma + 1);
  }
  // The comment is cut off before the port is trimmed, so its digits cannot join the port: "2000
  // //shard 2" gives port "2000" and comment "shard 2".
  const size_t slashes = rest.find("//");
  if (slashes != std::string_view::npos) {
    row.comment = std::string(rest.substr(slashes + 2));
    rest = rest.substr(0, slashes);
  }
  row.port = std::string(TrimNonDigits(rest));
  if (!IsWholeNumber(row.port)) return std::nullopt;
  return row;
}

}  // namespace

std::vector<ServerLine> ParseServerList(std::string_view text) {
  std::vector<ServerLine> rows;
  std::istringstream in{std::string(text)};
  for (std::string line; std::getline(in, line);) {
    // getline splits at LF alone; a CR left from CR LF would otherwise end up in the comment.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (auto row = ParseServerLine(line)) rows.push_back(std::move(*row));
  }
  return rows;
}

std::string FormatServerList(const std::vector<ServerLine>& rows) {
  std::string text;
  for (const ServerLine& row : rows) {
    // The same port rule holds as on reading, so a row with a bad port is silently left out of the
    // saved text.
    if (!IsWholeNumber(row.port)) continue;
    if (!row.active) text += ";";
    text += "LoginServer=" + row.address + "," + row.port;
    if (!row.comment.empty()) text += " //" + row.comment;
    text += "\r\n";
  }
  return text;
}

std::filesystem::path LoginConfigPath(const std::string& folder1251) {
  return FileSystemPath(folder1251) / kLoginConfigName;
}

ServerListRead ReadServerList(const std::string& folder1251) {
  ServerListRead read;
  if (folder1251.empty()) {
    read.message = kNoClientPathMessage;
    return read;
  }
  std::ifstream file(LoginConfigPath(folder1251), std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  // An empty file sets no error on the stream it is read from, so the text is tested as well; both
  // cases give the same message.
  if (!file || content.str().empty()) {
    read.message = kConfigMissingMessage;
    return read;
  }
  read.rows = ParseServerList(content.str());
  return read;
}

int WriteServerList(const std::string& folder1251, const std::vector<ServerLine>& rows) {
  if (folder1251.empty()) return kNoClientPathOnSaveMessage;
  const auto outcome = ReplaceFileAtomically(LoginConfigPath(folder1251), FormatServerList(rows));
  return outcome == ReplaceOutcome::Written ? 0 : kConfigNotWrittenMessage;
}

}  // namespace kestrix::assist
