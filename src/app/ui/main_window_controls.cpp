// The main window's controls and menus, laid out compactly: the run buttons and delay
// on top, the editor, the tab rows with "+" and "-", the variables grid.
#include <QAction>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenuBar>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include "app/ui/first_placement.h"
#include "app/ui/language_apply.h"
#include "app/ui/language_menu.h"
#include "app/ui/main_window.h"
#include "app/ui/script_files.h"
#include "app/ui/text_convert.h"
#include "base/message_catalog.h"

namespace kestrix::ui {

namespace {

// Builds the script page and the menus of the main window and wires them to TfmMain's handlers.
// BuildControls fills one column of widgets, hands it to BuildPages and then connects the signals;
// BuildMenus comes after it, because the SettingsBinding it creates takes pointers to those
// widgets. Both tab bars and the tab menu work with a tab index, which NumberAt turns into the
// script number that finds the runner in table_. A right-click leaves its index in tabMenuIndex_,
// and the menu actions and the rename panel read it later.
template <typename T>
T* Named(T* widget, const char* name) {
  widget->setObjectName(name);
  return widget;
}

// The menu owns the new action. It is returned so that the caller can connect it in the same
// expression, and its object name stays fixed when the caption is translated.
QAction* AddAction(QMenu* menu, const char* name, const QString& caption) {
  QAction* action = menu->addAction(caption);
  action->setObjectName(name);
  return action;
}

// The variables grid asks for room for its first rows and shrinks to two.
class VariablesGrid : public QTableWidget {
 public:
  // The table starts with two columns and no rows; the row count passed in only steers the size
  // hint. The row height is set from the font here, so heights can be worked out before any row
  // exists.
  VariablesGrid(int rows, QWidget* parent) : QTableWidget(0, 2, parent), rows_(rows) {
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  }
  QSize sizeHint() const override { return {QTableWidget::sizeHint().width(), HeightFor(rows_)}; }
  // The lower bound for the layout: a short window may squeeze the grid to two rows, while
  // sizeHint still asks for the full count.
  QSize minimumSizeHint() const override {
    return {QTableWidget::minimumSizeHint().width(), HeightFor(2)};
  }

