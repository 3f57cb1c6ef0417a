#include "engine/stores.h"

#include <algorithm>
#include <charconv>
#include <iterator>

#include "base/cp1251.h"
#include "base/numbers.h"
#include "base/script_error.h"
#include "engine/host.h"
#include "engine/runner_table.h"

namespace kestrix {

namespace {

constexpr size_t kMaxNameLength = 255;

// The caller holds StoreMutex for as long as it uses the pointer, since an append may move the
// vector's elements.
template <typename Var>
Var* Find(std::vector<Var>& vars, const std::string& name) {
  auto it = std::find_if(vars.begin(), vars.end(), [&](const Var& v) { return v.name == name; });
  return it == vars.end() ? nullptr : &*it;
}

template <typename Var>
const Var* Find(const std::vector<Var>& vars, const std::string& name) {
  auto it = std::find_if(vars.begin(), vars.end(), [&](const Var& v) { return v.name == name; });
  return it == vars.end() ? nullptr : &*it;
}

// Returns an index rather than a pointer because a later append may reallocate the vector. A new
// entry goes at the end, which leaves earlier indexes unchanged.
template <typename Var>
size_t FindOrAppend(std::vector<Var>& vars, const std::string& name, bool& created) {
  auto it = std::find_if(vars.begin(), vars.end(), [&](const Var& v) { return v.name == name; });
  created = it == vars.end();
  if (!created) return static_cast<size_t>(it - vars.begin());
  Var var;
  var.name = name;
  vars.push_back(std::move(var));
  return vars.size() - 1;
}

// Only enlarges, and keeps all rows equally wide: a 2 x 3 array grown to (4, 1) becomes 4 x 3,
// with the new cells empty. Sizes of 0 change nothing.
void Grow(TvArray& array, size_t rows, size_t cols) {
  size_t width = array.data.empty() ? 0 : array.data[0].size();
  width = std::max(width, cols);
  if (array.data.size() < rows) array.data.resize(rows);
  for (auto& row : array.data) row.resize(width);
}

// The variables grid shows a new or changed variable of the script in the editor.
void Announce(TScanThread& store, VarKind kind, std::string_view name, std::string_view value,
              bool created) {
  // Only the runner's own thread may fill its watch fields.
  if (!store.ShownInEditor || !store.OnOwnThread()) return;
  store.WatchName.assign(1, static_cast<char>(kind));
  store.WatchName.append(name);
  store.WatchValue.assign(value);
  store.WatchChanged = created;
  store.env().host.ShowWatch(store);
}

template <typename Vars>
auto FindAt(Vars& vars, const NumberSlot& slot) -> decltype(&vars[0]) {
  if (slot.index < vars.size() && vars[slot.index].name == slot.key) return &vars[slot.index];
  auto it =
      std::find_if(vars.begin(), vars.end(), [&](const auto& v) { return v.name == slot.key; });
  if (it == vars.end()) return nullptr;
  slot.index = static_cast<size_t>(it - vars.begin());
  return &*it;
}

bool ReadLocked(const VariableLists& vars, const NumberSlot* const* slots, int64_t* values,
                size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const TvarN* var = FindAt(vars.NumVars, *slots[i]);
    if (!var) return false;
    values[i] = var->value;
  }
  return true;
}

// Follows array parameters to the runner that owns the cells.
void ResolveArray(const TScanThread*& store, std::string& key) {
  for (int hops = 0; hops < 1000; ++hops) {
    auto vars = store->Vars.Lock();
    const TvArray* array = Find(vars->ArrayVars, key);
    if (!array || !array->sharedOwner) return;
    const TScanThread* owner = array->sharedOwner;
    key = array->sharedName;
    store = owner;
  }
}

// Also rewrites key to the name the array has in the owner's store; the caller must search the
// owner with that key, not with its own name.
TScanThread& Owner(TScanThread& store, std::string& key) {
  const TScanThread* resolved = &store;
  ResolveArray(resolved, key);
  return const_cast<TScanThread&>(*resolved);
}

const TScanThread& Owner(const TScanThread& store, std::string& key) {
  const TScanThread* resolved = &store;
  ResolveArray(resolved, key);
  return *resolved;
}

}  // namespace

