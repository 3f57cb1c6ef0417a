#pragma once
// The three variable stores of a runner. Names are kept without their sign, lower-cased
// in code page 1251, at most 255 characters.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace kestrix {

struct TvarN {
  std::string name;
  int64_t value = 0;
};

struct TvarS {
  std::string name;
  std::string value;
};

// A number variable of a runner's own store, found by its key once and then reached
// through the index it had: the key is compared again at every use, so a store that was
// cleared or rebuilt since is searched anew.
struct NumberSlot {
  std::string key;  // normalised
  mutable size_t index = 0;
};

class TScanThread;

// A rectangular array of strings: every row has the same number of columns. A
// procedure's array parameter holds no cells of its own: it names the array of the
// runner that owns them, and every access goes there.
struct TvArray {
  std::string name;
  std::vector<std::vector<std::string>> data;
  TScanThread* sharedOwner = nullptr;
  std::string sharedName;
};

// The three lists of a runner's variables.
struct VariableLists {
  std::vector<TvarN> NumVars;
  std::vector<TvarS> StrVars;
  std::vector<TvArray> ArrayVars;
};

// A runner's variables and the lock that guards them: other scripts read and write them
// through script references while the runner runs, so they are reached only through
// Lock, which holds the lock for as long as its result lives.
class VariableStore {
 public:
  template <typename Lists>
  class Access {
   public:
    Access(std::mutex& mutex, Lists& lists) : lock_(mutex), lists_(lists) {}
    Lists* operator->() const { return &lists_; }
    Lists& operator*() const { return lists_; }

   private:
    std::lock_guard<std::mutex> lock_;
    Lists& lists_;
  };

  Access<VariableLists> Lock() { return {mutex_, lists_}; }
  Access<const VariableLists> Lock() const { return {mutex_, lists_}; }

 private:
  mutable std::mutex mutex_;
  VariableLists lists_;
};

// An array far beyond any real table would take the machine's memory; a command that
// would make one this large (set, load_array) fails the line instead.
inline constexpr uint64_t kMaxArrayCells = uint64_t{1} << 22;

struct ForFrame {
  std::string name;
  int32_t step = 1;
  int32_t endValue = 0;
  int32_t forLine = 0;
  int32_t endForLine = 0;
};

struct RepeatFrame {
  int32_t repeatLine = 0;
  int32_t endRepeatLine = 0;
  int32_t remaining = 0;
};

}  // namespace kestrix
