#pragma once
// File-name masks: include masks separated by ";", optionally followed by "|" and
// exclude masks separated by ";". "*" matches any run of characters (none too), "?"
// exactly one, every other character itself; a name matches when it fits a whole include
// mask and no exclude mask. "*.ini;*.wav" accepts a.ini and b.WAV; "*.*|*.exe" rejects
// c.exe.
#include <string>
#include <string_view>
#include <vector>

namespace kestrix {

class tMatchMaskList {
 public:
  tMatchMaskList() = default;
  // Empty masks are dropped; exclude masks alone include everything ("*").
  explicit tMatchMaskList(std::string_view maskText);

  // Off: names and masks are compared upper-cased (code page 1251).
  bool caseSensitive = false;
  // On: a name without a dot is compared with one appended, so that it fits "*.*".
  bool appendDotToBareNames = true;

  const std::vector<std::string>& includes() const { return includes_; }
  const std::vector<std::string>& excludes() const { return excludes_; }

 private:
  std::vector<std::string> includes_;
  std::vector<std::string> excludes_;
};

bool Matches(const tMatchMaskList& maskList, std::string_view name);

// One mask against one name, exactly as written (no case folding, no dot appended).
bool FitsMask(std::string_view mask, std::string_view name);

}  // namespace kestrix
