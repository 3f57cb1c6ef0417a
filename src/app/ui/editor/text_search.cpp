#include "app/ui/editor/text_search.h"

#include <QApplication>

namespace kestrix::ui {

namespace {

Qt::CaseSensitivity Sensitivity(const FindRequest& request) {
  return request.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
}

std::optional<Occurrence> At(int start, const QString& find) {
  if (start < 0) return std::nullopt;
  return Occurrence{start, start + static_cast<int>(find.size())};
}

// Replace-all whose replace text holds the find text is refused, as users know it; the
// single pass below would end either way.
bool RefusesReplaceAll(const FindRequest& request) {
  return request.replace.contains(request.find, Sensitivity(request));
}

FindOutcome NotFound(FindTarget& target) {
  target.Select(target.SelectionStart(), target.SelectionStart());
  QApplication::beep();
  return FindOutcome::NotFound;
}

// Every occurrence of the text as it stood, left to right, replaced in one edit; the
// caret goes after the last replacement.
FindOutcome ReplaceAll(FindTarget& target, const FindRequest& request) {
  const QString text = target.Text();
  QString result;
  int from = 0, lastEnd = -1;
  for (int hit = text.indexOf(request.find, 0, Sensitivity(request)); hit >= 0;
       hit = text.indexOf(request.find, from, Sensitivity(request))) {
    result += QStringView(text).mid(from, hit - from);
    result += request.replace;
    from = hit + static_cast<int>(request.find.size());
    lastEnd = static_cast<int>(result.size());
  }
  if (lastEnd < 0) return NotFound(target);
  result += QStringView(text).mid(from);
  target.ReplaceRange(0, static_cast<int>(text.size()), result);
  target.Select(lastEnd, lastEnd);
  return FindOutcome::Replaced;
}

}  // namespace

std::optional<Occurrence> FindStep(const QString& text, int selStart, int selEnd,
                                   const FindRequest& request) {
  const QString& find = request.find;
  if (find.isEmpty()) return std::nullopt;
  const auto cs = Sensitivity(request);
  const bool replacing = request.action == FindAction::Replace;
  if (request.down) {
    auto hit = At(text.indexOf(find, replacing ? selStart : selEnd, cs), find);
    return hit ? hit : At(text.indexOf(find, 0, cs), find);
  }
  const int limit = (replacing ? selEnd : selStart) - static_cast<int>(find.size());
  auto hit = limit >= 0 ? At(text.lastIndexOf(find, limit, cs), find) : std::nullopt;
  return hit ? hit : At(text.lastIndexOf(find, -1, cs), find);
}

FindOutcome FindAndReplace(FindTarget& target, const FindRequest& request) {
  const bool changes = request.action != FindAction::FindNext;
  if (changes && target.ReadOnly()) return FindOutcome::NotFound;
  if (request.action == FindAction::ReplaceAll) {
    if (RefusesReplaceAll(request)) {
      QApplication::beep();
      return FindOutcome::Refused;
    }
    return ReplaceAll(target, request);
  }
  auto hit = FindStep(target.Text(), target.SelectionStart(), target.SelectionEnd(), request);
  if (!hit) return NotFound(target);
  if (request.action == FindAction::FindNext) {
    target.Select(hit->start, hit->end);
    return FindOutcome::Found;
  }
  target.ReplaceRange(hit->start, hit->end, request.replace);
  target.Select(hit->start, hit->start + static_cast<int>(request.replace.size()));
  return FindOutcome::Replaced;
}

}  // namespace kestrix::ui
