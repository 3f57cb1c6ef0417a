#pragma once
// Script files as the main window keeps them: plain text in code page 1251, one script
// line per text line, written with CR LF and replaced atomically; a back-up copy of the
// old file before each save; names kept relative to the program's folder when inside
// it; the line delay carried in a name; the recent-files list.
// Names of scripts are 1251 text (as the runners hold them); the program's folder is a
// native path ending in a separator.
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kestrix::ui {

// Begins with two backslashes, a slash, or has ":" as its second character.
bool IsAbsoluteName(const std::string& name);
// The file a script name stands for: a relative name lies in the program's folder;
// backslashes separate folders.
std::filesystem::path ResolveScriptPath(const std::string& programFolder, const std::string& name);
// A name with the folder separators of this system: on the system with "/", a name
// written with "\" by an older version ("Scripts\a.txt") reads "Scripts/a.txt"; on the
// system with "\", the "/" of a name that Qt gave ("C:/kx/Scripts/a.txt") becomes "\",
// so that one file has one name.
std::string NativeScriptName(std::string name);
// The name without the program's folder when it lies inside it (compared without regard
// to case), else as it is; with this system's separators.
std::string RelativeScriptName(const std::string& programFolder, const std::string& name);
// The part after the last folder separator.
std::string NameWithoutFolder(const std::string& name);
std::string NameWithoutFolderAndExtension(const std::string& name);

// "fish.250.txt" gives "250"; a part between the last two points that is no whole
// number gives "100"; a name with fewer than two points gives defaultDelay.
std::string LineDelayFromFileName(const std::string& name, const std::string& defaultDelay);

// The lines of a script file; a rich-text document is reduced to its plain text.
// Nothing when the file cannot be read.
std::optional<std::vector<std::string>> ReadScriptLines(const std::filesystem::path& path);
// The plain text of a rich-text document, in 1251.
std::string RtfToPlainText(const std::string& rtf);
// Every line followed by CR LF, the old file replaced only once the new one is written;
// the system's reason for a failure goes to `error` when given.
bool WriteScriptLines(const std::filesystem::path& path, const std::vector<std::string>& lines,
                      std::error_code* error = nullptr);
// Moves an existing file into the folder "Backup" beside it as "name yymmdd hhnnss.ext".
// A back-up of the same name already there is kept and the file is left in place.
void BackUpScriptFile(const std::filesystem::path& path, const std::tm& now);

// Puts a name at the top of the recent files (made relative, a same name differing in
// case replaced), keeping at most 10.
void AddRecentFile(std::vector<std::string>& recent, const std::string& programFolder,
                   const std::string& name);

}  // namespace kestrix::ui
