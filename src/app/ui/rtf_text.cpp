// The plain text of a rich-text document: paragraphs become lines, escaped bytes and
// Unicode characters become 1251 text, and groups that hold no text (font and colour
// tables, style sheets, pictures, document information, "\*" destinations) are dropped.
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/ui/script_files.h"
#include "base/cp1251.h"

namespace kestrix::ui {

namespace {

// Compares whole words, so a control such as "headery" does not drop its group.
bool IsSkippedDestination(const std::string& word) {
  static const char* const kSkipped[] = {"fonttbl", "colortbl", "stylesheet", "info",     "pict",
                                         "header",  "footer",   "listtable",  "themedata"};
  for (const char* name : kSkipped) {
    if (word == name) return true;
  }
  return false;
}

// RTF writes codes above 32767 as negative 16-bit numbers: -4064 becomes 61472. The code is then
// built up as UTF-8 and converted; 1040, for example, gives the bytes D0 90.
std::string CodePointTo1251(long code) {
  if (code < 0) code += 65536;
  std::string utf8;
  if (code < 0x80) {
    utf8 += static_cast<char>(code);
  } else if (code < 0x800) {
    utf8 += static_cast<char>(0xC0 | (code >> 6));
    utf8 += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    utf8 += static_cast<char>(0xE0 | (code >> 12));
    utf8 += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    utf8 += static_cast<char>(0x80 | (code & 0x3F));
  }
  return Utf8ToCp1251(utf8);
}

// Reads the document once from front to back; the text is only referenced and must outlive the
// reader.
class RtfReader {
 public:
  explicit RtfReader(const std::string& rtf) : in_(rtf) {}

  std::string Run() {
    while (at_ < in_.size()) {
      char c = in_[at_++];
      if (c == '{') {
        // A new group starts with the state of the one around it, so groups nested in a dropped
        // one are dropped too. The closing brace brings the outer state back.
        skip_.push_back(Skipping());
      } else if (c == '}') {
        if (!skip_.empty()) skip_.pop_back();
      } else if (c == '\\') {
        // Raw line breaks in the source are not text; lines come from "par" and "line" alone.
        ControlSequence();
      } else if (c != '\r' && c != '\n') {
        Emit(std::string(1, c));
      }
    }
    return out_;
  }

 private:
  bool Skipping() const { return !skip_.empty() && skip_.back(); }
  void Emit(const std::string& text) {
    if (pendingSkip_ > 0) {
      --pendingSkip_;
      return;
    }
    if (!Skipping()) out_ += text;
  }

  void ControlSequence() {
    if (at_ >= in_.size()) return;
    char c = in_[at_];
    if (!std::isalpha(static_cast<unsigned char>(c))) {
      ++at_;
      ControlSymbol(c);
      return;
    }
    std::string word;
    while (at_ < in_.size() && std::isalpha(static_cast<unsigned char>(in_[at_])))
      word += in_[at_++];
    std::string number;
    if (at_ < in_.size() &&
        (in_[at_] == '-' || std::isdigit(static_cast<unsigned char>(in_[at_])))) {
      number += in_[at_++];
      while (at_ < in_.size() && std::isdigit(static_cast<unsigned char>(in_[at_])))
        number += in_[at_++];
    }
    // One space ends the control and is part of it; a second one is text.
    if (at_ < in_.size() && in_[at_] == ' ') ++at_;
    ControlWord(word, number);
  }

  void ControlSymbol(char c) {
    // Both digits must be present. "\'c0" becomes the byte C0, taken as 1251 without conversion.
    if (c == '\'' && at_ + 2 <= in_.size()) {
      char hex[3] = {in_[at_], in_[at_ + 1], 0};
      at_ += 2;
      Emit(std::string(1, static_cast<char>(std::strtol(hex, nullptr, 16))));
    } else if (c == '\\' || c == '{' || c == '}') {
      Emit(std::string(1, c));
    } else if (c == '~') {
      Emit(" ");
    } else if (c == '*' && !skip_.empty()) {
      // Marks the current group as dropped up to its closing brace.
      skip_.back() = true;
    }
  }

  // Words not listed here are ignored, so formatting goes and the text around it stays.
  void ControlWord(const std::string& word, const std::string& number) {
    if (IsSkippedDestination(word) && !skip_.empty()) {
      skip_.back() = true;
    } else if (word == "par" || word == "line") {
      if (!Skipping()) out_ += "\r\n";
    } else if (word == "tab") {
      Emit("\t");
    } else if (word == "uc") {
      unicodeSkip_ = std::atoi(number.c_str());
    } else if (word == "u") {
      Emit(CodePointTo1251(std::atol(number.c_str())));
      pendingSkip_ = unicodeSkip_;
    }
  }

  const std::string& in_;
  size_t at_ = 0;
  // One flag for each open group, true where text is dropped.
  std::vector<bool> skip_;
  std::string out_;
  int unicodeSkip_ = 1;
  int pendingSkip_ = 0;
};

}  // namespace

std::string RtfToPlainText(const std::string& rtf) {
  return RtfReader(rtf).Run();
}

}  // namespace kestrix::ui
