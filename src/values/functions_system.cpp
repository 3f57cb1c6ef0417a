// The functions on the program itself: where it lives, where an array lies in its
// memory, and the prompt dialog that asks the user for a value.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/numbers.h"
#include "base/words.h"
#include "engine/message_commands.h"
#include "engine/options.h"
#include "engine/stores.h"
#include "values/functions_common.h"

namespace kestrix::functions {

namespace {

// A procedure's array parameter names its owner's array; chains are short, but a
// broken one must not loop.
constexpr int kMaxAliasSteps = 64;

// Choices travel to the dialog framed by these code page 1251 bytes.
constexpr char kChoiceOpen = '\xA2';
constexpr char kChoiceClose = '\xA1';

std::string NamePart(const std::string& path) {
  size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "address rows columns" of the record that holds the array's cells: the owner's record
// when the name is a procedure's alias of another script's array.
std::string ArrayRecord(TScanThread* store, std::string name) {
  for (int step = 0; step < kMaxAliasSteps; ++step) {
    size_t index = FindVar(*store, VarKind::Array, name);
    auto vars = store->Vars.Lock();
    if (index >= vars->ArrayVars.size()) return "";
    const TvArray& array = vars->ArrayVars[index];
    if (array.sharedOwner) {
      store = array.sharedOwner;
      name = array.sharedName;
      continue;
    }
    size_t rows = array.data.size();
    size_t cols = rows == 0 ? 0 : array.data[0].size();
    auto address = reinterpret_cast<uintptr_t>(&array);
    return std::to_string(address) + " " + std::to_string(rows) + " " + std::to_string(cols);
  }
  return "";
}

// arrayaddress (%name): the array is created when missing. The address stays valid while
// the script adds no further array.
ReservedValue ArrayAddressFn(ReservedCall& call) {
  std::optional<std::string> arguments = call.TakeArguments();
  if (!arguments) return KeepName();
  std::optional<std::string> word = ArgumentScanner(*arguments).Next();
  std::optional<ArrayName> array = word ? ParseArrayName(call, *word) : std::nullopt;
  if (!array) return Inserted("");
  return Inserted(ArrayRecord(array->store, array->name));
}

// The first parenthesised part of the list, removed from it; nothing when there is none.
std::optional<std::string> TakeParenthesised(std::string& list) {
  size_t open = list.find('(');
  if (open == std::string::npos) return std::nullopt;
  int depth = 0;
  size_t close = open;
  for (; close < list.size(); ++close) {
    if (list[close] == '(') ++depth;
    if (list[close] == ')' && --depth == 0) break;
  }
  std::string inner = list.substr(open + 1, close - open - 1);
  list.erase(open, close - open + (close < list.size() ? 1 : 0));
  return inner;
}

// The kind of answer: that of the set target, else a choice when the list has a second
// word and a text when it has not.
std::string PromptKind(const TScanThread& runner, const std::string& list) {
  const std::string& target = runner.PromptTarget;
  bool setLine = RawWord(runner.ScannedLine, 0).text == "set";
  if (setLine && target.size() > 1 && (target[0] == '$' || target[0] == '#' || target[0] == '%'))
    return target;
  return SplitWords(list).size() > 1 ? "#" : "$";
}

// Each word of the list, evaluated, becomes one framed choice.
std::string PromptChoices(ReservedCall& call, const std::string& list) {
  std::string choices;
  ArgumentScanner scanner(list);
  while (std::optional<std::string> word = scanner.Next()) {
    choices += kChoiceOpen + Evaluate(call, *word) + kChoiceClose + " ";
  }
  return choices;
}

// prompt ([(timeout)] choices or hint): the runner waits for the dialog; "-1" when the
// script was stopped meanwhile.
ReservedValue PromptFn(ReservedCall& call) {
  std::optional<std::string> arguments = call.TakeArguments();
  if (!arguments) {
    LogEvent(call, "", "#'prompt' parameters not recognized");
    return {Outcome::Remove, ""};
  }
  std::string list = *arguments;
  int32_t timeout = 0;
  if (std::optional<std::string> written = TakeParenthesised(list)) {
    timeout = StrToIntDef(TrimRightBlanks(Evaluate(call, *written)), 0);
  }
  TScanThread& runner = call.context.runner;
  std::string kind = PromptKind(runner, list);
  std::string text = kind[0] == '$' ? Evaluate(call, list) : PromptChoices(call, list);
  std::string answer = OpenPrompt(runner, kind, text, timeout);
  return kind[0] == '$' ? TextResult(call, answer) : Inserted(answer);
}

}  // namespace

void RegisterSystemFunctions(ReservedWordTable& words) {
  words.Register(WordIndex("homepath"), [](ReservedCall& call) {
    return TextResult(call, call.context.runner.env().options.ProgramFolder());
  });
  words.Register(WordIndex("exefilename"), [](ReservedCall& call) {
    return TextResult(call, NamePart(call.context.runner.env().options.ExecutablePath()));
  });
  words.Register(WordIndex("arrayaddress"), ArrayAddressFn);
  words.Register(WordIndex("prompt"), PromptFn);
}

}  // namespace kestrix::functions
