/*
 * Turns desktop actions into lines of JSON and appends them to a stream. A caller fills a
 * TraceRecord through chained calls, each adding a typed field, and passes it to
 * TraceWriter::Write, which serialises it and flushes the line. The writer's mutex guards the
 * stream and the failure flag; a record has no lock of its own.
 */
#include "platform/sim/trace_writer.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "base/cp1251.h"
#include "platform/sim/utf8_path.h"

namespace kestrix::sim {

TraceRecord& TraceRecord::Int(std::string key, int64_t value) {
  fields_.push_back({std::move(key), value});
  return *this;
}

TraceRecord& TraceRecord::Unsigned(std::string key, uint64_t value) {
  fields_.push_back({std::move(key), value});
  return *this;
}

TraceRecord& TraceRecord::Param(std::string key, uint64_t value) {
  return Unsigned(std::move(key), static_cast<uint32_t>(value));
}

TraceRecord& TraceRecord::Text(std::string key, std::string text) {
  fields_.push_back({std::move(key), Cp1251ToUtf8(text)});
  return *this;
}

TraceRecord& TraceRecord::Bool(std::string key, bool value) {
  fields_.push_back({std::move(key), value});
  return *this;
}

std::string TraceRecord::ToJson() const {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  for (const Field& f : fields_) {
    // Assigning by key means a repeated key keeps its first position but takes the later value.
    std::visit([&](const auto& v) { j[f.key] = v; }, f.value);
  }
  // With the replace handler, a key that is not valid UTF-8 gets replacement characters; the
  // default handler would throw.
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

TraceWriter::TraceWriter(std::unique_ptr<std::ostream> owned)
    : owned_(std::move(owned)), out_(owned_.get()) {}

std::unique_ptr<TraceWriter> TraceWriter::OpenFile(const std::string& pathUtf8,
                                                   std::string& error) {
  auto file =
      std::make_unique<std::ofstream>(PathFromUtf8(pathUtf8), std::ios::binary | std::ios::trunc);
  if (!*file) {
    error = "cannot create trace file \"" + pathUtf8 + "\"";
    return nullptr;
  }
  return std::unique_ptr<TraceWriter>(new TraceWriter(std::move(file)));
}

// The whole line goes out in one write under the lock, then the flush, so that lines of
// different threads never interleave and a killed run loses at most the line in flight.
void TraceWriter::Write(const TraceRecord& record) {
  // Serialising before taking the lock keeps other threads from waiting on it.
  std::string line = record.ToJson() + "\n";
  std::lock_guard lock(mutex_);
  out_->write(line.data(), static_cast<std::streamsize>(line.size()));
  out_->flush();
  if (!*out_) failed_ = true;
}

bool TraceWriter::failed() const {
  std::lock_guard lock(mutex_);
  return failed_;
}

}  // namespace kestrix::sim
