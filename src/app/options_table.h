#pragma once
// The options window's controls as a table, without Qt: each entry names its control,
// caption and group, and reads and writes its value in the settings. The window builds
// its controls from it; the settings file keeps what it writes.
#include <string>
#include <vector>

#include "app/settings.h"

namespace kestrix {

enum class OptionKind {
  Flag,    // a check box
  Choice,  // one radio button of its group: checked when the field holds its value
  Number,  // a spin box between min and max
  Text,    // a line edit
};

struct OptionEntry {
  const char* name;     // the control's name
  const char* caption;  // its caption (a group's caption for the whole group)
  const char* group;    // the group box it sits in; "" for none
  OptionKind kind;
  int min = 0, max = 0;  // Number
  int (*get)(const Settings&) = nullptr;
  void (*set)(Settings&, int) = nullptr;
  const std::string& (*getText)(const Settings&) = nullptr;
  void (*setText)(Settings&, const std::string&) = nullptr;
};

// In the window's order; the entries of a group follow each other.
const std::vector<OptionEntry>& OptionEntries();
const OptionEntry* FindOption(const std::string& name);

// Copies every value the table names from one settings to the other.
void CopyOptions(const Settings& from, Settings& to);

}  // namespace kestrix
