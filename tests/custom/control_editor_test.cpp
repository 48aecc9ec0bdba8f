// The Custom Controls editor's table: rows from stored controls, new rows,
// and what the rows store, on an input of the process-wide store.
#include "one_custom_input.h"
#include "model/store.h"
#include "sources/custom/control_editor.h"
#include "sources/custom/custom_params.h"

#include <QComboBox>
#include <QDialog>
#include <QTableWidget>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kvn::custom {
namespace {

// Works on a bare table without the editor's dialog. What the rows store is read back through
// customParams under key, the one input SetUp puts in the store.
class Editor : public ::testing::Test {
protected:
    void SetUp() override { test::showOneCustomInput(key); }
    void TearDown() override { test::emptyShow(); }

    // A row typed in: name, type, label, group, min, max, step, default.
    void row(const QStringList& cells)
    {
        // The row starts with the values of a new row and only the given cells are overwritten, so
        // a short list leaves the rest as they were.
        addNewControlRow(&table);
        const int r = table.rowCount() - 1;
        for (int c = 0; c < cells.size(); ++c) {
            // The type column holds a combo box as a cell widget, while the other columns hold
            // plain items.
            if (c == 1)
                qobject_cast<QComboBox*>(table.cellWidget(r, 1))->setCurrentText(cells[c]);
            else
                table.item(r, c)->setText(cells[c]);
        }
    }
    Json saved()
    {
        // A fresh dialog's result is Rejected, so Accepted can only come from saveControlRows.
        QDialog dialog;
        saveControlRows(&table, key, &dialog);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        return customParams(key)["controls"];
    }
    QStringList shown(int r)
    {
        QStringList cells;
        for (int c = 0; c < 8; ++c)
            cells << (c == 1 ? qobject_cast<QComboBox*>(table.cellWidget(r, 1))->currentText() : cellText(&table, r, c));
        return cells;
    }

    std::string key = "editor-input";
    QTableWidget table{0, 8};
};

// The number is the new row's position, not a running count. With control2 left alone after the
// removal, the next row is the second again and gets the same name, so new names can repeat.
TEST_F(Editor, NewRowsAreNumberedByPosition)
{
    addNewControlRow(&table);
    addNewControlRow(&table);
    EXPECT_EQ(shown(0), (QStringList{"control1", "knob", "", "", "0", "1", "0", ""}));
    EXPECT_EQ(cellText(&table, 1, 0), "control2");
    table.removeRow(0);
    addNewControlRow(&table);
    EXPECT_EQ(cellText(&table, 1, 0), "control2");
}

// The last cell is read according to the type: a default for most kinds, the options for a choice,
// nothing for a button. Cells that can't be read fall back to a fixed value instead of stopping
// the save.
TEST_F(Editor, StoresEachKindFromItsCells)
{
    row({"gain", "knob", "", "", "-1", "1", "0.1", "0.5"});
    // An entry with nothing between its commas is dropped, but the blank one in the next row stays
    // as an empty option: empty entries go before the rest are trimmed.
    row({"mode", "choice", "Mode", "fx", "", "", "", "red, green,,blue"});
    row({"gaps", "choice", "", "", "", "", "", "a, ,b"});
    row({"on", "toggle", "", "", "", "", "", "ON"});
    // Only "on", in any case, is tried as true here; "yes" is stored as false.
    row({"yes", "toggle", "", "", "", "", "", "yes"});
    row({"pos", "xy", "", "", "", "", "", "0.2, 0.8"});
    // Half a pair is not completed: the 0.2 is given up and both halves become 0.5.
    row({"half", "xy", "", "", "", "", "", "0.2,"});
    row({"tint", "color", "", "", "", "", "", ""});
    row({"go", "button", "", "", "", "", "", "ignored"});
    row({"  ", "knob"});  // no name: left out
    row({"gain", "slider", "", "", "x", "2", "", "1"});  // a duplicate is stored as it is
    const Json controls = saved();
    // Eleven rows typed, less the one whose name is blank.
    ASSERT_EQ(controls.size(), 10u);
    // With the label cell empty, the name is stored as the label.
    EXPECT_EQ(controls[0], Json::parse(R"({"name":"gain","type":"knob","label":"gain","group":"",
                                           "min":-1,"max":1,"step":0.1,"default":0.5})"));
    EXPECT_EQ(controls[1]["options"], Json::parse(R"(["red","green","blue"])"));
    EXPECT_EQ(controls[1]["group"], "fx");
    EXPECT_FALSE(controls[1].contains("default"));
    EXPECT_EQ(controls[2]["options"], Json::parse(R"(["a","","b"])"));
    EXPECT_EQ(controls[3]["default"], true);
    EXPECT_EQ(controls[4]["default"], false);
    EXPECT_EQ(controls[5]["default"], Json::parse("[0.2,0.8]"));
    EXPECT_EQ(controls[6]["default"], Json::parse("[0.5,0.5]"));
    EXPECT_EQ(controls[7]["default"], "#FFFFFF");
    EXPECT_EQ(controls[8], Json::parse(R"({"name":"go","type":"button","label":"go","group":""})"));
    EXPECT_EQ(controls[9]["min"], 0);  // not a number
}

TEST_F(Editor, ShowsStoredControls)
{
    for (const char* stored : {R"({"name":"p","type":"xy","default":[0.25,0.75]})",
                               R"({"name":"t","type":"toggle","default":true})",
                               R"({"name":"c","type":"choice","options":["a","b"]})",
                               R"({"name":"k","type":"knob","min":1e-7})",
                               R"({"name":"w","type":"wobble"})"})
        addControlRow(&table, Json::parse(stored));
    EXPECT_EQ(cellText(&table, 0, 7), "0.25, 0.75");
    EXPECT_EQ(cellText(&table, 1, 7), "on");
    EXPECT_EQ(cellText(&table, 2, 7), "a, b");
    // Only min was stored; max and step show the 1 and 0 of a new row.
    EXPECT_EQ(shown(3).mid(4, 3), (QStringList{"1e-07", "1", "0"}));
    EXPECT_EQ(shown(4)[1], "knob");  // an unknown kind shows the first
    // Stored again unchanged in meaning; an empty table removes them all.
    EXPECT_EQ(saved()[0]["default"], Json::parse("[0.25,0.75]"));
    // Saving no rows has to write an empty list; if the save were skipped, the earlier controls
    // would still be read back.
    table.setRowCount(0);
    EXPECT_EQ(saved(), Json::array());
}

}  // namespace
}  // namespace kvn::custom
