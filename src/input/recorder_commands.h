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

// The program's folder, where macro_load finds a file name without a folder. The program
// sets it at start-up; until then such a name is taken from the current folder.
void SetProgramFolder(std::optional<std::string> folder);
std::string MacroFilePath(const std::string& name);

// A script asks for endless playback with this count.
inline constexpr int32_t kEndlessPlayCount = 777;

}  // namespace kestrix
