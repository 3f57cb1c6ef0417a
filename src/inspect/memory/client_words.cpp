/*
 * Answers the script words that stand for values of a client program by reading its process
 * memory, and lets set write some of them. RegisterClientWords ties words to handlers; a handler
 * that reads takes the version's address column from AddressesOf and a ProcessMemory from
 * MemoryOf, and gives both to a client reader. Ranges read from the line's own process are kept in
 * the evaluation's context for later words. A failed read passes through Failed, which marks the
 * context, and OnClientReadFailure is the registered reaction. Writing runs separately:
 * WriteClientValue asks SpotOf for address and width, then writes the bytes.
 */
#include "inspect/memory/client_words.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "base/cp1251.h"
#include "base/message_catalog.h"
#include "base/numbers.h"
#include "client/client_names.h"
#include "client/client_reads.h"
#include "engine/host.h"
#include "engine/options.h"
#include "engine/program_commands.h"
#include "inspect/memory/memory_access.h"

namespace kestrix {

namespace {

using client::ClientAddresses;
using client::ClientValue;
using client::MemorySource;
using client::StatusBlock;

// What one evaluation has read of its own script's process: each range once.
class ClientReads : public EvalScratch {
 public:
  // The key is address and requested size together; bytes may be shorter than size when a read
  // came up short.
  struct Range {
    uint64_t address = 0;
    size_t size = 0;
    std::string bytes;  // what arrived, from the start of the range
  };
  // Reserving up front avoids reallocation for the first 16 ranges; a longer line still works, as
  // the vector then grows.
  ClientReads() { ranges.reserve(kRangesOfALine); }
  // A line reads a handful of ranges: a list searched from the front serves them fastest.
  static constexpr size_t kRangesOfALine = 16;
  std::vector<Range> ranges;
  // The reading script's column, looked up once per evaluation.
  std::optional<ClientAddresses> column;
};

// Creates the scratch on first use and keeps it in the context, so the words of one evaluation
// share it. The cast holds only as long as nothing but a ClientReads is stored in clientReads.
ClientReads& ReadsOf(ReservedCall& call) {
  if (!call.context.clientReads) call.context.clientReads = std::make_unique<ClientReads>();
  return static_cast<ClientReads&>(*call.context.clientReads);
}

// A process's memory as the client readers see it; with a cache, what was read already
// in this evaluation comes from there.
class ProcessMemory : public MemorySource {
 public:
  ProcessMemory(platform::ProcessServices& services, platform::ProcessRef process,
                ClientReads* cache)
      : services_(services), process_(std::move(process)), cache_(cache) {}

  size_t Read(uint64_t address, void* buffer, size_t size) override {
    // Without a process each read delivers 0 bytes, which the readers above see like any other
    // short read.
    if (!process_) return 0;
    if (!cache_) return memory::ReadTarget(services_, process_, address, buffer, size);
    auto& ranges = cache_->ranges;
    // Only an exact match of address and size is served; a range inside a larger one already read
    // is fetched again.
    auto it = std::find_if(ranges.begin(), ranges.end(), [&](const ClientReads::Range& r) {
      return r.address == address && r.size == size;
    });
    if (it == ranges.end()) {
      // The entry is made at full size so that ReadTarget can fill it in place, then cut to what
      // arrived. A short or failed read is kept too: asking again in this evaluation gives the
      // same short count without touching the process, so words sharing a range agree with each
      // other.
      it = ranges.insert(ranges.end(), {address, size, std::string(size, '\0')});
      size_t done = memory::ReadTarget(services_, process_, address, it->bytes.data(), size);
      it->bytes.resize(done);
    }
    std::copy(it->bytes.begin(), it->bytes.end(), static_cast<char*>(buffer));
    return it->bytes.size();
  }

