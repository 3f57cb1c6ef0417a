/*
 * Turns the JSON text of a simulated desktop into a Scenario, or into a message naming the first
 * key at fault. ParseScenario parses the text and hands it to ReadScenario, which passes the top
 * object to one reader per section; each reader wraps JSON objects in Obj, so that a value travels
 * with its path. Broken rules end in Fail, whose LoadError unwinds to ParseScenario, so readers
 * never return half-checked data. Links between windows are checked last, because a window may
 * name one that stands later in the array. LoadScenarioFile adds the file reading and the folder
 * for relative pictures.
 */
#include "platform/sim/scenario.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>

#include "base/cp1251.h"
#include "platform/picture/picture_files.h"
#include "platform/sim/keyboard.h"
#include "platform/sim/utf8_path.h"

namespace kestrix::sim {
namespace {

using nlohmann::json;
using platform::Hwnd;
using platform::Rect;

constexpr int64_t kMaxScreenSide = 16384;
constexpr int64_t kMaxColor = 0xFFFFFF;
constexpr int64_t kI32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kU32Max = std::numeric_limits<uint32_t>::max();

// Thrown inside the loader only; ParseScenario turns it into an error result.
struct LoadError {
  std::string message;
};

// An empty where stands for the document itself, and the message then carries no "path: " prefix.
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
  throw LoadError{where.empty() ? what : where + ": " + what};
}

std::string Indexed(const std::string& path, size_t i) {
  return path + "[" + std::to_string(i) + "]";
}

// The parser stores numbers written without a minus as unsigned, so that kind is tested first:
// 9223372036854775808 is reported as too large instead of wrapping to a negative. Fractions fail,
// and so does 1.0, which the parser stores as floating point.
int64_t SignedOf(const json& v, const std::string& where) {
  if (v.is_number_unsigned()) {
    uint64_t u = v.get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) Fail(where, "too large");
    return static_cast<int64_t>(u);
  }
  if (!v.is_number_integer()) Fail(where, "must be a whole number");
  return v.get<int64_t>();
}

// Both bounds are inclusive. Callers that narrow the result rely on min and max fitting the target
// type.
int64_t RangedOf(const json& v, const std::string& where, int64_t min, int64_t max) {
  int64_t n = SignedOf(v, where);
  if (n < min || n > max) {
    Fail(where,
         std::to_string(n) + " is outside " + std::to_string(min) + " to " + std::to_string(max));
  }
  return n;
}

// A number that is an integer but not stored as unsigned was written with a minus sign, hence the
// separate message for it.
uint64_t UnsignedOf(const json& v, const std::string& where) {
  if (v.is_number_unsigned()) return v.get<uint64_t>();
  if (v.is_number_integer()) Fail(where, "must not be negative");
  Fail(where, "must be a whole number");
}

// Returns its argument, so the readers can call it inside a loop condition: the type is checked
// before the first element is touched, and an empty array simply yields no elements.
const json& ArrayOf(const json& v, const std::string& where) {
  if (!v.is_array()) Fail(where, "must be an array");
  return v;
}

// The numbers of a fixed-length array such as [left, top, right, bottom].
std::vector<int64_t> TupleOf(const json& v, const std::string& where, size_t n, const char* shape) {
  if (!v.is_array() || v.size() != n) Fail(where, std::string("must be an array ") + shape);
  std::vector<int64_t> out;
  // Elements are only checked to be whole numbers here; their ranges are left to CoordOf, ColorOf
  // or RangedOf, which know what each position means.
  for (size_t i = 0; i < n; ++i) out.push_back(SignedOf(v[i], Indexed(where, i)));
  return out;
}

// The limit itself is allowed on both sides, so the cast to 32 bits cannot lose anything.
int32_t CoordOf(int64_t n, const std::string& where) {
  if (n < -kMaxCoordinate || n > kMaxCoordinate) {
    Fail(where, "coordinate " + std::to_string(n) + " is beyond " + std::to_string(kMaxCoordinate));
  }
  return static_cast<int32_t>(n);
}

