/*
 * Edits the address table of the custom client version and can search a client's memory for two of
 * its addresses. ShowColumn loads the table into the widgets with showingColumn_ set; outside
 * that, each change of a widget is stored at once. A search runs on worker_, which reports its
 * position in at_ and its end in finished_, while a timer on the interface thread polls both and
 * calls EndSearch. Widgets are touched only on the interface thread, and one search runs at a
 * time.
 */
#include "app/ui/client/custom_client_window.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <climits>

#include "app/client_actions.h"
#include "app/ui/text_convert.h"

namespace kestrix::ui {

namespace {

using client::ClientValue;
using client::SearchTarget;

// The edits in the order of the address table, with the captions they are known by.
struct EditName {
  const char* name;
  const char* caption;
};
// Entry i belongs to ClientValue i, as the constructor casts the index, so the order must follow
// that enum. An entry left out would still compile and leave null names at the end.
constexpr std::array<EditName, client::kClientValueCount> kEdits = {{
    {"EoffCP", "Char params"},
    {"EoffHidden_War", "Hidden / war"},
    {"EoffWght", "Weight"},
    {"EoffLMess", "Last message"},
    {"EoffCoords", "Coords"},
    {"EoffTarget", "Target"},
    {"EoffCharDir", "Char dir"},
    {"EoffLastObTar1", "Last object"},
    {"EoffLastObTar2", "Last target"},
    {"EoffLastObjectType", "Last object type"},
    {"EoffLastTargetXYZ", "Last target XYZ"},
    {"EoffLastTargetKind", "Last target kind"},
    {"EoffLastLiftedID", "Last lifted ID"},
    {"EoffLastSkill", "Last skill"},
    {"EoffLastSpell", "Last spell"},
    {"EoffLastStaticType", "Last static type"},
    {"EoffSkills", "Skills"},
    {"EoffFontcolor", "Font color"},
    {"EoffConsoleUnicodeText", "Console text"},
    {"EoffName", "Show names"},
    {"EoffTrans", "Transparency"},
    {"EoffCrim", "Criminal actions"},
    {"EoffPathF", "Path finding"},
    {"EoffAlwaysRun", "Always run"},
}};

// The settings keep the addresses as ints.
int ShownAddress(uint64_t address) {
  // Larger addresses are cut to the largest int: 0x90000000 shows as 0x7FFFFFFF.
  return static_cast<int>(std::min<uint64_t>(address, INT_MAX));
}

}  // namespace

CustomClientWindow::CustomClientWindow(QWidget* owner, platform::Desktop& desktop,
                                       ProcessSource process)
    : QWidget(owner, Qt::Tool), desktop_(desktop), process_(std::move(process)) {
  setObjectName("fmCustomClient");
  setWindowTitle("Custom client");
  auto* layout = new QVBoxLayout(this);
  family_ = new QComboBox(this);
  family_->setObjectName("cbCustomClVer");
  for (const char* name : client::kCustomFamilies) family_->addItem(name);
  auto* familyRow = new QHBoxLayout;
  familyRow->addWidget(new QLabel("Client family", this));
  familyRow->addWidget(family_, 1);
  layout->addLayout(familyRow);
  connect(family_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!showingColumn_) client::ClientVersions().SetCustomFamily(index);
  });

  auto* grid = new QGridLayout;
  for (size_t i = 0; i < kEdits.size(); ++i) {
    auto* edit = new QSpinBox(this);
    edit->setObjectName(kEdits[i].name);
    edit->setRange(0, INT_MAX);
    edit->setDisplayIntegerBase(16);
    edit->setPrefix("0x");
    const auto value = static_cast<ClientValue>(i);
    connect(edit, &QSpinBox::valueChanged, this, [this, value](int address) {
      if (!showingColumn_) client::ClientVersions().SetCustomAddress(value, address);
    });
    edits_[i] = edit;
    // Twelve entries to a column pair: entry 13, "Last skill", goes to row 1 with its caption in
    // column 2 and its edit in column 3. The 24 entries fill rows 0 to 11, which leaves row 12 for
    // the first spell.
    const int row = static_cast<int>(i % 12), column = 2 * static_cast<int>(i / 12);
    grid->addWidget(new QLabel(kEdits[i].caption, this), row, column);
    grid->addWidget(edit, row, column + 1);
  }
  firstSpell_ = new QSpinBox(this);
  firstSpell_->setObjectName("ELastSpellStartNum");
  firstSpell_->setRange(0, INT_MAX);
  connect(firstSpell_, &QSpinBox::valueChanged, this, [this](int number) {
    if (!showingColumn_) client::ClientVersions().SetCustomFirstSpell(number);
  });
  grid->addWidget(new QLabel("First spell", this), 12, 0);
  grid->addWidget(firstSpell_, 12, 1);
  layout->addLayout(grid);

  const std::array<const char*, 2> findCaptions = {"Find by char name", "Find by last message"};
  for (size_t i = 0; i < texts_.size(); ++i) {
    auto* row = new QHBoxLayout;
    texts_[i] = new QLineEdit(this);
    finds_[i] = new QToolButton(this);
    finds_[i]->setText(findCaptions[i]);
    // The index of the row is the search target, so findCaptions must keep the order of
    // SearchTarget.
    const auto target = static_cast<SearchTarget>(i);
    connect(finds_[i], &QToolButton::clicked, this, [this, target] { StartSearch(target); });
    row->addWidget(texts_[i], 1);
    row->addWidget(finds_[i]);
    layout->addLayout(row);
  }
  auto* searchRow = new QHBoxLayout;
  progress_ = new QLabel(this);
  progress_->hide();
  stop_ = new QToolButton(this);
  stop_->setObjectName("sbStopSearchClient");
  stop_->setText("Stop");
  stop_->setEnabled(false);
  // Only asks the worker to stop; the buttons change back when the poll sees finished_.
  connect(stop_, &QToolButton::clicked, this, [this] { stopRequested_ = true; });
  searchRow->addWidget(progress_, 1);
  searchRow->addWidget(stop_);
  layout->addLayout(searchRow);

  poll_ = new QTimer(this);
  poll_->setInterval(kProgressMs);
  connect(poll_, &QTimer::timeout, this, &CustomClientWindow::ShowProgress);
  ShowColumn();
}

