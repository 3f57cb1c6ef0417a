// The character-parameter window under Qt's offscreen platform, reading a simulated
// client laid out at a version's addresses.
#include "app/ui/client/char_panel_window.h"
#include "app/ui/client/id_table_panel.h"
#include "base/message_catalog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

#include "client_fixture.h"
#include "platform/sim/sim_desktop.h"
#include "ui_fixture.h"

namespace kestrix::ui::testing {
namespace {

constexpr platform::Hwnd kClient = 1001;
const std::string kTitle = "Ultima Online - Hero (Server)";

class CharPanelWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureApplication(); }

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
    window = std::make_unique<CharPanelWindow>(nullptr, *desktop, hooks);
  }
  void Make(int version) { Make(version, kestrix::testing::TestClient(version)); }

  std::unique_ptr<sim::SimDesktop> desktop;
  std::unique_ptr<CharPanelWindow> window;
  std::vector<std::string> inserted;
  int version_ = 0;
  bool hex_ = false;
};

TEST_F(CharPanelWindowTest, RefreshShowsBothLayouts) {
  struct Case {
    int version;
    const char* values;
  };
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
  hex_ = true;
  window->lastTargets()->addButton()->click();
  EXPECT_EQ(window->lastTargets()->model().Rows()[1].id, "080000001");
}

TEST_F(CharPanelWindowTest, TheTimerRefreshesWhileShown) {
  Make(17);
  window->show();
  EXPECT_TRUE(window->timer()->isActive());
  EXPECT_EQ(window->timer()->interval(), 500);
  EXPECT_EQ(window->nameLabel()->text(), "Hero");  // at once when shown
  window->hide();
  EXPECT_FALSE(window->timer()->isActive());
}

TEST_F(CharPanelWindowTest, DrinkCountdownAndTitle) {
  Make(17, kestrix::testing::TestClient(17, "You put the empty bottle in your pack."));
  window->drinkDelay()->setValue(10);
  window->titleItem(0)->setChecked(true);  // hits
  window->titleItem(7)->setChecked(true);  // drink timer
  window->Refresh();
  EXPECT_EQ(window->drinkCountdown()->text(), "10");
  EXPECT_EQ(desktop->WindowText(kClient), kTitle + "   -   h.51/61 - 60    10");
  window->Refresh();  // the same message does not start it again
  EXPECT_EQ(window->lastMessage()->text(), "you put the empty bottle in your pack.");
  EXPECT_EQ(window->drinkCountdown()->text(), "9");
  EXPECT_EQ(desktop->WindowText(kClient), kTitle + "   -   h.51/61 - 60    9");
}

TEST_F(CharPanelWindowTest, ClientOptionBoxesReadInvertAndWrite) {
  Make(17);
  window->RefreshClientOptions(kClient);
  EXPECT_TRUE(window->clientOption(1)->isChecked());   // show names
  EXPECT_FALSE(window->clientOption(2)->isChecked());  // transparency
  window->clientOption(1)->click();
  EXPECT_FALSE(window->clientOption(1)->isChecked());
  window->clientOption(2)->click();
  EXPECT_TRUE(window->clientOption(2)->isChecked());
  window->RefreshClientOptions(kClient);  // as the client now holds them
  EXPECT_FALSE(window->clientOption(1)->isChecked());
  EXPECT_TRUE(window->clientOption(2)->isChecked());
}

}  // namespace
}  // namespace kestrix::ui::testing

namespace kestrix::ui::testing {
namespace {

class IdTablePanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    IdTablePanel::Hooks hooks;
    hooks.readId = [this] { return id; };
    hooks.hex = [this] { return hex; };
    hooks.showError = [this](const std::string& text) { errors.push_back(text); };
    hooks.insertIntoEditor = [this](const std::string& text) { inserted.push_back(text); };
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
  for (int n = 1; n <= 550; ++n) {
    lists.numbers += std::to_string(n) + ",";
    lists.ids += "1,";
    lists.descriptions += ",";
  }
  panel->model().Fill(lists, false);
  panel->ShowModel();
  panel->addButton()->click();
  EXPECT_EQ(panel->grid()->rowCount(), 550);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], MessageCatalog::Text(430));
}

}  // namespace
}  // namespace kestrix::ui::testing