// Uses the first four numbers and ignores the rest, which lets ReadBoxes pass its five-number
// tuple unchanged. Equal edges are accepted and give an empty rectangle.
Rect RectOf(const std::vector<int64_t>& n, const std::string& where) {
  Rect r{CoordOf(n[0], where), CoordOf(n[1], where), CoordOf(n[2], where), CoordOf(n[3], where)};
  if (r.right < r.left) Fail(where, "right is less than left");
  if (r.bottom < r.top) Fail(where, "bottom is less than top");
  return r;
}

uint32_t ColorOf(int64_t n, const std::string& where) {
  if (n < 0 || n > kMaxColor)
    Fail(where, "colour " + std::to_string(n) + " is outside 0 to 16777215");
  return static_cast<uint32_t>(n);
}

// One JSON object and its place in the scenario, for messages such as
// "windows[2].rect: right is less than left". Absent keys and null keep the default.
class Obj {
 public:
  Obj(const json& j, std::string path) : j_(j), path_(std::move(path)) {
    // path has been moved from by now, so the message must use path_.
    if (!j.is_object()) Fail(path_, "must be an object");
  }
  const std::string& path() const { return path_; }
  // At the top level the path is empty and the key stands alone: "focus", not ".focus".
  std::string Where(const char* key) const { return path_.empty() ? key : path_ + "." + key; }
  // The pointer leads into the parsed document and is valid only as long as that is. A null return
  // covers both an absent key and a JSON null, which is how every optional field keeps its
  // default.
  const json* Get(const char* key) const {
    auto it = j_.find(key);
    return it == j_.end() || it->is_null() ? nullptr : &*it;
  }
  // A JSON null counts as missing here too.
  const json& Required(const char* key) const {
    if (const json* v = Get(key)) return *v;
    Fail(Where(key), "is missing");
  }
  // min and max must lie within T, since the cast does not check. When the key is absent, out is
  // left alone and the range is not applied to it, so a default may lie outside the range;
  // ReadWindow and ReadProcess use this to detect a missing id.
  template <typename T>
  void Int(const char* key, T& out, int64_t min, int64_t max) const {
    if (const json* v = Get(key)) out = static_cast<T>(RangedOf(*v, Where(key), min, max));
  }
  void U64(const char* key, uint64_t& out) const {
    if (const json* v = Get(key)) out = UnsignedOf(*v, Where(key));
  }
  void Color(const char* key, uint32_t& out) const {
    if (const json* v = Get(key)) out = ColorOf(SignedOf(*v, Where(key)), Where(key));
  }
  void Bool(const char* key, bool& out) const {
    if (const json* v = Get(key)) {
      if (!v->is_boolean()) Fail(Where(key), "must be true or false");
      out = v->get<bool>();
    }
  }
  // Texts are UTF-8 in the file and code page 1251 in the model.
  void Text(const char* key, std::string& out) const {
    if (const json* v = Get(key)) out = Utf8ToCp1251(StringOf(*v, Where(key)));
  }
  // Gives the text still in UTF-8, by reference into the document. Callers convert it themselves
  // where the model wants code page 1251; picture paths stay in UTF-8.
  static const std::string& StringOf(const json& v, const std::string& where) {
    if (!v.is_string()) Fail(where, "must be a string");
    return v.get_ref<const std::string&>();
  }

 private:
  // A reference, not a copy: the parsed document must outlive the Obj. It does, because
  // ParseScenario holds it until ReadScenario has returned.
  const json& j_;
  std::string path_;
};

void ReadScreen(const Obj& top, Scenario& s) {
  const json* v = top.Get("screen");
  if (!v) return;
  Obj o(*v, "screen");
  o.Int("width", s.screenWidth, 1, kMaxScreenSide);
  o.Int("height", s.screenHeight, 1, kMaxScreenSide);
  o.Color("color", s.screenColor);
}

