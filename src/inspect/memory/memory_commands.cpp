// readmem <#var|$var> <address> <type> [size] [module]
// writemem <value> <address> <type> [module] [#result]
#include "inspect/memory/memory_commands.h"

#include <optional>
#include <string>
#include <vector>

#include "base/message_catalog.h"
#include "base/numbers.h"
#include "base/words.h"
#include "engine/arguments.h"
#include "engine/command_table.h"
#include "engine/evaluator.h"
#include "engine/options.h"
#include "engine/stores.h"
#include "inspect/memory/memory_access.h"
#include "inspect/memory/memory_types.h"

namespace kestrix {

namespace {

using memory::MemType;

// A "#name" or "$name" word, with an optional script reference "name.ref".
struct VarWord {
  VarKind kind = VarKind::Number;
  std::string name;
  std::string reference;
  bool referenced = false;
};

std::optional<VarWord> ParseVarWord(const std::string& word) {
  if (word.size() < 2 || (word[0] != '#' && word[0] != '$')) return std::nullopt;
  VarWord v{word[0] == '#' ? VarKind::Number : VarKind::String, word.substr(1), "", false};
  if (size_t dot = v.name.find('.'); dot != std::string::npos) {
    v.reference = v.name.substr(dot + 1);
    v.referenced = true;
    v.name.erase(dot);
  }
  return v;
}

// The runner whose store the word names; null when its reference reaches no script.
TScanThread* StoreOf(TScanThread& runner, const VarWord& v) {
  if (!v.referenced) return &runner;
  return RunnerOfScript(runner, ResolveScriptRef(runner, v.reference));
}

void Store(TScanThread& runner, const VarWord& v, const std::string& text) {
  TScanThread* store = StoreOf(runner, v);
  if (!store || v.name.empty()) return;
  StoreVar(*store, v.kind, FindVar(*store, v.kind, v.name), 0, 0, text);
}

// The address word may evaluate to several words; the first is the address.
std::optional<uint64_t> Address(TScanThread& runner) {
  std::string text = Arg(runner, 2);
  std::optional<int64_t> address = ParseInt64(RawWord("calc " + text, 1).text);
  if (!address) return std::nullopt;
  return static_cast<uint64_t>(*address);
}

// The address with the module's base added; nothing when no module of that name is
// loaded in the work window's process.
std::optional<uint64_t> InModule(TScanThread& runner, uint64_t address, const std::string& module) {
  if (module.empty()) return address;
  std::optional<uint64_t> base =
      memory::ModuleBase(runner.env().desktop, runner.WorkProcessId.load(), module);
  if (!base) return std::nullopt;
  return address + *base;
}

char Separator(TScanThread& runner) {
  return runner.env().options.decimalSeparator.load();
}

// The text readmem stores; nothing for every failure, which stores "-1".
std::optional<std::string> ReadValue(TScanThread& runner) {
  std::optional<uint64_t> address = Address(runner);
  std::optional<MemType> type = memory::TypeOfWord(Arg(runner, 3));
  if (!address || !type) return std::nullopt;
  // A text takes its size from word 4 and its module from word 5; other types have their
  // module in word 4.
  size_t size = memory::SizeOf(*type);
  std::string fourth = Arg(runner, 4);
  std::string module = fourth;
  if (*type == MemType::Text) {
    std::optional<int64_t> asked = ParseInt64(fourth);
    if (!asked || *asked < 1) return std::nullopt;
    size = static_cast<size_t>(std::min<int64_t>(*asked, memory::kMaxText));
    module = Arg(runner, 5);
  }
  address = InModule(runner, *address, module);
  if (!address) return std::nullopt;
  std::vector<uint8_t> bytes(size);
  size_t count = memory::ReadTarget(runner.env().desktop, runner.LineWorkProcess, *address,
                                    bytes.data(), size);
  return memory::FormatValue(*type, bytes.data(), count, Separator(runner));
}

void ReadMem(TScanThread& runner) {
  std::optional<VarWord> target = ParseVarWord(RawWord(runner.ScannedLine, 1).text);
  if (!target) {
    runner.FailLine(MessageId::kUnknownVariable, "(" + std::to_string(runner.LineIndex.load()) +
                                                     CatalogText(MessageId::kUnknownVariable));
    return;
  }
  Store(runner, *target, ReadValue(runner).value_or("-1"));
}

// Word 1 of writemem: a variable gives its value, anything else is the value as written.
std::string ValueToWrite(TScanThread& runner, const std::string& word) {
  std::optional<VarWord> v = ParseVarWord(word);
  if (!v) return word;
  TScanThread* store = StoreOf(runner, *v);
  std::optional<std::string> value = store ? ReadVar(*store, v->kind, v->name) : std::nullopt;
  return value.value_or(v->kind == VarKind::Number ? "0" : "");
}

// The optional words of writemem: a module and a result variable, or one of them; a
// single word is the result variable when it begins with "#".
struct WriteOptions {
  std::string module;
  std::string result;
};

WriteOptions ReadWriteOptions(TScanThread& runner) {
  std::string fourth = RawWord(runner.ScannedLine, 4).text;
  std::string fifth = RawWord(runner.ScannedLine, 5).text;
  if (!fifth.empty()) return {Arg(runner, 4), fifth};
  if (fourth.starts_with('#')) return {"", fourth};
  return {fourth.empty() ? "" : Arg(runner, 4), ""};
}

size_t WriteValue(TScanThread& runner, const std::string& module) {
  std::string value = ValueToWrite(runner, RawWord(runner.ScannedLine, 1).text);
  std::optional<uint64_t> address = Address(runner);
  std::optional<MemType> type = memory::TypeOfWord(Arg(runner, 3));
  if (!address || !type) return 0;
  std::optional<std::vector<uint8_t>> bytes = memory::EncodeValue(*type, value, Separator(runner));
  address = InModule(runner, *address, module);
  if (!bytes || bytes->empty() || !address) return 0;
  return memory::WriteTarget(runner.env().desktop, runner.LineWorkProcess, *address, bytes->data(),
                             bytes->size());
}

void WriteMem(TScanThread& runner) {
  WriteOptions options = ReadWriteOptions(runner);
  size_t written = WriteValue(runner, options.module);
  if (std::optional<VarWord> result = ParseVarWord(options.result)) {
    Store(runner, *result, std::to_string(static_cast<int64_t>(written)));
  }
}

}  // namespace

void RegisterMemoryCommands(CommandHandlers& commands) {
  commands[static_cast<size_t>(CommandIndex("readmem"))] = ReadMem;
  commands[static_cast<size_t>(CommandIndex("writemem"))] = WriteMem;
}

}  // namespace kestrix
