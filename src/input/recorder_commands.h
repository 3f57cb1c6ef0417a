#pragma once
// The recorder's script commands, macro_load and macro_play, and the playback that
// macro_send shares with them.
#include <optional>
#include <string>

#include "engine/runner.h"
#include "input/recorder.h"

namespace kestrix {

void RegisterRecorderCommands(CommandHandlers& commands);

// Plays the recorder's list on the runner's thread until it ends; a stop of the script
// ends it too. A playback the user cancelled is reported in the log.
void PlayForScript(TScanThread& runner, TRecorder& recorder);

// Where macro_load finds a file: a name without a folder is taken from the program's
// folder (RunnerOptions::ProgramFolder), or from the current folder while that is empty.
std::string MacroFilePath(const std::string& folder, const std::string& name);

// A script asks for endless playback with this count.
inline constexpr int32_t kEndlessPlayCount = 777;

}  // namespace kestrix
