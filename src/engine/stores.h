#pragma once
// The variable stores of a runner, and script references to other runners' stores.
// Every lookup or store takes the owning runner's store lock for that one access, so
// a script can read and write another script's variables while that script runs.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/runner.h"

namespace kestrix {

enum class VarKind : char { Number = '#', String = '$', Array = '%' };

// Names are kept lower-cased in code page 1251 and at most 255 characters long.
std::string NormaliseVarName(std::string_view name);

// The runner of script number `ref` when that slot holds one; null otherwise.
TScanThread* RunnerOfScript(const TScanThread& runner, int64_t ref);

// An integer gives that number; "#name" and "$name" the value of that variable of the
// current script (created when missing; a string that is no integer fails the line);
// anything else -1.
int64_t ResolveScriptRef(TScanThread& runner, std::string_view text);

// Finds the variable in `store`, appending it when missing (0, "" or an array without
// rows); an array is grown to at least rows x cols. Returns its index.
size_t FindVar(TScanThread& store, VarKind kind, std::string_view name, size_t rows = 0,
               size_t cols = 0);

// The value of an existing variable as text (a number in decimal); nothing when the
// store has no such variable.
std::optional<std::string> ReadVar(const TScanThread& store, VarKind kind, std::string_view name);

// Stores text into a number (converted, 0 when it is no integer), a string, or array
// element [row col] (1-based; the array grows as needed). A stale index is ignored.
void StoreVar(TScanThread& store, VarKind kind, size_t index, size_t row, size_t col,
              const std::string& text);

// Array element [row col], 1-based; "" for a missing array, row or column, or 0.
std::string ReadArrayElement(const TScanThread& store, std::string_view name, size_t row,
                             size_t col);
// Row `row` joined with the delimiter; nothing when the array or the row is missing.
// With onlyBetweenFilled the delimiter goes only after text that is not empty.
std::optional<std::string> ReadArrayRow(const TScanThread& store, std::string_view name,
                                        size_t row, const std::string& delimiter,
                                        bool onlyBetweenFilled);

// Makes `name` in `store` an alias of the array `ownerName` of `owner` (created there when
// missing), so that both runners see the same cells.
void ShareArray(TScanThread& store, std::string_view name, TScanThread& owner,
                std::string_view ownerName);

// The values of existing number variables, read under one hold of the store lock;
// false when one of them is missing.
bool ReadNumbers(const TScanThread& store, const NumberSlot* const* slots, int64_t* values,
                 size_t count);

// Reads the operands, computes and stores into an existing target under one hold of the
// store lock, then shows the new value as StoreVar does. compute returns false to leave
// the store as it is; false also when the target or an operand is missing.
bool UpdateNumber(TScanThread& store, const NumberSlot& target, const NumberSlot* const* operands,
                  size_t count,
                  bool (*compute)(const void* form, const int64_t* values, int64_t& result),
                  const void* form);

struct ArrayDims {
  size_t rows = 0;
  size_t cols = 0;
};
// The size of an existing array; nothing when there is none.
std::optional<ArrayDims> GetArraySize(const TScanThread& store, std::string_view name);
// Resizes an existing array to exactly rows x cols; false when there is none.
bool SetArraySize(TScanThread& store, std::string_view name, size_t rows, size_t cols);

}  // namespace kestrix
