#pragma once
// The one error type that crosses the engine: a failure inside a script line. The
// runner catches it and performs its error stop, which shows "kind description".
#include <stdexcept>
#include <string>

namespace kestrix {

class ScriptError : public std::runtime_error {
 public:
  ScriptError(std::string kind, std::string description)
      : std::runtime_error(kind + " " + description),
        kind_(std::move(kind)),
        description_(std::move(description)) {}
  const std::string& kind() const { return kind_; }
  const std::string& description() const { return description_; }

 private:
  std::string kind_;
  std::string description_;
};

// Kind names the engine uses.
inline constexpr const char* kConvertError = "EConvertError";
inline constexpr const char* kRangeError = "ERangeError";

}  // namespace kestrix
