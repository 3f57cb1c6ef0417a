/*
 * Turns a command word into its position in a fixed table and tells which positions run as
 * unknown. The registration functions use CommandIndex to find the handler slot for a word, so
 * table order and handler slots must agree.
 */
#include "engine/command_table.h"

#include <string>
#include <unordered_map>

namespace kestrix {

// Order is the contract: inserting or removing a word shifts all later positions, and the
// constants in cmd must move with them. For example, "wait" is the first word of the fourth row of
// five, so 3 * 5 = 15 = kWait.
const std::array<std::string_view, kCommandCount> kCommandWords = {
    "continue",      "break",        "for",            "end_for",       "goto",
    "gosub",         "return",       "else",           "macro_load",    "macro_play",
    "repeat",        "end_repeat",   "exec",           "terminate",     "waitfortarget",
    "wait",          "msg",          "say",            "send",          "sendex",
    "left",          "right",        "double_left",    "double_right",  "left_down",
    "left_up",       "right_down",   "right_up",       "move",          "drag",
    "flash",         "alarm",        "end_script",     "pause_script",  "resume_script",
    "stop_script",   "start_script", "call",           "proc",          "end_proc",
    "set",           "if",           "if_not",         "end_if",        "while",
    "while_not",     "end_while",    ":",              "injection",     "get",
    "load_array",    "save_array",   "showwindow",     "kleft",         "kright",
    "double_kleft",  "double_kright", "kleft_down",    "kleft_up",      "kright_down",
    "kright_up",     "readmem",      "writemem",       "printscreen",   "post",
    "pleft",         "pright",       "double_pleft",   "double_pright", "pleft_down",
    "pleft_up",      "pright_down",  "pright_up",      "middle",        "double_middle",
    "middle_down",   "middle_up",    "pmiddle",        "double_pmiddle", "pmiddle_down",
    "pmiddle_up",    "kmiddle",      "double_kmiddle", "kmiddle_down",  "kmiddle_up",
    "post_up",       "post_down",    "send_up",        "send_down",     "sendex_up",
    "sendex_down",   "wheel_down",   "wheel_up",       "pwheel_down",   "pwheel_up",
    "kwheel_down",   "kwheel_up",    "load_script",    "hint",          "macro_send",
    "execandwait",   "send217",      "filerename",     "filecopy",      "filedelete",
    "filesetattr",   "filesetdate",  "dircreate",      "dirremove",     "dir",
    "init_arr",      "log",          "eval",           "",              "switch",
    "case",          "end_switch",   "send217_up",     "send217_down",  "exit",
    "test",          "pluginload",   "pluginreload",   "pluginunload",
};

// Matching is exact, so "Wait" gives -1 while "wait" gives 15. The map is built once, on the first
// call, and its keys view the string literals of the table, which live as long as the program.
int CommandIndex(std::string_view lowerWord) {
  static const std::unordered_map<std::string_view, int> byWord = [] {
    std::unordered_map<std::string_view, int> map;
    for (int i = 0; i < kCommandCount; ++i) {
      // Skipping the empty entry keeps position 113 from being returned for a word.
      if (!kCommandWords[i].empty()) map.emplace(kCommandWords[i], i);
    }
    return map;
  }();
  if (lowerWord.empty()) return -1;
  auto it = byWord.find(lowerWord);
  return it == byWord.end() ? -1 : it->second;
}

// Accepts the -1 of CommandIndex directly, so a caller needs no check of its own: "post" gives 64
// and true, "wait" gives 15 and false.
bool RunsAsUnknown(int index) {
  return index < 0 || index == cmd::kLabel || index == cmd::kPost || index == cmd::kPostUp ||
         index == cmd::kPostDown || index == cmd::kEmpty;
}

}  // namespace kestrix