void ReadCursor(const Obj& top, Scenario& s) {
  const json* v = top.Get("cursor");
  if (!v) return;
  Obj o(*v, "cursor");
  o.Int("x", s.cursor.x, -kMaxCoordinate, kMaxCoordinate);
  o.Int("y", s.cursor.y, -kMaxCoordinate, kMaxCoordinate);
}

// The id is stored in the form NormalLayoutId returns, so differently cased spellings of one
// layout end up equal.
void ReadLayout(const Obj& top, Scenario& s) {
  const json* v = top.Get("layout");
  if (!v) return;
  const std::string& id = Obj::StringOf(*v, "layout");
  std::optional<std::string> normal = NormalLayoutId(id);
  if (!normal) Fail("layout", "\"" + id + "\" is not eight hexadecimal digits");
  s.layout = *normal;
}

void ReadPixels(const Obj& o, ScenarioWindow& w) {
  const json* v = o.Get("pixels");
  if (!v) return;
  for (size_t i = 0; i < ArrayOf(*v, o.Where("pixels")).size(); ++i) {
    std::string where = Indexed(o.Where("pixels"), i);
    auto n = TupleOf((*v)[i], where, 3, "[x, y, color]");
    w.pixels.push_back({CoordOf(n[0], where), CoordOf(n[1], where), ColorOf(n[2], where)});
  }
}

// Boxes keep the order of the array, which matters because later ones are painted over earlier
// ones.
void ReadBoxes(const Obj& o, ScenarioWindow& w) {
  const json* v = o.Get("boxes");
  if (!v) return;
  for (size_t i = 0; i < ArrayOf(*v, o.Where("boxes")).size(); ++i) {
    std::string where = Indexed(o.Where("boxes"), i);
    auto n = TupleOf((*v)[i], where, 5, "[left, top, right, bottom, color]");
    w.boxes.push_back({RectOf(n, where), ColorOf(n[4], where)});
  }
}

void ReadPicture(const Obj& o, const std::string& baseFolder, ScenarioWindow& w) {
  const json* v = o.Get("picture");
  if (!v) return;
  w.picturePath = Obj::StringOf(*v, o.Where("picture"));
  // An empty string means no picture, the same as leaving the key out.
  if (w.picturePath.empty()) return;
  std::filesystem::path file = PathFromUtf8(w.picturePath);
  // An absolute path is used as it is. With an empty base folder a relative one is left to the
  // current folder.
  if (file.is_relative() && !baseFolder.empty()) file = PathFromUtf8(baseFolder) / file;
  // Despite the variable's name the format is told by the file's content, so PNG and JPEG work as
  // well. The picture is decoded at load, so a bad file fails the whole scenario here and not
  // later while painting.
  inspect::PictureResult bmp = inspect::ReadPictureFile(PathToUtf8(file));
  if (!bmp.ok) Fail(o.Where("picture"), bmp.error);
  // Shared and const, so copying a window copies a pointer and not the pixels.
  w.picture = std::make_shared<const platform::Image>(std::move(bmp.image));
}

void ReadWindowLayout(const Obj& o, ScenarioWindow& w) {
  const json* v = o.Get("layout");
  if (!v) return;
  const std::string& id = Obj::StringOf(*v, o.Where("layout"));
  std::optional<std::string> normal = NormalLayoutId(id);
  if (!normal) Fail(o.Where("layout"), "\"" + id + "\" is not eight hexadecimal digits");
  w.layout = *normal;
}

void ReadSelection(const Obj& o, ScenarioWindow& w) {
  const json* v = o.Get("selection");
  if (!v) return;
  auto n = TupleOf(*v, o.Where("selection"), 2, "[start, end]");
  // Called only for its check; the result is dropped because n already holds the same numbers.
  // After this loop both fit 32 bits and the casts below are exact.
  for (size_t i = 0; i < 2; ++i) RangedOf((*v)[i], Indexed(o.Where("selection"), i), 0, kU32Max);
  // Equal ends are fine and describe an empty selection.
  if (n[1] < n[0]) Fail(o.Where("selection"), "end is less than start");
  w.selStart = static_cast<uint32_t>(n[0]);
  w.selEnd = static_cast<uint32_t>(n[1]);
}

