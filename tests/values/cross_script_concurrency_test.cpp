// Scripts reading and writing each other's variables at the same time. Each thread plays
// one script: it evaluates lines on its own runner (never started, so the evaluator runs
// on the test's threads) and, between those lines, keeps appending variables of its own,
// which reallocates the stores the other threads are reading and writing through script
// references. Built for the thread sanitizer as well as for the plain assertions below.
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/numbers.h"
#include "values_fixture.h"

namespace kestrix::testing {
namespace {

constexpr int kScripts = 4;  // script numbers 1 to kScripts
constexpr int kRounds = 600;
constexpr int64_t kWriterBase = 1000000;  // #shared holds writer * kWriterBase + round

std::string Own(int round) {
  return "own" + std::to_string(round);
}
std::string From(int writer) {
  return "from" + std::to_string(writer);
}
std::string Ref(int script) {
  return "." + std::to_string(script);
}

// Lets the script threads go together once all have started. Not std::latch: without a
// futex (MinGW), libstdc++ 12's atomic waits can miss the last arrival's wake-up (the
// waiter checks the count before taking the pool's mutex, and the notifier takes none),
// leaving the others asleep for ever.
class StartGate {
 public:
  explicit StartGate(int count) : waiting_(count) {}
  void ArriveAndWait() {
    std::unique_lock lock(mutex_);
    if (--waiting_ == 0) {
      open_.notify_all();
      return;
    }
    open_.wait(lock, [this] { return waiting_ == 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable open_;
  int waiting_;
};

// What one script's thread saw that it should not have; only its own thread writes it.
struct Faults {
  std::vector<std::string> messages;
  void Add(std::string message) {
    if (messages.size() < 20) messages.push_back(std::move(message));
  }
};

class CrossScriptConcurrencyTest : public ValuesTest {
 protected:
  void SetUp() override {
    for (int s = 1; s <= kScripts; ++s) {
      SetNumber("count", 0, s);
      SetNumber("shared", 0, s);
      SetNumber("peer", 0, s);
    }
  }

  // A number read through a reference; a fault when the text is no number.
  std::optional<int64_t> ReadNumber(int self, const std::string& line, Faults& faults) {
    std::string text = Eval(line, 1, self);
    std::optional<int64_t> value = ParseInt64(text);
    if (!value) faults.Add(line + " gave \"" + text + "\"");
    return value;
  }

  // One script's part: kRounds rounds of its own appends and of reads and writes of
  // every other script's variables.
  void Play(int self, Faults& faults) {
    TScanThread& own = runner(self);
    std::map<int, int64_t> lastCount;                 // by script
    std::map<std::pair<int, int>, int64_t> lastFrom;  // by script and writer; -1 before any
    std::map<int, int64_t> lastCell;                  // by script; -1 before any
    size_t countIndex = FindVar(own, VarKind::Number, "count");
    size_t peerIndex = FindVar(own, VarKind::Number, "peer");
    for (int round = 0; round < kRounds; ++round) {
      // A new variable of its own, which moves the whole number store.
      size_t index = FindVar(own, VarKind::Number, Own(round));
      StoreVar(own, VarKind::Number, index, 0, 0, std::to_string(round * 7));
      std::string read = Eval("msg #" + Own(round), 1, self);
      if (read != std::to_string(round * 7)) faults.Add(Own(round) + " read back as " + read);
      StoreVar(own, VarKind::Number, countIndex, 0, 0, std::to_string(round + 1));

      for (int other = 1; other <= kScripts; ++other) {
        if (other == self) continue;
        TScanThread& target = runner(other);

        // The other script's counter, by number and through a variable holding it.
        StoreVar(own, VarKind::Number, peerIndex, 0, 0, std::to_string(other));
        for (const std::string& line :
             {"msg #count" + Ref(other), std::string("msg #count.#peer")}) {
          std::optional<int64_t> count = ReadNumber(self, line, faults);
          if (!count) continue;
          if (*count < lastCount[other] || *count > kRounds) {
            faults.Add(line + " went from " + std::to_string(lastCount[other]) + " to " +
                       std::to_string(*count));
          }
          lastCount[other] = std::max(lastCount[other], *count);
        }

        // Writes into the other script's stores.
        StoreVar(target, VarKind::String, FindVar(target, VarKind::String, From(self)), 0, 0,
                 std::to_string(self) + ":" + std::to_string(round));
        StoreVar(target, VarKind::Number, FindVar(target, VarKind::Number, "shared"), 0, 0,
                 std::to_string(self * kWriterBase + round));
        StoreVar(target, VarKind::Array,
                 FindVar(target, VarKind::Array, "grid", static_cast<size_t>(self), 1),
                 static_cast<size_t>(self), 1, std::to_string(round));

        // #shared has several writers: whatever is read is one of their values.
        if (std::optional<int64_t> shared = ReadNumber(self, "msg #shared" + Ref(other), faults)) {
          int64_t writer = *shared / kWriterBase, seq = *shared % kWriterBase;
          bool written = writer >= 1 && writer <= kScripts && writer != other && seq < kRounds;
          if (*shared != 0 && !written)
            faults.Add("#shared" + Ref(other) + " held " + std::to_string(*shared));
        }

        // What a third script wrote into this one: absent, or created and still empty (the
        // writer finds the variable and stores into it in two steps), then its rounds in
        // order.
        for (int writer = 1; writer <= kScripts; ++writer) {
          if (writer == self || writer == other) continue;
          std::string name = "$" + From(writer) + Ref(other);
          std::string text = Eval("msg " + name, 1, self);
          int64_t& last = lastFrom.try_emplace({other, writer}, -1).first->second;
          if (text == name || (text.empty() && last < 0)) continue;
          std::string prefix = std::to_string(writer) + ":";
          int64_t seq = -1;  // not of the writer's form
          if (text.starts_with(prefix)) seq = ParseInt64(text.substr(prefix.size())).value_or(-1);
          if (seq < 0 || seq < last) {
            faults.Add(name + " gave \"" + text + "\" after round " + std::to_string(last));
          } else {
            last = seq;
          }
        }

        // The grid row that the next script number writes: empty until its first store,
        // then its rounds in order.
        int rowWriter = other % kScripts + 1;
        std::string line = "msg %grid" + Ref(other) + " [" + std::to_string(rowWriter) + " 1]";
        std::string cell = Eval(line, -1, self);
        int64_t& lastSeq = lastCell.try_emplace(other, -1).first->second;
        std::optional<int64_t> seq = ParseInt64(cell);
        if (cell.empty() ? lastSeq >= 0 : !seq || *seq < lastSeq) {
          faults.Add(line + " gave \"" + cell + "\" after round " + std::to_string(lastSeq));
        } else if (seq) {
          lastSeq = *seq;
        }

        std::string name = Eval("msg current_script" + Ref(other), 1, self);
        if (name != std::to_string(other))
          faults.Add("current_script of " + std::to_string(other) + " is " + name);
      }

      // Its own inbox, written by the others meanwhile.
      for (int writer = 1; writer <= kScripts; ++writer) {
        if (writer == self) continue;
        std::string text = Eval("msg $" + From(writer), 1, self);
        if (text != "$" + From(writer) && !text.empty() &&
            !text.starts_with(std::to_string(writer) + ":")) {
          faults.Add("own $" + From(writer) + " is \"" + text + "\"");
        }
      }
    }
  }
};

TEST_F(CrossScriptConcurrencyTest, ScriptsReadAndWriteEachOtherWhileTheirStoresGrow) {
  std::vector<Faults> faults(kScripts + 1);
  StartGate start(kScripts);
  {
    std::vector<std::jthread> threads;
    for (int s = 1; s <= kScripts; ++s) {
      threads.emplace_back([&, s] {
        start.ArriveAndWait();
        try {
          Play(s, faults[static_cast<size_t>(s)]);
        } catch (const std::exception& e) {
          faults[static_cast<size_t>(s)].Add(std::string("threw: ") + e.what());
        }
      });
    }
  }
  for (int s = 1; s <= kScripts; ++s) {
    for (const std::string& message : faults[static_cast<size_t>(s)].messages) {
      ADD_FAILURE() << "script " << s << ": " << message;
    }
  }

  const std::string last = std::to_string(kRounds - 1);
  for (int s = 1; s <= kScripts; ++s) {
    SCOPED_TRACE("script " + std::to_string(s));
    TScanThread& store = runner(s);
    // Every variable it appended is there once, with its value.
    for (int round = 0; round < kRounds; ++round) {
      ASSERT_EQ(ReadVar(store, VarKind::Number, Own(round)), std::to_string(round * 7));
    }
    EXPECT_EQ(store.Vars.Lock()->NumVars.size(),
              static_cast<size_t>(kRounds) + 3);  // + count, shared, peer
    EXPECT_EQ(store.Vars.Lock()->StrVars.size(), static_cast<size_t>(kScripts) - 1);
    EXPECT_EQ(ReadVar(store, VarKind::Number, "count"), std::to_string(kRounds));

    // Each writer's last write is what stays.
    int lastRow = 0;
    for (int writer = 1; writer <= kScripts; ++writer) {
      if (writer == s) {
        EXPECT_EQ(ReadArrayElement(store, "grid", static_cast<size_t>(writer), 1), "");
        continue;
      }
      lastRow = writer;
      EXPECT_EQ(ReadVar(store, VarKind::String, From(writer)), std::to_string(writer) + ":" + last);
      EXPECT_EQ(ReadArrayElement(store, "grid", static_cast<size_t>(writer), 1), last);
    }
    std::optional<ArrayDims> dims = GetArraySize(store, "grid");
    ASSERT_TRUE(dims);
    EXPECT_EQ(dims->rows, static_cast<size_t>(lastRow));
    EXPECT_EQ(dims->cols, 1u);

    // #shared ends with the last round of whichever writer came last.
    int64_t shared = StrToInt64Strict(ReadVar(store, VarKind::Number, "shared").value_or(""));
    int64_t writer = shared / kWriterBase;
    EXPECT_TRUE(writer >= 1 && writer <= kScripts && writer != s) << shared;
    EXPECT_EQ(shared % kWriterBase, kRounds - 1);
  }
}

}  // namespace
}  // namespace kestrix::testing