void ShareArray(TScanThread& store, std::string_view name, TScanThread& owner,
                std::string_view ownerName) {
  std::string ownerKey = NormaliseVarName(ownerName);
  FindVar(owner, VarKind::Array, ownerKey);
  std::string key = NormaliseVarName(name);
  auto vars = store.Vars.Lock();
  bool created = false;
  size_t index = FindOrAppend(vars->ArrayVars, key, created);
  vars->ArrayVars[index].data.clear();
  vars->ArrayVars[index].sharedOwner = &owner;
  vars->ArrayVars[index].sharedName = ownerKey;
}

// Names that agree in their first 255 bytes, ignoring case, are one variable. Normalising a name
// twice changes nothing, so a finished key can be passed back to FindVar.
std::string NormaliseVarName(std::string_view name) {
  return Lower1251(name.substr(0, kMaxNameLength));
}

TScanThread* RunnerOfScript(const TScanThread& runner, int64_t ref) {
  const RunnerTable* table = const_cast<TScanThread&>(runner).env().runners;
  // The range is tested on the 64-bit value, before the narrowing cast could turn a huge reference
  // into a valid slot.
  if (!table || ref < 0 || ref >= RunnerTable::kSlots) return nullptr;
  return table->At(static_cast<int>(ref));
}

// Takes a plain number or the name of a number or string variable holding one. Other text gives
// -1, for which RunnerOfScript returns null.
int64_t ResolveScriptRef(TScanThread& runner, std::string_view text) {
  if (auto number = ParseInt64(text)) return *number;
  if (text.size() < 2 || (text[0] != '#' && text[0] != '$')) return -1;
  VarKind kind = static_cast<VarKind>(text[0]);
  std::string_view name = text.substr(1);
  // Creates the variable if it is missing, so that the read below finds it.
  FindVar(runner, kind, name);
  std::string value = ReadVar(runner, kind, name).value_or("");
  return StrToInt64Strict(value);
}

size_t FindVar(TScanThread& store, VarKind kind, std::string_view name, size_t rows,
               size_t cols) {
  std::string key = NormaliseVarName(name);
  if (kind == VarKind::Array) {
    TScanThread& owner = Owner(store, key);
    if (&owner != &store) {
      FindVar(owner, kind, key, rows, cols);
      // The alias's own index: stores through it are redirected to the owner.
      auto vars = store.Vars.Lock();
      bool created = false;
      return FindOrAppend(vars->ArrayVars, NormaliseVarName(name), created);
    }
  }
  bool created = false;
  size_t index = 0;
  {
    auto vars = store.Vars.Lock();
    switch (kind) {
      case VarKind::Number:
        index = FindOrAppend(vars->NumVars, key, created);
        break;
      case VarKind::String:
        index = FindOrAppend(vars->StrVars, key, created);
        break;
      case VarKind::Array:
        index = FindOrAppend(vars->ArrayVars, key, created);
        Grow(vars->ArrayVars[index], rows, cols);
        return index;
    }
  }
  if (created) Announce(store, kind, key, kind == VarKind::Number ? "0" : "", true);
  return index;
}

std::optional<std::string> ReadVar(const TScanThread& store, VarKind kind, std::string_view name) {
  std::string key = NormaliseVarName(name);
  auto vars = store.Vars.Lock();
  if (kind == VarKind::Number) {
    if (const TvarN* v = Find(vars->NumVars, key)) return std::to_string(v->value);
  } else if (kind == VarKind::String) {
    if (const TvarS* v = Find(vars->StrVars, key)) return v->value;
  }
  return std::nullopt;
}