// The message a reply or an answer is for: msg, and wparam and lparam where given.
template <typename Rule>
void ReadMessageMatch(const Obj& r, Rule& rule) {
  // Rule is ScenarioReply or ScenarioAnswer, which share these three fields. A wparam or lparam
  // not given leaves its optional empty, which is different from a given 0. wparam is unsigned and
  // lparam signed, so -1 is accepted for lparam and refused for wparam.
  rule.msg = static_cast<uint32_t>(RangedOf(r.Required("msg"), r.Where("msg"), 0, kU32Max));
  if (const json* p = r.Get("wparam")) rule.wparam = UnsignedOf(*p, r.Where("wparam"));
  if (const json* p = r.Get("lparam")) rule.lparam = SignedOf(*p, r.Where("lparam"));
}

void ReadReplies(const Obj& o, ScenarioWindow& w) {
  const json* v = o.Get("replies");
  if (!v) return;
  for (size_t i = 0; i < ArrayOf(*v, o.Where("replies")).size(); ++i) {
    Obj r((*v)[i], Indexed(o.Where("replies"), i));
    ScenarioReply reply;
    ReadMessageMatch(r, reply);
    if (const json* p = r.Get("result")) reply.result = SignedOf(*p, r.Where("result"));
    // The order of the array is kept, because the first matching reply is the one that answers.
    w.replies.push_back(reply);
  }
}

void ReadAnswers(const Obj& o, ScenarioWindow& w) {
  const json* v = o.Get("answers");
  if (!v) return;
  for (size_t i = 0; i < ArrayOf(*v, o.Where("answers")).size(); ++i) {
    Obj a((*v)[i], Indexed(o.Where("answers"), i));
    ScenarioAnswer answer;
    ReadMessageMatch(a, answer);
    // Counting starts at 1, so 0 is refused; an absent key keeps the default of 1, the first
    // matching message.
    a.Int("after", answer.after, 1, kU32Max);
    a.U64("address", answer.address);
    answer.text = Utf8ToCp1251(Obj::StringOf(a.Required("text"), a.Where("text")));
    w.answers.push_back(std::move(answer));
  }
}

ScenarioWindow ReadWindow(const Obj& o, const std::string& baseFolder) {
  ScenarioWindow w;
  o.Int("handle", w.handle, 1, std::numeric_limits<int64_t>::max());
  // A written 0 has already been refused by the range above, so a zero here can only mean that the
  // key was absent.
  if (w.handle == 0) Fail(o.Where("handle"), "is missing");
  o.Text("class", w.className);
  o.Text("title", w.title);
  o.Int("pid", w.pid, 0, kU32Max);
  if (const json* v = o.Get("rect")) {
    w.rect = RectOf(TupleOf(*v, o.Where("rect"), 4, "[left, top, right, bottom]"), o.Where("rect"));
  }
  // Must follow the reading of rect. Without a "client" key the client area covers the whole
  // window, in coordinates relative to the window's corner: rect [100, 50, 500, 350] gives client
  // [0, 0, 400, 300].
  w.client = {0, 0, w.rect.Width(), w.rect.Height()};
  if (const json* v = o.Get("client")) {
    w.client =
        RectOf(TupleOf(*v, o.Where("client"), 4, "[left, top, right, bottom]"), o.Where("client"));
  }
  o.Bool("visible", w.visible);
  o.Bool("hung", w.hung);
  // Here 0 is allowed and means none. Whether the handle exists cannot be told yet, as later
  // windows are still unread; CheckWindowLinks does that.
  o.Int("owner", w.owner, 0, std::numeric_limits<int64_t>::max());
  o.Int("parent", w.parent, 0, std::numeric_limits<int64_t>::max());
  o.Color("color", w.color);
  ReadPixels(o, w);
  ReadBoxes(o, w);
  ReadPicture(o, baseFolder, w);
  ReadWindowLayout(o, w);
  ReadSelection(o, w);
  ReadReplies(o, w);
  ReadAnswers(o, w);
  return w;
}

