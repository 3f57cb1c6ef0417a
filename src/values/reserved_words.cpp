#include "values/reserved_words.h"

#include <algorithm>
#include <atomic>

#include "base/cp1251.h"
#include "base/per_thread.h"
#include "base/script_error.h"
#include "engine/evaluator.h"
#include "engine/stores.h"

namespace kestrix {

// The order is also the order of substitution, and handlers are registered by position, so moving
// an entry changes both. Empty entries hold their place: the name lookup refuses an empty name,
// and Register never makes them candidates.
const std::array<std::string_view, kReservedWordCount> kReservedWords = {
    "name", "gold", "wght", "armor", "hits", "mana", "stam", "lastmsg", "coordx", "coordy",
    "min", "hour", "sec", "str", "int", "dex", "chardir", "timer", "lastobjectid",
    "lastobjecttype", "lasttargetid", "lasttargetx", "lasttargety", "lasttargetz",
    "lasttargetkind", "lastliftedid", "lastskill", "lastspell", "laststatictype", "coordz",
    "target", "charposx", "charposy", "charposz", "lastobject", "lasttarget", "skills", "war",
    "hidden", "arun", "delimiter", "spellname", "windowpos", "findwindow", "workwindow",
    "random", "getwindow", "getwindowtext", "mouse_pos", "color", "number", "word", "xxx",
    "year", "month", "day", "priority", "prompt", "setwindowtext", "psysresist", "fireresist",
    "coldresist", "poisresist", "enerresist", "luck", "damage", "hitsmax", "manamax",
    "stammax", "wghtmax", "damagemax", "followers", "followersmax", "linedelay", "fontcolor",
    "findcolor", "size", "clipboard", "logging", "getlayout", "setlayout", "windowfromcursor",
    "getselectedtext", "setselectedtext", "scripts", "current_script", "active_script",
    "hex2dec", "dec2hex", "findimage", "defcolor", "defx", "defy", "defxabs", "defyabs",
    "workwindowpid", "posex", "copy", "delete", "insert", "errorlevel", "screenheight",
    "screenwidth", "desktopheight", "desktopwidth", "monitorheight", "monitorwidth", "monitor",
    "indexof", "fileexists", "filegetattr", "filegetdate", "windowfrompoint", "mousepos_x",
    "mousepos_y", "mouseposabs_x", "mouseposabs_y", "abs", "round", "floor", "ceil", "frac",
    "sqrt", "power", "exp", "ln", "log", "sin", "cos", "tan", "arcsin", "arccos", "arctan",
    "degtorad", "radtodeg", "trunc", "pi", "minx", "maxx", "mean", "mod", "point_distance",
    "point_direction", "lengthdir_x", "lengthdir_y", "is_real", "is_string", "chr", "ord",
    "string_replace", "string_count", "string_lower", "string_upper", "string_letters",
    "string_digits", "", "", "", "", "dayofweek", "claqua", "clblack", "clblue", "cldkgray",
    "clfuchsia", "clgray", "clgreen", "cllime", "clltgray", "clmaroon", "clnavy", "clolive",
    "clpurple", "clred", "clsilver", "clteal", "clwhite", "clyellow", "shownames",
    "transparency", "pathfinding", "criminalactions", "eval", "colortorgb", "colortored",
    "colortogreen", "colortoblue", "ltrim", "rtrim", "trim", "showscriptprocessing",
    "stopscrunknowncommand", "showtimervar", "div", "regexp", "hotkeystart", "hotkeypause",
    "homepath", "exefilename", "windowhandle", "rvpassword", "", "rvwalkcount",
    "rvstayinsidecave", "rvfisicalattack", "", "", "", "", "", "", "", "", "", "", "", "", "",
    "", "", "timer1", "timer2", "timer3", "timer4", "chartohex", "chartohexf",
    "moduleaddress", "relativeaddress2absolute", "absoluteaddress2relative", "", "clickoffsetx",
    "clickoffsety", "findoffsetx", "findoffsety", "sendexdelay", "", "emptylinedelay",
    "mouseclickdelay", "arrayaddress", "",
};

namespace {

// The position of "lastmsg" in the table above; the two must move together.
constexpr int kLastMessage = 7;

// Entries 200 to 219 are never substituted; conditions test lastmsg themselves.
bool Skipped(int index, EvalMode mode) {
  return (index >= 200 && index <= 219) || (index == kLastMessage && mode == EvalMode::SupOpOnly);
}

// Brackets bound a name or reference whatever IsWordChar says of them.
bool IsRefBoundary(char c) { return c == '(' || c == ')'; }

// A separator, or one of "( ) ." (the "." opening a script reference). The substitution
// asks this of every character, so it is a table.
const std::array<bool, 256> kSeparatesNames = [] {
  std::array<bool, 256> table{};
  for (size_t i = 0; i < table.size(); ++i) {
    const char c = static_cast<char>(i);
    table[i] = !IsWordChar(static_cast<unsigned char>(i)) || IsRefBoundary(c) || c == '.';
  }
  return table;
}();

bool SeparatesNames(char c) { return kSeparatesNames[static_cast<unsigned char>(c)]; }

// The occurrence stands alone: before it nothing or a character that separates names,
// and the same after it.
bool StandsAlone(const std::string& text, size_t pos, size_t end) {
  return (pos == 0 || SeparatesNames(text[pos - 1])) &&
         (end >= text.size() || SeparatesNames(text[end]));
}

// The script reference after a name: the word characters after the ".", up to a bracket.
size_t ReferenceEnd(const std::string& text, size_t dot) {
  // With nothing after the dot the result is dot + 1, and the reference is empty.
  size_t end = dot + 1;
  while (end < text.size() && IsWordChar(static_cast<unsigned char>(text[end])) &&
         !IsRefBoundary(text[end])) {
    ++end;
  }
  return end;
}

// Handlers change the text only from their own position on, so the lower-case copy keeps
// what comes before and is brought up to date from there.
void LowerFrom(const std::string& text, std::string& lower, size_t from) {
  lower.resize(text.size());
  Lower1251Into(std::string_view(text).substr(from), lower.data() + from);
}

// An odd number of quotes before pos means that one is still open. The count starts at the
// beginning of the text because replacements may have added or removed quotes.
bool InsideQuotes(const std::string& text, size_t pos) {
  return std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(pos), '"') % 2 == 1;
}

}  // namespace

