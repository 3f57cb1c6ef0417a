// The character-parameter window under Qt's offscreen platform, reading a simulated
// client laid out at a version's addresses.
#include "app/ui/client/char_panel_window.h"
#include "app/ui/client/custom_client_window.h"
#include "app/ui/client/id_table_panel.h"
#include "base/message_catalog.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstring>
#include <memory>

#include "client_fixture.h"
#include "event_deadline.h"
#include "platform/sim/sim_desktop.h"
#include "ui_fixture.h"

namespace kestrix::ui::testing {
namespace {

constexpr platform::Hwnd kClient = 1001;
const std::string kTitle = "Ultima Online - Hero (Server)";

// The hooks capture the fixture and read its members at each call, so a test changes version_,
// hex_ or variables after Make and the window sees the new value without being rebuilt. What the
// window sends out is collected in inserted, errors and edits.
class CharPanelWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureApplication(); }

  // Builds a fresh desktop and window around the given client image, so one test can call it again
  // for another version. The image's layout has to match the version, because the window looks for
  // its values at that version's addresses.
  void Make(int version, const client::ClientImage& image) {
    version_ = version;
    sim::ScenarioResult scenario =
        sim::ParseScenario(kestrix::testing::ClientScenario(image, kTitle));
    ASSERT_TRUE(scenario.ok) << scenario.error;
    desktop = std::make_unique<sim::SimDesktop>(scenario.scenario);
    CharPanelWindow::Hooks hooks;
    hooks.source = [this] {
      return CharPanelWindow::Source{kClient, desktop->OpenProcess(0x418, 4242)};
    };
    hooks.version = [this] { return version_; };
    hooks.hex = [this] { return hex_; };
    hooks.insertIntoEditor = [this](const std::string& text) { inserted.push_back(text); };
    // Writes the same member that the version hook returns, so a choice made in the version box is
    // in force at the window's next read.
    hooks.setVersion = [this](int version) { version_ = version; };
    hooks.showError = [this](const std::string& text) { errors.push_back(text); };
    hooks.variables = [this] { return variables; };
    hooks.editVariable = [this](const std::string& name, const std::string& value) {
      edits.emplace_back(name, value);
    };
    window = std::make_unique<CharPanelWindow>(nullptr, *desktop, hooks);
  }
  void Make(int version) { Make(version, kestrix::testing::TestClient(version)); }

  // Declared before the window and so destroyed after it: the window is constructed on a reference
  // to this desktop.
  std::unique_ptr<sim::SimDesktop> desktop;
  std::unique_ptr<CharPanelWindow> window;
  std::vector<std::string> inserted, errors;
  std::vector<std::pair<std::string, std::string>> variables, edits;
  int version_ = 0;
  bool hex_ = false;
};

TEST_F(CharPanelWindowTest, RefreshShowsBothLayouts) {
  struct Case {
    int version;
    const char* values;
  };
  // The same character read through two layouts. Version 5 gives six lines with plain
  // current/maximum pairs, while version 17 adds a third number to the first three lines, shows
  // five numbers in the sixth and has two lines more.
  const Case cases[] = {
      {5, "51/60\n54/55\n52/53\n70000\n130/270\n12"},
      {17,
       "51/61 - 60\n54/63 - 55\n52/62 - 53\n70000\n130/400\n21.22.23.24.25\n11-15\n2/5     300"}};
  for (const Case& c : cases) {
    Make(c.version);
    window->skillsButton()->setChecked(true);
    window->sortSkills()->setChecked(true);
    window->Refresh();
    EXPECT_EQ(window->nameLabel()->text(), "Hero");
    EXPECT_EQ(window->values()->toPlainText().toStdString(), c.values);
    EXPECT_EQ(window->lastMessage()->text(), "You see: a dog");
    ASSERT_EQ(window->secondColumn()->count(), 15);
    EXPECT_EQ(window->secondColumn()->item(3)->text(), "3 (SE)");
    ASSERT_EQ(window->skills()->rowCount(), 58);
    EXPECT_EQ(window->skills()->item(0, 1)->text(), "Alchemy");
    EXPECT_EQ(window->skills()->item(0, 2)->text(), "50.0");
  }
  // Double-clicking a value of the second column inserts it into the editor.
  emit window->secondColumn()->itemDoubleClicked(window->secondColumn()->item(4));
  // The id 0x40001234 in decimal, because hex_ is still false. The window inserting it is the one
  // made last, for version 17.
  EXPECT_EQ(inserted, std::vector<std::string>{"1073746484"});
  // Nothing shown while the version has no status address.
  Make(11);
  window->Refresh();
  EXPECT_EQ(window->nameLabel()->text(), "error");
}

