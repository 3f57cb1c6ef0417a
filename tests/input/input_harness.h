#pragma once
// The runner table on a traced simulated desktop with the key and recorder commands
// registered, and helpers that read the desktop actions back from the trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "../engine/engine_harness.h"
#include "base/numbers.h"
#include "engine/engine_commands.h"
#include "input/key_commands.h"
#include "input/recorder_commands.h"
#include "platform/sim/trace_writer.h"

namespace kestrix::testing {

// A trace stream that tests may read while holder threads still write to it.
class LockedTrace {
 public:
  std::ostream& stream() { return out_; }
  std::string Text() const { return buffer_.Text(); }

  // The lines of the trace whose op is one of ops (all lines when ops is empty).
  std::vector<nlohmann::json> Lines(const std::vector<std::string>& ops = {}) const {
    std::vector<nlohmann::json> lines;
    std::istringstream in(Text());
    for (std::string line; std::getline(in, line);) {
      nlohmann::json j = nlohmann::json::parse(line);
      if (ops.empty() || std::find(ops.begin(), ops.end(), j["op"]) != ops.end()) {
        lines.push_back(j);
      }
    }
    return lines;
  }

 private:
  class Buffer : public std::streambuf {
   public:
    std::string Text() const {
      std::lock_guard lock(mutex_);
      return text_;
    }

   protected:
    int_type overflow(int_type c) override {
      if (c == traits_type::eof()) return traits_type::not_eof(c);
      std::lock_guard lock(mutex_);
      text_ += traits_type::to_char_type(c);
      return c;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
      std::lock_guard lock(mutex_);
      text_.append(s, static_cast<size_t>(n));
      return n;
    }

   private:
    mutable std::mutex mutex_;
    std::string text_;
  };
  Buffer buffer_;
  std::ostream out_{&buffer_};
};

// A window of class "Ultima Online", so that started scripts bind to it, and the US and
// Russian layouts in the user's layout list.
inline constexpr const char* kClientScenario = R"({
  "layout": "00000409",
  "windows": [{"handle": 1001, "class": "Ultima Online", "title": "UO", "pid": 4242,
               "rect": [0, 0, 800, 600], "client": [0, 0, 800, 600]}],
  "processes": [{"pid": 4242, "name": "client.exe"}],
  "registry": [
    {"key": "HKEY_CURRENT_USER\\Keyboard Layout\\Preload", "name": "1", "value": "00000409"},
    {"key": "HKEY_CURRENT_USER\\Keyboard Layout\\Preload", "name": "2", "value": "00000419"}]
})";
inline constexpr platform::Hwnd kClient = 1001;

// A message line of the trace as (op, msg, wparam, lparam).
struct Message {
  std::string op;
  uint32_t msg;
  uint32_t wparam;
  uint32_t lparam;
  bool operator==(const Message&) const = default;
};

inline void PrintTo(const Message& m, std::ostream* os) {
  *os << m.op << " " << m.msg << " " << m.wparam << " 0x" << std::hex << m.lparam << std::dec;
}

// A system key event of the trace as (vk, scan, flags).
struct KeyEvent {
  uint32_t vk;
  uint32_t scan;
  uint32_t flags;
  bool operator==(const KeyEvent&) const = default;
};

inline void PrintTo(const KeyEvent& k, std::ostream* os) {
  *os << "key " << k.vk << " " << k.scan << " " << k.flags;
}

// Put in the slot of readmem (a command of another subsystem): fails its line with a
// conversion error, for the error-stop path.
inline void FailLine(TScanThread&) {
  StrToIntStrict("abc");
}

// The trace comes first, so that it outlives the desktop that writes to it.
struct SharedTrace {
  std::shared_ptr<LockedTrace> trace;
};

// The engine's harness with the key and recorder commands registered and the desktop's
// trace kept for reading. A test that outlives the harness passes its own trace.
class InputHarness : private SharedTrace, public EngineHarness {
 public:
  explicit InputHarness(const std::string& scenarioJson = kClientScenario,
                        std::shared_ptr<LockedTrace> sharedTrace = nullptr)
      : SharedTrace{sharedTrace ? std::move(sharedTrace) : std::make_shared<LockedTrace>()},
        EngineHarness(true, scenarioJson, &trace->stream()) {
    RegisterKeyCommands(commands);
    RegisterRecorderCommands(commands);
    commands[static_cast<size_t>(CommandIndex("readmem"))] = FailLine;
  }

  using SharedTrace::trace;

  // Runs a script to its end.
  void Run(std::vector<std::string> lines) {
    ASSERT_TRUE(Start(std::move(lines)));
    ASSERT_TRUE(WaitIdle());
  }

  std::vector<Message> Messages() const {
    std::vector<Message> out;
    for (const nlohmann::json& j : trace->Lines({"post", "send"})) {
      out.push_back({j["op"], j["msg"], j["wparam"], j["lparam"]});
    }
    return out;
  }
  std::vector<KeyEvent> Keys() const {
    std::vector<KeyEvent> out;
    for (const nlohmann::json& j : trace->Lines({"key"})) {
      out.push_back({j["vk"], j["scan"], j["flags"]});
    }
    return out;
  }
  std::vector<std::string> Layouts() const {
    std::vector<std::string> out;
    for (const nlohmann::json& j : trace->Lines({"layout"})) out.push_back(j["id"]);
    return out;
  }
  // Shift, Ctrl and Alt (either side) are all up.
  bool ModifiersUp() {
    for (int vk : {0x10, 0x11, 0x12}) {
      if (desktop().GetAsyncKeyState(vk) != 0) return false;
    }
    return true;
  }
};

}  // namespace kestrix::testing
