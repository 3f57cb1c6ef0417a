// The last-object and last-target tables: numbering, the 550-row limit, the two forms of
// the ids, and the lists of the settings file and of table files.
#include "app/id_tables.h"

#include <gtest/gtest.h>

namespace kestrix {
namespace {

std::vector<std::string> Column(const IdTable& table, std::string IdRow::*field) {
  std::vector<std::string> cells;
  for (const IdRow& row : table.Rows()) cells.push_back(row.*field);
  return cells;
}

using Cells = std::vector<std::string>;

TEST(IdTablesTest, AddNumbersRowsAndReadsTheIdIntoTheNewOne) {
  IdTable table;
  ASSERT_TRUE(table.Add());
  table.WriteReadId(1234, false, true);
  ASSERT_TRUE(table.Add());
  table.SetDescription(1, "kept?");
  table.WriteReadId(std::nullopt, false, true);  // a failed read; Add empties the description
  EXPECT_EQ(Column(table, &IdRow::number), (Cells{"1", "2"}));
  EXPECT_EQ(Column(table, &IdRow::id), (Cells{"1234", "error"}));
  EXPECT_EQ(Column(table, &IdRow::description), (Cells{"", ""}));
  EXPECT_EQ(table.CurrentRow(), 1);
}

TEST(IdTablesTest, TheRowAfter550IsRefused) {
  IdTable table;
  IdLists lists;
  for (int n = 1; n <= 550; ++n) {
    lists.numbers += std::to_string(n) + ",";
    lists.ids += "7,";
    lists.descriptions += ",";
  }
  table.Fill(lists, false);
  ASSERT_EQ(table.Rows().size(), 550u);
  EXPECT_FALSE(table.Add());
  EXPECT_EQ(table.Rows().size(), 550u);
  // A last row without a number (only a loaded entry can have one) is followed by 550.
  table.Fill({"1,,", "5,6,", "a,b,"}, false);
  ASSERT_TRUE(table.Add());
  EXPECT_EQ(table.Rows().back().number, "550");
  EXPECT_FALSE(table.Add());
}

TEST(IdTablesTest, IdsSwitchBetweenDecimalAndHexadecimalAsUnsigned) {
  struct Case {
    const char* decimal;
    const char* hex;
  };
  const Case cases[] = {{"1234", "0000004D2"},
                        {"2147483648", "080000000"},
                        {"4294967295", "0FFFFFFFF"},
                        {"0", "000000000"}};
  for (const Case& c : cases) {
    IdTable table;
    table.Fill({"1,", std::string(c.decimal) + ",", ","}, false);
    EXPECT_EQ(table.Rows()[0].id, c.decimal);
    table.SwitchForm(true);
    EXPECT_EQ(table.Rows()[0].id, c.hex);
    table.SwitchForm(false);
    EXPECT_EQ(table.Rows()[0].id, c.decimal);
  }
  // Old files may hold negative decimals: their 32 bits, shown unsigned.
  IdTable table;
  table.Fill({"1,2,", "-1,zz,", ",,"}, false);
  EXPECT_EQ(Column(table, &IdRow::id), (Cells{"4294967295"}));  // "zz" is skipped
  table.SetId(0, "not a number");
  table.SwitchForm(true);
  EXPECT_EQ(table.Rows()[0].id, "not a number");
}

TEST(IdTablesTest, TableFileRoundTripKeepsCommasHexIdsAnd550Rows) {
  IdTable table;
  IdLists lists;
  for (int n = 1; n <= 550; ++n) {
    lists.numbers += std::to_string(n) + ",";
    lists.ids += std::to_string(0x80000000u + static_cast<uint32_t>(n)) + ",";
    lists.descriptions += ",";
  }
  table.Fill(lists, true);
  table.SetDescription(0, "bag, red");
  table.SetDescription(1, "\"quoted\", too");
  table.SetDescription(549, "last");
  const std::string file = table.FileText();
  EXPECT_EQ(file.substr(file.size() - 2), "\r\n");
  IdTable loaded;
  ASSERT_TRUE(loaded.LoadFileText(file, true));
  EXPECT_EQ(loaded.Rows(), table.Rows());
  EXPECT_EQ(loaded.Rows()[0].id, "080000001");
  EXPECT_EQ(loaded.Rows()[0].description, "bag, red");
  EXPECT_EQ(loaded.Rows()[1].description, "\"quoted\", too");
  EXPECT_FALSE(loaded.LoadFileText("1,\r\n2,\r\n", false));
}

TEST(IdTablesTest, OldUnquotedListsReadAsBefore) {
  IdTable table;
  // A comma in an old description splits it into the next entry's.
  table.Fill({"1,2,", "10,20,", "bag, red,"}, false);
  EXPECT_EQ(Column(table, &IdRow::description), (Cells{"bag", " red"}));
  // An empty first number: that entry and the next share the first row.
  table.Fill({",5,6,", "1,2,3,", "a,b,c,"}, false);
  EXPECT_EQ(Column(table, &IdRow::number), (Cells{"5", "6"}));
  EXPECT_EQ(Column(table, &IdRow::id), (Cells{"2", "3"}));
  // A description that only begins with a quote, without the closing one and its comma.
  table.Fill({"1,2,", "1,2,", "\"x,y,"}, false);
  EXPECT_EQ(Column(table, &IdRow::description), (Cells{"\"x", "y"}));
}

TEST(IdTablesTest, DeleteAndClear) {
  IdTable table;
  table.Fill({"1,2,3,", "10,20,30,", "a,b,c,"}, false);
  table.SetCurrentRow(1);
  table.Delete();
  EXPECT_EQ(Column(table, &IdRow::number), (Cells{"1", "3"}));
  EXPECT_EQ(table.CurrentRow(), 1);
  table.Delete();
  EXPECT_EQ(table.CurrentRow(), 0);
  table.Delete();  // the only row keeps its description
  EXPECT_EQ(table.Rows(), (std::vector<IdRow>{{"", "", "a"}}));
  table.Clear();
  EXPECT_EQ(table.Rows(), (std::vector<IdRow>{{"", "", ""}}));
  EXPECT_EQ(table.ToLists().numbers, ",");
}

}  // namespace
}  // namespace kestrix
