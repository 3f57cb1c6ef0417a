#pragma once
// Find and replace over a text that a find target shows: the search of one step, with its
// wrap-around, and replace-all as one forward pass over the text as it stood.
#include <QString>
#include <optional>

namespace kestrix::ui {

enum class FindAction { FindNext, Replace, ReplaceAll };

struct FindRequest {
  QString find;
  QString replace;
  bool matchCase = false;
  bool down = true;
  FindAction action = FindAction::FindNext;
};

// What a search shows: a text, its selection and the edits made to it.
class FindTarget {
 public:
  virtual ~FindTarget() = default;
  virtual QString Text() const = 0;
  virtual int SelectionStart() const = 0;
  virtual int SelectionEnd() const = 0;
  virtual void Select(int start, int end) = 0;
  // Replaces [start, end) in one undoable step.
  virtual void ReplaceRange(int start, int end, const QString& text) = 0;
  virtual bool ReadOnly() const = 0;
};

struct Occurrence {
  int start = 0;
  int end = 0;
  bool operator==(const Occurrence&) const = default;
};

// The occurrence one step finds from the selection [selStart, selEnd): down from its end
// (from its start after Replace), up the last one ending at or before its start (its end
// after Replace); wrapping round to the whole text when that direction has none.
std::optional<Occurrence> FindStep(const QString& text, int selStart, int selEnd,
                                   const FindRequest& request);

enum class FindOutcome { Found, Replaced, NotFound, Refused };

// Runs one request on the target. NotFound and Refused beep.
FindOutcome FindAndReplace(FindTarget& target, const FindRequest& request);

}  // namespace kestrix::ui