int ReservedWordIndex(std::string_view lowerName) {
  // Without this test an empty name would be found at the first empty entry of the table.
  if (lowerName.empty()) return -1;
  for (int i = 0; i < kReservedWordCount; ++i) {
    if (kReservedWords[static_cast<size_t>(i)] == lowerName) return i;
  }
  return -1;
}

// The comparison is exact, so the command must already be in lower case. A command not listed here
// gets Full.
EvalMode ModeForCommand(std::string_view c) {
  if (c == "set" || c == "for" || c == "readmem" || c == "writemem") return EvalMode::TargetKept;
  if (c == "exec" || c == "macro_load" || c == "terminate") return EvalMode::ExecLike;
  if (c == "get") return EvalMode::Get;
  if (c == "drag" || c == "call" || c == "save_array" || c == "load_array" || c == "calc" ||
      c == "printscreen")
    return EvalMode::Extended;
  if (c == "supoponly") return EvalMode::SupOpOnly;
  if (c == "supvaronly") return EvalMode::SupVarOnly;
  return EvalMode::Full;
}

namespace {

// One counter serves all tables and added lists, so two of them never share a stamp. It starts at
// 1, which leaves 0 to mean an unused slot or no added words.
uint64_t NextStamp() {
  static std::atomic<uint64_t> stamps{0};
  return ++stamps;
}

// The last few texts of each thread in which no name occurs: a script line's parameters
// come round again and again, and most hold no reserved word.
struct NamelessText {
  // The text and the three fields below form one key. hashPrefix belongs to it because a text with
  // "hits" but no "#hits" holds no name for exec and does hold one for other commands.
  std::string text;
  uint64_t stamp = 0;
  uint64_t addedStamp = 0;
  bool hashPrefix = false;
};
constexpr size_t kNamelessKept = 16;
struct NamelessTexts {
  std::array<NamelessText, kNamelessKept> texts;
  size_t next = 0;
};
NamelessTexts& ThisThreadsNamelessTexts() {
  static PerThread<NamelessTexts> perThread;
  return perThread.Get();
}

}  // namespace

namespace {

// Replaces every stand-alone occurrence of name (as searched: "#name" for exec and its
// kind) by what compute gives. changed(from, to) is told the stretch of the new text around
// each replacement where a name may now begin.
template <typename Compute, typename Changed>
void ReplaceOccurrences(EvalContext& context, std::string& text, std::string& lower,
                        const std::string& name, const Compute& compute,
                        const Changed& changed) {
  size_t pos = 0;
  while ((pos = lower.find(name, pos)) != std::string::npos) {
    if (InsideQuotes(text, pos)) {
      size_t closing = text.find('"', pos);
      if (closing == std::string::npos) return;
      pos = closing + 1;
      continue;
    }
    size_t end = pos + name.size();
    if (!StandsAlone(text, pos, end)) {
      ++pos;
      continue;
    }
    TScanThread* target = &context.runner;
    bool referenced = end < text.size() && text[end] == '.';
    if (referenced) {
      size_t refEnd = ReferenceEnd(text, end);
      int64_t script = ResolveScriptRef(context.runner, text.substr(end + 1, refEnd - end - 1));
      target = RunnerOfScript(context.runner, script);
      if (!target) {
        throw ScriptError(kRangeError, "script reference " + text.substr(end, refEnd - end) +
                                           " names no script");
      }
      end = refEnd;
    }
    std::string written = text.substr(pos, end - pos);
    text.erase(pos, end - pos);
    ReservedCall call(context, *target, referenced, text, pos);
    ReservedValue value = compute(call);
    if (value.outcome == Outcome::KeepName) value.text = written;
    if (value.outcome != Outcome::Remove) text.insert(pos, value.text);
    size_t start = pos;
    pos += value.outcome == Outcome::Remove ? 0 : value.text.size();
    LowerFrom(text, lower, start);
    // The inserted text, the character after it (its neighbour changed) and the one before
    // (a '#' there now leads to another letter).
    changed(start == 0 ? 0 : start - 1, std::min(pos + 1, lower.size()));
  }
}

}  // namespace

