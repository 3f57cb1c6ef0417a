#include "app/ui/client/id_table_panel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>
#include <algorithm>
#include <fstream>
#include <sstream>

#include "app/ui/text_convert.h"
#include "base/file_replace.h"
#include "base/message_catalog.h"

namespace kestrix::ui {

namespace {

constexpr int kNumberColumn = 0, kIdColumn = 1, kDescriptionColumn = 2;
constexpr std::array<int, 3> kWidths = {22, 64, 46};

}  // namespace

IdTablePanel::IdTablePanel(QWidget* owner, const QString& title, Hooks hooks)
    : QWidget(owner), hooks_(std::move(hooks)) {
  auto* layout = new QVBoxLayout(this);
  grid_ = new QTableWidget(0, 3, this);
  grid_->setHorizontalHeaderLabels({"", title, ""});
  grid_->verticalHeader()->hide();
  for (int c = 0; c < 3; ++c) grid_->setColumnWidth(c, kWidths[static_cast<size_t>(c)]);
  // The widths suit the small font they were made for; a longest id must show whole.
  const int idWidth = grid_->fontMetrics().horizontalAdvance("0FFFFFFFF") + 36;
  grid_->setColumnWidth(kIdColumn, std::max(kWidths[kIdColumn], idWidth));
  grid_->horizontalHeader()->setStretchLastSection(true);
  grid_->setContextMenuPolicy(Qt::CustomContextMenu);
  layout->addWidget(grid_);
  auto* buttons = new QHBoxLayout;
  add_ = new QToolButton(this);
  add_->setText("Add");
  delete_ = new QToolButton(this);
  delete_->setText("Delete");
  buttons->addWidget(add_);
  buttons->addWidget(delete_);
  layout->addLayout(buttons);

  connect(add_, &QToolButton::clicked, this, [this] { AddClicked(); });
  connect(delete_, &QToolButton::clicked, this, [this] {
    model_.SetCurrentRow(grid_->currentRow());
    model_.Delete();
    ShowModel();
  });
  connect(grid_, &QTableWidget::cellDoubleClicked, this,
          [this](int row, int column) { CellDoubleClicked(row, column); });
  connect(grid_, &QTableWidget::cellChanged, this, [this](int row, int column) {
    if (showing_) return;
    const std::string text = ToCp1251(grid_->item(row, column)->text());
    if (column == kIdColumn) model_.SetId(row, text);
    if (column == kDescriptionColumn) model_.SetDescription(row, text);
  });
  connect(grid_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu menu(this);
    // "Открыть", "Сохранить", "Очистить"
    menu.addAction(FromCp1251("\xCE\xF2\xEA\xF0\xFB\xF2\xFC"), this, [this] { Load(); });
    menu.addAction(FromCp1251("\xD1\xEE\xF5\xF0\xE0\xED\xE8\xF2\xFC"), this, [this] { Save(); });
    menu.addAction(FromCp1251("\xCE\xF7\xE8\xF1\xF2\xE8\xF2\xFC"), this, [this] { Clear(); });
    menu.exec(grid_->viewport()->mapToGlobal(at));
  });
  ShowModel();
}

void IdTablePanel::ShowModel() {
  showing_ = true;
  const std::vector<IdRow>& rows = model_.Rows();
  grid_->setRowCount(static_cast<int>(rows.size()));
  for (size_t r = 0; r < rows.size(); ++r) {
    const std::string* cells[3] = {&rows[r].number, &rows[r].id, &rows[r].description};
    for (int c = 0; c < 3; ++c) {
      auto* item = new QTableWidgetItem(FromCp1251(*cells[c]));
      if (c == kNumberColumn) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
      grid_->setItem(static_cast<int>(r), c, item);
    }
  }
  grid_->setCurrentCell(model_.CurrentRow(), kIdColumn);
  showing_ = false;
}

void IdTablePanel::AddClicked() {
  model_.SetCurrentRow(grid_->currentRow());
  if (!model_.Add()) {
    if (hooks_.showError) hooks_.showError(MessageCatalog::Text(IdTable::kTooManyMessage));
    return;
  }
  model_.WriteReadId(hooks_.readId ? hooks_.readId() : std::nullopt, hooks_.hex && hooks_.hex(),
                     true);
  ShowModel();
}

void IdTablePanel::CellDoubleClicked(int row, int column) {
  model_.SetCurrentRow(row);
  if (column == kNumberColumn) {
    if (hooks_.insertIntoEditor)
      hooks_.insertIntoEditor(model_.Rows()[static_cast<size_t>(row)].id);
    return;
  }
  if (column != kIdColumn) return;
  model_.WriteReadId(hooks_.readId ? hooks_.readId() : std::nullopt, hooks_.hex && hooks_.hex(),
                     false);
  ShowModel();
}

void IdTablePanel::Load() {
  const std::string file = hooks_.chooseFile ? hooks_.chooseFile(false) : "";
  if (file.empty()) return;
  std::ifstream in(PathFromUtf8(file), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (in && model_.LoadFileText(text.str(), hooks_.hex && hooks_.hex())) ShowModel();
}

void IdTablePanel::Save() {
  const std::string file = hooks_.chooseFile ? hooks_.chooseFile(true) : "";
  if (file.empty()) return;
  ReplaceFileAtomically(PathFromUtf8(file), model_.FileText());
}

void IdTablePanel::Clear() {
  model_.Clear();
  ShowModel();
}

}  // namespace kestrix::ui
