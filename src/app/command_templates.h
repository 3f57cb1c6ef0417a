#pragma once
// The editor's command menu as data: the tree of template captions (UTF-8, in the built-in
// language), the text a chosen template inserts, and the template a command hint shows.
#include <string>
#include <string_view>
#include <vector>

namespace kestrix {

struct TemplateEntry {
  std::string caption;  // empty for a separator
  bool separator = false;
  bool submenu = false;
  std::vector<TemplateEntry> items;
};

// The template entries after the menu's edit items, in order.
const std::vector<TemplateEntry>& CommandTemplates();

// The text a template inserts: its caption with Latin letters lower-cased, every "<...>"
// group and then every "[...]" group removed (nesting counted), and trailing blanks cut
// to one.
std::string TemplateInsertion(std::string_view caption);

// The first template, depth first (an entry's items before the entry itself), whose
// caption holds `word` with a blank on each side, reading the caption with a blank in
// front. Null for an empty word or when none does. `word` is lower-case.
const TemplateEntry* FindHintTemplate(const std::vector<TemplateEntry>& entries,
                                      std::string_view word);

}  // namespace kestrix
