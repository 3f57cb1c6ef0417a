#pragma once
// The mouse commands: clicks, presses, releases and wheels delivered as posted messages
// (left, wheel_up, ...), through the alternative posting routine (pleft, ...) or as
// system input (kleft, ...), and move and drag.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "engine/runner.h"

namespace kestrix {

// The main window's mouse options, read at each command. The program keeps one and points
// RunnerEnvironment::mouse at it; runners of an environment without one use a shared default with
// the settings file's defaults.
class MouseOptions {
 public:
  std::atomic<bool> moveMouseBeforeClick{false};  // miMoveMouseBeforeClick
  std::atomic<bool> moveMouseBack{true};          // miMoveMouseBack
  std::atomic<bool> useNewClickMethod{false};     // miUseNewClickMetod
  std::atomic<bool> useKleft217{true};            // miUseKleft217: k-buttons at 0, 0

  // The drag pauses as DelayRoutine texts: after picking up (Edit1) and after the amount
  // (Edit2).
  std::string PickUpDelayText() const;
  std::string AmountDelayText() const;
  void SetPickUpDelayText(std::string text);
  void SetAmountDelayText(std::string text);

 private:
  mutable std::mutex mutex_;
  std::string pickUpDelay_ = "350";
  std::string amountDelay_ = "0";
};

// The mouse options a runner uses: its environment's, or the shared default.
MouseOptions& MouseOptionsOf(TScanThread& runner);

// A point as a mouse message's lParam: x in the low word, y in the high word, each cut
// to 16 bits on its own, so a negative x leaves y intact and a negative y (a point on
// the title bar) stays negative in the high word.
int64_t PointLParam(platform::Point point);

void RegisterMouseCommands(CommandHandlers& commands);

}  // namespace kestrix
