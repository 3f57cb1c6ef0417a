#pragma once
// The numbers of the interface messages the runner and the commands show, by name. A
// message's text comes from the catalogue in the chosen language.
#include <string>

#include "base/message_catalog.h"

namespace kestrix {

enum class MessageId : int {
  kSyntaxError = -1,             // a condition that cannot be read; its text is its own
  kNone = 0,                     // no message: the runner has not failed in this run
  kUnknownOperation = 337,       // "): cannot determine the operation"
  kBadLineDelay = 425,           // the delay between lines is unreadable
  kNoEndWhile = 440,             // a while without its end_while
  kNoWhile = 441,                // an end_while without its while
  kUnknownVariable = 442,        // "): cannot determine the variable name"
  kEndOfProcedure = 444,         // "End of procedure "
  kNotInScript = 445,            // " not found in the current script."
  kNotInProcedureFile = 446,     // " not found in the procedures file."
  kNotFound = 447,               // " not found"
  kAssistantMissing = 448,       // the injection assistant is not installed
  kNoLoopEnd = 449,              // continue or break outside a closed loop
  kNothingToBreak = 450,         // break outside any loop
  kNoEndIf = 453,                // an if or else without its end_if
  kLabelPrefix = 454,            // "Label '"
  kLabelNotFound = 455,          // "' not found, check the script"
  kClientReadFailed = 456,       // a value of the game client could not be read
  kForMisread = 459,             // a for line that is already running
  kForVariableUnreadable = 460,  // "): cannot determine the variable name" (for)
  kNoEndFor = 461,               // a for without its end_for
  kNoForVariable = 462,          // "): cannot find the for variable"
  kNoOpeningBracket = 465,       // a ")" without its "(" in a condition
  kRepeatMisread = 466,          // a repeat line that is already running
  kNoEndRepeat = 467,            // a repeat without its end_repeat
  kEndRepeatMisread = 468,       // an end_repeat without a running repeat
  kClientNearlyDead = 476,       // the client does not answer at once
  kClientDead = 477,             // the client cannot be waited for
  kUnknownCommand = 478,         // "Unrecognized command: "
  kScriptError = 479,            // "): Error, check the script!"
  kStopFailed = 480,             // stop_script could not reach its targets
  kPlaybackCancelled = 483,      // a macro's playback was interrupted
  kNoScreenshotPath = 484,       // a screenshot without a path or file name
  kScreenNotCopied = 485,        // the screen could not be captured
  kScreenCopyNotSaved = 486,     // the capture could not be saved
  kScreenshotFailed = 487,       // another failure of a screenshot
  kProcedure = 489,              // "Procedure"
  kNoBlockEnd = 498,             // "Can't find '', check the script"
  kBadSymbol = 500,              // a character no expression has
  kNoOpeningParenthesis = 501,   // a ")" without its "(" in an expression
  kNoClosingParenthesis = 502,   // a "(" without its ")"
  kMissingValue = 503,           // an operation without its value
  kMissingOperation = 504,       // two values without an operation between them
};

// The caption of the error boxes of the main window.
inline constexpr const char* kErrorBoxCaption = "Kestrix Error Message";

inline std::string CatalogText(MessageId id) {
  return MessageCatalog::Text(static_cast<int>(id));
}

}  // namespace kestrix