// Owners, parents and the foreground must name windows of the scenario, and no window
// may be its own ancestor.
void CheckWindowLinks(const Scenario& s) {
  // Handles are unique by now, since ReadWindows refuses duplicates, so each one leads to a single
  // position.
  std::map<Hwnd, size_t> index;
  for (size_t i = 0; i < s.windows.size(); ++i) index[s.windows[i].handle] = i;
  // Zero means no window and passes.
  auto check = [&](Hwnd h, const std::string& where) {
    if (h != 0 && !index.count(h)) Fail(where, std::to_string(h) + " is no window of the scenario");
  };
  // This loop must finish before the next one. There index[h] would quietly insert an unknown
  // handle as position 0 and follow the wrong window.
  for (size_t i = 0; i < s.windows.size(); ++i) {
    std::string path = Indexed("windows", i);
    check(s.windows[i].owner, path + ".owner");
    check(s.windows[i].parent, path + ".parent");
  }
  for (size_t i = 0; i < s.windows.size(); ++i) {
    Hwnd h = s.windows[i].parent;
    // Climbs from each window through its parents until 0. Meeting the starting window again is a
    // cycle. The step limit catches a cycle further up that never returns to the start: with three
    // windows where A's parent is B, B's is C and C's is B, the climb from A goes B, C, B and
    // fails at step 3.
    for (size_t steps = 0; h != 0; ++steps, h = s.windows[index[h]].parent) {
      if (steps >= s.windows.size() || h == s.windows[i].handle) {
        Fail(Indexed("windows", i) + ".parent", "the window would be its own ancestor");
      }
    }
  }
  // These follow the same rule as owners and parents: 0 or the handle of a listed window.
  check(s.foreground, "foreground");
  check(s.focus, "focus");
}

void ReadWindows(const Obj& top, const std::string& baseFolder, Scenario& s) {
  const json* v = top.Get("windows");
  if (!v) return;
  std::map<Hwnd, size_t> seen;
  for (size_t i = 0; i < ArrayOf(*v, "windows").size(); ++i) {
    Obj o((*v)[i], Indexed("windows", i));
    ScenarioWindow w = ReadWindow(o, baseFolder);
    // Remembers where each handle first appeared, so that the message can name both windows.
    auto [it, added] = seen.emplace(w.handle, i);
    if (!added) {
      Fail(o.Where("handle"), std::to_string(w.handle) + " is already the handle of " +
                                  Indexed("windows", it->second));
    }
    s.windows.push_back(std::move(w));
  }
}

// The words are compared exactly, case included.
IdleState IdleOf(const std::string& text, const std::string& where) {
  if (text == "idle") return IdleState::Idle;
  if (text == "timeout") return IdleState::Timeout;
  if (text == "dead") return IdleState::Dead;
  Fail(where, "\"" + text + "\" is not one of \"idle\", \"timeout\", \"dead\"");
}

std::string HexBytes(const std::string& hex, const std::string& where) {
  std::string digits;
  for (char c : hex) {
    // White space may stand anywhere, even inside a byte: "4 1" and "41" both give the byte 0x41.
    // The cast to uint8_t is needed because isspace and isxdigit are undefined for negative char
    // values.
    if (std::isspace(uint8_t(c))) continue;
    if (!std::isxdigit(uint8_t(c)))
      Fail(where, std::string("malformed hex: '") + c + "' is no hex digit");
    digits += c;
  }
  if (digits.size() % 2) Fail(where, "malformed hex: odd number of digits");
  std::string bytes;
  for (size_t i = 0; i < digits.size(); i += 2) {
    // Each pair consists of two checked hex digits, so stoi cannot fail and the value is at most
    // 255.
    bytes += static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16));
  }
  return bytes;
}

