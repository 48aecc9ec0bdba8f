/*
 * Drives the forms that buildForm makes through simulated typing, clicks and programmatic loads,
 * then checks what the editors show and what comes back through the change callback. Each test
 * writes a small schema, builds the form, puts its parentless root widget in a unique_ptr and
 * finds editors by widget class and position, so the order of fields in a schema matters. Two
 * directions are kept apart: a user's edit is reported with its key and JSON value, while
 * setValues only loads the editors and reports nothing.
 */
#include "sources/generated/form_builder.h"

#include <nlohmann/json.hpp>

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimeEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace kvn::gen {
namespace {

using nlohmann::json;

// Keeps the reports in the order they arrive. The callback captures this, so a Reports object has
// to stay in place and outlive the form; the tests declare it before the form for that reason.
struct Reports {
    std::vector<std::pair<std::string, json>> calls;
    std::function<void(const std::string&, const json&)> callback()
    {
        return [this](const std::string& key, const json& value) { calls.emplace_back(key, value); };
    }
};

// Searches all descendants of root, not just direct children, and gives nullptr when fewer than
// index + 1 widgets of class T exist.
template <class T>
T* editorOf(QWidget* root, int index = 0)
{
    const auto found = root->findChildren<T*>();
    return index < found.size() ? found[index] : nullptr;
}

TEST(GenForm, TypingReportsEveryKeystrokeAndSetValuesNever)
{
    // The text field comes first because a spin box has a QLineEdit of its own among its children,
    // and editorOf takes the first one found.
    const Schema schema{field("name", QStringLiteral("Name"), QString(), QStringLiteral("G"), {}, QString()),
                        field("n", QStringLiteral("N"), 1, 0, 10, 1, 0, QString(), QStringLiteral("G"))};
    Reports reports;
    Form form = buildForm(schema, json(nullptr), reports.callback(), nullptr);
    std::unique_ptr<QWidget> root(form.widget);
    auto* edit = editorOf<QLineEdit>(root.get());
    ASSERT_NE(edit, nullptr);
    // keyClicks sends one key at a time, so a form that waited for the end of editing would report
    // once or not at all instead of "a", "ab", "abc".
    QTest::keyClicks(edit, QStringLiteral("abc"));
    ASSERT_EQ(reports.calls.size(), 3u);
    EXPECT_EQ(reports.calls[0], std::make_pair(std::string("name"), json("a")));
    EXPECT_EQ(reports.calls[1].second, json("ab"));
    EXPECT_EQ(reports.calls[2].second, json("abc"));

    // Drops the three typing reports, so that the emptiness check below speaks for setValues
    // alone.
    reports.calls.clear();
    form.setValues(json{{"name", "outside"}, {"n", 7}});
    form.setValues(json{{"name", "outside"}, {"n", 7.0}});  // 7 equals 7.0: nothing loads again
    EXPECT_TRUE(reports.calls.empty());
    auto* spin = editorOf<QDoubleSpinBox>(root.get());
    EXPECT_EQ(spin->value(), 7);
}

TEST(GenForm, NumbersAndSlidersStoreTheirTypes)
{
    // The first two fields differ only in decimals, 0 against 1, which decides whether a value is
    // stored as an integer. The last two leave out the unit string and become sliders.
    const Schema schema{field("i", QStringLiteral("I"), 0, 0, 10, 0.1, 0, QString(), QStringLiteral("G")),
                        field("x", QStringLiteral("X"), 0, 0, 10, 0.1, 1, QString(), QStringLiteral("G")),
                        field("half", QStringLiteral("Half"), 0, 0, 10, 0.5, 1, QStringLiteral("G")),
                        field("whole", QStringLiteral("Whole"), 0, 0, 10, 1, 0, QStringLiteral("G"))};
    Reports reports;
    Form form = buildForm(schema, json::object(), reports.callback(), nullptr);
    std::unique_ptr<QWidget> root(form.widget);
    const auto spins = root->findChildren<QDoubleSpinBox*>();
    const auto sliders = root->findChildren<QSlider*>();
    // Two number fields and two slider fields give four spin boxes, since a slider is paired with
    // one. So spins[2] belongs to sliders[0] and spins[3] to sliders[1].
    ASSERT_EQ(spins.size(), 4);
    ASSERT_EQ(sliders.size(), 2);

    // With no decimals the spin box rounds 2.6 to 3.
    spins[0]->setValue(2.6);
    ASSERT_FALSE(reports.calls.empty());
    EXPECT_EQ(reports.calls.back().second, json(3));
    // json(3) compares equal to json(3.0), so the stored type needs a check of its own.
    EXPECT_TRUE(reports.calls.back().second.is_number_integer());
    spins[1]->setValue(2.6);
    EXPECT_EQ(reports.calls.back().second, json(2.6));

    // A slider position counts steps from the minimum: 3 steps of 0.5 give 1.5.
    sliders[0]->setValue(3);
    EXPECT_EQ(spins[2]->value(), 1.5);
    EXPECT_EQ(reports.calls.back(), std::make_pair(std::string("half"), json(1.5)));
    // The link works the other way too: 7 in the spin box moves the slider to position 7, as the
    // step is 1.
    spins[3]->setValue(7);
    EXPECT_EQ(sliders[1]->value(), 7);
    EXPECT_EQ(reports.calls.back(), std::make_pair(std::string("whole"), json(7)));
    EXPECT_TRUE(reports.calls.back().second.is_number_integer());
}

TEST(GenForm, DurationsAndColoursLoad)
{
    Schema schema{Field(FieldKind::Duration, "d", QStringLiteral("D"), json(0), QStringLiteral("G")),
                  field("c", QStringLiteral("C"), QStringLiteral("#112233"), QStringLiteral("G"))};
    Form form = buildForm(schema, json::object(), {}, nullptr);
    std::unique_ptr<QWidget> root(form.widget);
    auto* time = editorOf<QTimeEdit>(root.get());
    auto* colour = editorOf<QPushButton>(root.get());
    struct Case {
        json value;
        QTime shown;
    };
    // Seconds are clamped to one day and cut to whole seconds: 90000 shows 23:59:59, -5 shows
    // 0:00:00 and 61.9 shows 0:01:01. The text value comes after 61.9, so its 0:00:00 must come
    // from a real load and not from a display left unchanged.
    for (const Case& c : {Case{90000, QTime(23, 59, 59)}, {-5, QTime(0, 0)}, {61.9, QTime(0, 1, 1)}, {"x", QTime(0, 0)}}) {
        form.setValues(json{{"d", c.value}});
        EXPECT_EQ(time->time(), c.shown) << c.value.dump();
    }
    // The loads above named only "d", and the colour still shows its default.
    EXPECT_EQ(colour->toolTip(), QStringLiteral("#112233"));
    // Eight digits put alpha first: 80 is the alpha and FF0000 the red.
    form.setValues(json{{"c", "#80FF0000"}});
    EXPECT_EQ(colour->toolTip(), QStringLiteral("#80FF0000"));
    // Text that is no colour leaves the last good one in place.
    form.setValues(json{{"c", "no colour"}});
    EXPECT_EQ(colour->toolTip(), QStringLiteral("#80FF0000"));
    EXPECT_EQ(colourText(QColor(10, 200, 255)), QStringLiteral("#0AC8FF"));
    // Red with alpha 0 adds nothing, so the pixels read below are the bare outline and checker.
    const QImage swatch = colourSwatch(QColor(255, 0, 0, 0)).pixmap(44, 16).toImage();
    EXPECT_EQ(swatch.size(), QSize(44, 16));
    EXPECT_EQ(swatch.pixel(0, 0), qRgb(0x70, 0x70, 0x70));   // outline
    EXPECT_EQ(swatch.pixel(2, 2), qRgb(0xD0, 0xD0, 0xD0));   // checker under a transparent colour
    EXPECT_EQ(swatch.pixel(6, 2), qRgb(255, 255, 255));
}

TEST(GenForm, GroupsAndTheSideWidgetArePlacedInTwoColumns)
{
    const Schema schema{field("a", QStringLiteral("A"), false, QStringLiteral("One")),
                        field("b", QStringLiteral("B"), false, QStringLiteral("Two")),
                        field("c", QStringLiteral("C"), false, QStringLiteral("Three"))};
    // Returns the grid cell of each group box in child order, with that of the side widget last.
    // The form's root takes over side, so deleting root deletes it too.
    const auto positions = [&](QWidget* side) {
        Form form = buildForm(schema, json::object(), {}, side);
        std::unique_ptr<QWidget> root(form.widget);
        auto* grid = static_cast<QGridLayout*>(root->layout());
        std::vector<std::pair<int, int>> cells;
        for (QGroupBox* box : root->findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly)) {
            // The side widget passed in is a QGroupBox itself and would otherwise be counted among
            // the groups.
            if (box == side)
                continue;
            int row = 0, column = 0, rows = 0, columns = 0;
            grid->getItemPosition(grid->indexOf(box), &row, &column, &rows, &columns);
            cells.emplace_back(row, column);
        }
        if (side) {
            int row = 0, column = 0, rows = 0, columns = 0;
            grid->getItemPosition(grid->indexOf(side), &row, &column, &rows, &columns);
            cells.emplace_back(row, column);
        }
        return cells;
    };
    using Cells = std::vector<std::pair<int, int>>;
    // Without a side widget the groups fill row by row, so the third lands in row 1, column 0.
    EXPECT_EQ(positions(nullptr), (Cells{{0, 0}, {0, 1}, {1, 0}}));
    // The side widget holds row 0, column 1, the last pair here, and pushes the second and third
    // groups into row 1.
    EXPECT_EQ(positions(new QGroupBox(QStringLiteral("Preview"))), (Cells{{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
}

TEST(GenForm, VisibilityFollowsBeforeTheChangeIsReported)
{
    Schema schema{field("show", QStringLiteral("Show"), true, QStringLiteral("G")),
                  field("text", QStringLiteral("Text"), QString(), QStringLiteral("G"), {}, QString())};
    schema[1].visibleIf = [](const Params& p) { return p.value("show", false); };
    bool hiddenWhenReported = false;
    QLineEdit* edit = nullptr;
    // edit is still null while the form is being built, so the callback tests it before use.
    Form form = buildForm(schema, json::object(), [&](const std::string&, const json&) {
        hiddenWhenReported = edit && edit->isHidden();
    }, nullptr);
    std::unique_ptr<QWidget> root(form.widget);
    edit = editorOf<QLineEdit>(root.get());
    // isHidden tells whether the editor itself was hidden. isVisible would be false throughout,
    // because root is never shown.
    EXPECT_FALSE(edit->isHidden());
    editorOf<QCheckBox>(root.get())->click();
    EXPECT_TRUE(hiddenWhenReported);
    form.setValues(json{{"show", true}});
    EXPECT_FALSE(edit->isHidden());
}

TEST(GenForm, DynamicChoicesRefillAndKeepTheValue)
{
    std::vector<std::pair<QString, std::string>> offered{{QStringLiteral("Master"), "Master"},
                                                         {QStringLiteral("Bus A"), "BusA"}};
    Field source = field("source", QStringLiteral("Source"), QStringList(), QStringLiteral("Master"), QStringLiteral("G"));
    // Captures offered by reference, so assigning a new list below changes what the next refill
    // gets.
    source.dynamicOptions = [&] { return offered; };
    Reports reports;
    // The schema is a temporary, so the form must hold its own copy of the options function for
    // the later refill.
    Form form = buildForm({source}, json{{"source", "BusA"}}, reports.callback(), nullptr);
    std::unique_ptr<QWidget> root(form.widget);
    auto* combo = editorOf<DynCombo>(root.get());
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Bus A"));
    offered = {{QStringLiteral("Master"), "Master"}, {QStringLiteral("Bus C"), "BusC"}};
    combo->beforePopup();
    // The two options now offered plus Bus A, which is no longer offered but stays as the current
    // value. It goes last, since Bus C is at index 1.
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->currentData().toString(), QStringLiteral("BusA"));
    EXPECT_EQ(combo->itemData(1).toString(), QStringLiteral("BusC"));
    form.setValues(json{{"source", "BusZ"}});  // unknown to the list: shown as its own item
    EXPECT_EQ(combo->currentData().toString(), QStringLiteral("BusZ"));
    EXPECT_TRUE(reports.calls.empty());
}

TEST(GenForm, AFocusedEditorKeepsWhatTheUserTypes)
{
    const Schema schema{field("name", QStringLiteral("Name"), QString(), QStringLiteral("G"), {}, QString()),
                        field("on", QStringLiteral("On"), false, QStringLiteral("G"))};
    Form form = buildForm(schema, json::object(), {}, nullptr);
    std::unique_ptr<QWidget> root(form.widget);
    root->show();
    auto* edit = editorOf<QLineEdit>(root.get());
    root->activateWindow();
    edit->setFocus();
    // Focus depends on the display the test runs on; without it the form has no reason to hold
    // back the load.
    if (!QTest::qWaitForWindowActive(root.get()) || !edit->hasFocus())
        GTEST_SKIP() << "no keyboard focus on this display";
    QTest::keyClicks(edit, QStringLiteral("mine"));
    // One load carries both keys: the focused text field keeps "mine" while the check box takes
    // its new value.
    form.setValues(json{{"name", "theirs"}, {"on", true}});
    EXPECT_EQ(edit->text(), QStringLiteral("mine"));
    EXPECT_TRUE(editorOf<QCheckBox>(root.get())->isChecked());
}

}  // namespace
}  // namespace kvn::gen