 private:
  // Adds the header, the rows and the frame at top and bottom. With a header of 24, rows of 20 and
  // a frame of 1, two rows need 24 + 40 + 2 = 66 pixels.
  int HeightFor(int rows) const {
    return horizontalHeader()->sizeHint().height() + rows * verticalHeader()->defaultSectionSize() +
           2 * frameWidth();
  }
  int rows_;
};

}  // namespace

// Widgets appear on the page in the order they are added to the column. The lambdas touch
// capturePreview_, charPanel_ and mnTab_ only when they fire, so those may be created after this
// method but must exist before the user can click.
void TfmMain::BuildControls() {
  auto* page = Named(new QWidget(this), "tsScript");
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(2, 2, 2, 2);
  column->setSpacing(2);

  auto* runRow = new QHBoxLayout;
  btStart_ = Named(new QToolButton(page), "btStart");
  btStart_->setText("Старт");
  btStart_->setCheckable(true);
  sbPause_ = Named(new QToolButton(page), "sbPause");
  sbPause_->setText("Пауза");
  sbPause_->setCheckable(true);
  sbPause_->setEnabled(false);
  cbDebug_ = Named(new QCheckBox("Пошагово", page), "cbDebug");
  cbLoggingCommands_ = Named(new QCheckBox("Лог", page), "cbLoggingCommands");
  edPause_ = Named(new QLineEdit("100", page), "edPause");
  edPause_->setMaxLength(255);
  edPause_->setFixedWidth(48);
  pPos_ = Named(new QLabel("000000", page), "pPos");
  // Wide enough for its six-digit first text, so that the buttons beside it stay put.
  pPos_->setFrameShape(QFrame::Panel);
  pPos_->setFrameShadow(QFrame::Sunken);
  pPos_->setAlignment(Qt::AlignCenter);
  pPos_->setFixedWidth(pPos_->fontMetrics().horizontalAdvance("000000") + 10);
  // The list type is spelled out because the pointers have different widget types, and a bare
  // braced list would not deduce a common one.
  for (QWidget* w : std::initializer_list<QWidget*>{btStart_, sbPause_, edPause_, cbDebug_,
                                                    cbLoggingCommands_, pPos_}) {
    runRow->addWidget(w);
  }
  SpeedButton3_ = Named(new QToolButton(page), "SpeedButton3");
  SpeedButton3_->setText("F");
  runRow->addWidget(SpeedButton3_);
  miLogWindow_ = Named(new QToolButton(page), "miLogWindow");
  miLogWindow_->setText("log");
  miLogWindow_->setToolTip("On\\off log window");
  runRow->addWidget(miLogWindow_);
  sbCharParams_ = Named(new QToolButton(page), "sbCharParams");
  sbCharParams_->setText("Char Parameters");
  sbCharParams_->setCheckable(true);
  runRow->addWidget(sbCharParams_);
  runRow->addStretch();
  column->addLayout(runRow);

  gScript_ = Named(new QProgressBar(page), "gScript");
  gScript_->setTextVisible(false);
  gScript_->setFixedHeight(6);
  // A range of 0 to 1 with value 0 draws an empty bar. A range of 0 to 0 would make Qt show the
  // moving busy indicator instead.
  gScript_->setRange(0, 1);
  gScript_->setValue(0);
  column->addWidget(gScript_);

  editor_ = std::make_unique<ScriptCodeEditor>(page);
  editor_->OnChange([this] { mmScriptOnChange(); });
  // The stretch of 1 gives the editor the spare height of the column; the rows around it keep
  // their own height.
  column->addWidget(editor_->widget(), 1);

  pRestWait_ = Named(new QWidget(page), "pRestWait");
  lRestWait_ = Named(new QLabel(pRestWait_), "lRestWait");
  (new QHBoxLayout(pRestWait_))->addWidget(lRestWait_);
  // A hidden widget takes no room in the layout, so the editor gets this space until the row is
  // shown.
  pRestWait_->hide();
  column->addWidget(pRestWait_);

  auto* tabRow = new QHBoxLayout;
  tScript_ = Named(new ScriptTabBar(page), "tScript");
  tScript_->setExpanding(false);
  tScript_->setShape(QTabBar::RoundedSouth);
  QFont bold = tScript_->font();
  bold.setBold(true);
  tScript_->setFont(bold);
  // The text is worked out when the hint is asked for, so it follows the current option and the
  // current file of the tab. An empty string is returned when the option is off or the tab has no
  // runner.
  tabHint_ = new TabNameHint(tScript_, [this](int index) {
    TScanThread* runner = table_ ? table_->At(NumberAt(index)) : nullptr;
    if (!model_.options().showScriptFileNames || !runner) return QString();
    return FromCp1251(NameWithoutFolder(runner->FileName()));
  });
  bAdd_ = Named(new QPushButton("+", page), "bAdd");
  bAdd_->setToolTip("Добавить новый скрипт");
  bRemove_ = Named(new QPushButton("-", page), "bRemove");
  bRemove_->setToolTip("Удалить текущий скрипт");
  for (QPushButton* b : {bAdd_, bRemove_}) b->setFixedSize(22, 22);
  tabRow->addWidget(tScript_, 1);
  tabRow->addWidget(bAdd_);
  tabRow->addWidget(bRemove_);
  column->addLayout(tabRow);
  tScriptDesc_ = Named(new ScriptTabBar(page), "tScriptDesc");
  tScriptDesc_->setShape(QTabBar::RoundedSouth);
  tScriptDesc_->boldSelectedOnly = true;
  tScriptDesc_->hide();
  for (ScriptTabBar* bar : {tScript_, tScriptDesc_}) bar->setFixedHeight(bar->RowHeight());
  column->addWidget(tScriptDesc_);

  pTabRename_ = Named(new QWidget(page), "pTabRename");
  auto* renameRow = new QHBoxLayout(pTabRename_);
  lTabRename_ = Named(new QLabel(pTabRename_), "lTabRename");
  seTagRename_ = Named(new QSpinBox(pTabRename_), "seTagRename");
  // The spin box clamps what is put into it: a tab numbered 120 would be offered as 98.
  seTagRename_->setRange(0, 98);
  auto* ok = Named(new QPushButton("OK", pTabRename_), "bTagRenameOk");
  auto* cancel = Named(new QPushButton("Отмена", pTabRename_), "bTagRenameCancel");
  for (QWidget* w : std::initializer_list<QWidget*>{lTabRename_, seTagRename_, ok, cancel}) {
    renameRow->addWidget(w);
  }
  pTabRename_->hide();
  column->addWidget(pTabRename_);

  auto* infoRow = new QHBoxLayout;
  lWinList_ = Named(new QLabel(page), "lWinList");
  sbWorkwindowHandle_ = Named(new QLabel("0", page), "sbWorkwindowHandle");
  infoRow->addWidget(lWinList_, 1);
  infoRow->addWidget(sbWorkwindowHandle_);
  column->addLayout(infoRow);

  sgVar_ = Named(new VariablesGrid(kFirstGridRows, page), "sgVar");
  sgVar_->verticalHeader()->hide();
  sgVar_->horizontalHeader()->setStretchLastSection(true);
  sgVar_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  column->addWidget(sgVar_);

  // Until this call the page is just a child of the window. BuildPages makes it the first tab of
  // pcAll_ and sets pcAll_ as the central widget.
  BuildPages(page);

  QObject::connect(SpeedButton3_, &QToolButton::clicked, this,
                   [this] { capturePreview_->setVisible(!capturePreview_->isVisible()); });
  QObject::connect(miLogWindow_, &QToolButton::clicked, this, [this] { miLogWindowClick(); });
  QObject::connect(sbCharParams_, &QToolButton::toggled, this,
                   [this](bool down) { charPanel_->setVisible(down); });
  // Qt flips a checkable button before it emits clicked, so btStartClick already sees the new
  // state in isChecked().
  QObject::connect(btStart_, &QToolButton::clicked, this, [this] { btStartClick(); });
  QObject::connect(sbPause_, &QToolButton::clicked, this, [this] { sbPauseClick(); });
  QObject::connect(bAdd_, &QPushButton::clicked, this, [this] { bAddClick(); });
  QObject::connect(bRemove_, &QPushButton::clicked, this, [this] { bRemoveClick(); });
  QObject::connect(tScript_, &QTabBar::currentChanged, this, [this](int i) { OnTabChanged(i); });
  // Choosing a description tab only moves the selection of tScript_, whose own signal then runs
  // OnTabChanged. The comparison ends the echo when both bars already agree, and the test for a
  // negative index covers the -1 that Qt sends when the last tab goes.
  QObject::connect(tScriptDesc_, &QTabBar::currentChanged, this, [this](int i) {
    if (i >= 0 && i != tScript_->currentIndex()) tScript_->setCurrentIndex(i);
  });
  // The panel renames the tab remembered in tabMenuIndex_, or the selected one when that is -1.
  // After a right-click on the third tab and a value of 5, the call is RenumberTab(2, 5).
  QObject::connect(ok, &QPushButton::clicked, this, [this] {
    RenumberTab(tabMenuIndex_ >= 0 ? tabMenuIndex_ : tabs_.Selected(), seTagRename_->value());
  });
  QObject::connect(cancel, &QPushButton::clicked, pTabRename_, &QWidget::hide);

  // Both bars get the same callbacks, so one index must mean the same script in each of them.
  for (ScriptTabBar* bar : {tScript_, tScriptDesc_}) {
    bar->marks = [this](int index) {
      const int number = NumberAt(index);
      TScanThread* runner = table_ ? table_->At(number) : nullptr;
      TabMarks marks;
      if (!runner) return marks;
      marks.running = runner->Running();
      marks.paused = runner->Paused();
      // Edits to the shown script may so far be known only to the editor, so it is asked as well
      // as the stored state. For a script that is not shown, the editor's flag belongs to another
      // text and must not count.
      marks.modified = number == shownNumber_ ? editor_->Modified() || tabState(number).modified
                                              : tabState(number).modified;
      return marks;
    };
    bar->startClicked = [this](int index) { TabStartClick(index); };
    bar->stopClicked = [this](int index) { TabStopClick(index); };
    bar->released = [this](int index) { tabMenuIndex_ = index; };
  }
  tScript_->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(tScript_, &QWidget::customContextMenuRequested, this, [this](QPoint at) {
    // tabAt gives -1 beside the tabs; then no menu opens, and the rename panel falls back to the
    // selected tab.
    tabMenuIndex_ = tScript_->tabAt(at);
    if (tabMenuIndex_ >= 0) mnTab_->popup(tScript_->mapToGlobal(at));
  });

  tTabRefresh_ = Named(new QTimer(this), "tTabRefresh");
  // Four ticks a second; the timer is only set up here, not started.
  tTabRefresh_->setInterval(250);
  QObject::connect(tTabRefresh_, &QTimer::timeout, this, [this] { tTabRefreshTimer(); });
}

// The size the layout asks for with the editor grown to its first lines, on the screen
// the window opens on.
void TfmMain::PlaceAtFirstStart() {
  auto* edit = qobject_cast<QAbstractScrollArea*>(editor_->widget());
  // Text lines first, then the frame, a horizontal scroll bar and 8 pixels of slack, so that the
  // wanted number of lines is really visible.
  int editorWanted = kFirstEditorLines * edit->fontMetrics().lineSpacing();
  editorWanted += 2 * edit->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8;
  const QSize hint = sizeHint();
  // Only the editor's shortfall is added to the window. If 500 pixels are wanted and the editor's
  // hint is 192, the window grows by 308; an editor that already asks for more adds 0 and never
  // shrinks the hint.
  const int extra = std::max(0, editorWanted - edit->sizeHint().height());
  const QSize wanted(std::max(hint.width(), 72 * edit->fontMetrics().averageCharWidth()),
                     hint.height() + extra);
  const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
  // With no screen to measure, only the size is set and the position is left to the system.
  if (!shown) {
    resize(wanted);
    return;
  }
  // The frame is not there before the window is first shown: room for a usual one.
  setGeometry(FirstGeometry(wanted, shown->availableGeometry(), QMargins(4, 30, 4, 4)));
}

// The window bound to the selected script wins over the main work window. The field is read
// directly, not through MainWorkWindow(), so no search for a client window is started; with
// neither window set, nothing happens.
void TfmMain::RefreshClientOptionsOfWorkWindow() {
  const TScanThread* shown = table_->At(SelectedNumber());
  // Loaded once from the atomic, so that the test and the use below see the same handle.
  const platform::Hwnd bound = shown ? shown->WorkWindow.load() : 0;
  const platform::Hwnd window = bound ? bound : mainWorkWindow_;
  if (window && charPanel_) charPanel_->RefreshClientOptions(window);
}

void TfmMain::BuildMenus() {
  QMenu* script = menuBar()->addMenu("Скрипт");
  script->setObjectName("miScript");
  QObject::connect(AddAction(script, "miNew", "Новый"), &QAction::triggered, this,
                   [this] { miNewClick(); });
  QObject::connect(AddAction(script, "btLoad", "Открыть"), &QAction::triggered, this,
                   [this] { btLoadClick(); });
  QObject::connect(AddAction(script, "miSave", "Сохранить"), &QAction::triggered, this,
                   [this] { miSaveClick(); });
  // The recent-files submenu is the fourth item of the menu.
  miReOpen_ = script->addMenu("Открыть последние ...");
  miReOpen_->setObjectName("miReOpen");
  QObject::connect(AddAction(script, "btSave", "Сохранить как..."), &QAction::triggered, this,
                   [this] { btSaveClick(); });
  QObject::connect(AddAction(script, "miProcOpen", "Открыть файл процедур"), &QAction::triggered,
                   this, [this] { miProcOpenClick(); });
  QObject::connect(AddAction(script, "miSaveScriptTemplate", "Сохранить шаблон скрипта"),
                   &QAction::triggered, this, [this] { miSaveScriptTemplateClick(); });
  script->addSeparator();
  QObject::connect(AddAction(script, "miExit", "Выход"), &QAction::triggered, this,
                   [this] { close(); });
  QObject::connect(AddAction(script, "miExitWoSave", "Выход без сохранения"), &QAction::triggered,
                   this, [this] {
                     // FormClose runs first with true, and the window is closed only if it agrees.
                     if (FormClose(true)) close();
                   });

  QMenu* options = menuBar()->addMenu("Настройки");
  options->setObjectName("mmOptions");
  QObject::connect(AddAction(options, "miOptions", "Настройки"), &QAction::triggered, this,
                   [this] { miOptionsClick(); });
  QObject::connect(AddAction(options, "miSaveOptions", "Сохранить настройки"), &QAction::triggered,
                   this, [this] { miSaveOptionsClick(); });
  QObject::connect(AddAction(options, "miLogFontSelect", "Выбрать шрифт лога"), &QAction::triggered,
                   this, [this] { log_->ChooseFont(); });
  QObject::connect(AddAction(options, "miClientOptions",
                             QString::fromUtf8(CharPanelWindow::kClientOptionsCaption)),
                   &QAction::triggered, this, [this] { RefreshClientOptionsOfWorkWindow(); });

  QMenu* run = menuBar()->addMenu("Запуск");
  run->setObjectName("miRun");
  QObject::connect(AddAction(run, "miStartStopCurrentScript", "Старт/стоп текущего скрипта"),
                   &QAction::triggered, this, [this] { HotKeyStartScript(); });
  QObject::connect(AddAction(run, "miPauseCurrentScript", "Пауза текущего скрипта"),
                   &QAction::triggered, this, [this] { HotKeyPauseScript(); });
  QObject::connect(AddAction(run, "miPauseAllScript", "Пауза всех скриптов"), &QAction::triggered,
                   this, [this] { miPauseAllScriptClick(); });

  languageMenu_ = new LanguageMenu(
      *menuBar(), LanguageMenu::Hooks{[this](const BoxRequest& box) { AskBox(box); },
                                      [this](int stored, const std::string& code) {
                                        model_.SetLanguage(stored, code);
                                      },
                                      [this] { ApplyLanguageTexts(); }});
  QMenu* helpMenu = menuBar()->addMenu("Справка");
  helpMenu->setObjectName("mmHelp");
  QObject::connect(AddAction(helpMenu, "miScriptHelp", "Справка"), &QAction::triggered, this,
                   [this] { miScriptHelpClick(); });
  QObject::connect(AddAction(helpMenu, "miKestrixWiki", "Kestrix Wiki"), &QAction::triggered, this,
                   [this] { miKestrixWikiClick(); });
  QObject::connect(AddAction(helpMenu, "miAbout", "О программе..."), &QAction::triggered, this,
                   [this] { miAboutClick(); });

  // A popup outside the menu bar. Its actions take no tab of their own but use tabMenuIndex_,
  // which the context menu handler sets before opening it.
  mnTab_ = new QMenu(this);
  mnTab_->setObjectName("mnTab");
  QObject::connect(AddAction(mnTab_, "miTabRemove", "Удалить"), &QAction::triggered, this,
                   [this] { RemoveTab(tabMenuIndex_); });
  QObject::connect(AddAction(mnTab_, "miTabClear", "Очистить"), &QAction::triggered, this,
                   [this] { ClearScript(tabMenuIndex_); });
  QObject::connect(AddAction(mnTab_, "miTabRename", "Переименовать"), &QAction::triggered, this,
                   [this] {
                     // For tab number 7 the label reads "7 ->" and the box starts at 7. Nothing is
                     // renumbered until OK is pressed.
                     const QString old = QString::number(NumberAt(tabMenuIndex_));
                     lTabRename_->setText(old + " ->");
                     seTagRename_->setValue(old.toInt());
                     pTabRename_->show();
                   });
  QObject::connect(AddAction(mnTab_, "miTabClose", "Закрыть"), &QAction::triggered, this, [this] {
    // A script that could not be saved keeps its tab.
    const int index = tabMenuIndex_;
    if (SaveScript(index)) RemoveTab(index);
  });
  // The widgets and miReOpen_ are passed as pointers and must all exist by now. The shown script's
  // number is passed as a function, since it changes with the selected tab.
  binding_ = std::make_unique<SettingsBinding>(
      model_,
      SettingsBinding::Widgets{edPause_, cbDebug_, cbLoggingCommands_, btStart_, sbPause_,
                               miReOpen_},
      [this] { return shownNumber_; },
      [this](const std::string& path) {
        LoadScriptFile(path);
        editor_->widget()->setFocus();
      });
}

// Every window of the program applies the table to itself; the main window also heads
// its grid, whose headings are messages.
void TfmMain::ApplyLanguageTexts() {
  ApplyLanguageTable(*this);
  HeadVariablesGrid();
}

}  // namespace kestrix::ui