TEST_F(CharPanelWindowTest, TheTablesReadTheirIdsFromTheClient) {
  Make(17);
  window->lastObjects()->addButton()->click();
  window->lastTargets()->addButton()->click();
  EXPECT_EQ(window->lastObjects()->model().Rows()[0].id, "1073746484");
  EXPECT_EQ(window->lastTargets()->model().Rows()[0].id, "2147483649");
  // The flag is switched between two clicks of the same window, so it must be asked for at each
  // add. The id 2147483649 is 0x80000001, written in hex as a 0 followed by the eight digits.
  hex_ = true;
  window->lastTargets()->addButton()->click();
  EXPECT_EQ(window->lastTargets()->model().Rows()[1].id, "080000001");
}

TEST_F(CharPanelWindowTest, TheTimerRefreshesWhileShown) {
  Make(17);
  window->show();
  EXPECT_TRUE(window->timer()->isActive());
  EXPECT_EQ(window->timer()->interval(), 500);
  // The test has run no events since show(), so this name cannot come from a tick of the 500 ms
  // timer; showing the window has to read the client itself.
  EXPECT_EQ(window->nameLabel()->text(), "Hero");  // at once when shown
  window->hide();
  EXPECT_FALSE(window->timer()->isActive());
}

TEST_F(CharPanelWindowTest, DrinkCountdownAndTitle) {
  Make(17, kestrix::testing::TestClient(17, "You put the empty bottle in your pack."));
  window->drinkDelay()->setValue(10);
  // The title items are ticked before the first refresh so that the one reading both starts the
  // countdown and writes the client's title.
  window->titleItem(0)->setChecked(true);  // hits
  window->titleItem(7)->setChecked(true);  // drink timer
  window->Refresh();
  EXPECT_EQ(window->drinkCountdown()->text(), "10");
  // The title is the client's own, a separator, then the ticked items. The second check below
  // expects a single suffix with 9 in it, so each refresh must build on the original title and not
  // append to the one it wrote before.
  EXPECT_EQ(desktop->WindowText(kClient), kTitle + "   -   h.51/61 - 60    10");
  window->Refresh();  // the same message does not start it again
  EXPECT_EQ(window->lastMessage()->text(), "you put the empty bottle in your pack.");
  // Each refresh takes one off: 10 after the first, 9 after the second. Had the message still in
  // the client counted as new, the countdown would be back at 10.
  EXPECT_EQ(window->drinkCountdown()->text(), "9");
  EXPECT_EQ(desktop->WindowText(kClient), kTitle + "   -   h.51/61 - 60    9");
}

TEST_F(CharPanelWindowTest, ClientOptionBoxesReadInvertAndWrite) {
  Make(17);
  window->RefreshClientOptions(kClient);
  EXPECT_TRUE(window->clientOption(1)->isChecked());   // show names
  EXPECT_FALSE(window->clientOption(2)->isChecked());  // transparency
  // A click inverts the option in the client as well as the box. The boxes alone would not prove
  // that, which is why they are read again from the client's memory at the end.
  window->clientOption(1)->click();
  EXPECT_FALSE(window->clientOption(1)->isChecked());
  window->clientOption(2)->click();
  EXPECT_TRUE(window->clientOption(2)->isChecked());
  window->RefreshClientOptions(kClient);  // as the client now holds them
  EXPECT_FALSE(window->clientOption(1)->isChecked());
  EXPECT_TRUE(window->clientOption(2)->isChecked());
}

// The main window with a client of version 17 on the desktop.
class ClientOnTheDesktopTest : public UiTest {
 protected:
  ClientOnTheDesktopTest() : UiTest(Scenario()) {}
  // Static because its result is an argument to the base class constructor, which runs before this
  // object's own part exists.
  static sim::Scenario Scenario() {
    return sim::ParseScenario(kestrix::testing::ClientScenario(kestrix::testing::TestClient(17),
                                                               kTitle))
        .scenario;
  }
};

