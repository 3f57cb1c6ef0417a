#pragma once
// The six clicker rows of the General tab: row 0 clicks at the point picked with Ctrl+A,
// rows 1 to 3 press a key in MainWorkWindow, rows 4 and 5 in SecondWindow. Each row has
// its own timer; the row's logic is assist::ClickerRow.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <array>
#include <memory>

#include "app/assist/clicker_row.h"
#include "app/ui/assist/assist_host.h"
#include "engine/random_source.h"

namespace kestrix::ui {

class ClickersPanel : public QWidget {
 public:
  explicit ClickersPanel(AssistHost& host, QWidget* parent = nullptr);

  // Row 0's point (client coordinates of MainWorkWindow), shown on its button.
  void SetClickPoint(platform::Point point);
  platform::Point clickPoint() const { return clickPoint_; }

  // What a click on the row's button does; the row's hot key calls it too.
  void ToggleRow(int row);
  void StopAll();
  bool RowRunning(int row) const { return rows_[row].logic.running(); }

  // The controls, named btS<n>, ed<n>, ec<n>, cb<n> and cbS<n> as the settings and the
  // languages know them.
  QPushButton* startButton(int row) { return rows_[row].start; }
  QLineEdit* intervalEdit(int row) { return rows_[row].interval; }
  QLineEdit* countEdit(int row) { return rows_[row].count; }
  QComboBox* actionBox(int row) { return rows_[row].action; }
  QCheckBox* backspaceBox(int row) { return rows_[row].backspace; }

 private:
  struct Row {
    assist::ClickerRow logic{0};
    QPushButton* start = nullptr;
    QLineEdit* interval = nullptr;
    QLineEdit* count = nullptr;
    QComboBox* action = nullptr;
    QCheckBox* backspace = nullptr;  // rows 1 to 5
    QTimer* timer = nullptr;
  };

  void BuildRow(int row);
  assist::ClickerFields FieldsOf(int row) const;
  void StartRow(int row);
  void StopRow(int row);
  void Tick(int row);

  AssistHost& host_;
  RandomSource random_;
  platform::Point clickPoint_;
  std::array<Row, assist::kClickerRows> rows_;
};

}  // namespace kestrix::ui
