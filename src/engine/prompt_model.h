#pragma once
// The prompt dialog without its widgets: what it shows, taken from the prompt's text and
// the target of the set line that opened it, and the text it answers with. The interface
// builds the dialog from a PromptModel and hands back a PromptAnswer.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestrix {

// The first character of the set target chooses the mode.
enum class PromptMode : char { Input = '$', OneChoice = '#', SeveralChoices = '%' };

// One row of a choice dialog: a check box or radio button, or (an item written with a
// leading "!") a line of text.
struct PromptEntry {
  std::string text;
  bool choice = true;
};

struct PromptModel {
  PromptMode mode = PromptMode::Input;
  // The label at the top: the prompt's text in input mode (line breaks as CR LF),
  // otherwise "Select value:" in the user's language or the text of a leading "!" item.
  std::string label;
  // The rows below the label in choice modes; empty in input mode.
  std::vector<PromptEntry> entries;

  size_t ChoiceCount() const;
};

// What the user left in the dialog when it closed (by Ok, Enter, a radio button or the
// timeout). Only the part of the model's mode counts.
struct PromptAnswer {
  std::string text;           // input mode: the edit box
  int32_t chosen = 0;         // one choice: the radio button's number from 1; 0 for none
  std::vector<bool> checked;  // several choices: the check boxes in order
};

// The dialog a runner asks for. A timeout above 0 closes it after that many seconds with
// what was chosen so far.
struct PromptRequest {
  std::string caption;
  PromptModel model;
  int32_t timeoutSeconds = 0;
};

// The dialog's fixed geometry, in pixels (the rest is the interface's choice).
inline constexpr int32_t kPromptLeft = 260;
inline constexpr int32_t kPromptTop = 219;
inline constexpr int32_t kPromptClientWidth = 201;
inline constexpr int32_t kPromptClientHeight = 61;
inline constexpr int32_t kPromptMargin = 8;
inline constexpr int32_t kPromptRowStep = 16;
inline constexpr int32_t kPromptEditHeight = 21;
inline constexpr int32_t kPromptOkWidth = 28;
inline constexpr int32_t kPromptOkHeight = 20;

// The edit box is 181 wide, or 36 narrower than a label of 217 pixels or more.
int32_t PromptEditWidth(int32_t labelWidth);

// "/n" and "\n" (slash or backslash followed by n) become CR LF; with barToo "|" as well.
std::string LineBreaksToCrLf(std::string_view text, bool barToo = false);

// The texts between a byte 0xA2 and the next byte 0xA1, in order.
std::vector<std::string> PromptItems(std::string_view text);

// The model for a prompt's text and the set target; the default label follows the
// message catalogue's language (Russian for the built-in texts and the Russian table).
PromptModel BuildPromptModel(std::string_view text, std::string_view target);

// An answer typed as one line: the text in input mode, the number of the choice for one
// choice (0 when it is no whole number), and 0 or 1 for every check box, separated by
// blanks, for several (anything but "1" leaves a box clear).
PromptAnswer PromptAnswerFromLine(const PromptModel& model, std::string_view line);

// The prompt's value: input mode the edit text; one choice the radio button's number
// ("0" for none or one out of range); several choices "0 " or "1 " for every check box.
std::string PromptResultText(const PromptModel& model, const PromptAnswer& answer);

}  // namespace kestrix