TEST_F(ClientOnTheDesktopTest, TheMenuItemRereadsTheClientOptionBoxes) {
  Open();
  // The desktop's client is laid out for version 17, so the window has to be told that version
  // before the menu item can read the options at the right addresses.
  window->runnerOptions().clientVersion = 17;
  CharPanelWindow& panel = window->charPanel();
  // Both boxes are put in the opposite state to the client's. setChecked changes the box without
  // writing to the client, unlike a click, so the reread has a difference to correct.
  panel.clientOption(1)->setChecked(false);
  panel.clientOption(2)->setChecked(true);
  QMenu* options = Find<QMenu>("mmOptions");
  EXPECT_TRUE(options->grab().save(QString(KESTRIX_UI_OUTPUT_DIR) + "/options-menu.png"));
  Find<QAction>("miClientOptions")->trigger();
  EXPECT_TRUE(panel.clientOption(1)->isChecked()) << "show names is on in the client";
  EXPECT_FALSE(panel.clientOption(2)->isChecked()) << "transparency is off";
}

TEST_F(CharPanelWindowTest, LayoutButtonsChooseThePanelsAndTheSettingsBitsTheTitleItems) {
  // The refusal's text is compared in English below. The language base is shared by the whole
  // process, so the test puts the built-in one back at its end.
  MessageCatalog::SetLanguageBase(kLanguageEnglish);
  Make(17);
  // The window is never shown in this test, so isVisible would be false for every panel.
  // isVisibleTo tells whether a panel would appear once the window does.
  auto shown = [&] {
    return std::vector<bool>{window->valuesPanel()->isVisibleTo(window.get()),
                             window->lastObjectsPanel()->isVisibleTo(window.get()),
                             window->drinkPanel()->isVisibleTo(window.get())};
  };
  EXPECT_EQ(window->FormType(), 16);  // everything
  EXPECT_EQ(shown(), (std::vector<bool>{true, true, true}));
  window->layoutButton(4)->click();  // sbCFCP5: the values alone
  // Form types are not button indexes: button 4 gives type 1 and button 5 gives type 32.
  EXPECT_EQ(window->FormType(), 1);
  EXPECT_EQ(shown(), (std::vector<bool>{true, false, false}));
  EXPECT_TRUE(window->layoutButton(4)->isChecked());
  EXPECT_FALSE(window->layoutButton(0)->isChecked());
  window->layoutButton(5)->click();  // sbCFCP7: the last objects alone
  EXPECT_EQ(shown(), (std::vector<bool>{false, true, false}));
  // A form type of no layout is refused with its message and changes nothing.
  EXPECT_FALSE(window->SetFormType(0));
  EXPECT_EQ(errors, std::vector<std::string>{"Can't define a form type."});
  EXPECT_EQ(window->FormType(), 32);
  EXPECT_EQ(shown(), (std::vector<bool>{false, true, false}));
  // The title items as the settings keep them: 64 hits, 1 coordinates, 128 drink timer.
  window->SetShowStatBits(64 | 1 | 128);
  // The bits do not follow the order of the items: 64 is item 0, 1 is item 6 and 128 is item 7.
  // Ticking item 3 then adds 2, taking the value from 193 to 195.
  EXPECT_TRUE(window->titleItem(0)->isChecked());
  EXPECT_TRUE(window->titleItem(6)->isChecked());
  EXPECT_TRUE(window->titleItem(7)->isChecked());
  EXPECT_FALSE(window->titleItem(3)->isChecked());
  window->titleItem(3)->setChecked(true);  // armor
  EXPECT_EQ(window->ShowStatBits(), 64 | 1 | 128 | 2);
  MessageCatalog::SetLanguageBase(kLanguageBuiltIn);
}