void StoreVar(TScanThread& store, VarKind kind, size_t index, size_t row, size_t col,
              const std::string& text) {
  std::string name, shown;
  {
    auto vars = store.Vars.Lock();
    if (kind == VarKind::Number && index < vars->NumVars.size()) {
      vars->NumVars[index].value = ParseInt64(text).value_or(0);
      name = vars->NumVars[index].name;
      shown = std::to_string(vars->NumVars[index].value);
    } else if (kind == VarKind::String && index < vars->StrVars.size()) {
      vars->StrVars[index].value = text;
      name = vars->StrVars[index].name;
      shown = text;
    } else if (kind == VarKind::Array && index < vars->ArrayVars.size() && row > 0 && col > 0) {
      TvArray& array = vars->ArrayVars[index];
      if (!array.sharedOwner) {
        Grow(array, row, col);
        array.data[row - 1][col - 1] = text;
        return;
      }
      name = array.name;
    } else {
      return;
    }
  }
  if (kind == VarKind::Array) {
    std::string key = name;
    TScanThread& owner = Owner(store, key);
    StoreVar(owner, kind, FindVar(owner, kind, key), row, col, text);
    return;
  }
  Announce(store, kind, name, shown, false);
}

bool ReadNumbers(const TScanThread& store, const NumberSlot* const* slots, int64_t* values,
                 size_t count) {
  auto vars = store.Vars.Lock();
  return ReadLocked(*vars, slots, values, count);
}

bool UpdateNumber(TScanThread& store, const NumberSlot& target, const NumberSlot* const* operands,
                  size_t count,
                  bool (*compute)(const void* form, const int64_t* values, int64_t& result),
                  const void* form) {
  constexpr size_t kMaxOperands = 4;
  int64_t values[kMaxOperands];
  int64_t result = 0;
  if (count > kMaxOperands) return false;
  {
    auto vars = store.Vars.Lock();
    TvarN* var = FindAt(vars->NumVars, target);
    if (!var || !ReadLocked(*vars, operands, values, count) || !compute(form, values, result)) {
      return false;
    }
    var->value = result;
  }
  // The value is formatted only for the variables grid.
  if (store.ShownInEditor && store.OnOwnThread()) {
    char digits[24];
    const auto written = std::to_chars(std::begin(digits), std::end(digits), result);
    Announce(store, VarKind::Number, target.key, std::string_view(digits, written.ptr - digits),
             false);
  }
  return true;
}

std::string ReadArrayElement(const TScanThread& store, std::string_view name, size_t row,
                             size_t col) {
  std::string key = NormaliseVarName(name);
  const TScanThread& owner = Owner(store, key);
  auto vars = owner.Vars.Lock();
  const TvArray* array = Find(vars->ArrayVars, key);
  if (!array || row == 0 || col == 0 || row > array->data.size()) return "";
  const auto& cells = array->data[row - 1];
  return col > cells.size() ? "" : cells[col - 1];
}

std::optional<std::string> ReadArrayRow(const TScanThread& store, std::string_view name,
                                        size_t row, const std::string& delimiter,
                                        bool onlyBetweenFilled) {
  std::string key = NormaliseVarName(name);
  const TScanThread& owner = Owner(store, key);
  auto vars = owner.Vars.Lock();
  const TvArray* array = Find(vars->ArrayVars, key);
  if (!array || row == 0 || row > array->data.size()) return std::nullopt;
  std::string joined;
  bool first = true;
  for (const std::string& cell : array->data[row - 1]) {
    bool putDelimiter = onlyBetweenFilled ? !joined.empty() : !first;
    if (putDelimiter) joined += delimiter;
    joined += cell;
    first = false;
  }
  return joined;
}

std::optional<ArrayDims> GetArraySize(const TScanThread& store, std::string_view name) {
  std::string key = NormaliseVarName(name);
  const TScanThread& owner = Owner(store, key);
  auto vars = owner.Vars.Lock();
  const TvArray* array = Find(vars->ArrayVars, key);
  if (!array) return std::nullopt;
  return ArrayDims{array->data.size(), array->data.empty() ? 0 : array->data[0].size()};
}

bool SetArraySize(TScanThread& store, std::string_view name, size_t rows, size_t cols) {
  std::string key = NormaliseVarName(name);
  TScanThread& owner = Owner(store, key);
  auto vars = owner.Vars.Lock();
  TvArray* array = Find(vars->ArrayVars, key);
  if (!array) return false;
  array->data.resize(rows);
  for (auto& row : array->data) row.resize(cols);
  return true;
}

}  // namespace kestrix