ReservedWordTable::ReservedWordTable() : stamp_(NextStamp()) {}

bool ReservedWordTable::KnownToHoldNoName(const std::string& text, bool hashPrefix,
                                          uint64_t addedStamp) const {
  for (const NamelessText& kept : ThisThreadsNamelessTexts().texts) {
    if (kept.stamp == stamp_ && kept.addedStamp == addedStamp && kept.hashPrefix == hashPrefix &&
        kept.text == text)
      return true;
  }
  return false;
}

void ReservedWordTable::RememberHoldsNoName(const std::string& text, bool hashPrefix,
                                            uint64_t addedStamp) const {
  NamelessTexts& kept = ThisThreadsNamelessTexts();
  NamelessText& slot = kept.texts[kept.next];
  kept.next = (kept.next + 1) % kNamelessKept;
  slot.text = text;
  slot.stamp = stamp_;
  slot.addedStamp = addedStamp;
  slot.hashPrefix = hashPrefix;
}

bool ReservedWordTable::HoldsNoNameAnywhere(const std::string& text) const {
  const std::string lower = Lower1251(text);
  for (size_t i = 0; i < kReservedWordCount; ++i) {
    if (handlers_[i] && !kReservedWords[i].empty() &&
        lower.find(kReservedWords[i]) != std::string::npos)
      return false;
  }
  const std::shared_ptr<const AddedList> added = Added();
  return !(added && HoldsAddedName(lower, false, *added));
}

void ReservedWordTable::Register(int index, ReservedWordFn handler) {
  ++version_;
  stamp_ = NextStamp();
  size_t entry = static_cast<size_t>(index);
  handlers_.at(entry) = handler;
  std::string_view name = kReservedWords[entry];
  if (name.empty()) return;
  std::vector<Registered>& sharing = byFirstChar_[static_cast<unsigned char>(name[0])];
  std::erase_if(sharing, [entry](const Registered& r) { return r.entry == entry; });
  if (handler)
    sharing.push_back({static_cast<uint16_t>(name.size()), static_cast<uint16_t>(entry)});
}

ReservedWordTable::EntrySet ReservedWordTable::Candidates(const std::string& lower,
                                                          bool hashPrefix) const {
  return CandidatesIn(lower, hashPrefix, 0, lower.size());
}

// A name stands alone only where it is the whole of what lies between two such
// characters, so the candidates are the entries whose name equals one of these stretches.
ReservedWordTable::EntrySet ReservedWordTable::CandidatesIn(const std::string& lower,
                                                            bool hashPrefix, size_t from,
                                                            size_t to) const {
  EntrySet candidates;
  for (size_t i = from; i < to; ++i) {
    if (i > 0 && !SeparatesNames(lower[i - 1])) continue;
    size_t first = i;
    if (hashPrefix) {
      if (lower[i] != '#') continue;
      first = i + 1;
    }
    size_t end = first;
    while (end < lower.size() && !SeparatesNames(lower[end])) ++end;
    const std::string_view word = std::string_view(lower).substr(first, end - first);
    if (!word.empty()) {
      for (const Registered& r : byFirstChar_[static_cast<unsigned char>(word[0])]) {
        if (r.size == word.size() && kReservedWords[r.entry] == word) candidates.set(r.entry);
      }
    }
    // No name begins inside the stretch.
    i = std::max(i, end == 0 ? 0 : end - 1);
  }
  return candidates;
}

