#include "cli/cli_options.h"

#include <cstdlib>

#include "base/numbers.h"

namespace kestrix {

const char* const kUsageText =
    "usage: kestrix-run [options] SCRIPT\n"
    "  --desktop sim[:SCENARIO.json] | x11 | win32\n"
    "  --trace FILE             JSON Lines of every desktop action (sim only)\n"
    "  --client-class NAME      X class of the game client (x11; under Wine its .exe name)\n"
    "  --lang CODE              language of the messages: en, ru, pt, be, de, uk\n"
    "  --output box|hint|log|none\n"
    "  --line-delay TEXT        delay before each line (default 100)\n"
    "  --empty-line-delay TEXT  delay for empty lines (default 0)\n"
    "  --script N=FILE          load another script into slot N (0 to 98)\n"
    "  --procs FILE             load the procedure file (slot 99)\n"
    "  --plugins FOLDER         load the plug-ins of FOLDER (none load without it)\n"
    "  --settings FILE          read a settings file (the options below win)\n"
    "  --log FILE               also write the log lines to FILE, as the window's log file\n"
    "  --timeout SECONDS        stop the run after this time\n";

namespace {

bool ParseScriptSlot(const std::string& value, CliOptions& options, std::string& error) {
  size_t equals = value.find('=');
  auto slot = equals == std::string::npos ? std::nullopt : ParseInt32(value.substr(0, equals));
  // The slot is tested first because without a "=" there is none, and equals is then npos. The
  // last test refuses an empty file name: "3=" has equals 1 and size 2.
  if (!slot || *slot < 1 || *slot > 98 || equals + 1 >= value.size()) {
    error = "--script wants N=FILE with N from 1 to 98 (slot 0 is the main script): " + value;
    return false;
  }
  // Naming a slot twice keeps the later file. Slot 99 cannot be reached from here; it is filled by
  // --procs.
  options.scripts[*slot] = value.substr(equals + 1);
  return true;
}

bool ParseTimeout(const std::string& value, CliOptions& options, std::string& error) {
  char* end = nullptr;
  double seconds = std::strtod(value.c_str(), &end);
  // For an empty value strtod leaves end on the terminator, so that case needs its own test; "5s"
  // stops at the "s" and is refused. Writing !(seconds > 0) also turns away NaN, which a plain
  // seconds <= 0 would let through. The upper bound refuses infinity and keeps the later
  // conversion to milliseconds well inside 64 bits.
  if (value.empty() || *end != '\0' || !(seconds > 0) || seconds > 1e9) {
    error = "--timeout wants a positive number of seconds: " + value;
    return false;
  }
  options.timeoutSeconds = seconds;
  return true;
}

bool ParseDesktop(const std::string& value, CliOptions& options, std::string& error) {
  if (value == "sim" || value.rfind("sim:", 0) == 0) {
    options.desktop = "sim";
    // "sim:" is 4 characters long, so "sim:a.json" gives the scenario "a.json", while "sim" and
    // "sim:" name none.
    if (value.size() > 4) options.scenario = value.substr(4);
    return true;
  }
  if (value == "x11" || value == "win32") {
    options.desktop = value;
    return true;
  }
  error = "--desktop wants sim[:SCENARIO], x11 or win32: " + value;
  return false;
}

bool ApplyOption(const std::string& name, const std::string& value, CliOptions& options,
                 std::string& error) {
  if (name == "--desktop") return ParseDesktop(value, options, error);
  if (name == "--script") return ParseScriptSlot(value, options, error);
  if (name == "--timeout") return ParseTimeout(value, options, error);
  if (name == "--trace") options.tracePath = value;
  else if (name == "--client-class") options.clientXClass = value;
  else if (name == "--lang") options.language = value;
  else if (name == "--line-delay") options.lineDelay = value;
  else if (name == "--empty-line-delay") options.emptyLineDelay = value;
  else if (name == "--procs") options.scripts[99] = value;
  else if (name == "--settings") options.settingsPath = value;
  else if (name == "--plugins") options.pluginFolder = value;
  else if (name == "--log") options.logPath = value;
  else if (name == "--output") {
    if (value != "box" && value != "hint" && value != "log" && value != "none") {
      error = "--output wants box, hint, log or none: " + value;
      return false;
    }
    options.output = value;
    options.outputGiven = true;
  } else {
    error = "unknown option " + name;
    return false;
  }
  return true;
}

}  // namespace

std::optional<CliOptions> ParseCliOptions(const std::vector<std::string>& args,
                                          std::string& error) {
  CliOptions options;
  // The walk starts at index 0, so args must not contain the program's own name.
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Help returns at once, before the test for a missing SCRIPT, so "--help" alone is no usage
    // error.
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      return options;
    }
    // Anything that does not begin with two dashes is the script, even "-x", and so is a bare
    // "--".
    if (arg.rfind("--", 0) != 0 || arg == "--") {
      if (!options.scriptPath.empty()) {
        error = "only one SCRIPT may be given; more scripts go with --script N=FILE";
        return std::nullopt;
      }
      options.scriptPath = arg;
      continue;
    }
    std::string name = arg, value;
    // Only the first "=" splits, so "--script=3=a.txt" gives the value "3=a.txt", the same as
    // "--script 3=a.txt" does. In the second form the next argument is taken whatever it looks
    // like, and ++i keeps the loop from reading it again.
    if (size_t equals = arg.find('='); equals != std::string::npos) {
      name = arg.substr(0, equals);
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      error = arg + " wants a value";
      return std::nullopt;
    }
    if (!ApplyOption(name, value, options, error)) return std::nullopt;
  }
  if (options.scriptPath.empty()) {
    error = "no SCRIPT given";
    return std::nullopt;
  }
  return options;
}

}  // namespace kestrix
