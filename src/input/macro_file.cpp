/*
 * Translates lists of journal events to and from the text of macro files, and reads and writes
 * those files. Saving formats the whole list first and then hands the text over to replace the
 * file; loading reads the whole file and parses it line by line. Both directions share one
 * constant table of message names and must agree on the field order: message, paramL, paramH,
 * time, hwnd. A message without a name travels as a decimal number, so it survives the round trip
 * too.
 */
#include "input/macro_file.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/cp1251.h"
#include "base/file_replace.h"
#include "base/numbers.h"

namespace kestrix {

using platform::JournalEvent;

namespace {

// One row of the table that both lookups search from the top. Names have to be upper-case and free
// of blanks, because a line is split at blanks and its first field is upper-cased before the
// comparison.
struct NamedMessage {
  std::string_view name;
  uint32_t message;
};

// Windows' standard message names with their numbers. Where two names share a number
// the first one is written; both are read.
// clang-format off
constexpr NamedMessage kMessageNames[] = {
    {"NULL", 0x0000}, {"CREATE", 0x0001}, {"DESTROY", 0x0002}, {"MOVE", 0x0003},
    {"SIZE", 0x0005}, {"ACTIVATE", 0x0006}, {"SETFOCUS", 0x0007}, {"KILLFOCUS", 0x0008},
    {"ENABLE", 0x000A}, {"SETREDRAW", 0x000B}, {"SETTEXT", 0x000C}, {"GETTEXT", 0x000D},
    {"GETTEXTLENGTH", 0x000E}, {"PAINT", 0x000F}, {"CLOSE", 0x0010},
    {"QUERYENDSESSION", 0x0011}, {"QUIT", 0x0012}, {"QUERYOPEN", 0x0013},
    {"ERASEBKGND", 0x0014}, {"SYSCOLORCHANGE", 0x0015}, {"ENDSESSION", 0x0016},
    {"SHOWWINDOW", 0x0018}, {"WININICHANGE", 0x001A}, {"DEVMODECHANGE", 0x001B},
    {"ACTIVATEAPP", 0x001C}, {"FONTCHANGE", 0x001D}, {"TIMECHANGE", 0x001E},
    {"CANCELMODE", 0x001F}, {"SETCURSOR", 0x0020}, {"MOUSEACTIVATE", 0x0021},
    {"CHILDACTIVATE", 0x0022}, {"QUEUESYNC", 0x0023}, {"GETMINMAXINFO", 0x0024},
    {"PAINTICON", 0x0026}, {"ICONERASEBKGND", 0x0027}, {"NEXTDLGCTL", 0x0028},
    {"SPOOLERSTATUS", 0x002A}, {"DRAWITEM", 0x002B}, {"MEASUREITEM", 0x002C},
    {"DELETEITEM", 0x002D}, {"VKEYTOITEM", 0x002E}, {"CHARTOITEM", 0x002F},
    {"SETFONT", 0x0030}, {"GETFONT", 0x0031}, {"SETHOTKEY", 0x0032}, {"GETHOTKEY", 0x0033},
    {"QUERYDRAGICON", 0x0037}, {"COMPAREITEM", 0x0039}, {"GETOBJECT", 0x003D},
    {"COMPACTING", 0x0041}, {"COMMNOTIFY", 0x0044}, {"WINDOWPOSCHANGING", 0x0046},
    {"WINDOWPOSCHANGED", 0x0047}, {"POWER", 0x0048}, {"COPYDATA", 0x004A},
    {"CANCELJOURNAL", 0x004B}, {"NOTIFY", 0x004E}, {"INPUTLANGCHANGEREQUEST", 0x0050},
    {"INPUTLANGCHANGE", 0x0051}, {"TCARD", 0x0052}, {"HELP", 0x0053},
    {"USERCHANGED", 0x0054}, {"NOTIFYFORMAT", 0x0055}, {"CONTEXTMENU", 0x007B},
    {"STYLECHANGING", 0x007C}, {"STYLECHANGED", 0x007D}, {"DISPLAYCHANGE", 0x007E},
    {"GETICON", 0x007F}, {"SETICON", 0x0080}, {"NCCREATE", 0x0081}, {"NCDESTROY", 0x0082},
    {"NCCALCSIZE", 0x0083}, {"NCHITTEST", 0x0084}, {"NCPAINT", 0x0085},
    {"NCACTIVATE", 0x0086}, {"GETDLGCODE", 0x0087}, {"SYNCPAINT", 0x0088},
    {"NCMOUSEMOVE", 0x00A0}, {"NCLBUTTONDOWN", 0x00A1}, {"NCLBUTTONUP", 0x00A2},
    {"NCLBUTTONDBLCLK", 0x00A3}, {"NCRBUTTONDOWN", 0x00A4}, {"NCRBUTTONUP", 0x00A5},
    {"NCRBUTTONDBLCLK", 0x00A6}, {"NCMBUTTONDOWN", 0x00A7}, {"NCMBUTTONUP", 0x00A8},
    {"NCMBUTTONDBLCLK", 0x00A9}, {"KEYDOWN", 0x0100}, {"KEYUP", 0x0101}, {"CHAR", 0x0102},
    {"DEADCHAR", 0x0103}, {"SYSKEYDOWN", 0x0104}, {"SYSKEYUP", 0x0105},
    {"SYSCHAR", 0x0106}, {"SYSDEADCHAR", 0x0107}, {"KEYLAST", 0x0108},
    {"IME_STARTCOMPOSITION", 0x010D}, {"IME_ENDCOMPOSITION", 0x010E},
    {"IME_COMPOSITION", 0x010F}, {"INITDIALOG", 0x0110}, {"COMMAND", 0x0111},
    {"SYSCOMMAND", 0x0112}, {"TIMER", 0x0113}, {"HSCROLL", 0x0114}, {"VSCROLL", 0x0115},
    {"INITMENU", 0x0116}, {"INITMENUPOPUP", 0x0117}, {"MENUSELECT", 0x011F},
    {"MENUCHAR", 0x0120}, {"ENTERIDLE", 0x0121}, {"MENURBUTTONUP", 0x0122},
    {"MENUDRAG", 0x0123}, {"MENUGETOBJECT", 0x0124}, {"UNINITMENUPOPUP", 0x0125},
    {"MENUCOMMAND", 0x0126}, {"CTLCOLORMSGBOX", 0x0132}, {"CTLCOLOREDIT", 0x0133},
    {"CTLCOLORLISTBOX", 0x0134}, {"CTLCOLORBTN", 0x0135}, {"CTLCOLORDLG", 0x0136},
    {"CTLCOLORSCROLLBAR", 0x0137}, {"CTLCOLORSTATIC", 0x0138}, {"MOUSEMOVE", 0x0200},
    {"LBUTTONDOWN", 0x0201}, {"LBUTTONUP", 0x0202}, {"LBUTTONDBLCLK", 0x0203},
    {"RBUTTONDOWN", 0x0204}, {"RBUTTONUP", 0x0205}, {"RBUTTONDBLCLK", 0x0206},
    {"MBUTTONDOWN", 0x0207}, {"MBUTTONUP", 0x0208}, {"MBUTTONDBLCLK", 0x0209},
    {"MOUSEWHEEL", 0x020A}, {"PARENTNOTIFY", 0x0210}, {"ENTERMENULOOP", 0x0211},
    {"EXITMENULOOP", 0x0212}, {"NEXTMENU", 0x0213}, {"SIZING", 0x0214},
    {"CAPTURECHANGED", 0x0215}, {"MOVING", 0x0216}, {"POWERBROADCAST", 0x0218},
    {"DEVICECHANGE", 0x0219}, {"MDICREATE", 0x0220}, {"MDIDESTROY", 0x0221},
    {"MDIACTIVATE", 0x0222}, {"MDIRESTORE", 0x0223}, {"MDINEXT", 0x0224},
    {"MDIMAXIMIZE", 0x0225}, {"MDITILE", 0x0226}, {"MDICASCADE", 0x0227},
    {"MDIICONARRANGE", 0x0228}, {"MDIGETACTIVE", 0x0229}, {"MDISETMENU", 0x0230},
    {"ENTERSIZEMOVE", 0x0231}, {"EXITSIZEMOVE", 0x0232}, {"DROPFILES", 0x0233},
    {"MDIREFRESHMENU", 0x0234}, {"IME_SETCONTEXT", 0x0281}, {"IME_NOTIFY", 0x0282},
    {"IME_CONTROL", 0x0283}, {"IME_COMPOSITIONFULL", 0x0284}, {"IME_SELECT", 0x0285},
    {"IME_CHAR", 0x0286}, {"IME_KEYDOWN", 0x0290}, {"IME_KEYUP", 0x0291},
    {"MOUSEHOVER", 0x02A1}, {"MOUSELEAVE", 0x02A3}, {"CUT", 0x0300}, {"COPY", 0x0301},
    {"PASTE", 0x0302}, {"CLEAR", 0x0303}, {"UNDO", 0x0304}, {"RENDERFORMAT", 0x0305},
    {"RENDERALLFORMATS", 0x0306}, {"DESTROYCLIPBOARD", 0x0307}, {"DRAWCLIPBOARD", 0x0308},
    {"PAINTCLIPBOARD", 0x0309}, {"VSCROLLCLIPBOARD", 0x030A}, {"SIZECLIPBOARD", 0x030B},
    {"ASKCBFORMATNAME", 0x030C}, {"CHANGECBCHAIN", 0x030D}, {"HSCROLLCLIPBOARD", 0x030E},
    {"QUERYNEWPALETTE", 0x030F}, {"PALETTEISCHANGING", 0x0310}, {"PALETTECHANGED", 0x0311},
    {"HOTKEY", 0x0312}, {"PRINT", 0x0317}, {"PRINTCLIENT", 0x0318},
    {"HANDHELDFIRST", 0x0358}, {"HANDHELDLAST", 0x035F}, {"AFXFIRST", 0x0360},
    {"AFXLAST", 0x037F}, {"PENWINFIRST", 0x0380}, {"PENWINLAST", 0x038F},
    {"USER", 0x0400}, {"APP", 0x8000},
    // Aliases: read, never written.
    {"KEYFIRST", 0x0100}, {"MOUSEFIRST", 0x0200}, {"SETTINGCHANGE", 0x001A},
    {"IME_KEYLAST", 0x010F}, {"MOUSELAST", 0x020A},
};
// clang-format on

// A decimal field; anything else reads as 0. Negative numbers wrap into 32 bits.
uint32_t Field(std::string_view text) {
  if (text.empty()) return 0;
  size_t digits = text[0] == '-' || text[0] == '+' ? 1 : 0;
  if (digits == text.size()) return 0;
  // Only digits after one optional sign go on to ParseInt64, so "0x10" and "12a" read as 0
  // whatever else that function accepts.
  for (size_t i = digits; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return 0;
  }
  // Parsing in 64 bits lets the whole unsigned 32-bit range through, such as 4294967295. The cast
  // then keeps the low 32 bits: "-1" gives 4294967295 and "4294967297" gives 1.
  std::optional<int64_t> value = ParseInt64(text);
  return value ? static_cast<uint32_t>(*value) : 0;
}

// Every blank ends a field, so two in a row leave an empty one between them: "KEYDOWN  5" gives
// "KEYDOWN", "" and "5", and the 5 lands in paramH. There is at least one field, even for an empty
// line. The fields are views into the line and must not outlive its text.
std::vector<std::string_view> SplitAtBlanks(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t begin = 0;
  for (size_t blank; (blank = line.find(' ', begin)) != std::string_view::npos; begin = blank + 1) {
    fields.push_back(line.substr(begin, blank - begin));
  }
  fields.push_back(line.substr(begin));
  return fields;
}

JournalEvent ParseLine(std::string_view line) {
  std::vector<std::string_view> f = SplitAtBlanks(line);
  // Missing fields read as empty text, which Field turns into 0; fields after the fifth are
  // ignored.
  auto at = [&](size_t i) { return i < f.size() ? f[i] : std::string_view(); };
  JournalEvent e;
  // The name is tried before the number, in either letter case: "keydown 65 30 100 0" gives
  // message 256, paramL 65, paramH 30, time 100 and hwnd 0. A first field that is neither, such as
  // "WM_KEYDOWN", ends as message 0.
  std::optional<uint32_t> named = MessageOfName(Upper1251(at(0)));
  e.message = named ? *named : Field(at(0));
  e.paramL = Field(at(1));
  e.paramH = Field(at(2));
  e.time = Field(at(3));
  e.hwnd = Field(at(4));
  return e;
}

// Going through a char8_t string makes the path class take the bytes as UTF-8; a plain std::string
// would be read in the platform's own narrow encoding, and Cyrillic names could come out wrong.
std::filesystem::path PathOf(const std::string& path1251) {
  std::string utf8 = Cp1251ToUtf8(path1251);
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace

// The first match wins, so the aliases must stay at the end of the table: 0x0100 has to give
// "KEYDOWN", not "KEYFIRST". The view points at a string literal and stays valid for the whole
// run.
std::optional<std::string_view> MessageName(uint32_t message) {
  for (const NamedMessage& m : kMessageNames) {
    if (m.message == message) return m.name;
  }
  return std::nullopt;
}

// The comparison is exact, so the caller has to upper-case the name first.
std::optional<uint32_t> MessageOfName(std::string_view upperName) {
  for (const NamedMessage& m : kMessageNames) {
    if (m.name == upperName) return m.message;
  }
  return std::nullopt;
}

std::string FormatMacro(const std::vector<JournalEvent>& events) {
  std::string text;
  for (const JournalEvent& e : events) {
    std::optional<std::string_view> name = MessageName(e.message);
    text += name ? std::string(*name) : std::to_string(e.message);
    // The order here must match the one ParseLine reads. All values are written as unsigned
    // decimals, so a key-down may become "KEYDOWN 65 30 100 0".
    for (uint32_t field : {e.paramL, e.paramH, e.time, e.hwnd}) text += " " + std::to_string(field);
    text += "\r\n";
  }
  return text;
}

std::vector<JournalEvent> ParseMacro(std::string_view text) {
  std::vector<JournalEvent> events;
  size_t begin = 0;
  while (begin < text.size()) {
    size_t end = text.find('\n', begin);
    // A last line without a line feed still counts; begin then moves past the end of the text and
    // the loop stops.
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(begin, end - begin);
    // One CR is dropped, so files with CR LF and with bare LF both read, and a line holding just a
    // CR counts as empty.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) events.push_back(ParseLine(line));
    begin = end + 1;
  }
  return events;
}

std::optional<std::vector<JournalEvent>> LoadMacroFile(const std::string& path) {
  // Binary mode hands the bytes over as stored, without the line-end translation of text mode on
  // Windows; ParseMacro deals with the CR itself.
  std::ifstream in(PathOf(path), std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  // An empty file gives an empty list, which callers can tell from the missing result of a file
  // that could not be opened. The events hold numbers and no views, so the temporary text may go
  // away after the call.
  return ParseMacro(text.str());
}

// Replaced whole through a temporary file of its own, so a failed write leaves the old
// file, and two saves at once never share one temporary file.
bool SaveMacroFile(const std::string& path, const std::vector<JournalEvent>& events) {
  // The text is complete before the replacement begins, and any outcome other than Written is
  // reported as false.
  return ReplaceFileAtomically(PathOf(path), FormatMacro(events)) == ReplaceOutcome::Written;
}

}  // namespace kestrix