void ReservedWordTable::Substitute(EvalContext& context, std::string& text) const {
  const bool hashPrefix = context.mode == EvalMode::ExecLike;
  const std::shared_ptr<const AddedList> added = Added();
  const uint64_t addedStamp = added ? added->stamp : 0;
  if (KnownToHoldNoName(text, hashPrefix, addedStamp)) return;
  std::string lower = Lower1251(text);
  EntrySet candidates = Candidates(lower, hashPrefix);
  if (candidates.none() && !(added && HoldsAddedName(lower, hashPrefix, *added))) {
    RememberHoldsNoName(text, hashPrefix, addedStamp);
    return;
  }
  for (size_t i = candidates._Find_first(); i < candidates.size(); i = candidates._Find_next(i)) {
    int index = static_cast<int>(i);
    if (Skipped(index, context.mode)) continue;
    // Inserted values may hold further names for the entries still to come. Candidates only
    // narrow the search, so keeping those a replacement made obsolete costs nothing.
    SubstituteEntry(context, text, lower, index, candidates);
  }
  if (!added) return;
  // The added words come after the fixed table, in their order.
  for (const AddedWord& word : added->words) {
    std::string name = (hashPrefix ? "#" : "") + word.name;
    if (lower.find(name) == std::string::npos) continue;
    ReplaceOccurrences(context, text, lower, name, word.handler, [](size_t, size_t) {});
  }
}

bool ReservedWordTable::HoldsAddedName(const std::string& lower, bool hashPrefix,
                                       const AddedList& added) {
  for (const AddedWord& word : added.words) {
    // Like HoldsNoName this accepts names inside longer words; ReplaceOccurrences makes the exact
    // test later.
    size_t pos = lower.find(word.name);
    while (hashPrefix && pos != std::string::npos && (pos == 0 || lower[pos - 1] != '#')) {
      pos = lower.find(word.name, pos + 1);
    }
    if (pos != std::string::npos) return true;
  }
  return false;
}

void ReservedWordTable::SetAddedWords(AddedWords words) {
  auto list = std::make_shared<AddedList>();
  list->words = std::move(words);
  list->stamp = NextStamp();
  std::shared_ptr<const AddedList> old;
  std::lock_guard lock(addedMutex_);
  old = std::move(added_);
  if (!list->words.empty()) added_ = std::move(list);
  anyAdded_ = added_ != nullptr;
  ++version_;
}

std::shared_ptr<const ReservedWordTable::AddedList> ReservedWordTable::Added() const {
  // An evaluation that starts during a change may still see the old flag; it then works without
  // added words.
  if (!anyAdded_) return nullptr;
  std::lock_guard lock(addedMutex_);
  return added_;
}

int ReservedWordTable::WordIndex(std::string_view lowerName) const {
  int index = ReservedWordIndex(lowerName);
  if (index >= 0 || lowerName.empty()) return index;
  std::shared_ptr<const AddedList> added = Added();
  if (!added) return -1;
  // The first added word has position 240, the next 241. These positions hold until the next
  // SetAddedWords, and a name also in the fixed table gets its position there.
  for (size_t i = 0; i < added->words.size(); ++i) {
    if (added->words[i].name == lowerName) return kReservedWordCount + static_cast<int>(i);
  }
  return -1;
}

void ReservedWordTable::SubstituteEntry(EvalContext& context, std::string& text,
                                        std::string& lower, int index,
                                        EntrySet& candidates) const {
  const bool hashPrefix = context.mode == EvalMode::ExecLike;
  std::string name =
      (hashPrefix ? "#" : "") + std::string(kReservedWords[static_cast<size_t>(index)]);
  ReplaceOccurrences(context, text, lower, name, handlers_[static_cast<size_t>(index)],
                     [&](size_t from, size_t to) {
                       candidates |= CandidatesIn(lower, hashPrefix, from, to);
                     });
}

std::optional<std::string> ReservedCall::TakeArguments() {
  size_t open = pos;
  while (open < text.size() && text[open] != '(') {
    char c = text[open];
    // Returning here leaves the text untouched, so the handler can still keep the name.
    if (IsWordChar(static_cast<unsigned char>(c)) && c != ')') return std::nullopt;
    ++open;
  }
  if (open >= text.size()) return std::nullopt;
  int depth = 0;
  size_t close = open;
  // Counting depth lets arguments hold brackets: "(a(b)c) x" gives "a(b)c" and leaves " x".
  // Brackets inside quotes count as well.
  for (; close < text.size(); ++close) {
    if (text[close] == '(') ++depth;
    if (text[close] == ')' && --depth == 0) break;
  }
  std::string arguments = text.substr(open + 1, close - open - 1);
  // Removes the characters skipped before "(" too. Without a matching ")" close equals the text
  // size, and the minimum keeps the range within the text.
  text.erase(pos, std::min(close + 1, text.size()) - pos);
  return arguments;
}

// Runs on the evaluating runner, not on target, so a script reference on the name does not carry
// over to its arguments.
std::string ReservedCall::Evaluate(const std::string& arguments) {
  return context.runner.env().evaluator.EvalWord(context.runner, "calc " + arguments, -1);
}

}  // namespace kestrix
