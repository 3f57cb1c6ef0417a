/*
 * Turns a prompt's text and set target into a dialog description, and what the user answered into
 * the string the script receives. BuildPromptModel picks the mode and sorts the marked items into
 * label and rows; PromptAnswerFromLine reads a typed line as an answer, and PromptResultText
 * formats an answer. No state is shared, so both answer functions need the model the prompt was
 * built with: its mode and number of choices decide how an answer is read.
 */
#include "engine/prompt_model.h"

#include <algorithm>

#include "base/cp1251.h"
#include "base/message_catalog.h"
#include "base/numbers.h"

namespace kestrix {

namespace {

constexpr char kItemOpen = '\xA2';
constexpr char kItemClose = '\xA1';
constexpr int32_t kEditWidth = 181;
constexpr int32_t kWideLabel = 217;
constexpr int32_t kEditNarrowing = 36;

// Targets of other kinds (or none) get a choice when there is one to make.
PromptMode ModeFor(std::string_view target, size_t itemCount) {
  char kind = target.empty() ? '\0' : target[0];
  // The cast holds because the enumerators' values are these same characters.
  if (kind == '$' || kind == '#' || kind == '%') return static_cast<PromptMode>(kind);
  // The count includes "!" items, so a title and a single choice already make two and give a
  // choice dialog.
  return itemCount >= 2 ? PromptMode::OneChoice : PromptMode::Input;
}

std::string DefaultLabel() {
  uint16_t base = MessageCatalog::LanguageBase();
  if (base != kLanguageBuiltIn && base != kLanguageRussian) return "Select value:";
  return Utf8ToCp1251("Выберите значение:");
}

std::string_view Trimmed(std::string_view text) {
  size_t first = text.find_first_not_of(" \t");
  // Blank text must leave here, since substr throws when its start is npos.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Word n of a line split at blanks and tabs only; "" past the last.
std::string_view BlankSeparated(std::string_view line, int n) {
  size_t pos = 0;
  for (int i = 0;; ++i) {
    pos = line.find_first_not_of(" \t", pos);
    if (pos == std::string_view::npos) return {};
    // The last word has no blank after it; min turns that npos into the line's end.
    size_t end = std::min(line.find_first_of(" \t", pos), line.size());
    if (i == n) return line.substr(pos, end - pos);
    pos = end;
  }
}

}  // namespace

size_t PromptModel::ChoiceCount() const {
  return static_cast<size_t>(
      std::count_if(entries.begin(), entries.end(), [](const PromptEntry& e) { return e.choice; }));
}

int32_t PromptEditWidth(int32_t labelWidth) {
  // The two cases meet without a jump: 217 - 36 is 181, and a label of 250 gives 214.
  return labelWidth >= kWideLabel ? labelWidth - kEditNarrowing : kEditWidth;
}

std::string LineBreaksToCrLf(std::string_view text, bool barToo) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    bool slashN = (text[i] == '/' || text[i] == '\\') && i + 1 < text.size() && text[i + 1] == 'n';
    if (slashN || (barToo && text[i] == '|')) {
      out += "\r\n";
      if (slashN) ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::vector<std::string> PromptItems(std::string_view text) {
  std::vector<std::string> items;
  size_t open = text.find(kItemOpen);
  while (open != std::string_view::npos) {
    // An opening byte inside an item is ordinary text, and an item that is never closed is
    // dropped.
    size_t close = text.find(kItemClose, open + 1);
    if (close == std::string_view::npos) break;
    items.emplace_back(text.substr(open + 1, close - open - 1));
    open = text.find(kItemOpen, close + 1);
  }
  return items;
}

PromptModel BuildPromptModel(std::string_view text, std::string_view target) {
  std::vector<std::string> items = PromptItems(text);
  PromptModel model;
  model.mode = ModeFor(target, items.size());
  // The text stays whole here, item marks included.
  if (model.mode == PromptMode::Input) {
    model.label = LineBreaksToCrLf(text);
    return model;
  }
  model.label = DefaultLabel();
  for (size_t i = 0; i < items.size(); ++i) {
    const std::string& item = items[i];
    // An empty item still counts as a choice, so it takes up a number.
    if (item.empty() || item[0] != '!') {
      model.entries.push_back({item, true});
    } else if (i == 0) {
      model.label = item.substr(1);
    } else {
      model.entries.push_back({item.substr(1), false});
    }
  }
  return model;
}

PromptAnswer PromptAnswerFromLine(const PromptModel& model, std::string_view line) {
  PromptAnswer answer;
  switch (model.mode) {
    case PromptMode::Input:
      answer.text = std::string(line);
      break;
    case PromptMode::OneChoice:
      answer.chosen = ParseInt32(Trimmed(line)).value_or(0);
      break;
    case PromptMode::SeveralChoices:
      // Missing words read as clear and surplus ones are ignored: "1 x" for three boxes gives
      // true, false, false.
      for (int n = 0; answer.checked.size() < model.ChoiceCount(); ++n) {
        answer.checked.push_back(BlankSeparated(line, n) == "1");
      }
      break;
  }
  return answer;
}

std::string PromptResultText(const PromptModel& model, const PromptAnswer& answer) {
  const size_t choices = model.ChoiceCount();
  switch (model.mode) {
    case PromptMode::Input:
      return answer.text;
    case PromptMode::OneChoice:
      // Testing for less than 1 first keeps a negative number out of the unsigned cast.
      if (answer.chosen < 1 || static_cast<size_t>(answer.chosen) > choices) return "0";
      return std::to_string(answer.chosen);
    case PromptMode::SeveralChoices:
      break;
  }
  std::string flags;
  for (size_t i = 0; i < choices; ++i) {
    // Boxes the answer lacks count as clear, and the last blank stays: three choices with only the
    // first flag given yield "1 0 0 ".
    flags += i < answer.checked.size() && answer.checked[i] ? "1 " : "0 ";
  }
  return flags;
}

}  // namespace kestrix
