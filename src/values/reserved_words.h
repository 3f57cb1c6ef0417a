#pragma once
// Reserved words: names that the evaluator replaces by a value wherever they stand alone
// in a parameter. The position of a name in the table is its meaning; each subsystem
// registers the values and functions it provides, and a name without a handler stays as
// written.
#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runner.h"

namespace kestrix {

inline constexpr int kReservedWordCount = 240;
extern const std::array<std::string_view, kReservedWordCount> kReservedWords;

// The position of a lower-case name in the table, -1 when it has none.
int ReservedWordIndex(std::string_view lowerName);

// How the command word of a line changes what is substituted.
enum class EvalMode {
  Full,        // words 1 to 4 and every rest-of-line request
  Extended,    // drag, call, save_array, load_array, calc, printscreen: every word
  TargetKept,  // set, for, readmem, writemem: word 1 as written
  ExecLike,    // exec, macro_load, terminate: reserved words only as "#name"
  Get,         // nothing at all
  SupOpOnly,   // reserved words and functions only; text results in double quotes
  SupVarOnly,  // variables and array elements only
};
EvalMode ModeForCommand(std::string_view lowerCommand);

class Evaluator;

// What the handlers of one evaluation keep for the rest of it (the game client's reads).
class EvalScratch {
 public:
  virtual ~EvalScratch() = default;
};

// One evaluation of one word; reserved words that read the game client share what was
// read within it.
struct EvalContext {
  EvalContext(TScanThread& runner, EvalMode mode) : runner(runner), mode(mode) {}
  TScanThread& runner;
  EvalMode mode;
  bool clientReadFailed = false;
  std::unique_ptr<EvalScratch> clientReads;
};

// What a handler sees: the word with the name (and its script reference) removed, and
// where the value goes.
class ReservedCall {
 public:
  ReservedCall(EvalContext& context, TScanThread& target, bool referenced, std::string& text,
               size_t pos)
      : context(context), target(target), referenced(referenced), text(text), pos(pos) {}

  // Takes the argument list after the name: non-word characters (and ")") are skipped up
  // to "("; any other word character first means there is none. The list runs to the
  // matching ")" or the end of the word and is removed from the text.
  std::optional<std::string> TakeArguments();
  // The arguments substituted as a free text ("calc " + arguments, rest of line).
  std::string Evaluate(const std::string& arguments);

  EvalContext& context;
  TScanThread& target;  // the runner the value is read from
  bool referenced;      // the name carried a script reference
  std::string& text;
  size_t pos;
};

enum class Outcome { Insert, KeepName, Remove };
struct ReservedValue {
  Outcome outcome = Outcome::Insert;
  std::string text;
};
using ReservedWordFn = ReservedValue (*)(ReservedCall& call);

// A word added after the fixed table while the program runs (a plug-in function): its
// name, lower-case, and what computes its value.
struct AddedWord {
  std::string name;
  std::function<ReservedValue(ReservedCall& call)> handler;
};
using AddedWords = std::vector<AddedWord>;

class ReservedWordTable {
 public:
  ReservedWordTable();
  void Register(int index, ReservedWordFn handler);
  ReservedWordFn Handler(int index) const { return handlers_[static_cast<size_t>(index)]; }
  // Step 3 of the evaluation: every stand-alone occurrence of a registered name, in
  // table order and from left to right, is replaced by its value.
  void Substitute(EvalContext& context, std::string& text) const;

  // The words after the fixed table, replaced as a whole. Runners read the table while
  // the interface thread changes them: an evaluation under way keeps the list it started
  // with, so whatever a handler holds must stay valid (or tell itself gone) until then.
  void SetAddedWords(AddedWords words);
  // The position of a lower-case name: the fixed table's, else 240 on for the added
  // words; -1 when it has none.
  int WordIndex(std::string_view lowerName) const;

  // True when no registered or added name occurs anywhere in text, in any case, so that
  // Substitute leaves text and every part of it unchanged. The answer holds while
  // Version stays the same: every registration and every change of the added words
  // changes it.
  bool HoldsNoNameAnywhere(const std::string& text) const;
  uint64_t Version() const { return version_.load(); }

 private:
  struct AddedList {
    AddedWords words;
    uint64_t stamp = 0;
  };
  std::shared_ptr<const AddedList> Added() const;
  static bool HoldsAddedName(const std::string& lower, bool hashPrefix, const AddedList& added);
  using EntrySet = std::bitset<kReservedWordCount>;
  // Replaces the entry's occurrences; the names that may begin in what it inserted join
  // candidates.
  void SubstituteEntry(EvalContext& context, std::string& text, std::string& lower, int index,
                       EntrySet& candidates) const;
  // The registered entries that stand alone somewhere in the text. Only such a name can
  // be replaced, so a text with none stays as it is whatever the state of the script;
  // most parameters hold none, and are done at once.
  EntrySet Candidates(const std::string& lower, bool hashPrefix) const;
  // The same for the names that begin at a position in [from, to).
  EntrySet CandidatesIn(const std::string& lower, bool hashPrefix, size_t from, size_t to) const;
  bool KnownToHoldNoName(const std::string& text, bool hashPrefix, uint64_t addedStamp) const;
  void RememberHoldsNoName(const std::string& text, bool hashPrefix, uint64_t addedStamp) const;
  std::array<ReservedWordFn, kReservedWordCount> handlers_{};
  // Changes with every registration, so that what was remembered of a text under the
  // old handlers (or another table's) is not used.
  uint64_t stamp_ = 0;
  // The registered entries by the first letter of their name, each with the length of
  // its name to pass over most of them at a glance.
  struct Registered {
    uint16_t size;
    uint16_t entry;
  };
  std::array<std::vector<Registered>, 256> byFirstChar_{};
  mutable std::mutex addedMutex_;
  std::shared_ptr<const AddedList> added_;
  // Whether added_ holds any: most programs add none, and their evaluations skip the lock.
  std::atomic<bool> anyAdded_{false};
  std::atomic<uint64_t> version_{0};
};

}  // namespace kestrix