TEST_F(CharPanelWindowTest, TheVariablesPanelShowsTheScriptsVariablesAndWritesEditedValues) {
  Make(17);
  variables = {{"#hp", "51"}, {"$who", "Hero"}};
  window->layoutButton(6)->click();  // sbCFCP8: the variables alone
  EXPECT_TRUE(window->variablesPanel()->isVisibleTo(window.get()));
  EXPECT_FALSE(window->valuesPanel()->isVisibleTo(window.get()));
  window->Refresh();
  QTableWidget* grid = window->variables();
  ASSERT_EQ(grid->rowCount(), 2);
  EXPECT_EQ(grid->item(1, 0)->text(), "$who");
  EXPECT_EQ(grid->item(1, 1)->text(), "Hero");
  // The names cannot be chosen or edited; a value edited goes into its variable at once.
  EXPECT_FALSE(grid->item(0, 0)->flags() & Qt::ItemIsEditable);
  EXPECT_FALSE(grid->item(0, 0)->flags() & Qt::ItemIsSelectable);
  EXPECT_TRUE(grid->item(0, 1)->flags() & Qt::ItemIsEditable);
  // Setting the cell's text stands for typing into it. The fixture's hook records the edit and
  // leaves variables as it was, so the script's own value is still 51.
  grid->item(0, 1)->setText("60");
  EXPECT_EQ(edits, (std::vector<std::pair<std::string, std::string>>{{"#hp", "60"}}));
  // A refresh shows the script's values again without counting as an edit.
  variables[1].second = "Villain";
  // The refresh changes a cell of the same column the user edits. That change must not reach
  // editVariable, or every refresh would write old values back into the script; edits therefore
  // stays at one entry.
  window->Refresh();
  EXPECT_EQ(grid->item(1, 1)->text(), "Villain");
  EXPECT_EQ(edits.size(), 1u);
  // Layout 5 leaves the variables out.
  window->layoutButton(4)->click();
  EXPECT_FALSE(window->variablesPanel()->isVisibleTo(window.get()));
}

TEST_F(CharPanelWindowTest, ChoosingCustomOpensItsWindowAndItsEditsTakeEffect) {
  Make(17);
  window->show();
  EXPECT_EQ(window->versionBox()->currentIndex(), 17);
  // Setting the index in code does not raise activated, which Qt sends for a user's choice, so the
  // test emits it. The index is the version number itself, and 23 is the custom version.
  emit window->versionBox()->activated(5);
  EXPECT_EQ(version_, 5);
  EXPECT_FALSE(window->customClient()->isVisible());
  emit window->versionBox()->activated(23);
  EXPECT_EQ(version_, 23);
  ASSERT_TRUE(window->customClient()->isVisible());
  // An edit is the custom column at once: the panel reads the client through it.
  CustomClientWindow& custom = *window->customClient();
  custom.family()->setCurrentIndex(6);  // "ML7.0.4.3": the second layout
  custom.addressEdit(client::ClientValue::StatusObject)->setValue(0x8FF5FC);
  window->Refresh();
  EXPECT_EQ(window->nameLabel()->text(), "Hero");
  // Clearing the address and the family makes the name unreadable, and it also empties the custom
  // column, which lives in the process-wide version table and would otherwise be carried into
  // later tests.
  custom.addressEdit(client::ClientValue::StatusObject)->setValue(0);
  custom.family()->setCurrentIndex(-1);
  window->Refresh();
  EXPECT_EQ(window->nameLabel()->text(), "error");
  window->hide();
}

}  // namespace
}  // namespace kestrix::ui::testing

