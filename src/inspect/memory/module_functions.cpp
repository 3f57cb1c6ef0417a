// moduleaddress (name [process]), relativeaddress2absolute (name address [process]) and
// absoluteaddress2relative (name address [process]): addresses relative to the modules
// loaded in a process.
#include <optional>
#include <string>
#include <vector>

#include "base/numbers.h"
#include "inspect/memory/memory_access.h"
#include "inspect/memory/memory_commands.h"
#include "values/functions_common.h"

namespace kestrix {

namespace {

using functions::Inserted;

// A number above this is first taken as a window handle.
constexpr int64_t kHighestProcessId = 32000;

int64_t Number(const std::vector<std::string>& words, size_t i) {
  return StrToInt64Strict(ApplyLeadingZeroRule(i < words.size() ? words[i] : ""));
}

// The process word when given, else the work window's process of the script read from.
// Process ids above 32000 are common on Linux, so a large number that is no window's
// handle is taken as a process id after all.
uint32_t ProcessOf(ReservedCall& call, const std::vector<std::string>& words, size_t i) {
  if (i >= words.size()) return call.target.WorkProcessId.load();
  int64_t n = Number(words, i);
  platform::Desktop& desktop = call.context.runner.env().desktop;
  if (n > kHighestProcessId) {
    if (uint32_t pid = desktop.WindowProcessId(static_cast<platform::Hwnd>(n))) return pid;
  }
  return static_cast<uint32_t>(n);
}

enum class Form { Base, ToAbsolute, ToRelative };

// The base is 0 for a module that is not loaded, so the arithmetic leaves the address as
// it was; results wrap in 64 bits.
template <Form F>
ReservedValue ModuleFunction(ReservedCall& call) {
  std::optional<std::string> arguments = call.TakeArguments();
  if (!arguments) return functions::KeepName();
  std::vector<std::string> words = functions::SplitWords(functions::Evaluate(call, *arguments));
  std::string name = words.empty() ? "" : words[0];
  uint64_t address = F == Form::Base ? 0 : static_cast<uint64_t>(Number(words, 1));
  uint32_t pid = ProcessOf(call, words, F == Form::Base ? 1 : 2);
  uint64_t base = memory::ModuleBase(call.context.runner.env().desktop, pid, name).value_or(0);
  uint64_t result = F == Form::Base         ? base
                    : F == Form::ToAbsolute ? base + address
                                            : address - base;
  return Inserted(std::to_string(static_cast<int64_t>(result)));
}

}  // namespace

void RegisterMemoryFunctions(ReservedWordTable& words) {
  words.Register(functions::WordIndex("moduleaddress"), ModuleFunction<Form::Base>);
  words.Register(functions::WordIndex("relativeaddress2absolute"),
                 ModuleFunction<Form::ToAbsolute>);
  words.Register(functions::WordIndex("absoluteaddress2relative"),
                 ModuleFunction<Form::ToRelative>);
}

}  // namespace kestrix
