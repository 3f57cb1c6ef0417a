#pragma once
// The trace of a simulated desktop (docs/trace-format.md): JSON Lines, one object per
// desktop action. Each line is written and flushed as the action happens, so a run that
// is killed midway still leaves a file of whole lines. Safe to use from several threads.
#include <cstdint>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

namespace kestrix::sim {

// One line of the trace; fields keep the order in which they were added, "op" first.
class TraceRecord {
 public:
  explicit TraceRecord(std::string op) { Text("op", std::move(op)); }
  TraceRecord& Int(std::string key, int64_t value);
  TraceRecord& Unsigned(std::string key, uint64_t value);
  // wParam and lParam go out as the unsigned value of their low 32 bits, as a 32-bit
  // program would see them: an lParam of -1 is written 4294967295.
  TraceRecord& Param(std::string key, uint64_t value);
  // text is code page 1251; the line holds it as UTF-8.
  TraceRecord& Text(std::string key, std::string text);
  TraceRecord& Bool(std::string key, bool value);
  // The line without its line break.
  std::string ToJson() const;

 private:
  struct Field {
    std::string key;
    std::variant<int64_t, uint64_t, std::string, bool> value;
  };
  std::vector<Field> fields_;
};

class TraceWriter {
 public:
  // Writes to a stream the caller keeps alive (tests use a std::ostringstream).
  explicit TraceWriter(std::ostream& out) : out_(&out) {}
  // Creates or truncates the file; null with error set when it cannot be opened.
  static std::unique_ptr<TraceWriter> OpenFile(const std::string& pathUtf8, std::string& error);

  void Write(const TraceRecord& record);
  // True once a write has failed (disk full, closed stream); later writes are still tried.
  bool failed() const;

 private:
  explicit TraceWriter(std::unique_ptr<std::ostream> owned);
  std::unique_ptr<std::ostream> owned_;
  std::ostream* out_;
  mutable std::mutex mutex_;
  bool failed_ = false;
};

}  // namespace kestrix::sim
