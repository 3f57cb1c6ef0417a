#pragma once
// A plug-in function as a reserved word: its argument list is taken like any function's,
// evaluated as "calc " + arguments, and the function's text replaces the call. A name
// without an export stays as written, and so does a call whose plug-in has been unloaded
// while the arguments were evaluated.
#include <memory>
#include <string>

#include "plugins/plugin_manager.h"
#include "values/reserved_words.h"

namespace kestrix::plugins {

// fullName: "plugin.function" lower-cased; function: the name as the plug-in declared it.
AddedWord PluginWord(PluginManager& manager, std::shared_ptr<LoadedPlugin> plugin,
                     std::string fullName, std::string function, ExportedProc entry);

}  // namespace kestrix::plugins
