/*
 * Turns the program's parameters into start-up options in one pass, in order. A slash and one
 * letter pick the option and the rest of the parameter is its value; an unrecognised parameter
 * adds an error text and the pass goes on.
 */
#include "app/ui/command_line.h"

#include <cctype>
#include <charconv>

#include "base/message_catalog.h"

namespace kestrix::ui {

namespace {

// A script number for /r: decimal digits only, 0 to 99; anything else is ignored.
std::optional<size_t> ScriptNumber(const std::string& text) {
  size_t value = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  // "07" gives 7, while "5x" fails because parsing stops before the end of the text.
  if (text.empty() || error != std::errc() || stop != end || value >= 100) return std::nullopt;
  return value;
}

std::string BadParameterText(size_t position, const std::string& parameter) {
  return MessageCatalog::Text(408) + std::to_string(position) + "):\r" + parameter;
}

}  // namespace

StartupOptions ParseCommandLine(const std::vector<std::string>& parameters) {
  StartupOptions options;
  for (size_t n = 0; n < parameters.size(); ++n) {
    const std::string& parameter = parameters[n];
    // The cast is needed because tolower is undefined for negative char values, which bytes above
    // 127 can be.
    const char letter =
        parameter.size() >= 2 && parameter[0] == '/'
            ? static_cast<char>(std::tolower(static_cast<unsigned char>(parameter[1])))
            : '\0';
    const std::string value = parameter.size() > 2 ? parameter.substr(2) : std::string();
    switch (letter) {
      case 'c':
        // A bare "/c" still sets the path, to an empty string; a repeated one replaces the
        // earlier.
        options.clientPath = value;
        break;
      case 'i':
        options.settingsPath = value;
        break;
      case 'm':
        options.minimizedStart = true;
        break;
      case 'r':
        if (auto number = ScriptNumber(value)) options.runAtStart.set(*number);
        break;
      case 's':
        options.filesToLoad.push_back(value);
        break;
      default:
        options.errors.push_back(BadParameterText(n + 1, parameter));
    }
  }
  return options;
}

}  // namespace kestrix::ui