std::string U32Bytes(const json& v, const std::string& where) {
  std::string bytes;
  for (size_t i = 0; i < ArrayOf(v, where).size(); ++i) {
    // The range spans both signed and unsigned 32-bit values, so a word may be written either way:
    // -2 and 4294967294 store the same bytes.
    auto word = static_cast<uint32_t>(RangedOf(v[i], Indexed(where, i), kI32Min, kU32Max));
    // Lowest byte first: 258 becomes 02 01 00 00.
    for (int b = 0; b < 4; ++b) bytes += static_cast<char>(word >> (8 * b));
  }
  return bytes;
}

MemoryBlock ReadBlock(const Obj& o) {
  MemoryBlock b;
  o.U64("address", b.address);
  const char* kinds[] = {"hex", "text", "u32"};
  int given = 0;
  // Counts the keys that are present and not null; with two of them it would be unclear which
  // bytes the block holds.
  for (const char* k : kinds) given += o.Get(k) != nullptr;
  if (given != 1) Fail(o.path(), "needs exactly one of \"hex\", \"text\" or \"u32\"");
  if (const json* v = o.Get("hex"))
    b.bytes = HexBytes(Obj::StringOf(*v, o.Where("hex")), o.Where("hex"));
  // The text is stored in code page 1251 with no terminating zero added.
  if (o.Get("text")) o.Text("text", b.bytes);
  if (const json* v = o.Get("u32")) b.bytes = U32Bytes(*v, o.Where("u32"));
  // The last byte lies at address + size - 1, which must fit 64 bits. Comparing against the room
  // left avoids the overflow that the sum could have. At address 0xFFFFFFFFFFFFFFFE two bytes fit
  // (1 > 1 is false) and three do not (2 > 1). The empty test keeps size - 1 from wrapping.
  if (!b.bytes.empty() && b.bytes.size() - 1 > std::numeric_limits<uint64_t>::max() - b.address) {
    Fail(o.path(), "runs past the end of the address space");
  }
  return b;
}

// Blocks are kept sorted by address; an overlap would make reads ambiguous. Empty blocks
// hold no memory and are dropped.
void ReadMemory(const Obj& p, ScenarioProcess& proc) {
  const json* v = p.Get("memory");
  if (!v) return;
  // Each block carries its index in the JSON array, because sorting moves blocks and the overlap
  // message must still name the places in the file.
  std::vector<std::pair<MemoryBlock, size_t>> blocks;
  for (size_t i = 0; i < ArrayOf(*v, p.Where("memory")).size(); ++i) {
    MemoryBlock b = ReadBlock(Obj((*v)[i], Indexed(p.Where("memory"), i)));
    if (!b.bytes.empty()) blocks.emplace_back(std::move(b), i);
  }
  // Stable, so that of two blocks at one address the later in the file is the one reported as
  // overlapping.
  std::stable_sort(blocks.begin(), blocks.end(),
                   [](const auto& a, const auto& b) { return a.first.address < b.first.address; });
  for (size_t i = 1; i < blocks.size(); ++i) {
    const MemoryBlock& prev = blocks[i - 1].first;
    // After sorting the difference is never negative, and no end address has to be computed that
    // could overflow. With 16 bytes at 0x1000, a block at 0x1010 is accepted (16 < 16 is false)
    // and one at 0x100F is refused. Comparing neighbours is enough, since every block must end
    // before the next one begins.
    if (blocks[i].first.address - prev.address < prev.bytes.size()) {
      Fail(Indexed(p.Where("memory"), blocks[i].second),
           "overlaps " + Indexed(p.Where("memory"), blocks[i - 1].second));
    }
  }
  for (auto& [block, index] : blocks) proc.memory.push_back(std::move(block));
}

