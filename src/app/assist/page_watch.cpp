#include "app/assist/page_watch.h"

#include <cstdint>
#include <cstring>

namespace kestrix::assist {
namespace {

constexpr std::string_view kPagePrefix = "GM Page from";
constexpr size_t kLineBytes = 16;

bool ReadExactly(platform::ProcessServices& processes, const platform::ProcessRef& process,
                 uint64_t address, void* buffer, size_t size) {
  size_t done = 0;
  return processes.ReadMemory(process, address, buffer, size, &done) && done == size;
}

}  // namespace

std::string PageWindowCaption(std::string_view title) {
  const size_t paren = title.find('(');
  if (paren == std::string_view::npos) return "";
  const size_t dash = title.find('-');
  const size_t start = dash == std::string_view::npos ? 0 : dash + 1;
  if (paren < start + 2) return "";
  return std::string(title.substr(start, paren - 1 - start));
}

std::optional<std::string> ReadPageLine(platform::ProcessServices& processes,
                                        const platform::ProcessRef& process, uint64_t address) {
  uint32_t first = 0, second = 0;
  char bytes[kLineBytes] = {};
  if (!ReadExactly(processes, process, address, &first, sizeof first) ||
      !ReadExactly(processes, process, first, &second, sizeof second) ||
      !ReadExactly(processes, process, second, bytes, sizeof bytes)) {
    return std::nullopt;
  }
  return std::string(bytes, strnlen(bytes, sizeof bytes));
}

PageWatchStep PageWatch::Observe(const std::optional<std::string>& line, bool beepOnPage) {
  PageWatchStep step;
  if (line) {
    lastLine_ = *line;
  } else {
    step.readFailed = true;
  }
  if (lastLine_.starts_with(kPagePrefix)) {
    step.beep = !blinking_ && beepOnPage;
    step.flash = true;
    blinking_ = true;
  } else if (blinking_) {
    step.stopFlash = true;
    blinking_ = false;
  }
  return step;
}

}  // namespace kestrix::assist
