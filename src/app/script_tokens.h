#pragma once
// The editor's tokenizer of script lines: one line at a time, left to right, with the
// state an unclosed block or brace comment carries to the next line. Lines are 1251 text.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/settings.h"

namespace kestrix {

// The highlighter's attributes in their registration order; the settings file stores each
// under its name. The keyword groups follow the twelve token kinds.
enum class TokenAttribute : uint8_t {
  Assembler,
  Comment,
  Preprocessor,
  Identifier,
  ReservedWord,
  Number,
  Float,
  Hexadecimal,
  String,
  Character,
  Space,
  Symbol,
  RwTime,
  RwCharParam,
  RwLastObject,
  RwColorAndCord,
  RwFunction,
  RwMacros,
  RwMouse,
  RwKeyboard,
  RwFor,
  RwIf,
  RwSub,
  RwArray,
  RwScript,
  RwProc,
  RwWindows,
  RwMemory,
  RwMsg,
  RwWait,
  RwOther,
  RwGet,
  RwEndScript,
  RwPlugin,
};
inline constexpr size_t kTokenAttributeCount = 34;
inline constexpr size_t kKeywordGroupCount = 22;

// A colour value with this high byte names a system colour; the backgrounds use the
// system's window colour.
inline constexpr int kWindowColour = -16777211;
inline constexpr int kNavy = 8388608, kGreen = 32768, kBlack = 0;
enum StyleBits : int { kBold = 1, kItalic = 2, kUnderline = 4, kStrikeOut = 8 };

struct AttributeLook {
  int background = kWindowColour;
  int foreground = kBlack;
  int style = 0;
  bool operator==(const AttributeLook&) const = default;
};

const char* AttributeName(TokenAttribute attribute);
AttributeLook BuiltInLook(TokenAttribute attribute);

// The looks of all attributes: built in, replaced by the settings file's section where it
// names an attribute, and written back as that section.
class HighlighterLooks {
 public:
  HighlighterLooks();
  const AttributeLook& Look(TokenAttribute attribute) const {
    return looks_[static_cast<size_t>(attribute)];
  }
  void Read(const std::vector<HighlighterAttribute>& section);
  std::vector<HighlighterAttribute> Write() const;

 private:
  std::array<AttributeLook, kTokenAttributeCount> looks_;
};

// The keyword group of a word, ignoring case; none for a word that is no keyword.
std::optional<TokenAttribute> KeywordGroup(std::string_view word);
// The words of one keyword group (0 to 21), as listed.
const std::vector<std::string_view>& KeywordGroupWords(size_t group);

struct Token {
  int start = 0;
  int length = 0;
  TokenAttribute attribute = TokenAttribute::Symbol;
  bool operator==(const Token&) const = default;
};

// What a line leaves open for the next one.
enum class LineState : uint8_t { Normal, BlockComment, BraceComment, BracePreprocessor };

// Appends the tokens of `line` to `tokens` and returns the state left for the next line.
LineState TokenizeLine(std::string_view line, LineState state, std::vector<Token>& tokens);

}  // namespace kestrix