// The worker uses members of this object, and destroying a std::thread that is still joinable ends
// the program. Closing therefore waits until the search has noticed the request.
CustomClientWindow::~CustomClientWindow() {
  stopRequested_ = true;
  if (worker_.joinable()) worker_.join();
}

void CustomClientWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // During a search the widgets keep what they show, including edits the search was started from.
  if (!Searching()) ShowColumn();
}

void CustomClientWindow::ShowColumn() {
  const client::ClientAddresses custom =
      client::ClientVersions().Column(static_cast<int>(client::kCustomVersionIndex));
  // setValue and setCurrentIndex send the same signals as the user's edits. Without the flag,
  // loading would write the values back, and an address cut by ShownAddress would replace the full
  // one.
  showingColumn_ = true;
  for (size_t i = 0; i < edits_.size(); ++i) edits_[i]->setValue(ShownAddress(custom.at[i]));
  firstSpell_->setValue(ShownAddress(custom.firstSpell));
  // If no family has the column's kind, -1 leaves the box without a choice; if several have it,
  // the last one is shown.
  int family = -1;
  for (int f = 0; f < static_cast<int>(client::kCustomFamilies.size()); ++f) {
    if (client::CustomFamilyKind(f) == custom.kind) family = f;
  }
  family_->setCurrentIndex(family);
  showingColumn_ = false;
}

void CustomClientWindow::StartSearch(SearchTarget target) {
  if (Searching()) return;
  platform::ProcessRef process = process_ ? process_() : nullptr;
  if (!process) return;
  client::SearchRequest request;
  request.target = target;
  request.kind = client::CustomFamilyKind(family_->currentIndex());
  const ClientValue edited =
      target == SearchTarget::StatusName ? ClientValue::StatusObject : ClientValue::LastMessage;
  // The search begins at the address now in the edit that its result will go into.
  request.from = static_cast<uint64_t>(addressEdit(edited)->value());
  request.text = ToCp1251(texts_[Index(target)]->text());
  // The last check that can refuse, made before any state or button changes.
  if (request.text.empty()) return;
  searching_ = target;
  // Both flags must be reset before the thread starts, or a stop or an end left from the previous
  // search would cut this one short.
  stopRequested_ = false;
  finished_ = false;
  at_ = request.from;
  for (QToolButton* find : finds_) find->setEnabled(false);
  stop_->setEnabled(true);
  progress_->show();
  ShowProgress();
  // The request and process are copied into the thread, since this method returns while it runs.
  // Assigning to worker_ needs the previous thread joined, which EndSearch has done.
  worker_ = std::thread([this, request, process] {
    DesktopMemory memory(desktop_, process);
    result_ = client::SearchClientAddress(memory, request, stopRequested_, at_);
    // Set last, after result_ is complete, because the interface thread takes it as the sign that
    // the search is over.
    finished_ = true;
  });
  poll_->start();
}

void CustomClientWindow::ShowProgress() {
  progress_->setText("0x" + QString::number(at_.load(), 16).toUpper());
  if (finished_) EndSearch();
}

void CustomClientWindow::EndSearch() {
  poll_->stop();
  // Waits only briefly, as the worker has nothing left to do after finished_; result_ is read
  // after this.
  worker_.join();
  progress_->hide();
  stop_->setEnabled(false);
  for (QToolButton* find : finds_) find->setEnabled(true);
  const ClientValue edited =
      searching_ == SearchTarget::StatusName ? ClientValue::StatusObject : ClientValue::LastMessage;
  // showingColumn_ is not set here, so the edit's signal stores the found address in the custom
  // version as if it had been typed.
  addressEdit(edited)->setValue(ShownAddress(result_.address));
}

}  // namespace kestrix::ui
