// The Title Editor: its rule tables (column matching, the time entry, weight
// names, preset labels and files, the clock rows, stop times across clock
// changes), and the window over a real store: Live and the draft, font size
// steps, the data-source binding patch, opening and closing with its input.
#include "../ui/modal_helpers.h"
#include "engine/engine.h"
#include "engine/simulated_frame_clock.h"
#include "model/input_state.h"
#include "model/production_state.h"
#include "model/store.h"
#include "titles/editor/binding_dialog.h"
#include "titles/editor/clock_dialogs.h"
#include "titles/editor/font_dialog.h"
#include "titles/editor/open_title_editor.h"
#include "titles/editor/title_editor.h"
#include "titles/editor/title_fields.h"
#include "titles/editor/title_presets.h"
#include "titles/title_services.h"
#include "ui/kit/buttons.h"

#include <QComboBox>
#include <QDateTime>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace kvn {
namespace {

TEST(TitleEditorRules, MatchColumn)
{
    const std::vector<std::string> cols{"Name", "Score"};
    struct Case {
        std::vector<std::string> columns;
        std::string field;
        int position;
        std::string expected;
    };
    // The field name without its suffix is compared first, ignoring case, and the column's own
    // spelling is returned: "SCORE.Text" gives "Score". Without a match the field's position picks
    // the column, so "Team.Text" at 1 also gives "Score", and a position past the end gives the
    // first column. An empty list of columns gives empty text.
    const Case cases[] = {
        {cols, "SCORE.Text", 0, "Score"},        {cols, "Team.Text", 1, "Score"},
        {cols, "Team.Text", 5, "Name"},          {{}, "Team.Text", 0, ""},
        {{"Team", "Score"}, "Team.Fill.Color", 1, "Team"}, {{"logo.source"}, "Logo.Source", 3, "logo.source"},
        {{"A", "Headline.Text"}, "headline.text", 0, "Headline.Text"},  // the whole name after the stripped one
    };
    for (const Case& c : cases)
        EXPECT_EQ(matchColumn(c.columns, c.field, c.position), c.expected) << c.field << " at " << c.position;
}

TEST(TitleEditorRules, TimeEntry)
{
    // Parts are counted from the right as seconds, minutes and hours, so "1:30" is 60 + 30 = 90
    // seconds. Letters after a number are dropped, as in "1:30x", but a part with no number at all
    // makes the whole entry 0. Hours do not wrap at a day: 25 hours stay 90000000 ms.
    const std::pair<const char*, double> reads[] = {{"90", 90000},       {"1:30", 90000}, {"1:00:00", 3600000},
                                                    {"1:30x", 90000},    {"", 0},         {"abc", 0},
                                                    {"1:x", 0},          {" 2.5", 2500},  {"25:00:00", 90000000}};
    for (const auto& [text, ms] : reads)
        EXPECT_DOUBLE_EQ(parseHms(QString::fromLatin1(text)), ms) << text;
    EXPECT_EQ(hmsText(90000), "00:01:30");
    EXPECT_EQ(hmsText(90000000), "25:00:00");
    EXPECT_EQ(hmsText(-5), "00:00:00");

    // The box keeps what was typed until it loses the focus, then rewrites it as hours, minutes
    // and seconds. The events are sent straight to the widget, so the test needs neither a shown
    // window nor real keyboard focus.
    HmsEdit edit(QStringLiteral("90"));
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(&edit, &out);
    EXPECT_EQ(edit.text(), "00:01:30");
    // An arrow key changes the time by one second, from 00:01:30 to 00:01:31.
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(&edit, &up);
    EXPECT_EQ(edit.text(), "00:01:31");
    edit.setText(QStringLiteral("letters"));
    QApplication::sendEvent(&edit, &out);
    EXPECT_EQ(edit.text(), "00:00:00");
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(&edit, &down);
    EXPECT_EQ(edit.text(), "00:00:00") << "Down at zero stays at zero";
}

// A stop time counts to that clock time of the day, also across a clock
// change, in two zones with different change days.
TEST(TitleEditorRules, StopTimeAcrossClockChanges)
{
    // The stop is given as clock time in milliseconds since midnight, the expected value as time
    // that really passes. From 00:30 to 06:00 the clock shows 5.5 hours, but the skipped hour
    // leaves 4.5. From 13:00 to noon the next day is 23 hours, as that day's change is already
    // over. A stop equal to the present time means a full day, not zero.
    struct Case {
        const char* zone;
        QDate date;
        QTime now;
        double stopMs;
        double expectedMs;
    };
    const double hour = 3600000;
    const Case cases[] = {
        // Europe/Berlin springs forward on 2026-03-29 at 02:00: midnight to 06:00 is 5 hours.
        {"Europe/Berlin", {2026, 3, 29}, {0, 30}, 6 * hour, 4.5 * hour},
        // and falls back on 2026-10-25: midnight to 06:00 is 7 hours.
        {"Europe/Berlin", {2026, 10, 25}, {0, 0}, 6 * hour, 7 * hour},
        // New York springs forward on 2026-03-08; a time already past is tomorrow.
        {"America/New_York", {2026, 3, 8}, {0, 0}, 12 * hour, 11 * hour},
        {"America/New_York", {2026, 3, 8}, {13, 0}, 12 * hour, 23 * hour},
        {"America/New_York", {2026, 6, 1}, {12, 0}, 12 * hour, 24 * hour},
    };
    for (const Case& c : cases) {
        const QDateTime now(c.date, c.now, QTimeZone(c.zone));
        // A zone unknown to the system gives an invalid time. Stopping here names the zone instead
        // of reporting a wrong duration.
        ASSERT_TRUE(now.isValid()) << c.zone;
        EXPECT_DOUBLE_EQ(msUntilTimeOfDay(now, c.stopMs), c.expectedMs) << c.zone << " " << c.date.toString().toStdString();
    }
}

TEST(TitleEditorRules, WeightNamesSizesAndColours)
{
    // Numbers and words lead to the same names, so "700" and "bold" both read "Bold". A number
    // without a name of its own, such as 450, is shown as it is.
    const std::pair<const char*, const char*> names[] = {{"700", "Bold"},    {"330", "Book"},      {"350", "SemiLight"},
                                                         {"450", "450"},     {"bold", "Bold"},     {"normal", "Regular"},
                                                         {"Bold", "Bold"},   {"950", "ExtraBlack"}};
    for (const auto& [text, name] : names)
        EXPECT_EQ(weightName(QString::fromLatin1(text)), QString::fromLatin1(name)) << text;
    // A step is about a tenth, rounded to a whole size: 48 goes to 53, then 58, then 64. Sizes
    // stay between 4 and 1000. At small sizes a rounded tenth could leave the size unchanged, yet
    // 5 must still go down to 4.
    const std::tuple<double, int, double> steps[] = {{48, 1, 53}, {53, 1, 58}, {58, 1, 64}, {48, -1, 44},
                                                     {44, -1, 40}, {4, -1, 4}, {999, 1, 1000}, {5, -1, 4}};
    for (const auto& [from, step, to] : steps)
        EXPECT_DOUBLE_EQ(bumpedSize(from, step), to) << from << " by " << step;
    // The text is trimmed, put in upper case and given a leading # if it has none. The short form
    // of three digits is not widened to six.
    EXPECT_EQ(normalColourText(QStringLiteral("ff8800")), "#FF8800");
    EXPECT_EQ(normalColourText(QStringLiteral("  #abc ")), "#ABC");
    FontValue bold;
    bold.weight = "bold";
    bold.style = "Oblique";
    const QFont sample = sampleFont(bold, 30);
    EXPECT_EQ(sample.weight(), QFont::Bold);
    EXPECT_EQ(sample.style(), QFont::StyleOblique);
}

TEST(TitleEditorRules, ClockRows)
{
    const auto menu = clockMenuRows();
    // The size is asserted before the rows are indexed, since reading past the end would crash the
    // test instead of failing it.
    ASSERT_EQ(menu.size(), 9u);
    EXPECT_EQ(menu[7], std::pair(QStringLiteral("Date USA"), QStringLiteral("{0:MM/dd/yy}")));
    // A countdown row carries two parts within its braces: the time to count to before the bar,
    // and the display format after it.
    EXPECT_EQ(menu[5].second, "{0:3:00 PM|HH:mm:ss}");
    const auto options = clockOptionRows();
    ASSERT_EQ(options.size(), 19u) << "eight time-format rows without the countdown, then the eleven presets";
    // Menu rows hold the complete placeholder with its braces, while option rows hold the bare
    // format, which the options dialog wraps when it returns the choice.
    EXPECT_EQ(options[0], std::pair(QStringLiteral("Time of day 24 hour 00-24"), QStringLiteral("HH:mm:ss")));
    // Index 8 is the first preset, directly behind the eight time-format rows at 0 to 7.
    EXPECT_EQ(options[8], std::pair(QStringLiteral("Time of day 24 hour without seconds"), QStringLiteral("HH:mm")));
    EXPECT_EQ(options[17], std::pair(QStringLiteral("Year"), QStringLiteral("yyyy")));
}

TEST(TitleEditorRules, PresetLabels)
{
    // A label joins the first two usable values with a bar. Colours, file paths and empty values
    // are skipped, and runs of blanks shrink to one. A value of blanks alone still counts, which
    // gives " | x", and " #no" is kept because its leading blank means it does not start as a
    // colour. With nothing usable the label is the index plus one, so index 1 gives "Preset 2".
    // Text that is no JSON is its own label.
    const std::tuple<const char*, int, const char*> cases[] = {
        {R"({"First.Text":"Anna","Last.Text":"Berg"})", 0, "Anna | Berg"},
        {R"({"A":"#FF0000","B":"c:\\pic.png","C":"/tmp/x.png"})", 1, "Preset 2"},
        {R"({"A":"  one   two ","B":"three","C":"four"})", 0, "one two | three"},
        {R"({"A":"   ","B":"x"})", 0, " | x"},
        {R"({"A":" #no","B":""})", 0, "#no"},
        {"{}", 0, "Preset 1"},
        {"not json", 3, "not json"},
        {"", 4, "Preset 5"},
        {"[1,2]", 2, "Preset 3"},
    };
    for (const auto& [text, index, label] : cases)
        EXPECT_EQ(titles::presetLabel(text, index), QString::fromUtf8(label)) << text;
}

TEST(TitleEditorRules, PresetFiles)
{
    const std::vector<std::string> fields{"Home.Text", "Away.Text"};
    using titles::readPresetFile;
    // The ending is matched in any case. Values become text, so 42 turns into "42", and an entry
    // that is itself a JSON object written as a string is unwrapped. The bare 7 and null are
    // dropped without failing the import.
    EXPECT_EQ(readPresetFile("p.JSON", R"([{"Home.Text":"A","N":42},"{\"X\":\"y\"}",7,null])", fields),
              (std::vector<std::string>{R"({"Home.Text":"A","N":"42"})", R"({"X":"y"})"}));
    // The content counts as well as the ending: a .txt file whose first character after the blanks
    // opens an array is read as JSON.
    EXPECT_EQ(readPresetFile("p.txt", "  \n [{\"A\":\"b\"}]", fields), (std::vector<std::string>{R"({"A":"b"})"}));
    // A single object gives no presets and does not throw, unlike the bare number further down.
    EXPECT_EQ(readPresetFile("p.json", R"({"other":1})", fields), std::vector<std::string>{});
    // Cells are trimmed and handed to the fields in order, so "Lions" goes to Home.Text and
    // "Tigers" to Away.Text. The third cell has no field and is dropped, the empty line makes no
    // preset, and a short line leaves the missing field out. The keys come out sorted, which puts
    // Away first.
    EXPECT_EQ(readPresetFile("p.csv", "Lions , Tigers, extra\r\n\r\nBears\n", fields),
              (std::vector<std::string>{R"({"Away.Text":"Tigers","Home.Text":"Lions"})", R"({"Home.Text":"Bears"})"}));
    // Without fields there is nowhere to put the cells, but each line still makes a preset, an
    // empty one.
    EXPECT_EQ(readPresetFile("p.txt", "one\ntwo\n", {}), (std::vector<std::string>{"{}", "{}"}));
    // Tabs and commas both separate cells and quotes have no special meaning. The quoted part is
    // therefore split at its comma, and the opening quote stays in the value.
    EXPECT_EQ(readPresetFile("p.txt", "a\t\"b,c\"", fields),
              (std::vector<std::string>{R"({"Away.Text":"\"b","Home.Text":"a"})"}));
    // A string entry has to be JSON itself, so plain words fail the whole import, although numbers
    // and null in the same place are merely skipped.
    EXPECT_ANY_THROW(readPresetFile("p.json", R"(["plain", "words"])", fields));
    EXPECT_ANY_THROW(readPresetFile("p.json", "{broken", fields));
    EXPECT_ANY_THROW(readPresetFile("p.json", "42", fields));
    const std::vector<std::string> presets{R"({"A":"x"})", "not json"};
    // A preset that parses is written as an object, and one that does not is written as a quoted
    // string, so the export itself is still valid JSON.
    EXPECT_EQ(titles::presetFileText(presets), "[\n  {\n    \"A\": \"x\"\n  },\n  \"not json\"\n]");

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.json"));
    ASSERT_TRUE(titles::writePresetFile(path, presets));
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_ANY_THROW(readPresetFile(path, QString::fromUtf8(written.readAll()), fields))
        << "an exported text that is no JSON fails the import, not the export";
    ASSERT_TRUE(titles::writePresetFile(path, {presets[0]}));
    // The file is closed and opened again because its read position stands at the end after the
    // first readAll, and a QFile that is open cannot be opened a second time.
    written.close();
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(readPresetFile(path, QString::fromUtf8(written.readAll()), fields), std::vector<std::string>{presets[0]});
    EXPECT_FALSE(titles::writePresetFile(dir.filePath(QStringLiteral("no/such/folder/out.json")), presets));
}

// ---- The window over a real store

TitleField field(const std::string& name, const std::string& value, const std::string& type = "Text")
{
    TitleField f;
    f.name = name;
    f.value = value;
    f.type = type;
    return f;
}

class Editor : public ::testing::Test {
protected:
    Editor() : engine(store, std::make_unique<test::SimulatedFrameClock>())
    {
        InputState title;
        title.key = "t1";
        title.type = "Title";
        title.title = "Scores";
        TitleState gt;
        // No template has this id, so the tests below see only the fields set here and the general
        // defaults for fonts and names.
        gt.templateId = "no-such-template";
        // The name Score.Text appears twice on purpose: a write by name has to reach both fields.
        // The tests address these fields by index, so their order matters: text at 0 to 2, the
        // colour at 3, the picture at 4.
        gt.fields = {field("Home.Text", "A"), field("Score.Text", "0"), field("Score.Text", "0b"),
                     field("Bar.Fill.Color", "#112233", "Color"), field("Logo.Source", "/no/such/logo.png", "Image")};
        title.gt = gt;
        InputState camera;
        camera.key = "c1";
        camera.type = "Colour";
        camera.title = "Cam";
        store.patch([&](ProductionState& s) { s.inputs = {title, camera}; }, true);
    }
    ~Editor() override
    {
        // The open editors are kept in a map that outlives the fixture. They are deleted here,
        // while the store and the engine they work on still exist, and the map is emptied so that
        // the next test does not start with entries for windows that are gone.
        for (auto& [key, editor] : titleEditors())
            delete editor.data();
        titleEditors().clear();
        test::settleAndDelete();
    }
    TitleEditor* open() { return static_cast<TitleEditor*>(openTitleEditor(engine, "t1")); }
    // The state is looked up anew on each call, because a patch may replace it. The call needs the
    // input t1 to exist and to be a title; tests that remove either ask the store directly.
    const TitleState& gt() { return *store.inputByKey("t1")->gt; }

    // The store is declared before the engine because the engine is built on it. Members are built
    // in this order and destroyed in reverse, so the engine goes first.
    Store store;
    Engine engine;
};

TEST_F(Editor, OpensOncePerTitleInputAndNothingElse)
{
    TitleEditor* editor = open();
    ASSERT_TRUE(editor);
    // A second request for the same input returns the window that is already open, so two editors
    // never hold separate drafts of one title.
    EXPECT_EQ(open(), editor);
    // An unknown key and an input of another type both give null. For the camera the operator is
    // also told why.
    EXPECT_EQ(openTitleEditor(engine, "nobody"), nullptr);
    EXPECT_EQ(openTitleEditor(engine, "c1"), nullptr);
    EXPECT_TRUE(test::toasts().contains("Cam is not a title")) << test::toasts().join("|").toStdString();
    // The message is closed here so that it does not turn up in the toasts of a later check.
    test::closeToasts();
    EXPECT_EQ(editor->windowTitle(), "Title Editor: no-such-template");
    EXPECT_EQ(editor->currentTemplateId(), "no-such-template");
}

TEST_F(Editor, LiveWritesAtOnceTheDraftWaitsForUpdate)
{
    TitleEditor* editor = open();
    // A new editor starts on the first field, so typing without selecting one writes to Home.Text.
    editor->textBox->setPlainText(QStringLiteral("GOAL"));
    EXPECT_EQ(gt().fields[0].value, "GOAL");
    // This click turns Live off. Nothing has been typed since, so there is no draft and Update has
    // nothing to send.
    editor->liveButton->click();
    EXPECT_FALSE(editor->updateButton->isEnabled());
    editor->selectField("Score.Text");
    editor->textBox->setPlainText(QStringLiteral("2"));
    EXPECT_EQ(gt().fields[1].value, "0") << "Live off keeps the store";
    EXPECT_TRUE(editor->updateButton->isEnabled());
    editor->updateButton->click();
    EXPECT_EQ(gt().fields[1].value, "2");
    EXPECT_EQ(gt().fields[2].value, "2") << "the draft reaches every field of that name";
    // With Live off the value goes into the draft. The visibility written next must not take the
    // draft along, which is why the stored value is still GOAL afterwards.
    editor->setValue("Home.Text", "B");
    editor->setFieldVisible("Home.Text", false);
    EXPECT_FALSE(gt().fields[0].visible) << "visibility is written at once";
    EXPECT_EQ(gt().fields[0].value, "GOAL");
    editor->liveButton->click();  // back to Live: the draft first
    EXPECT_EQ(gt().fields[0].value, "B");
}

TEST_F(Editor, SizeStepsColourEntryAndGroups)
{
    TitleEditor* editor = open();
    editor->bumpSize(1);
    EXPECT_EQ(gt().fields[0].fontSize, 53.0) << "from the default 48";
    // Setting the group by hand changes nothing on screen by itself; refresh brings the widgets in
    // line with it.
    editor->group = QStringLiteral("Color");
    editor->refresh();
    editor->colourEdit->setText(QStringLiteral(" ff8800"));
    // Setting text from code does not commit it as leaving the box would, so the commit is called
    // directly. The entry is normalised on the way, from " ff8800" to "#FF8800".
    editor->commitColourText();
    EXPECT_EQ(gt().fields[3].value, "#FF8800");
    editor->group = QStringLiteral("Image");
    editor->fieldSignature.clear();
    editor->refresh();
    EXPECT_EQ(editor->picturePreview->text(), "Unable to load image");
    editor->group = QStringLiteral("Other");
    editor->refresh();
    EXPECT_EQ(editor->messageLabel->text(), "This template has no colour fields.");
    EXPECT_EQ(editor->templateList->itemText(0), "no-such-template") << "an unknown template leads the list";
    EXPECT_EQ(editor->templateList->currentIndex(), 0);
}

// The dialogs stay safe when their input or data source goes while they are open.
TEST_F(Editor, DialogsOverVanishingThings)
{
    DataSource source;
    source.id = "ds1";
    source.name = "Scores";
    source.tables = {{"Sheet", {"Score"}, {{"3"}}}};
    TitleEditor* editor = open();
    store.patch([&](ProductionState& s) {
        s.dataSources = {source};
        // The binding names the source, the table, which row, the column and the format.
        // "Selected" follows the row chosen in the data source, where a number would fix one.
        s.inputs[0].gt->fields[0].dataSource = DataSourceBinding{"ds1", "Sheet", "Selected", "Score", "{0}"};
    }, true);
    QString shown;
    // The callback has to be registered before the dialog opens: the dialog call below returns
    // only when it is closed, so the steps run while it waits.
    test::whenModal([&](QWidget* modal) {
        store.patch([](ProductionState& s) { s.dataSources.clear(); }, true);
        // The dialog has to take in the store change before its box is read, or the old source
        // would still be shown.
        test::settle();
        shown = modal->findChildren<QComboBox*>().front()->currentText();
        test::press(modal, QStringLiteral("OK"));
    });
    dataSourceDialog(editor, store, "t1", "Home.Text");
    EXPECT_EQ(shown, "None");
    EXPECT_FALSE(gt().fields[0].dataSource) << "OK without the data source removes the binding";

    FontValue value = effectiveFont(gt().fields[0], TitleTextDefaults{});
    // OK must leave this value alone. If the dialog wrote back a weight with no row chosen, merely
    // opening and closing it would change the title's font.
    value.weight = "bold";  // no row of the weight list
    test::whenModal([](QWidget* modal) {
        EXPECT_TRUE(modal->findChildren<QListWidget*>()[1]->selectedItems().isEmpty());
        for (QLineEdit* edit : modal->findChildren<QLineEdit*>())
            if (edit->objectName() == "fontSize")
                edit->setText(QStringLiteral("abc"));
        test::press(modal, QStringLiteral("OK"));
    });
    EXPECT_TRUE(fontDialog(editor, value, {}));
    EXPECT_EQ(value.size, 48) << "a size that is no number is ignored";
    EXPECT_EQ(value.weight, "bold") << "closing picks no weight row";

    QPointer<TitleEditor> guard(editor);
    test::whenModal([&](QWidget* modal) {
        // The input stays but is no longer a title. OK then has no fields to write to and must not
        // bring the title state back.
        store.patch([](ProductionState& s) { s.inputs[0].gt.reset(); }, true);
        test::press(modal, QStringLiteral("OK"));
    });
    countdownSettings(editor, store, "t1");
    EXPECT_FALSE(store.inputByKey("t1")->gt) << "nothing written after the title went";
    ASSERT_TRUE(guard) << "the editor outlives the dialog it parents";
    // The editor closes itself some time after the dialog returns, so its end is polled for, in up
    // to 40 rounds of 10 ms or a little more each. The guard turns null when the editor is
    // deleted, which ends the loop early.
    for (int i = 0; i < 40 && guard; ++i) {
        QTest::qWait(10);
        test::settleAndDelete();
    }
    EXPECT_FALSE(guard) << "and closes once the dialog has returned";
}

TEST_F(Editor, RefreshMirrorsTheState)
{
    TitleEditor* editor = open();
    EXPECT_EQ(editor->statusLine->text(), "Segoe UI, Bold, 48") << "the defaults of an unknown template";
    EXPECT_TRUE(editor->updateButton->isHidden()) << "Live on hides Update";
    store.patch([](ProductionState& s) {
        TitleField& f = s.inputs[0].gt->fields[0];
        f.fontSize = 12.5;
        f.fontStyle = "Italic";
        f.underline = true;
        f.value = "{0:HH:mm}";
        // No data source has the id "gone", so the status line shows a question mark for its name
        // but still names the column and the row.
        f.dataSource = DataSourceBinding{"gone", "", "Selected", "Score", "{0}"};
    }, true);
    test::settle();
    // The preview part holds the present time, so the line is cut there and only the fixed part is
    // compared in full. The default weight Bold stays, and the size keeps its fraction.
    EXPECT_EQ(editor->statusLine->text().section(QStringLiteral("  \u00B7 Preview: "), 0, 0),
              QStringLiteral("Segoe UI, Bold, Italic, 12.5, Underline  \u00B7 Data Source: ? \u25B8 Score (Row Selected)"));
    // Only the hour of the preview is compared, so a minute that passes between drawing and
    // checking does not matter.
    EXPECT_TRUE(editor->statusLine->text().contains(QStringLiteral("\u00B7 Preview: ") +
                                                      QDateTime::currentDateTime().toString(QStringLiteral("HH:"))));
    // A field with a binding carries a mark behind its name in the list.
    EXPECT_EQ(editor->fieldList->item(0)->text(), QStringLiteral("Home.Text  \u26C1"));
    editor->liveButton->click();
    EXPECT_FALSE(editor->updateButton->isHidden());
    EXPECT_FALSE(editor->updateButton->isEnabled()) << "nothing pending yet";
}

TEST_F(Editor, SwitchingTemplatesKeepsLikeFieldsAndRenamesItsOwnTitle)
{
    const std::string blue = "classic-Blue", green = "classic-Green";
    store.patch([&](ProductionState& s) {
        InputState& in = s.inputs[0];
        in.gt = titles::defaultTitleState(blue);
        in.gt->fields[0].value = "Kept";
        // The input is given the template's own name as its title. That marks it as not chosen by
        // the operator, so a switch of template may rename it.
        in.title = titles::templateName(blue);
    }, true);
    TitleEditor* editor = open();
    const std::uint64_t before = store.revision();
    editor->switchTemplate(blue);
    // Choosing the present template must not write at all. An unchanged revision shows that no
    // patch was made, which equal values alone would not.
    EXPECT_EQ(store.revision(), before) << "the template it has already";
    editor->switchTemplate(green);
    const InputState& in = *store.inputByKey("t1");
    EXPECT_EQ(in.gt->templateId, green);
    EXPECT_EQ(in.title, titles::templateName(green));
    // The text typed for a field is carried over to the like field of the new template instead of
    // being reset to that template's default.
    EXPECT_EQ(in.gt->fields[0].value, "Kept");
    // This title no longer equals the template's name, so the next switch has to leave it alone.
    store.patch([](ProductionState& s) { s.inputs[0].title = "Mine"; }, true);
    editor->switchTemplate(blue);
    EXPECT_EQ(store.inputByKey("t1")->title, "Mine") << "a title the operator gave stays";
}

TEST_F(Editor, ClockOptionsAndInsertingText)
{
    test::whenModal([](QWidget* modal) {
        auto* list = modal->findChildren<QListWidget*>().front();
        EXPECT_EQ(list->count(), 19);
        // The row is found by its label followed by a blank, since the text in the list goes on
        // after the label. A double click chooses the row and closes the dialog without a button.
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text().startsWith(QStringLiteral("Year ")))
                Q_EMIT list->itemDoubleClicked(list->item(i));
    });
    // The bare format "yyyy" of the option row comes back as a placeholder ready to insert,
    // "{0:yyyy}".
    EXPECT_EQ(clockOptionsDialog(nullptr), std::optional<QString>(QStringLiteral("{0:yyyy}")));
    test::whenModal([](QWidget* modal) {
        test::press(modal, QStringLiteral("Countdown to Time"));
        test::press(modal, QStringLiteral("Insert"));
    });
    EXPECT_EQ(clockOptionsDialog(nullptr), std::optional<QString>(QStringLiteral("{0:3:00 PM|HH:mm:ss}")));
    test::whenModal([](QWidget* modal) { test::press(modal, QStringLiteral("Cancel")); });
    // Cancel gives no value at all, so a caller can tell it from a chosen text.
    EXPECT_EQ(clockOptionsDialog(nullptr), std::nullopt);

    TitleEditor* editor = open();
    editor->group = QStringLiteral("Color");
    editor->refresh();
    QTextCursor at = editor->textBox->textCursor();
    // Position 1 is just behind the "A" of the first field, so the inserted text has to follow it:
    // "A{0:HH}".
    at.setPosition(1);
    editor->textBox->setTextCursor(at);
    // Inserting while the colour group is shown switches back to the text group, as a placeholder
    // belongs in a text field.
    editor->insertText(QStringLiteral("{0:HH}"));
    EXPECT_EQ(editor->group, "Text");
    EXPECT_EQ(gt().fields[0].value, "A{0:HH}") << "at the cursor, written as typing is";
}

TEST_F(Editor, ClosesWhenItsInputGoes)
{
    QPointer<TitleEditor> editor = open();
    store.patch([](ProductionState& s) { s.inputs.erase(s.inputs.begin()); }, true);
    // The editor does not vanish within the patch; pending events and deferred deletions have to
    // run before the pointer turns null.
    test::settleAndDelete();
    EXPECT_TRUE(editor.isNull());
    EXPECT_EQ(openTitleEditor(engine, "t1"), nullptr);
}

TEST_F(Editor, BindingWritesFieldAndPushKey)
{
    DataSource source;
    source.id = "ds1";
    source.name = "Scores";
    source.tables = {{"Sheet", {"Team", "Score"}, {{"Lions", "3"}, {"Bears", "1"}}}};
    // The selected row counts from 0, so 1 means Bears. The row numbers of a binding further down
    // count from 1.
    source.selectedRow = 1;
    // The push key joins the input and the field name, and its value is the column. It stands
    // beside the binding that the field itself carries.
    source.options.editObject()["bind|t1|Home.Text"] = "Team";
    store.patch([&](ProductionState& s) { s.dataSources = {source}; }, true);

    BindingChoice w{.inputKey = "t1", .fieldName = "Score.Text", .fieldType = "Text", .id = "ds1"};
    // No column has been chosen, so it is found from the field's name: "Score.Text" gives "Score".
    EXPECT_EQ(w.resolveColumn(store.state, "Score.Text"), "Score");
    EXPECT_EQ(w.cellText(store.state, "Score"), "1");
    w.format = "{0} pts {0}";
    // The cell text itself contains the placeholder here. It is put in once per place and not
    // searched again, otherwise the replacing would feed on its own result.
    EXPECT_EQ(w.applyFormat("{0}"), "{0} pts {0}") << "one pass";
    w.format = "{0}";
    // One write does three things: it puts the cell's text into the field, stores the binding on
    // it, and sets the push key in the data source's options.
    store.patch([&](ProductionState& s) { w.write(s); }, true);
    EXPECT_EQ(gt().fields[1].value, "1");
    ASSERT_TRUE(gt().fields[1].dataSource);
    EXPECT_EQ(gt().fields[1].dataSource->column, "Score");
    EXPECT_EQ(store.state.dataSources[0].options.object().value("bind|t1|Score.Text", ""), "Score");

    // A numbered row: the field binding only, the push key gone.
    w.row = "1";
    // Row "1" is the first row, Lions, so the value becomes 3. A push key follows the selected
    // row, so leaving it would let a later selection overwrite the fixed row.
    store.patch([&](ProductionState& s) { w.write(s); }, true);
    EXPECT_EQ(gt().fields[1].value, "3");
    EXPECT_FALSE(store.state.dataSources[0].options.object().contains("bind|t1|Score.Text"));

    // The data source gone: "None" removes the binding and keeps the text.
    store.patch([](ProductionState& s) { s.dataSources.clear(); }, true);
    // The choice still names ds1, which no longer exists, so writing it acts like choosing none.
    // The last text stays on the title instead of going blank.
    store.patch([&](ProductionState& s) { w.write(s); }, true);
    EXPECT_FALSE(gt().fields[1].dataSource);
    EXPECT_EQ(gt().fields[1].value, "3");

    BindingChoice rows{.inputKey = "t1", .fieldName = "Home.Text", .fieldType = "Text", .id = "ds1"};
    store.patch([&](ProductionState& s) { s.dataSources = {source}; }, true);
    // Numbers count from 1, so "2" is Bears. Zero, negative numbers and text that is no number all
    // use the first row, while a number past the last row gives empty text.
    for (const auto& [row, cell] : {std::pair{"2", "Bears"}, {"0", "Lions"}, {"-3", "Lions"}, {"x", "Lions"}, {"9", ""}}) {
        rows.row = row;
        EXPECT_EQ(rows.cellText(store.state, "Team"), cell) << row;
    }
}

}  // namespace
}  // namespace kvn
