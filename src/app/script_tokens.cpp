/*
 * Splits script lines into coloured tokens and keeps the look of each token kind. TokenizeLine
 * runs a LineReader over one line, which first finishes a comment left open by the line before and
 * then reads token after token until the line ends. Words are looked up in a keyword table built
 * from the groups listed here. HighlighterLooks starts from the built-in looks and exchanges them
 * with the settings by attribute name. The name list, the group list and the enum are tied
 * together by position, so they have to change together.
 */
#include "app/script_tokens.h"

#include <algorithm>
#include <unordered_map>

#include "engine/scanning.h"

namespace kestrix {

namespace {

// Indexed by the value of TokenAttribute, so the order must be that of the enum. HighlighterLooks
// matches these texts exactly when reading the settings section, so a renamed entry would no
// longer find its saved look.
constexpr std::array<const char*, kTokenAttributeCount> kNames = {
    "Assembler", "Comment",      "Preprocessor",  "Identifier",      "Reserved Word", "Number",
    "Float",     "Hexadecimal",  "String",        "Character",       "Space",         "Symbol",
    "RW Time",   "RW CharParam", "RW LastObject", "RW ColorAndCord", "RW Function",   "RW Macros",
    "RW Mouse",  "RW Keyboard",  "RW For",        "RW If",           "RW Sub",        "RW Array",
    "RW Script", "RW Proc",      "RW Windows",    "RW Memory",       "RW Msg",        "RW Wait",
    "RW Other",  "RW Get",       "RW EndScript",  "RW Plugin"};

// The place of a group decides its attribute: group g belongs to kFirstGroup + g. The loop words
// are group 8, which gives 12 + 8 = 20, RwFor. A group inserted in the middle would shift the
// attributes of those after it.
const std::array<std::vector<std::string_view>, kKeywordGroupCount> kGroups = {{
    {"day", "hour", "min", "month", "sec", "timer", "timer1", "timer2", "timer3", "timer4", "year"},
    {"armor",        "arun",      "chardir",      "charposx",
     "charposy",     "charposz",  "coldresist",   "criminalactions",
     "damage",       "damagemax", "dex",          "enerresist",
     "fireresist",   "followers", "followersmax", "fontcolor",
     "gold",         "hidden",    "hits",         "hitsmax",
     "int",          "lastmsg",   "luck",         "mana",
     "manamax",      "name",      "pathfinding",  "poisresist",
     "psysresist",   "shownames", "skills",       "spellname",
     "stam",         "stammax",   "str",          "target",
     "transparency", "war",       "wght",         "wghtmax"},
    {"lastliftedid", "lastobjectid", "lastobjecttype", "lastskill", "lastspell", "laststatictype",
     "lasttargetid", "lasttargetkind", "lasttargetx", "lasttargety", "lasttargetz"},
    {"claqua",        "clblack",      "clblue",       "cldkgray",     "clfuchsia",  "clgray",
     "clgreen",       "clickoffsetx", "clickoffsety", "cllime",       "clltgray",   "clmaroon",
     "clnavy",        "clolive",      "clpurple",     "clred",        "clsilver",   "clteal",
     "clwhite",       "clyellow",     "colortoblue",  "colortogreen", "colortored", "colortorgb",
     "defcolor",      "defx",         "defxabs",      "defy",         "defyabs",    "delimiter",
     "desktopheight", "desktopwidth", "findoffsetx",  "findoffsety",  "monitor",    "monitorheight",
     "monitorwidth",  "screenheight", "screenwidth"},
    {"abs",
     "arccos",
     "arcsin",
     "arctan",
     "ceil",
     "chartohex",
     "chartohexf",
     "chr",
     "cos",
     "dayofweek",
     "dec2hex",
     "degtorad",
     "div",
     "eval",
     "exp",
     "findcolor",
     "findimage",
     "floor",
     "frac",
     "hex2dec",
     "is_real",
     "is_string",
     "lengthdir_x",
     "lengthdir_y",
     "ln",
     "ltrim",
     "maxx",
     "mean",
     "minx",
     "mod",
     "ord",
     "pi",
     "point_direction",
     "point_distance",
     "power",
     "prompt",
     "radtodeg",
     "random",
     "round",
     "rtrim",
     "sin",
     "size",
     "sqrt",
     "string_count",
     "string_digits",
     "string_letters",
     "string_lower",
     "string_replace",
     "string_upper",
     "tan",
     "trim",
     "trunc",
     "windowfromcursor",
     "windowfrompoint"},
    {"macro_load", "macro_play", "macro_send"},
    {"double_kleft",  "double_kmiddle", "double_kright", "double_left",  "double_middle",
     "double_pleft",  "double_pmiddle", "double_pright", "double_right", "drag",
     "kleft",         "kleft_down",     "kleft_up",      "kmiddle",      "kmiddle_down",
     "kmiddle_up",    "kright",         "kright_down",   "kright_up",    "kwheel_down",
     "kwheel_up",     "left",           "left_down",     "left_up",      "middle",
     "middle_down",   "middle_up",      "mouse_pos",     "mousepos_x",   "mousepos_y",
     "mouseposabs_x", "mouseposabs_y",  "move",          "pleft",        "pleft_down",
     "pleft_up",      "pmiddle",        "pmiddle_down",  "pmiddle_up",   "pright",
     "pright_down",   "pright_up",      "pwheel_down",   "pwheel_up",    "right",
     "right_down",    "right_up",       "wheel_down",    "wheel_up"},
    {"getlayout", "post", "post_down", "post_up", "say", "send", "send217", "send217_down",
     "send217_up", "send_down", "send_up", "sendex", "sendex_down", "sendex_up", "setlayout"},
    {"break", "continue", "end_for", "end_repeat", "end_while", "for", "repeat", "while",
     "while_not"},
    {"case", "else", "end_if", "end_switch", "if", "if_not", "switch"},
    {"call", "end_proc", "gosub", "goto", "proc", "return"},
    {"init_arr", "load_array", "save_array"},
    {"active_script", "current_script", "load_script", "pause_script", "priority", "resume_script",
     "scripts", "start_script", "stop_script"},
    {"dir", "dircreate", "dirremove", "errorlevel", "exec", "execandwait", "filecopy", "filedelete",
     "fileexists", "filegetattr", "filegetdate", "filerename", "filesetattr", "filesetdate",
     "terminate"},
    {"findwindow", "getselectedtext", "getwindow", "getwindowtext", "setselectedtext",
     "setwindowtext", "showwindow", "windowhandle", "windowpos", "workwindow", "workwindowpid"},
    {"absoluteaddress2relative", "arrayaddress", "moduleaddress", "readmem",
     "relativeaddress2absolute", "writemem"},
    {"alarm", "flash", "hint", "log", "logging", "msg"},
    {"emptylinedelay", "linedelay", "mouseclickdelay", "sendexdelay", "wait", "waitfortarget"},
    {"EasyUO",
     "clipboard",
     "color",
     "copy",
     "delete",
     "exefilename",
     "homepath",
     "hotkeypause",
     "hotkeystart",
     "indexof",
     "injection",
     "insert",
     "number",
     "posex",
     "printscreen",
     "regexp",
     "showscriptprocessing",
     "showtimervar",
     "stopscrunknowncommand",
     "word"},
    {"get", "set"},
    {"end_script", "exit"},
    {"pluginload", "pluginreload", "pluginunload"},
}};

constexpr size_t kFirstGroup = static_cast<size_t>(TokenAttribute::RwTime);

char LowerLatin(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
bool IsLatin(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsWordChar(char c) {
  return IsLatin(c) || IsDigit(c) || c == '_';
}
bool IsHexLetter(char c) {
  return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool IsVariableChar(char c) {
  return IsLatin(c) || IsDigit(c) || c == '.';
}
// Takes the control characters 1 to 31 as blanks too, except for line feed and carriage return.
// Those two and the zero character end up as one-character symbols in ReadToken.
bool IsSpace(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 1 && u <= 32 && u != 10 && u != 13;
}

// Lowers A to Z and leaves other bytes of the 1251 text alone, so the result does not depend on
// the locale.
std::string Lower(std::string_view word) {
  std::string lower(word);
  std::transform(lower.begin(), lower.end(), lower.begin(), LowerLatin);
  return lower;
}

// Built on the first call and kept until the program ends. The keys are lowered, so "EasyUO" is
// found as "easyuo". Were a word listed in two groups, emplace would keep the earlier group.
const std::unordered_map<std::string, TokenAttribute>& KeywordTable() {
  static const auto* table = [] {
    auto* words = new std::unordered_map<std::string, TokenAttribute>;
    for (size_t g = 0; g < kGroups.size(); ++g) {
      for (std::string_view word : kGroups[g]) {
        words->emplace(Lower(word), static_cast<TokenAttribute>(kFirstGroup + g));
      }
    }
    return words;
  }();
  return *table;
}

// Reads one line; `pos` moves over each token as it is added.
class LineReader {
 public:
  // Both the line and the token list are borrowed, so a reader must not outlive the call that made
  // it.
  LineReader(std::string_view line, std::vector<Token>& tokens) : line_(line), tokens_(tokens) {}

  // ReadToken must move pos_ forward on each call or this loop would not end. A state other than
  // Normal stops it at once, which is right because an unclosed comment has already taken the rest
  // of the line.
  LineState Read(LineState state) {
    state = ContinueOpen(state);
    while (state == LineState::Normal && pos_ < line_.size()) state = ReadToken();
    return state;
  }

 private:
  // The zero character past the end lets the callers look one character ahead without checking the
  // length.
  char At(size_t i) const { return i < line_.size() ? line_[i] : '\0'; }

  // Each token starts where the last one ended, so the tokens of a line cover it without gaps or
  // overlaps. Positions count from the start of the line, even if the list already holds tokens of
  // earlier lines.
  void Add(size_t end, TokenAttribute attribute) {
    end = std::min(end, line_.size());
    tokens_.push_back({static_cast<int>(pos_), static_cast<int>(end - pos_), attribute});
    pos_ = end;
  }

  // A comment carried over from the line before: it ends on this line or takes all of it.
  LineState ContinueOpen(LineState state) {
    // An empty line gets no token but passes an open comment on to the next line.
    if (state == LineState::Normal || line_.empty()) return state;
    if (state == LineState::BlockComment) {
      size_t closer = BlockCommentCloser(line_);
      if (closer == std::string_view::npos)
        return Add(line_.size(), TokenAttribute::Comment), state;
      // The token runs two characters past the position found, so the closing pair is coloured as
      // part of the comment. What follows on the line is read normally.
      Add(closer + 2, TokenAttribute::Comment);
      return LineState::Normal;
    }
    return ReadBrace(state == LineState::BracePreprocessor ? TokenAttribute::Preprocessor
                                                           : TokenAttribute::Comment);
  }

  // The first closing brace ends the comment, as braces do not nest: in "{ a { b } c" the token
  // has 9 characters and " c" is read as usual. Without a closing brace, the returned state
  // remembers which of the two kinds was open, so that the next line goes on in the same look.
  LineState ReadBrace(TokenAttribute attribute) {
    size_t close = line_.find('}', pos_);
    if (close == std::string_view::npos) {
      Add(line_.size(), attribute);
      return attribute == TokenAttribute::Preprocessor ? LineState::BracePreprocessor
                                                       : LineState::BraceComment;
    }
    Add(close + 1, attribute);
    return LineState::Normal;
  }

  // Returns `from` itself when nothing matches, so a lone "#" or "$" still makes a token of one
  // character.
  size_t RunEnd(size_t from, bool (*member)(char)) const {
    while (from < line_.size() && member(line_[from])) ++from;
    return from;
  }

  // A number may hold a point or hex letters, and whichever comes first shuts out the other:
  // "1.5a" ends after "1.5" and "1a.5" after "1a". Two points in a row end it as well, so "1..5"
  // gives the number 1, the symbol ".." and the number 5.
  size_t NumberEnd() const {
    bool point = false, hexLetter = false;
    size_t i = pos_ + 1;
    for (; i < line_.size(); ++i) {
      const char c = line_[i];
      if (IsDigit(c)) continue;
      if (c == '.') {
        if (At(i + 1) == '.' || hexLetter) break;
        point = true;
      } else if (IsHexLetter(c)) {
        if (point) break;
        hexLetter = true;
      } else {
        break;
      }
    }
    return i;
  }

  // A doubled quote belongs to the text: 'it''s' is one token of 7 characters, since the scan
  // jumps from index 3 to 5 and ends at the quote at 6. An unclosed string stops at the end of the
  // line and leaves nothing open for the next.
  size_t StringEnd() const {
    size_t i = pos_ + 1;
    while (i < line_.size()) {
      if (line_[i] != '\'') {
        ++i;
      } else if (At(i + 1) == '\'') {
        i += 2;
      } else {
        return i + 1;
      }
    }
    return i;
  }

  // The whole run of letters, digits and underscores is looked up at once, so "timer1" is a
  // keyword while a longer word that merely begins with one stays an identifier.
  void ReadWord() {
    const size_t end = RunEnd(pos_, IsWordChar);
    auto group = KeywordGroup(line_.substr(pos_, end - pos_));
    Add(end, group.value_or(TokenAttribute::Identifier));
  }

  // A symbol of two characters when the next one is among `seconds`, else of one.
  void ReadSymbol(std::string_view seconds) {
    const char next = At(pos_ + 1);
    const bool pair = next != '\0' && seconds.find(next) != std::string_view::npos;
    Add(pos_ + (pair ? 2 : 1), TokenAttribute::Symbol);
  }

  // Adds one token, or a blank run, starting at pos_. The tests for blanks, letters and digits
  // come first, so the switch sees only the remaining characters. Cyrillic letters are not in
  // IsLatin and reach the default case, one symbol for each byte.
  LineState ReadToken() {
    const char c = line_[pos_];
    if (IsSpace(c)) return Add(RunEnd(pos_, IsSpace), TokenAttribute::Space), LineState::Normal;
    if (IsLatin(c) || c == '_') return ReadWord(), LineState::Normal;
    if (IsDigit(c)) return Add(NumberEnd(), TokenAttribute::Number), LineState::Normal;
    switch (c) {
      case '#':
        Add(RunEnd(pos_ + 1, IsVariableChar), TokenAttribute::Character);
        break;
      // The characters after the sign are not checked as hex digits: letters up to z and points
      // are taken into the token too.
      case '$':
        Add(RunEnd(pos_ + 1, IsVariableChar), TokenAttribute::Hexadecimal);
        break;
      case '\'':
        Add(StringEnd(), TokenAttribute::String);
        break;
      case '{':
        return ReadBrace(At(pos_ + 1) == '$' ? TokenAttribute::Preprocessor
                                             : TokenAttribute::Comment);
      case '(':
        // OpensBlockComment gets the line from its start through this pair, so what stands before
        // the pair can count. If it declines, the bracket becomes a symbol and the star is read
        // next. If it agrees, the rest of the line is comment and the closer is sought from the
        // next line on.
        if (At(pos_ + 1) == '*' && OpensBlockComment(line_.substr(0, pos_ + 2))) {
          Add(line_.size(), TokenAttribute::Comment);
          return LineState::BlockComment;
        }
        ReadSymbol(".");
        break;
      case '/':
        if (At(pos_ + 1) == '/') {
          Add(line_.size(), TokenAttribute::Comment);
        } else {
          Add(pos_ + 1, TokenAttribute::Symbol);
        }
        break;
      case ':':
      case '>':
        ReadSymbol("=");
        break;
      case '<':
        ReadSymbol("=>");
        break;
      case '.':
        // Pairs a point with a closing bracket or a second point, giving ".)" or ".."; any other
        // point stands alone.
        ReadSymbol(").");
        break;
      case '@':
        ReadSymbol("@");
        break;
      default:
        Add(pos_ + 1, TokenAttribute::Symbol);
        break;
    }
    return LineState::Normal;
  }

  std::string_view line_;
  std::vector<Token>& tokens_;
  size_t pos_ = 0;
};

}  // namespace

const char* AttributeName(TokenAttribute attribute) {
  return kNames[static_cast<size_t>(attribute)];
}

// Attributes not named in the switch split in two: keyword groups, from kFirstGroup up, become
// bold, and the rest, such as identifiers and blanks, keep the plain default look.
AttributeLook BuiltInLook(TokenAttribute attribute) {
  using A = TokenAttribute;
  switch (attribute) {
    case A::Comment:
      return {kWindowColour, kNavy, kItalic};
    case A::Preprocessor:
      return {kWindowColour, kGreen, kItalic};
    case A::ReservedWord:
      return {kWindowColour, kBlack, kBold};
    case A::Number:
    case A::Float:
    case A::Hexadecimal:
    case A::String:
    case A::Character:
      return {kWindowColour, kNavy, 0};
    default:
      break;
  }
  if (static_cast<size_t>(attribute) >= kFirstGroup) return {kWindowColour, kBlack, kBold};
  return {};
}

HighlighterLooks::HighlighterLooks() {
  for (size_t i = 0; i < kTokenAttributeCount; ++i) {
    looks_[i] = BuiltInLook(static_cast<TokenAttribute>(i));
  }
}

// Unknown names are skipped and attributes that the section does not name keep the look they have.
// If a name occurs twice, the later entry wins.
void HighlighterLooks::Read(const std::vector<HighlighterAttribute>& section) {
  for (const HighlighterAttribute& entry : section) {
    auto named = std::find(kNames.begin(), kNames.end(), std::string_view(entry.name));
    if (named == kNames.end()) continue;
    looks_[static_cast<size_t>(named - kNames.begin())] = {entry.background, entry.foreground,
                                                           entry.style};
  }
}

// Writes every attribute in enum order, changed or not, so reading the section back restores all
// looks.
std::vector<HighlighterAttribute> HighlighterLooks::Write() const {
  std::vector<HighlighterAttribute> section;
  for (size_t i = 0; i < kTokenAttributeCount; ++i) {
    section.push_back({kNames[i], looks_[i].background, looks_[i].foreground, looks_[i].style});
  }
  return section;
}

std::optional<TokenAttribute> KeywordGroup(std::string_view word) {
  if (word.empty()) return std::nullopt;
  const auto& table = KeywordTable();
  auto found = table.find(Lower(word));
  if (found == table.end()) return std::nullopt;
  return found->second;
}

// Takes the group's index from 0, not its attribute value. An index of 22 or more makes at() throw
// std::out_of_range.
const std::vector<std::string_view>& KeywordGroupWords(size_t group) {
  return kGroups.at(group);
}

// Lines have to be passed in order, each with the state returned for the one before. When an edit
// changes the state a line returns, the tokens of the following line may change as well.
LineState TokenizeLine(std::string_view line, LineState state, std::vector<Token>& tokens) {
  return LineReader(line, tokens).Read(state);
}

}  // namespace kestrix
