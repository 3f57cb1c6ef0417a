#pragma once
// The script tabs as the user sees them, without the drawing: the scripts' numbers in
// the order their tabs were made, which tab is selected, and the rules for the next
// number, for adding, removing and renumbering. The main window owns one and draws its
// tab rows from it; a script's number is its slot in the runner table.
#include <optional>
#include <vector>

namespace kestrix {

// The number "+" gives a new tab: the last tab's number plus 1 (the procedure file's 99
// skipped), or when that is in use the next free number; nothing when every number up to
// 98 is taken or the next number would pass 98.
std::optional<int> NextTabNumber(const std::vector<int>& tabs);

class TabStrip {
 public:
  static constexpr int kLastScriptNumber = 98;
  static constexpr int kProcedureNumber = 99;  // the procedure file's tab

  // The strip starts with one tab, "0", selected.
  TabStrip() = default;

  int Count() const { return static_cast<int>(numbers_.size()); }
  const std::vector<int>& Numbers() const { return numbers_; }
  // -1 for an index without a tab.
  int NumberAt(int index) const;
  // -1 for a number without a tab.
  int IndexOf(int number) const;
  int Selected() const { return selected_; }
  int SelectedNumber() const { return NumberAt(selected_); }
  // An index without a tab is ignored.
  void Select(int index);

  std::optional<int> NextNumber() const { return NextTabNumber(numbers_); }
  // Appends a tab for a free number from 0 to 98; false (nothing added) otherwise. The
  // selection stays: the window selects the new tab when it has made it.
  bool Add(int number);
  // Appends the procedure file's tab unless there is one; its index.
  int AddProcedureTab();

  // Every tab but the last one can go.
  bool CanRemove(int index) const { return NumberAt(index) >= 0 && Count() > 1; }
  // The tab to select before the selected tab at `index` goes: its left neighbour, or
  // the second tab when it is the first.
  int SelectionBeforeRemoving(int index) const { return index == 0 ? 1 : index - 1; }
  // Removes the tab; the selected tab stays selected (at its new index). A removed
  // selected tab leaves its left neighbour selected.
  bool Remove(int index);

  // A new number for a tab: a free one from 0 to 98 other than its own.
  bool CanRenumber(int index, int number) const;
  bool Renumber(int index, int number);

 private:
  bool Free(int number) const { return IndexOf(number) < 0; }

  std::vector<int> numbers_{0};
  int selected_ = 0;
};

}  // namespace kestrix
