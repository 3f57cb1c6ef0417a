#pragma once
// The control table: which text of the chosen language goes to which control or menu
// item when a language is applied. Qt-free, so that the tables can be checked against it
// without a window; the interface applies it (app/ui/language_apply.h).
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace kestrix {

enum class ControlProperty {
  Caption,  // the text a control shows (a menu's title, a page's tab, a group's title)
  Hint,     // the tool tip
  Items,    // a list box's items: `count` consecutive texts from `number` on
};

struct ControlText {
  // The object name; "mnCom/" + the built-in caption names an unnamed template of the
  // editor's command menu.
  std::string_view target;
  ControlProperty property;
  int number;
  // Composed texts: `word` + text `number` + `joiner` + text `second` (when not 0).
  std::string_view word = "";
  int second = 0;
  std::string_view joiner = "";
  int count = 1;
  // The longest caption the control has room for, in characters; 0 for no limit.
  int maxLength = 0;
};

inline constexpr std::string_view kCommandMenuPrefix = "mnCom/";

// The rows in the order they are applied.
std::span<const ControlText> LanguageControlTable();

// The text of a row (UTF-8), each number read through `text`.
std::string ComposeControlText(const ControlText& row, const std::function<std::string(int)>& text,
                               int item = 0);

}  // namespace kestrix