// Every key is optional, and modules are stored in the order of the array.
void ReadModules(const Obj& p, ScenarioProcess& proc) {
  const json* v = p.Get("modules");
  if (!v) return;
  for (size_t i = 0; i < ArrayOf(*v, p.Where("modules")).size(); ++i) {
    Obj o((*v)[i], Indexed(p.Where("modules"), i));
    platform::ModuleInfo m;
    o.Text("name", m.name);
    o.U64("base", m.base);
    o.U64("size", m.size);
    o.Text("path", m.path);
    o.U64("entry", m.entry);
    proc.modules.push_back(m);
  }
}

ScenarioProcess ReadProcess(const Obj& o) {
  ScenarioProcess p;
  o.Int("pid", p.pid, 1, kU32Max);
  // As with window handles, the range refuses a written 0, so zero means the key is absent.
  if (p.pid == 0) Fail(o.Where("pid"), "is missing");
  o.Text("name", p.name);
  o.Int("bits", p.bits, 0, 64);
  // The range above lets any number up to 64 through; this narrows it to the two real widths. 0
  // stays allowed as unknown.
  if (p.bits != 0 && p.bits != 32 && p.bits != 64) Fail(o.Where("bits"), "must be 32 or 64");
  if (const json* v = o.Get("idle"))
    p.idle = IdleOf(Obj::StringOf(*v, o.Where("idle")), o.Where("idle"));
  ReadModules(o, p);
  ReadMemory(o, p);
  // Kept as an optional because 0 is a valid exit code: only the presence of a value says that the
  // process has ended.
  if (const json* v = o.Get("exit")) {
    p.exitCode = static_cast<uint32_t>(RangedOf(*v, o.Where("exit"), 0, kU32Max));
  }
  return p;
}

void ReadProcesses(const Obj& top, Scenario& s) {
  const json* v = top.Get("processes");
  if (!v) return;
  std::map<uint32_t, size_t> seen;
  for (size_t i = 0; i < ArrayOf(*v, "processes").size(); ++i) {
    Obj o((*v)[i], Indexed("processes", i));
    ScenarioProcess p = ReadProcess(o);
    auto [it, added] = seen.emplace(p.pid, i);
    if (!added) {
      Fail(o.Where("pid"),
           std::to_string(p.pid) + " is already the pid of " + Indexed("processes", it->second));
    }
    s.processes.push_back(std::move(p));
  }
}

void ReadPrograms(const Obj& top, Scenario& s) {
  const json* v = top.Get("programs");
  if (!v) return;
  for (size_t i = 0; i < ArrayOf(*v, "programs").size(); ++i) {
    Obj o((*v)[i], Indexed("programs", i));
    ScenarioProgram p;
    p.name = Utf8ToCp1251(Obj::StringOf(o.Required("name"), o.Where("name")));
    o.Int("error", p.error, 0, kU32Max);
    if (const json* e = o.Get("exit")) {
      p.exitCode = static_cast<uint32_t>(RangedOf(*e, o.Where("exit"), 0, kU32Max));
    }
    // ReadMemory fills a process, so a temporary one carries the blocks over. A program's memory
    // thus gets the same sorting, overlap check and dropping of empty blocks.
    ScenarioProcess started;
    ReadMemory(o, started);
    p.memory = std::move(started.memory);
    s.programs.push_back(std::move(p));
  }
}

void ReadRegistry(const Obj& top, Scenario& s) {
  const json* v = top.Get("registry");
  if (!v) return;
  for (size_t i = 0; i < ArrayOf(*v, "registry").size(); ++i) {
    Obj o((*v)[i], Indexed("registry", i));
    RegistryEntry e;
    // Converted before the split, because SplitRegistryPath compares in code page 1251 and the
    // stored key must be in it.
    std::string path = Utf8ToCp1251(Obj::StringOf(o.Required("key"), o.Where("key")));
    if (!SplitRegistryPath(path, e.root, e.key)) {
      Fail(o.Where("key"), "must begin with HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE");
    }
    o.Text("name", e.name);
    o.Text("value", e.value);
    s.registry.push_back(std::move(e));
  }
}

