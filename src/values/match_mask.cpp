/*
 * Splits a mask text into include and exclude masks and tests file names against them. The
 * constructor cuts the text at the first "|" and then at each ";". Matches prepares the name once
 * and runs FitsMask over both lists. A list without include masks, such as one built by default,
 * matches nothing.
 */
#include "values/match_mask.h"

#include <algorithm>

#include "base/cp1251.h"

namespace kestrix {

namespace {

std::vector<std::string> SplitMasks(std::string_view text) {
  std::vector<std::string> masks;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = std::min(text.find(';', start), text.size());
    // "a;;b" gives "a" and "b": between the two separators end equals start, and nothing is kept.
    if (end > start) masks.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return masks;
}

}  // namespace

tMatchMaskList::tMatchMaskList(std::string_view maskText) {
  size_t bar = maskText.find('|');
  includes_ = SplitMasks(maskText.substr(0, bar));
  if (bar != std::string_view::npos) excludes_ = SplitMasks(maskText.substr(bar + 1));
  if (includes_.empty() && !excludes_.empty()) includes_.push_back("*");
}

// Greedy with one back-track point: the last "*" seen takes one more character whenever
// the rest fails, so a match costs at most name length times mask length steps.
bool FitsMask(std::string_view mask, std::string_view name) {
  size_t m = 0, n = 0;
  size_t starAt = std::string_view::npos, resumeAt = 0;
  while (n < name.size()) {
    // The last test keeps a "*" in the name from using up a mask star as a plain character.
    if (m < mask.size() && (mask[m] == '?' || mask[m] == name[n]) && mask[m] != '*') {
      ++m, ++n;
    } else if (m < mask.size() && mask[m] == '*') {
      starAt = m++;
      resumeAt = n;
    } else if (starAt != std::string_view::npos) {
      // "*.b" on "a.b.b": the first ".b" matches too early, so the star grows until it covers
      // "a.b".
      m = starAt + 1;
      n = ++resumeAt;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

bool Matches(const tMatchMaskList& maskList, std::string_view name) {
  std::string subject(name);
  if (maskList.appendDotToBareNames && subject.find('.') == std::string::npos) subject += '.';
  if (!maskList.caseSensitive) subject = Upper1251(subject);
  auto fits = [&](const std::string& mask) {
    return FitsMask(maskList.caseSensitive ? mask : Upper1251(mask), subject);
  };
  const auto& in = maskList.includes();
  const auto& out = maskList.excludes();
  return std::any_of(in.begin(), in.end(), fits) && std::none_of(out.begin(), out.end(), fits);
}

}  // namespace kestrix