 private:
  platform::ProcessServices& services_;
  platform::ProcessRef process_;
  ClientReads* cache_;
};

// The memory a word reads: the line's work process with the evaluation's cache, or the
// referenced script's process read afresh.
ProcessMemory MemoryOf(ReservedCall& call) {
  platform::ProcessServices& services = call.context.runner.env().desktop;
  // The cache is keyed without the process. A referenced script may work on another process, where
  // the same address holds other bytes, so it must neither read from the cache nor add to it.
  if (call.referenced) return ProcessMemory(services, call.target.WorkProcess(), nullptr);
  return ProcessMemory(services, call.context.runner.LineWorkProcess, &ReadsOf(call));
}

// The reading script's version, also for a value read through another script.
const ClientAddresses& AddressesOf(ReservedCall& call) {
  // The column is kept in the scratch even when the memory is read uncached, and the returned
  // reference is valid only while that scratch lives.
  ClientReads& reads = ReadsOf(call);
  if (!reads.column) {
    reads.column = client::ClientVersions().Column(call.context.runner.ClientVersion);
  }
  return *reads.column;
}

ReservedValue Text(std::string text) {
  return {Outcome::Insert, std::move(text)};
}

// Marks the evaluation as failed besides giving the text. The mark is what tells a failed read
// from a plain "-1", such as Skills returns for an unknown skill without reading.
ReservedValue Failed(ReservedCall& call, const char* text = "-1") {
  call.context.clientReadFailed = true;
  return Text(text);
}

template <typename T>
ReservedValue NumberOr(ReservedCall& call, const std::optional<T>& value) {
  if (!value) return Failed(call);
  return Text(std::to_string(*value));
}

// The status block's words; a word its layout lacks gives an empty text without reading.
enum class Layouts { Both, FirstOnly, SecondOnly };
// The layout is tested before any memory is read, and a word outside its layout does not count as
// a failure. So "luck" on a first-layout client and "armor" on a second-layout one both give an
// empty text and leave the failure mark alone.
ReservedValue StatusWord(ReservedCall& call, Layouts layouts, int32_t StatusBlock::*field) {
  const ClientAddresses& client = AddressesOf(call);
  const bool second = client::IsSecondLayout(client.kind);
  if ((layouts == Layouts::FirstOnly && second) || (layouts == Layouts::SecondOnly && !second))
    return Text("");
  ProcessMemory memory = MemoryOf(call);
  std::optional<StatusBlock> block = client::ReadStatusBlock(memory, client);
  if (!block) return Failed(call);
  return Text(std::to_string(*block.*field));
}

// Field and layout are template arguments, so each word gets a handler of its own that takes
// nothing but the call, the form put registers.
template <int32_t StatusBlock::*Field, Layouts L = Layouts::Both>
ReservedValue Status(ReservedCall& call) {
  return StatusWord(call, L, Field);
}

ReservedValue Name(ReservedCall& call) {
  const ClientAddresses& client = AddressesOf(call);
  ProcessMemory memory = MemoryOf(call);
  std::optional<StatusBlock> block = client::ReadStatusBlock(memory, client);
  if (!block) return Failed(call);
  // In this mode the name goes into the line between quotation marks; LastMessage does the same
  // with its text.
  if (call.context.mode == EvalMode::SupOpOnly) return Text("\"" + block->name + "\"");
  return Text(block->name);
}

ReservedValue Gold(ReservedCall& call) {
  const ClientAddresses& client = AddressesOf(call);
  ProcessMemory memory = MemoryOf(call);
  std::optional<StatusBlock> block = client::ReadStatusBlock(memory, client);
  if (!block) return Failed(call);
  return Text(std::to_string(block->gold));
}

// The first layout keeps the weight in the status block, the second beside it.
ReservedValue Weight(ReservedCall& call) {
  // Passing Layouts::Both is enough here, since the layout has already been decided by the test.
  // The second layout needs its own read, ReadWeightWords, which also supplies the maximum for
  // MaxWeight.
  const ClientAddresses& client = AddressesOf(call);
  if (!client::IsSecondLayout(client.kind))
    return StatusWord(call, Layouts::Both, &StatusBlock::weight);
  ProcessMemory memory = MemoryOf(call);
  std::optional<client::WeightWords> words = client::ReadWeightWords(memory, client);
  if (!words) return Failed(call);
  return Text(std::to_string(words->weight));
}

ReservedValue MaxWeight(ReservedCall& call) {
  const ClientAddresses& client = AddressesOf(call);
  // The first layout has no maximum weight, so the word is empty there rather than a failed read.
  if (!client::IsSecondLayout(client.kind)) return Text("");
  ProcessMemory memory = MemoryOf(call);
  std::optional<client::WeightWords> words = client::ReadWeightWords(memory, client);
  if (!words) return Failed(call);
  return Text(std::to_string(words->maximum));
}

ReservedValue LastMessage(ReservedCall& call) {
  const ClientAddresses& client = AddressesOf(call);
  ProcessMemory memory = MemoryOf(call);
  std::optional<std::string> text = client::ReadLastMessage(memory, client);
  // This word's value is text, so a failure reads "error" instead of "-1"; the failure mark is set
  // all the same.
  if (!text) return Failed(call, "error");
  if (call.context.mode == EvalMode::SupOpOnly) return Text("\"" + *text + "\"");
  return Text(*text);
}

// The axis is a member pointer, so the three words share one reader. When it asks for the same
// ranges, the cache serves the second and third axis, and x, y and z of one line come from the
// same moment.
template <int32_t client::Coordinates::*Axis>
ReservedValue Coordinate(ReservedCall& call) {
  const ClientAddresses& client = AddressesOf(call);
  ProcessMemory memory = MemoryOf(call);
  std::optional<client::Coordinates> at = client::ReadCoordinates(memory, client, true);
  if (!at) return Failed(call);
  return Text(std::to_string(*at.*Axis));
}

template <ClientValue V>
ReservedValue Unsigned32(ReservedCall& call) {
  const ClientAddresses& client = AddressesOf(call);
  ProcessMemory memory = MemoryOf(call);
  return NumberOr(call, client::ReadValue(memory, client, V));
}

// A value of its own width at the version's address (the direction byte, the 16-bit font
// colour); no address in the version's column is a failed read.
template <ClientValue V, auto Read>
ReservedValue Narrow(ReservedCall& call) {
  const ClientAddresses& client = AddressesOf(call);
  // Address 0 means the version has no such value; it must be caught here, because Read would take
  // it as a real address.
  uint32_t address = client.Address(V);
  if (address == 0) return Failed(call);
  ProcessMemory memory = MemoryOf(call);
  return NumberOr(call, Read(memory, address));
}

// Part is 0, 1 or 2 for x, y and z, matching the offsets 0, 2 and 4 that SpotOf uses for writing.
template <int Part>
ReservedValue LastTargetPart(ReservedCall& call) {
  const ClientAddresses& client = AddressesOf(call);
  ProcessMemory memory = MemoryOf(call);
  return NumberOr(call, client::ReadLastTargetPart(memory, client, Part));
}

ReservedValue War(ReservedCall& call) {
  const ClientAddresses& client = AddressesOf(call);
  ProcessMemory memory = MemoryOf(call);
  return NumberOr(call, client::ReadWar(memory, client));
}

ReservedValue Hidden(ReservedCall& call) {
  const ClientAddresses& client = AddressesOf(call);
  ProcessMemory memory = MemoryOf(call);
  return NumberOr(call, client::ReadHidden(memory, client));
}

// The text between "[" and its "]" after the name: blanks may come first. Removed with
// the brackets; nothing when the name is followed by something else.
std::optional<std::string> TakeBracket(ReservedCall& call) {
  std::string& text = call.text;
  size_t open = call.pos;
  while (open < text.size() && text[open] != '[') {
    // Characters that are not word characters are skipped on the way to "[", but a word character
    // means the bracket belongs to something else. The text is then left unchanged.
    if (IsWordChar(static_cast<unsigned char>(text[open]))) return std::nullopt;
    ++open;
  }
  if (open >= text.size()) return std::nullopt;
  int depth = 0;
  size_t close = open;
  // Nested brackets stay inside: "[a[1]]" runs through depth 1, 2, 1, 0 and gives "a[1]". Without
  // a closing bracket the loop ends at the size and the whole rest is taken.
  for (; close < text.size(); ++close) {
    if (text[close] == '[') ++depth;
    if (text[close] == ']' && --depth == 0) break;
  }
  std::string inside = text.substr(open + 1, close - open - 1);
  // Erasing starts at call.pos, so the skipped characters go too. With " [5]+1" at pos, the four
  // characters up to "]" are removed and "+1" stays. The minimum keeps the count in range when no
  // "]" was found.
  text.erase(call.pos, std::min(close + 1, text.size()) - call.pos);
  return inside;
}

// Only the ends are trimmed, so a name of several words keeps its inner blanks. Text without any
// word character gives an empty string, since the two ends meet.
std::string TrimNonWordChars(const std::string& text) {
  size_t first = 0, last = text.size();
  while (first < last && !IsWordChar(static_cast<unsigned char>(text[first]))) ++first;
  while (last > first && !IsWordChar(static_cast<unsigned char>(text[last - 1]))) --last;
  return text.substr(first, last - first);
}

ReservedValue Skills(ReservedCall& call) {
  std::optional<std::string> inside = TakeBracket(call);
  // Without a bracket there is nothing to look up: the word is removed, no value is inserted and
  // no failure is marked.
  if (!inside) return {Outcome::Remove, ""};
  std::string evaluated = call.Evaluate(*inside);
  std::optional<int64_t> number = ParseInt64(TrimNonWordChars(evaluated));
  // Clamping comes before the cast to int, which would otherwise cut a large number down to a
  // valid one: 4294967296 would become skill 0. Clamped, it is kSkillCount and is refused below,
  // just as -1 is. Text that is no number is looked up as a skill name.
  int skill = number ? static_cast<int>(std::clamp<int64_t>(*number, -1, client::kSkillCount))
                     : client::SkillNumberOfName(TrimNonWordChars(evaluated));
  // A name or number of no skill gives -1 without reading.
  if (skill < 0 || skill >= client::kSkillCount) return Text("-1");
  const ClientAddresses& client = AddressesOf(call);
  ProcessMemory memory = MemoryOf(call);
  return NumberOr(call, client::ReadSkill(memory, client, skill));
}

// The name comes from the version's column and the number alone, so this word reads no process
// memory and cannot mark a failed client read.
ReservedValue SpellName(ReservedCall& call) {
  std::optional<std::string> inside = TakeBracket(call);
  if (!inside) return {Outcome::Remove, ""};
  std::optional<int64_t> number = ParseInt64(TrimNonWordChars(call.Evaluate(*inside)));
  if (!number) return Text("");
  return Text(client::SpellNameOf(AddressesOf(call), *number));
}

// After an evaluation whose client read failed: stop or pause, and tell the user in an
// error box when the options say so.
void OnClientReadFailure(TScanThread& runner) {
  // Loaded once, so every test below sees the same options even if they are changed meanwhile.
  const int options = runner.env().options.clientReadFailure.load();
  const bool inform = options & kClientReadInform;
  const auto workWindowToFront = [&] {
    if (inform && runner.LineWorkWindow) {
      runner.env().desktop.SetForegroundWindow(runner.LineWorkWindow);
    }
  };
  const std::string text = CatalogText(MessageId::kClientReadFailed);
  // Stop takes precedence over pause. StopScript is handed the message together with the choice of
  // showing it, so this branch must return before the box below, or the user would be told twice.
  if (options & kClientReadStop) {
    workWindowToFront();
    runner.StopScript(MessageId::kClientReadFailed, text,
                      inform ? StopMessage::ErrorBox : StopMessage::NotShown);
    return;
  }
  if (options & kClientReadPause) {
    // The pause is set before the message box opens, so it is already in force while the box waits
    // for the user.
    runner.Control.Pause();
    if (runner.ShownInEditor) runner.env().host.PressPause(runner);
  }
  if (!inform) return;
  // The work window is raised first and the application after it, so the application, which shows
  // the box, ends up in front.
  workWindowToFront();
  runner.env().host.BringApplicationToFront();
  runner.env().host.ShowMessageBox(runner, kErrorBoxCaption, text);
}

// Gives where a version keeps its target cursor value, or nothing when its column has no address
// for it. RegisterClientWords hands this function on, so code outside the evaluator can ask for
// the address.
std::optional<uint64_t> TargetCursorOf(uint8_t version) {
  uint32_t address = client::ClientVersions().Column(version).Address(ClientValue::Target);
  if (address == 0) return std::nullopt;
  return address;
}

// Where set writes a target and how wide: the address of the version's table, one step
// further for the parts of the last target, and for war the war-mode word of the flags
// object. Byte-wide flags are written as one byte, so their neighbours stay as they are.
struct WriteSpot {
  uint64_t address = 0;
  // At most 4, since WriteClientValue prepares four bytes.
  size_t width = 0;
};

// Nothing comes back for an unknown name, for a value the version has no address for, or when the
// pointer needed for war cannot be read; the caller then writes nothing.
std::optional<WriteSpot> SpotOf(std::string_view name, const ClientAddresses& client,
                                MemorySource& memory) {
  struct Plain {
    std::string_view name;
    ClientValue value;
    size_t width;
  };
  static constexpr Plain kPlain[] = {
      {"chardir", ClientValue::Direction, 1},
      {"lastobjectid", ClientValue::LastObjectId, 4},
      {"lastobject", ClientValue::LastObjectId, 4},
      {"lastobjecttype", ClientValue::LastObjectType, 4},
      {"lasttargetid", ClientValue::LastTargetId, 4},
      {"lasttarget", ClientValue::LastTargetId, 4},
      {"lasttargetkind", ClientValue::LastTargetKind, 4},
      {"lastliftedid", ClientValue::LastLiftedId, 4},
      {"lastskill", ClientValue::LastSkill, 4},
      {"lastspell", ClientValue::LastSpell, 4},
      {"laststatictype", ClientValue::LastStaticType, 4},
      {"target", ClientValue::Target, 4},
      {"arun", ClientValue::AlwaysRun, 1},
      {"fontcolor", ClientValue::FontColour, 2},
      {"shownames", ClientValue::ShowNames, 1},
      {"transparency", ClientValue::Transparency, 1},
      {"pathfinding", ClientValue::PathFinding, 1},
      {"criminalactions", ClientValue::CriminalActions, 1},
      {"lasttargetx", ClientValue::LastTargetXyz, 2},
  };
  // Names that are aliases, such as lastobject and lastobjectid, have separate rows with the same
  // value and width, which must be kept equal.
  for (const Plain& plain : kPlain) {
    if (plain.name != name) continue;
    uint32_t address = client.Address(plain.value);
    if (address == 0) return std::nullopt;
    return WriteSpot{address, plain.width};
  }
  if (name == "lasttargety" || name == "lasttargetz") {
    uint32_t address = client.Address(ClientValue::LastTargetXyz);
    if (address == 0) return std::nullopt;
    // The three parts are 16-bit words in a row: with x at 0x1000, y is at 0x1002 and z at 0x1004.
    // A width of 2 keeps a write to one part out of the next.
    return WriteSpot{uint64_t{address} + (name == "lasttargety" ? 2 : 4), 2};
  }
  if (name == "war") {
    // The column gives the address of a pointer, not of the flag, so the object's address has to
    // be read from the process first. Address 0 is tested beforehand so that it is never read.
    std::optional<uint32_t> object =
        client.Address(ClientValue::HiddenWar)
            ? client::ReadU32(memory, client.Address(ClientValue::HiddenWar))
            : std::nullopt;
    if (!object) return std::nullopt;
    // The war word lies 340 bytes into the object, or 344 for a client of kind 7.
    return WriteSpot{uint64_t{*object} + (client.kind == 7 ? 4 : 0) + 340, 4};
  }
  return std::nullopt;
}

// These are the names set accepts here, and they must match those SpotOf knows: one missing from
// this list is never registered, and one missing from SpotOf would be accepted but write nothing.
constexpr std::string_view kSetTargetNames[] = {
    "chardir",      "lastobjectid",   "lastobject",  "lastobjecttype", "lasttargetid",
    "lasttarget",   "lasttargetx",    "lasttargety", "lasttargetz",    "lasttargetkind",
    "lastliftedid", "lastskill",      "lastspell",   "laststatictype", "target",
    "war",          "arun",           "fontcolor",   "shownames",      "transparency",
    "pathfinding",  "criminalactions"};

void WriteClientValue(const SetTargetCall& call) {
  // A value that is no number leaves the client unchanged, without a message.
  std::optional<int64_t> value = ParseInt64(call.value);
  if (!value) return;
  platform::Desktop& desktop = call.runner.env().desktop;
  // A script setting its own value writes to the process of the current line; setting another
  // script's value writes to that script's work process. The addresses come from the running
  // script's version in both cases, as they do for reading.
  platform::ProcessRef process =
      &call.owner == &call.runner ? call.runner.LineWorkProcess : call.owner.WorkProcess();
  if (!process) return;
  ClientAddresses client = client::ClientVersions().Column(call.runner.ClientVersion);
  // No cache is given, so the pointer behind war is read at the time of the write and not taken
  // from an earlier word.
  ProcessMemory memory(desktop, process, nullptr);
  std::optional<WriteSpot> spot = SpotOf(call.name, client, memory);
  if (!spot) return;
  // The low bytes of the value, as the client keeps its numbers (little-endian).
  unsigned char bytes[4];
  // For 300 the bytes are 2C 01 00 00: a width of 2 or 4 writes 300, a width of 1 only 2C, which
  // is 44. The cast to unsigned makes the shift well defined for negative values, and -1 fills all
  // four bytes with FF.
  for (size_t i = 0; i < 4; ++i)
    bytes[i] = static_cast<unsigned char>(static_cast<uint64_t>(*value) >> (8 * i));
  memory::WriteTarget(desktop, process, spot->address, bytes, spot->width);
}

}  // namespace

// One function serves all the names, because the call carries the name and SpotOf turns it into a
// place.
void RegisterClientSetTargets(SetTargets& targets) {
  for (std::string_view name : kSetTargetNames)
    targets.Register(std::string(name), WriteClientValue);
}

void RegisterClientWords(ValueEvaluator& evaluator) {
  ReservedWordTable& words = evaluator.words();
  auto put = [&](std::string_view name, ReservedWordFn handler) {
    words.Register(ReservedWordIndex(name), handler);
  };
  using S = StatusBlock;
  // Words without a layout argument exist in both layouts; kFirst and kSecond mark those that are
  // empty on the other one.
  constexpr Layouts kFirst = Layouts::FirstOnly, kSecond = Layouts::SecondOnly;
  put("name", Name);
  put("gold", Gold);
  put("wght", Weight);
  put("armor", Status<&S::armor, kFirst>);
  put("hits", Status<&S::hits>);
  put("mana", Status<&S::mana>);
  put("stam", Status<&S::stamina>);
  put("str", Status<&S::strength>);
  put("int", Status<&S::intelligence>);
  put("dex", Status<&S::dexterity>);
  put("lastmsg", LastMessage);
  for (const char* x : {"coordx", "charposx"}) put(x, Coordinate<&client::Coordinates::x>);
  for (const char* y : {"coordy", "charposy"}) put(y, Coordinate<&client::Coordinates::y>);
  for (const char* z : {"coordz", "charposz"}) put(z, Coordinate<&client::Coordinates::z>);
  // Direction and font colour go through Narrow with a reader of their own width, one and two
  // bytes, so neighbouring bytes do not get into the number.
  put("chardir", Narrow<ClientValue::Direction, client::ReadU8>);
  for (const char* id : {"lastobjectid", "lastobject"})
    put(id, Unsigned32<ClientValue::LastObjectId>);
  for (const char* id : {"lasttargetid", "lasttarget"})
    put(id, Unsigned32<ClientValue::LastTargetId>);
  put("lastobjecttype", Unsigned32<ClientValue::LastObjectType>);
  put("lasttargetx", LastTargetPart<0>);
  put("lasttargety", LastTargetPart<1>);
  put("lasttargetz", LastTargetPart<2>);
  put("lasttargetkind", Unsigned32<ClientValue::LastTargetKind>);
  put("lastliftedid", Unsigned32<ClientValue::LastLiftedId>);
  put("lastskill", Unsigned32<ClientValue::LastSkill>);
  put("lastspell", Unsigned32<ClientValue::LastSpell>);
  put("laststatictype", Unsigned32<ClientValue::LastStaticType>);
  put("target", Unsigned32<ClientValue::Target>);
  put("skills", Skills);
  put("spellname", SpellName);
  put("war", War);
  put("hidden", Hidden);
  put("arun", Unsigned32<ClientValue::AlwaysRun>);
  put("fontcolor", Narrow<ClientValue::FontColour, client::ReadU16>);
  put("shownames", Unsigned32<ClientValue::ShowNames>);
  put("transparency", Unsigned32<ClientValue::Transparency>);
  put("pathfinding", Unsigned32<ClientValue::PathFinding>);
  put("criminalactions", Unsigned32<ClientValue::CriminalActions>);
  put("hitsmax", Status<&S::maxHits, kSecond>);
  put("manamax", Status<&S::maxMana, kSecond>);
  put("stammax", Status<&S::maxStamina, kSecond>);
  put("wghtmax", MaxWeight);
  put("psysresist", Status<&S::physical, kSecond>);
  put("fireresist", Status<&S::fire, kSecond>);
  put("coldresist", Status<&S::cold, kSecond>);
  put("poisresist", Status<&S::poison, kSecond>);
  put("enerresist", Status<&S::energy, kSecond>);
  put("luck", Status<&S::luck, kSecond>);
  put("damage", Status<&S::damage, kSecond>);
  put("damagemax", Status<&S::maxDamage, kSecond>);
  put("followers", Status<&S::followers, kSecond>);
  put("followersmax", Status<&S::maxFollowers, kSecond>);
  // Both hooks are set along with the words: the first decides what follows a failed read, the
  // second supplies the target cursor's address for a version.
  evaluator.SetClientReadFailure(OnClientReadFailure);
  SetTargetCursorAddress(TargetCursorOf);
}

}  // namespace kestrix