Scenario ReadScenario(const json& j, const std::string& baseFolder) {
  Scenario s;
  // Tested ahead of Obj, whose own message would name no place at the top level.
  if (!j.is_object()) Fail("", "a scenario must be a JSON object");
  Obj top(j, "");
  ReadScreen(top, s);
  ReadCursor(top, s);
  top.Int("foreground", s.foreground, 0, std::numeric_limits<int64_t>::max());
  top.Int("focus", s.focus, 0, std::numeric_limits<int64_t>::max());
  top.Text("clipboard", s.clipboard);
  ReadLayout(top, s);
  ReadWindows(top, baseFolder, s);
  ReadProcesses(top, s);
  ReadRegistry(top, s);
  top.Int("self", s.selfPid, 0, kU32Max);
  ReadPrograms(top, s);
  // Needs the complete window list as well as foreground and focus, so it runs after all of them
  // are read.
  CheckWindowLinks(s);
  return s;
}

}  // namespace

ScenarioResult ParseScenario(std::string_view text, const std::string& baseFolderUtf8) {
  ScenarioResult r;
  try {
    json j = json::parse(text);
    // Assigned only once everything has been read and checked, so after an error the result still
    // holds a default Scenario.
    r.scenario = ReadScenario(j, baseFolderUtf8);
    r.ok = true;
  } catch (const json::exception& e) {
    r.error = std::string("bad JSON: ") + e.what();
  } catch (const LoadError& e) {
    r.error = e.message;
  } catch (const std::exception& e) {  // allocation failure and the like
    r.error = e.what();
  }
  return r;
}

ScenarioResult LoadScenarioFile(const std::string& pathUtf8) {
  std::filesystem::path path = PathFromUtf8(pathUtf8);
  std::ifstream in(path, std::ios::binary);
  std::string text;
  // The iterators read from the stream's buffer and set no end-of-file state on the stream, so the
  // test below still tells a failed open or read from a file read to its end.
  if (in) text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (!in || in.bad()) {
    ScenarioResult r;
    r.error = "cannot read scenario file \"" + pathUtf8 + "\"";
    return r;
  }
  // For a bare file name the parent path is empty, which makes relative pictures start from the
  // current folder.
  ScenarioResult r = ParseScenario(text, PathToUtf8(path.parent_path()));
  if (!r.ok) r.error = pathUtf8 + ": " + r.error;
  return r;
}

// On false, root and key are left unchanged. The root's name is compared ignoring case.
bool SplitRegistryPath(const std::string& path, platform::RegistryRoot& root, std::string& key) {
  struct Prefix {
    const char* name;
    platform::RegistryRoot root;
  };
  static const Prefix kPrefixes[] = {{"HKEY_CURRENT_USER", platform::RegistryRoot::CurrentUser},
                                     {"HKEY_LOCAL_MACHINE", platform::RegistryRoot::LocalMachine},
                                     {"HKCU", platform::RegistryRoot::CurrentUser},
                                     {"HKLM", platform::RegistryRoot::LocalMachine}};
  for (const Prefix& p : kPrefixes) {
    std::string_view name = p.name;
    if (path.size() < name.size() || !EqualsNoCase1251(path.substr(0, name.size()), name)) continue;
    // The name must end at a backslash or at the end of the text, so "HKCUX\Software" does not
    // pass as HKCU.
    if (path.size() > name.size() && path[name.size()] != '\\') continue;
    root = p.root;
    // Skips the name and one backslash: "HKLM\Software\X" gives "Software\X". Both "HKLM" and
    // "HKLM\" give an empty key; in the second case substr starts exactly at the end, which is
    // allowed.
    key = path.size() > name.size() ? path.substr(name.size() + 1) : "";
    return true;
  }
  return false;
}

// Gives the long name even when the path was written with an abbreviation.
std::string RegistryRootName(platform::RegistryRoot root) {
  return root == platform::RegistryRoot::CurrentUser ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE";
}

}  // namespace kestrix::sim