namespace kestrix::ui::testing {
namespace {

// The custom version's searches on their own thread, over a simulated client's memory.
class CustomClientSearchTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureApplication(); }
  // The window goes first, so that none of its edits can write to the custom column after it has
  // been cleared. The column is shared by the whole process, and a leftover address or family
  // would change the next test's start.
  void TearDown() override {
    window.reset();
    client::ClientVersions().SetCustomAddress(client::ClientValue::StatusObject, 0);
    client::ClientVersions().SetCustomAddress(client::ClientValue::LastMessage, 0);
    client::ClientVersions().SetCustomFamily(-1);
  }
  // Taken by value so that a test can move a large scenario in; the 16 MB block below would
  // otherwise be copied.
  void Make(sim::Scenario scenario) {
    desktop = std::make_unique<sim::SimDesktop>(std::move(scenario));
    window = std::make_unique<CustomClientWindow>(
        nullptr, *desktop, [this] { return desktop->OpenProcess(0x418, 4242); });
    window->show();
  }
  // Runs the interface until the search has ended; false when it did not within the
  // deadline.
  bool AwaitEnd() {
    // Events are handled in passes of at most 50 ms with the deadline checked between them. The
    // result comes from Searching() and not from the clock, so a search that ends in the last pass
    // still counts as ended.
    QElapsedTimer clock;
    clock.start();
    while (window->Searching() && clock.elapsed() < kestrix::testing::kEventDeadlineMs) {
      QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return !window->Searching();
  }

  std::unique_ptr<sim::SimDesktop> desktop;
  std::unique_ptr<CustomClientWindow> window;
};

TEST_F(CustomClientSearchTest, BothFindsLandOnTheVersionsAddresses) {
  sim::ScenarioResult parsed =
      sim::ParseScenario(kestrix::testing::ClientScenario(kestrix::testing::TestClient(17)));
  ASSERT_TRUE(parsed.ok) << parsed.error;
  Make(parsed.scenario);
  window->family()->setCurrentIndex(6);  // kind 6, as version 17
  using client::ClientValue;
  using client::SearchTarget;
  const std::pair<SearchTarget, ClientValue> finds[] = {
      {SearchTarget::StatusName, ClientValue::StatusObject},
      {SearchTarget::LastMessage, ClientValue::LastMessage}};
  const client::ClientAddresses version17 = client::ClientVersions().Column(17);
  for (auto [target, value] : finds) {
    // The address edit is both the start of the search and the place of its result. Starting
    // 0x2000 bytes below the known address means that the edit can match it only if the search has
    // moved there.
    window->addressEdit(value)->setValue(static_cast<int>(version17.Address(value)) - 0x2000);
    window->searchText(target)->setText(target == SearchTarget::StatusName ? "Hero" : "a dog");
    window->findButton(target)->click();
    ASSERT_TRUE(AwaitEnd());
    EXPECT_EQ(static_cast<uint32_t>(window->addressEdit(value)->value()), version17.Address(value));
    // The edit is the custom column's address.
    EXPECT_EQ(client::ClientVersions().CustomAddress(value), version17.Address(value));
    EXPECT_FALSE(window->progress()->isVisibleTo(window.get()));
  }
}

TEST_F(CustomClientSearchTest, ASearchOver16MbKeepsTheWindowResponsiveAndStops) {
  // 16 MB of pointers into itself, behind none of which lies the name.
  constexpr uint64_t kBase = 0x10000000;
  constexpr size_t kSize = 16 << 20;
  sim::Scenario scenario;
  sim::ScenarioProcess process;
  process.pid = 4242;
  process.bits = 32;
  sim::MemoryBlock block{kBase, std::string(kSize, '\0')};
  // Each four-byte step holds a pointer into the block's first 64 KB: at offset 0x12344 it is
  // 0x10000000 + 0x2344 = 0x10002344. All of them lead to readable memory, so the search has
  // something to follow at each one.
  for (size_t i = 0; i + 4 <= kSize; i += 4) {
    const uint32_t pointer = static_cast<uint32_t>(kBase + (i & 0xFFFF));
    std::memcpy(block.bytes.data() + i, &pointer, 4);
  }
  process.memory.push_back(std::move(block));
  scenario.processes.push_back(std::move(process));
  Make(std::move(scenario));
  window->family()->setCurrentIndex(6);
  window->addressEdit(client::ClientValue::StatusObject)->setValue(static_cast<int>(kBase));
  window->searchText(client::SearchTarget::StatusName)->setText("Hero");
  window->findButton(client::SearchTarget::StatusName)->click();
  // Checked before any events run: the click itself must put the window into its searching state,
  // with Stop enabled and the other find locked until the end.
  ASSERT_TRUE(window->Searching());
  EXPECT_TRUE(window->stopButton()->isEnabled());
  EXPECT_FALSE(window->findButton(client::SearchTarget::LastMessage)->isEnabled());
  // The interface keeps running: its timers fire and the progress field moves on.
  const QString first = window->progress()->text();
  bool timerFired = false;
  QTimer::singleShot(0, [&] { timerFired = true; });
  QElapsedTimer clock;
  clock.start();
  // Waits for both signs of life, the timer and a changed progress text, and gives up when the
  // search ends or the deadline passes. The checks after the loop tell which of these happened.
  while ((!timerFired || window->progress()->text() == first) && window->Searching() &&
         clock.elapsed() < kestrix::testing::kEventDeadlineMs) {
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  EXPECT_TRUE(timerFired);
  ASSERT_TRUE(window->Searching()) << "the search ended before it could be stopped";
  EXPECT_NE(window->progress()->text(), first);
  window->stopButton()->click();
  ASSERT_TRUE(AwaitEnd());
  // Stopped short of the end, the edit holds the address reached.
  const auto reached =
      static_cast<uint64_t>(window->addressEdit(client::ClientValue::StatusObject)->value());
  // Both bounds are strict: above the start shows that the search had moved on, and below
  // 0x11000000, the end of the block, shows that it was stopped and did not run out.
  EXPECT_GT(reached, kBase);
  EXPECT_LT(reached, kBase + kSize);
  EXPECT_FALSE(window->stopButton()->isEnabled());
  EXPECT_TRUE(window->findButton(client::SearchTarget::LastMessage)->isEnabled());
}

class IdTablePanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    IdTablePanel::Hooks hooks;
    hooks.readId = [this] { return id; };
    hooks.hex = [this] { return hex; };
    hooks.showError = [this](const std::string& text) { errors.push_back(text); };
    hooks.insertIntoEditor = [this](const std::string& text) { inserted.push_back(text); };
    // Serves Save and Load alike with whatever path the test has put in file; an empty path stands
    // for a cancelled dialog.
    hooks.chooseFile = [this](bool) { return file; };
    panel = std::make_unique<IdTablePanel>(nullptr, "Last Object", hooks);
  }
  std::string Cell(int row, int column) {
    return panel->grid()->item(row, column)->text().toStdString();
  }

