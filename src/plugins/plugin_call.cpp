/*
 * Binds a plug-in function to a reserved word and carries out its calls. PluginWord builds the
 * word's handler; at each use CallPluginWord takes the arguments, evaluates them, passes them to
 * PluginManager::CallFunction and returns the text to insert. The handler holds the manager by
 * reference, so the manager must outlive the word.
 */
#include "plugins/plugin_call.h"

#include "base/words.h"
#include "values/functions_common.h"

namespace kestrix::plugins {

namespace {

std::string TrimBlanks(const std::string& text) {
  size_t first = 0, last = text.size();
  while (first < last && (text[first] == ' ' || text[first] == '\t')) ++first;
  while (last > first && (text[last - 1] == ' ' || text[last - 1] == '\t')) --last;
  return text.substr(first, last - first);
}

ReservedValue CallPluginWord(ReservedCall& call, PluginManager& manager,
                             const std::shared_ptr<LoadedPlugin>& plugin,
                             const std::string& function, ExportedProc entry) {
  // Checked before TakeArguments, so the call's text is still untouched here.
  if (!entry) return {Outcome::KeepName, ""};
  const std::string before = call.text;
  std::optional<std::string> arguments = call.TakeArguments();
  PluginManager::Call request;
  request.original = TrimBlanks(arguments.value_or(""));
  // Evaluated before the lock is taken: the arguments may ask the interface (a prompt),
  // which may itself be waiting for the lock to reload.
  request.parameters = functions::Evaluate(call, request.original);
  TScanThread& runner = call.context.runner;
  request.windowHandle = static_cast<uint32_t>(runner.LineWorkWindow);
  request.windowPid = runner.WorkProcessId;
  std::optional<std::string> result = manager.CallFunction(plugin, entry, function, request);
  // For the restoring below: if the text had 20 characters and now has 14, the 6 taken out are
  // copied from the old text at call.pos and put back there.
  if (result) return {Outcome::Insert, std::move(*result)};
  // Unloaded meanwhile: the call stays as it was written.
  call.text.insert(call.pos, before.substr(call.pos, before.size() - call.text.size()));
  return {Outcome::KeepName, ""};
}

}  // namespace

AddedWord PluginWord(PluginManager& manager, std::shared_ptr<LoadedPlugin> plugin,
                     std::string fullName, std::string function, ExportedProc entry) {
  AddedWord word;
  word.name = std::move(fullName);
  // Sharing the LoadedPlugin keeps the record alive after an unload, though not its library, so
  // CallFunction can still see that the library is gone.
  word.handler = [&manager, plugin = std::move(plugin), function = std::move(function),
                  entry](ReservedCall& call) {
    return CallPluginWord(call, manager, plugin, function, entry);
  };
  return word;
}

}  // namespace kestrix::plugins
