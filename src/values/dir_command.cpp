#include "values/dir_command.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "base/cp1251.h"
#include "base/file_paths.h"
#include "base/words.h"
#include "engine/arguments.h"
#include "engine/command_table.h"
#include "engine/evaluator.h"
#include "engine/file_commands.h"
#include "engine/stores.h"
#include "values/directory_listing.h"

namespace kestrix {

namespace {

constexpr size_t kCurrentFolderColumns = 4;

std::string CurrentFolder() {
  std::error_code error;
  // The error_code form makes a failure an empty text instead of an exception.
  std::filesystem::path folder = std::filesystem::current_path(error);
  return error ? std::string() : ScriptPathText(folder);
}

// The array becomes exactly the listed rows, as wide as the listing or as it was.
void StoreRows(TScanThread& runner, const std::string& name,
               const std::vector<std::vector<std::string>>& rows) {
  size_t index = FindVar(runner, VarKind::Array, name);
  size_t width = rows.empty() ? 0 : rows.front().size();
  std::optional<ArrayDims> dims = GetArraySize(runner, name);
  // Columns the array already had are kept: 10 listed columns put into an array 12 wide leave it
  // 12 wide, with cells 11 and 12 of each row emptied.
  if (dims) width = std::max(width, dims->cols);
  SetArraySize(runner, name, rows.size(), width);
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t c = 0; c < width; ++c) {
      StoreVar(runner, VarKind::Array, index, r + 1, c + 1, c < rows[r].size() ? rows[r][c] : "");
    }
  }
}

void Dir(TScanThread& runner) {
  std::optional<std::string> content = FileArgumentGroup(runner.ScannedLine);
  if (!content) return;
  std::string name = Lower1251(RawWord("calc " + *content, 1).text);
  if (name.starts_with('%')) name.erase(0, 1);
  if (name.empty()) return;
  std::string start = ParamOf(runner, *content, 2);
  size_t index = FindVar(runner, VarKind::Array, name);
  if (start.empty()) {
    size_t rows = 1, cols = kCurrentFolderColumns;
    SetArraySize(runner, name, rows, cols);
    StoreVar(runner, VarKind::Array, index, 1, kCurrentFolderColumns, CurrentFolder());
    return;
  }
  if (start.size() > 1 && (start.back() == '\\' || start.back() == '/')) start.pop_back();
  std::string maskText = Lower1251(ParamOf(runner, *content, -3));
  std::unique_ptr<tMatchMaskList> mask;
  if (!maskText.empty()) mask = std::make_unique<tMatchMaskList>(maskText);
  std::vector<std::vector<std::string>> rows;
  size_t listed = ListDirectory(start, mask.get(), rows, &runner.Control.StopFlag());
  rows.resize(listed);
  StoreRows(runner, name, rows);
  runner.ErrorLevel = static_cast<int64_t>(listed);
  std::string size = "Array Size = " + std::to_string(listed);
  if (listed > 0) size += "  x  " + std::to_string(GetArraySize(runner, name)->cols);
  LogFileOperation(runner, "dir", size);
}

}  // namespace

void RegisterDirCommand(CommandHandlers& commands) {
  commands[static_cast<size_t>(CommandIndex("dir"))] = Dir;
}

}  // namespace kestrix