  std::optional<uint32_t> id = 0x80000010;
  bool hex = true;
  std::string file;
  std::vector<std::string> errors, inserted;
  std::unique_ptr<IdTablePanel> panel;
};

TEST_F(IdTablePanelTest, AddReadsTheIdAndTheFileRoundTrips) {
  panel->addButton()->click();
  // An empty optional is a failed read. The row is added all the same, with "error" in place of
  // the id.
  id = std::nullopt;
  panel->addButton()->click();
  ASSERT_EQ(panel->grid()->rowCount(), 2);
  EXPECT_EQ(Cell(0, 0), "1");
  EXPECT_EQ(Cell(0, 1), "080000010");
  EXPECT_EQ(Cell(1, 1), "error");
  // An edited description reaches the model, a comma and all.
  panel->grid()->item(0, 2)->setText("bag, red");
  EXPECT_EQ(panel->model().Rows()[0].description, "bag, red");
  // A double click on the number inserts the id as shown.
  emit panel->grid()->cellDoubleClicked(0, 0);
  EXPECT_EQ(inserted, std::vector<std::string>{"080000010"});

  const std::filesystem::path folder = std::filesystem::path(KESTRIX_UI_OUTPUT_DIR) / "id_tables";
  std::filesystem::create_directories(folder);
  file = (folder / "objects.tbl").string();
  panel->Save();
  panel->Clear();
  // An empty table still shows one blank row. The row count is therefore 1 both after Clear and
  // after the load below, and the cells have to be checked to tell the two apart.
  EXPECT_EQ(panel->grid()->rowCount(), 1);
  EXPECT_EQ(Cell(0, 0), "");
  panel->Load();
  // The row whose read failed holds "error", no number: loading skips it.
  ASSERT_EQ(panel->grid()->rowCount(), 1);
  EXPECT_EQ(Cell(0, 2), "bag, red");
  EXPECT_EQ(Cell(0, 1), "080000010");
  file.clear();  // a cancelled dialog changes nothing
  panel->Clear();
  panel->Load();
  EXPECT_EQ(panel->grid()->rowCount(), 1);
}

TEST_F(IdTablePanelTest, Row551IsRefusedWithItsMessage) {
  IdLists lists;
  // The three lists run in parallel, with a comma after each entry. The descriptions are commas
  // alone, which makes 550 empty ones, so the table is exactly full before the add.
  for (int n = 1; n <= 550; ++n) {
    lists.numbers += std::to_string(n) + ",";
    lists.ids += "1,";
    lists.descriptions += ",";
  }
  panel->model().Fill(lists, false);
  // The rows were put straight into the model, so the grid has to be filled from it before its row
  // count means anything.
  panel->ShowModel();
  panel->addButton()->click();
  EXPECT_EQ(panel->grid()->rowCount(), 550);
  ASSERT_EQ(errors.size(), 1u);
  // Compared through the catalog by number, so the check does not depend on the language in force.
  EXPECT_EQ(errors[0], MessageCatalog::Text(430));
}

}  // namespace
}  // namespace kestrix::ui::testing
