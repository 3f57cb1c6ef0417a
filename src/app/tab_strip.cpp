/*
 * Keeps the tabs as a list of distinct numbers in display order, with the selection held as an
 * index into it; adding and renumbering test for a free number first, and removal shifts the
 * selection to match.
 */
#include "app/tab_strip.h"

#include <algorithm>

namespace kestrix {

std::optional<int> NextTabNumber(const std::vector<int>& tabs) {
  int number = 0;
  if (!tabs.empty()) {
    if (tabs.back() != TabStrip::kProcedureNumber) {
      number = tabs.back() + 1;
    } else if (tabs.size() >= 2) {
      // {0, 1, 99} gives 2; with 99 alone the number stays 0.
      number = tabs[tabs.size() - 2] + 1;
    }
  }
  // After a renumbering the next number may be taken already: then the next free one.
  while (number <= TabStrip::kLastScriptNumber &&
         std::find(tabs.begin(), tabs.end(), number) != tabs.end()) {
    // {0, 2, 1} starts at 2, which is taken, and ends at 3.
    ++number;
  }
  if (number > TabStrip::kLastScriptNumber) return std::nullopt;
  return number;
}

int TabStrip::NumberAt(int index) const {
  if (index < 0 || index >= Count()) return -1;
  return numbers_[static_cast<size_t>(index)];
}

int TabStrip::IndexOf(int number) const {
  const auto found = std::find(numbers_.begin(), numbers_.end(), number);
  return found == numbers_.end() ? -1 : static_cast<int>(found - numbers_.begin());
}

void TabStrip::Select(int index) {
  if (NumberAt(index) >= 0) selected_ = index;
}

bool TabStrip::Add(int number) {
  if (number < 0 || number > kLastScriptNumber || !Free(number)) return false;
  numbers_.push_back(number);
  return true;
}

int TabStrip::AddProcedureTab() {
  if (Free(kProcedureNumber)) numbers_.push_back(kProcedureNumber);
  return IndexOf(kProcedureNumber);
}

bool TabStrip::Remove(int index) {
  if (!CanRemove(index)) return false;
  // Uses positions from before the erase. If the selected first of three tabs goes, the selection
  // moves to 1 and the decrement below brings it back to 0, the former second tab.
  if (index == selected_) selected_ = SelectionBeforeRemoving(index);
  numbers_.erase(numbers_.begin() + index);
  if (selected_ > index) --selected_;
  return true;
}

bool TabStrip::CanRenumber(int index, int number) const {
  return NumberAt(index) >= 0 && number >= 0 && number <= kLastScriptNumber && Free(number);
}

bool TabStrip::Renumber(int index, int number) {
  if (!CanRenumber(index, number)) return false;
  numbers_[static_cast<size_t>(index)] = number;
  return true;
}

}  // namespace kestrix
