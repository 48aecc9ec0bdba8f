// The Data Sources window and the data source editor on a store of the
// test's own: the preview limit and row cursor, redraws that rebuild only
// what changed, the controls, deleting, and the editor's form, trial load and
// question, with modal boxes answered from the event loop.
#include "app/startup_hooks.h"
#include "datasource_test_tools.h"
#include "support/serve_events.h"
#include "titles/datasources/data_sources.h"
#include "titles/datasources/data_sources_view.h"
#include "titles/datasources/data_sources_window.h"
#include "titles/datasources/list_file.h"
#include "title_test_tools.h"
#include "ui/kit/buttons.h"
#include "ui/windows/window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kvn {
namespace {

using test::serveFor;
using test::serveUntil;

// Compares without the mnemonic mark, so "&Yes" matches "Yes". text() returns a copy, so the
// button keeps its mark. The first match wins, and null means there is none.
QAbstractButton* buttonIn(QWidget* window, const QString& text)
{
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->text().remove(QLatin1Char('&')) == text)
            return b;
    return nullptr;
}

// Runs `step` on the modal window titled `title` as soon as it is up, from
// whichever event loop turns then (the modal's own included).
void whenModal(const QString& title, std::function<void(QWidget*)> step)
{
    // Polls every 10 ms, because the call that opens a modal usually blocks in the modal's own
    // loop and leaves the test no chance to act. The timer belongs to qApp, so it outlives the
    // function that armed it.
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [timer, title, step] {
        QWidget* modal = QApplication::activeModalWidget();
        // A modal with another title leaves the timer waiting, so several steps can be armed at
        // once and each picks out its own window.
        if (!modal || modal->windowTitle() != title)
            return;
        // Stopped before the step runs, since the step may open a further modal whose loop would
        // fire this timer again. deleteLater() is used because deleting the timer here would
        // destroy the lambda that is still running.
        timer->stop();
        timer->deleteLater();
        step(modal);
    });
    timer->start(10);
}

// Arm this before the action that raises the box: a click that opens a modal box returns only once
// the box is closed. `texts` must live until then. It is filled before the click, while the labels
// surely exist, and takes only labels that have text.
void answer(const QString& button, QStringList* texts = nullptr)
{
    whenModal(QStringLiteral("Kavren"), [button, texts](QWidget* box) {
        if (texts)
            for (const QLabel* l : box->findChildren<QLabel*>())
                if (!l->text().isEmpty())
                    *texts << l->text();
        buttonIn(box, button)->click();
    });
}

// Row r holds "H<r>" and "N<r>", so a cell's text tells which row it came from: row 4999 has
// "N4999" in column 1.
DataTable numbered(int rows)
{
    DataTable t{"Sheet1", {"Headline", "Name"}, {}};
    for (int r = 0; r < rows; ++r)
        t.rows.push_back({"H" + std::to_string(r), "N" + std::to_string(r)});
    return t;
}

// Gives each test its own store and manager, one Title input "t1" with three fields, and a list
// that collects toasts. The manager is declared after the store it refers to, so it is destroyed
// first.
class DataSourcesWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::resetShow(store);
        store.patch(
            [](ProductionState& s) {
                s.inputs = {test::titleInput("t1", {"Headline.Text", "Name.Text", "Tint.Color"})};
            },
            true);
        // Makes Tint.Color a colour field, for which the bindings list has no row; the other two
        // fields keep their default type.
        store.state.inputs[0].gt->fields[2].type = "Color";
        // The hook is shared by the whole program and captures this fixture, so TearDown has to
        // clear it before the fixture goes.
        startupHooks().showToast = [this](const QString& text, int) { toasts << text; };
    }
    void TearDown() override
    {
        // The window goes first, while the store and manager it shows still exist. It is deleted
        // rather than closed, so it is gone before the show is reset.
        if (auto view = openDataSourcesView())
            delete view->window.data();
        startupHooks().showToast = nullptr;
        test::resetShow(store);
        manager.reconcile();
        // Lets deferred deletions and queued calls run while the members they may touch are still
        // alive.
        serveFor(20);
    }

    // The rows come from `tables`, not from a load of the address, so a test can have data without
    // a file. An empty list makes a source that has loaded nothing.
    void addSource(const std::string& id, const std::string& name, std::vector<DataTable> tables)
    {
        store.patch(
            [&](ProductionState& s) {
                DataSource d;
                d.id = id;
                d.name = name;
                d.type = "Excel/CSV";
                d.url = "players.csv";
                d.updateMs = 0;
                d.tables = std::move(tables);
                s.dataSources.push_back(d);
            },
            true);
    }
    // May return null, so the tests assert on the result before using it.
    std::shared_ptr<DataSourcesView> open()
    {
        openDataSources(manager);
        settle();
        return openDataSourcesView();
    }
    // Gives the window time to redraw. Widgets that follow a change in the store are checked after
    // this, while the store itself can be checked straight after a click.
    static void settle() { serveFor(30); }

    const TitleField& fieldOf(const std::string& key, const std::string& name) { return test::fieldOf(store, key, name); }

    Store store;
    DataSources manager{store};
    QStringList toasts;
};

// Uses 7000 rows so that the table is longer than the preview: the grid stops at 5000 rows while
// the label counts them all.
TEST_F(DataSourcesWindowTest, PreviewShowsAtMostFiveThousandRowsAndTheCursorFollowsTheRow)
{
    addSource("d1", "Big", {numbered(7000)});
    auto view = open();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->preview->rowCount(), 5000);
    EXPECT_EQ(view->preview->columnCount(), 2);
    EXPECT_EQ(view->preview->item(4999, 1)->text(), "N4999");
    EXPECT_EQ(view->rowLabel->text(), "Row 1 of 7000");
    EXPECT_TRUE(view->preview->selectionModel()->isRowSelected(0, {}));

    // Rows count from 0 and the label from 1, so row 6000 reads "Row 6001". It lies past the 5000
    // previewed rows, so there is nothing to select.
    manager.select("d1", 6000);
    settle();
    EXPECT_EQ(view->rowLabel->text(), "Row 6001 of 7000");
    EXPECT_FALSE(view->preview->selectionModel()->hasSelection());

    // Picking a row in the preview moves the source's row.
    view->preview->selectRow(3);
    settle();
    EXPECT_EQ(manager.find("d1")->selectedRow, 3);
    // One step on from row 3 gives row 4, and this time the change travels from the manager to the
    // preview.
    manager.step("d1", +1);
    settle();
    EXPECT_TRUE(view->preview->selectionModel()->isRowSelected(4, {}));
}

// Keeps pointers to one preview cell and to the bindings widget. The same pointer after a redraw
// means the part was left standing, a different one that it was built anew.
TEST_F(DataSourcesWindowTest, RedrawsRebuildOnlyWhatTheirSignaturesSay)
{
    addSource("d1", "Players", {test::playersTable()});
    auto view = open();
    ASSERT_TRUE(view);
    QTableWidgetItem* cell = view->preview->item(0, 0);
    QWidget* list = view->bindingsScroll->widget();
    ASSERT_TRUE(cell && list);

    // A middle row, the reload interval and an unrelated input change neither.
    manager.edit("d1", [](DataSource& s) { s.tables[0].rows[1][0] = "Bob"; s.updateMs = 5000; }, true);
    store.patch([](ProductionState& s) { s.inputs[0].gt->fields[0].value = "typed"; }, true);
    settle();
    EXPECT_EQ(view->preview->item(0, 0), cell);
    EXPECT_EQ(view->bindingsScroll->widget(), list);
    // The reload box still follows the source, although neither the preview nor the list was
    // rebuilt.
    EXPECT_EQ(view->reload->value(), 5000);

    // The last row is part of the preview's signature, a binding of the list's.
    manager.edit(
        "d1",
        [](DataSource& s) {
            s.tables[0].rows[2][0] = "Cyd";
            s.options.editObject()["bind|t1|Name.Text"] = "Name";
        },
        true);
    settle();
    EXPECT_EQ(view->preview->item(2, 0)->text(), "Cyd");
    EXPECT_NE(view->bindingsScroll->widget(), list);
}

// Bindings are kept in the source's options under "bind|<input key>|<field name>", with the column
// name as the value.
TEST_F(DataSourcesWindowTest, BindingChoicesSetAndRemovePushBindings)
{
    addSource("d1", "Players", {test::playersTable()});
    manager.edit("d1", [](DataSource& s) { s.options.editObject()["bind|t1|Headline.Text"] = "Gone"; }, true);
    auto view = open();
    ASSERT_TRUE(view);
    const auto boxes = view->bindingsScroll->widget()->findChildren<QComboBox*>();
    ASSERT_EQ(boxes.size(), 2);  // the Color field has no row
    EXPECT_EQ(boxes[0]->currentText(), "(None)");  // a column the table lacks
    // "(None)" and the three columns Name, Team and Number make four choices, so index 1 is Name.
    EXPECT_EQ(boxes[1]->count(), 4);

    boxes[1]->setCurrentIndex(1);
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex(), so the
    // test emits it itself.
    Q_EMIT boxes[1]->activated(1);
    // The source is on row 0, whose Name is "Ann"; choosing a column pushes the value at once.
    EXPECT_EQ(fieldOf("t1", "Name.Text").value, "Ann");
    EXPECT_EQ(manager.find("d1")->options.object()["bind|t1|Name.Text"], "Name");

    boxes[1]->setCurrentIndex(0);
    Q_EMIT boxes[1]->activated(0);
    EXPECT_FALSE(manager.find("d1")->options.object().contains("bind|t1|Name.Text"));
    // Removing a binding erases its key but leaves the last pushed value in the title.
    EXPECT_EQ(fieldOf("t1", "Name.Text").value, "Ann");
    // The other box shows "(None)" for its unknown column, yet its stored binding stays, because
    // only the box that was used writes to the options.
    EXPECT_EQ(manager.find("d1")->options.object()["bind|t1|Headline.Text"], "Gone");

    store.patch([](ProductionState& s) { s.inputs.clear(); }, true);
    settle();
    const auto hints = view->bindingsScroll->widget()->findChildren<QLabel*>();
    ASSERT_EQ(hints.size(), 1);
    EXPECT_EQ(hints[0]->text(), "Add a Title input to bind its fields to columns of this Data Source.");
}

// Turning auto-next on lifts a pause; turning it off leaves the pause as it was. The source is
// paused again between the two clicks to tell these cases apart.
TEST_F(DataSourcesWindowTest, AutoNextPauseAndTheFocusedBox)
{
    addSource("d1", "Players", {test::playersTable()});
    manager.edit("d1", [](DataSource& s) { s.paused = true; }, true);
    auto view = open();
    ASSERT_TRUE(view);
    view->autoNext->click();
    EXPECT_TRUE(manager.find("d1")->autoNext);
    EXPECT_FALSE(manager.find("d1")->paused);
    manager.edit("d1", [](DataSource& s) { s.paused = true; }, true);
    view->autoNext->click();
    EXPECT_FALSE(manager.find("d1")->autoNext);
    EXPECT_TRUE(manager.find("d1")->paused);
    settle();
    EXPECT_TRUE(view->pause->on);

    // A box being typed into keeps its text while other changes redraw.
    view->window->activateWindow();
    // Focus needs an active window, and activateWindow() is only a request to the window system.
    // The test therefore sets it within Qt as well and waits up to two seconds for the focus to
    // arrive.
    QApplication::setActiveWindow(view->window);
    view->autoNextSeconds->setFocus();
    ASSERT_TRUE(serveUntil([&] { return view->autoNextSeconds->hasFocus(); }, 2000));
    view->autoNextSeconds->setValue(12);
    EXPECT_EQ(manager.find("d1")->autoNextSeconds, 12);
    // Changes the box's own value and also loop, so there is something else to redraw. The store
    // now says 3 while the focused box must still show 12.
    manager.edit("d1", [](DataSource& s) { s.autoNextSeconds = 3; s.loop = !s.loop; }, true);
    settle();
    EXPECT_EQ(view->autoNextSeconds->value(), 12);
    view->autoNextSeconds->clearFocus();
    // With the focus gone, a fresh change to 4 has to reach the box.
    manager.edit("d1", [](DataSource& s) { s.autoNextSeconds = 4; }, true);
    settle();
    EXPECT_EQ(view->autoNextSeconds->value(), 4);
}

TEST_F(DataSourcesWindowTest, OpensOnceDeletesAfterTheQuestionAndShowsTheEmptyState)
{
    auto view = open();
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->emptyState->isVisible());
    EXPECT_FALSE(view->sourcePanel->isVisible());

    addSource("d1", "First", {test::playersTable()});
    addSource("d2", "Second", {});
    openDataSources(manager);
    settle();
    // Opening a second time must hand back the same view, not build another window.
    EXPECT_EQ(openDataSourcesView(), view);
    EXPECT_EQ(view->tabs->count(), 2);
    EXPECT_TRUE(view->sourcePanel->isVisible());
    EXPECT_EQ(view->state.selectedId, "d1");

    QStringList texts;
    // Armed before the click, which doesn't return until the question has been answered.
    answer(QStringLiteral("No"), &texts);
    buttonIn(view->window, QStringLiteral("Delete"))->click();
    EXPECT_EQ(store.state.dataSources.size(), 2u);
    EXPECT_TRUE(texts.contains("Are you sure you want to remove the First Data Source? All settings will be lost."));

    answer(QStringLiteral("Yes"));
    buttonIn(view->window, QStringLiteral("Delete"))->click();
    settle();
    EXPECT_EQ(view->tabs->count(), 1);
    // With d1 deleted, the selection moves on to the source that is left.
    EXPECT_EQ(view->state.selectedId, "d2");
    // A source without tables shows its message as a column heading, and its row label counts from
    // 0.
    EXPECT_EQ(view->preview->horizontalHeaderItem(0)->text(), "No data loaded.");
    EXPECT_EQ(view->rowLabel->text(), "Row 0 of 0");

    answer(QStringLiteral("Yes"));
    buttonIn(view->window, QStringLiteral("Delete"))->click();
    settle();
    EXPECT_TRUE(view->emptyState->isVisible());

    // Closed, a new window opens with the bindings panel shown again.
    view->state.showBindings = false;
    view->window->close();
    settle();
    // The test still holds the old view, so this null can't come from its last reference going
    // away; closing the window is what ends it.
    EXPECT_FALSE(openDataSourcesView());
    auto again = open();
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->state.showBindings);
}

TEST_F(DataSourcesWindowTest, AFailedExportWarnsAndNeverToasts)
{
    addSource("d1", "Players", {test::playersTable()});
    QTemporaryDir dir;
    // Arms the step for the file dialog, then makes the call that opens it. The call returns when
    // the export is over, so results can be checked on the next line.
    const auto exportTo = [this](const QString& path) {
        whenModal(QStringLiteral("Export Data Sources"), [path](QWidget* dialog) {
            auto* files = qobject_cast<QFileDialog*>(dialog);
            // selectFile leaves the name field alone while it has focus,
            // and the dialog's window may already be active here.
            if (QWidget* focused = files->focusWidget())
                focused->clearFocus();
            files->selectFile(path);
            // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so
            // the file dialog's version still runs.
            static_cast<QDialog*>(files)->accept();  // the file dialog's own accept, as its button
        });
        exportDataSources(manager, static_cast<QWidget*>(nullptr));
    };
    QStringList warning;
    answer(QStringLiteral("OK"), &warning);
    // The folder "missing" doesn't exist in the temporary directory, so the file can't be written.
    // The answer to the warning is already armed and waits for its own title.
    exportTo(dir.filePath(QStringLiteral("missing/DataSources.json")));
    ASSERT_EQ(warning.size(), 1);
    EXPECT_TRUE(warning[0].startsWith("Unable to export data sources: ")) << warning[0].toStdString();
    EXPECT_TRUE(toasts.isEmpty());

    exportTo(dir.filePath(QStringLiteral("DataSources.json")));
    // Comparing the whole list also shows that the failed export before it added no toast.
    EXPECT_EQ(toasts, QStringList{"Data Sources exported"});
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("DataSources.json"))));
}

// Runs the editor on the same show. editDataSource() blocks until the dialog closes and returns
// the saved source's id, or an empty string after Cancel, so each test arms its steps before
// calling it.
class DataSourceEditorTest : public DataSourcesWindowTest {
protected:
    // Edits `source` in the dialog: `fill` gets the open dialog; OK follows.
    std::string edit(DataSource source, bool isNew, std::function<void(QWidget*)> fill)
    {
        whenModal(QStringLiteral("Edit Data Source"), [fill](QWidget* dialog) {
            fill(dialog);
            // The click may only start a load; the dialog then stays up after this step has
            // returned, until the load and any question are done.
            if (QAbstractButton* ok = buttonIn(dialog, QStringLiteral("OK")); ok && ok->isEnabled())
                ok->click();
        });
        return editDataSource(nullptr, manager, std::move(source), isNew);
    }
    // Counts in findChildren order: 0 is the name, 1 the address and, for JSON, 2 the path.
    // value() gives null when n is out of range.
    static QLineEdit* lineEdit(QWidget* dialog, int n) { return dialog->findChildren<QLineEdit*>().value(n); }

    QTemporaryDir dir;
};

TEST_F(DataSourceEditorTest, OkLoadsOnceAndSavesTheFormTrimmed)
{
    const QString csv = dir.filePath(QStringLiteral("players.csv"));
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Name:Team\nAnn:Reds\n");
    file.close();
    DataSource source = newDataSource("Excel/CSV", store.state.dataSources);
    // A colon is not among the delimiters offered, so the box falls back to comma and OK saves the
    // comma in its place.
    source.options.editObject()["delimiter"] = ":";
    std::string shownDelimiter;
    const std::string id = edit(source, true, [&](QWidget* dialog) {
        lineEdit(dialog, 0)->setText(QStringLiteral("  Players  "));
        lineEdit(dialog, 1)->setText(QStringLiteral(" ") + csv + QStringLiteral(" "));
        shownDelimiter = dialog->findChildren<QComboBox*>().value(0)->currentText().toStdString();
    });
    EXPECT_EQ(shownDelimiter, "Comma (,)");
    ASSERT_EQ(id, source.id);
    const DataSource* saved = manager.find(id);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->name, "Players");
    EXPECT_EQ(saved->url, csv.toStdString());
    EXPECT_EQ(saved->options.object()["delimiter"], ",");
    EXPECT_EQ(saved->options.object()["rowsToColumns"], false);
    ASSERT_EQ(saved->tables.size(), 1u);
    // Split at commas, the heading "Name:Team" stays one column, which shows that the load used
    // the form's delimiter and not the colon in the source.
    EXPECT_EQ(saved->tables[0].columns, std::vector<std::string>{"Name:Team"});

    DataSource json = newDataSource("JSON", store.state.dataSources);
    // Index 2 is the JSON path. It is saved with its spaces, unlike the name and address above.
    const std::string jsonId = edit(json, true, [](QWidget* dialog) {
        lineEdit(dialog, 2)->setText(QStringLiteral(" data.items "));
    });
    ASSERT_FALSE(jsonId.empty());
    EXPECT_EQ(manager.find(jsonId)->options.object()["path"], " data.items ");  // no question: no address
    EXPECT_TRUE(manager.find(jsonId)->tables.empty());
}

// Walks one dialog through three presses of OK: a blank name, a failed load answered No, and the
// same failure answered Yes. Only the last one saves.
TEST_F(DataSourceEditorTest, BlankNameAndFailedLoadsKeepTheDialogOpen)
{
    DataSource source = newDataSource("Text", store.state.dataSources);
    QStringList warning, question;
    bool okEnabled = false;
    // Starts as a text the dialog doesn't show, so the empty status expected later must really
    // have been read from the label.
    QString status = QStringLiteral("unset");
    whenModal(QStringLiteral("Edit Data Source"), [&](QWidget* dialog) {
        lineEdit(dialog, 0)->setText(QStringLiteral("   "));
        // The warning opens on top of the editor and is answered from its own loop, nested inside
        // this step.
        answer(QStringLiteral("OK"), &warning);
        buttonIn(dialog, QStringLiteral("OK"))->click();
        lineEdit(dialog, 0)->setText(QStringLiteral("Ticker"));
        lineEdit(dialog, 1)->setText(dir.filePath(QStringLiteral("missing.txt")));
        answer(QStringLiteral("No"), &question);
        buttonIn(dialog, QStringLiteral("OK"))->click();
        // The file is read off the GUI thread: the question comes with its answer.
        test::serveUntil([&] { return !question.isEmpty() && buttonIn(dialog, QStringLiteral("OK"))->isEnabled(); }, 10000);
        // Waiting for the question's text alone would not do, as the text is collected just before
        // No is clicked. OK is usable again only after that answer.
        okEnabled = buttonIn(dialog, QStringLiteral("OK"))->isEnabled();
        status = dialog->findChild<QLabel*>(QStringLiteral("editorStatus"))->text();
        answer(QStringLiteral("Yes"));
        // Starts a second load of the same missing file. The step returns at once, and Yes is
        // clicked later from the loop inside editDataSource().
        buttonIn(dialog, QStringLiteral("OK"))->click();
    });
    const std::string id = editDataSource(nullptr, manager, source, true);
    EXPECT_TRUE(warning.contains("Please enter a name for the Data Source."));
    ASSERT_FALSE(question.isEmpty());
    EXPECT_TRUE(question.filter(QStringLiteral("Unable to load data: ")).size() == 1);
    EXPECT_TRUE(question.filter(QStringLiteral("\n\nSave the Data Source anyway?")).size() == 1);
    EXPECT_TRUE(okEnabled);
    EXPECT_EQ(status, "");
    ASSERT_EQ(id, source.id);
    EXPECT_EQ(manager.find(id)->name, "Ticker");
    EXPECT_TRUE(manager.find(id)->tables.empty());
}

// On saving, the form's values come from the dialog but the bindings from the show as it is then.
// The copy being edited still holds "bind|t1|Old", while the show has replaced it with
// "bind|t1|Name.Text".
TEST_F(DataSourceEditorTest, AnExistingSourceKeepsItsTablesOnFailureAndTheShowsBindings)
{
    addSource("d1", "Players", {test::playersTable()});
    manager.edit(
        "d1", [](DataSource& s) { s.options = Json{{"delimiter", ","}, {"header", true}, {"bind|t1|Old", "Name"}}; },
        true);
    // A copy, not the pointer, because the source in the store changes while the dialog is open.
    const DataSource copy = *manager.find("d1");
    // The address set below names a missing file, so OK will raise the question; its answer must
    // be ready beforehand.
    answer(QStringLiteral("Yes"));
    const std::string id = edit(copy, false, [&](QWidget* dialog) {
        // The show changes its bindings while the editor is open.
        manager.edit("d1", [](DataSource& s) {
            Json& o = s.options.editObject();
            o.erase("bind|t1|Old");
            o["bind|t1|Name.Text"] = "Team";
        }, true);
        lineEdit(dialog, 0)->setText(QStringLiteral("Renamed"));
        lineEdit(dialog, 1)->setText(dir.filePath(QStringLiteral("missing.csv")));
        // Index 1 is the semicolon, checked below as the saved delimiter.
        dialog->findChildren<QComboBox*>().value(0)->setCurrentIndex(1);
        dialog->findChildren<QSpinBox*>().value(0)->setValue(7000);
    });
    EXPECT_EQ(id, "d1");
    const DataSource* s = manager.find("d1");
    EXPECT_EQ(s->name, "Renamed");
    EXPECT_EQ(s->url, dir.filePath(QStringLiteral("missing.csv")).toStdString());
    EXPECT_EQ(s->updateMs, 7000);
    EXPECT_EQ(s->options.object()["delimiter"], ";");
    EXPECT_EQ(s->options.object()["bind|t1|Name.Text"], "Team");
    EXPECT_FALSE(s->options.object().contains("bind|t1|Old"));
    ASSERT_EQ(s->tables.size(), 1u);
    // The load failed, so the tables from before the edit are kept whole.
    EXPECT_EQ(s->tables[0], test::playersTable());
    // Name.Text is now bound to Team, and row 0 has "Reds" there.
    EXPECT_EQ(fieldOf("t1", "Name.Text").value, "Reds");

    // Deleted while its editor is open: OK saves it again.
    const DataSource again = *s;
    // The copy still names the missing file, so this OK raises the question too.
    answer(QStringLiteral("Yes"));
    const std::string back = edit(again, false, [this](QWidget*) {
        store.patch([](ProductionState& st) { st.dataSources.clear(); }, true);
    });
    EXPECT_EQ(back, "d1");
    ASSERT_TRUE(manager.find("d1"));
    EXPECT_EQ(manager.find("d1")->name, "Renamed");
}

// Gives the source a reload interval and a rowsToColumns option that the dialog doesn't offer for
// this type. On saving, the interval drops from 1000 to 0 while the option stays true.
TEST_F(DataSourceEditorTest, FedTypesShowNoAddressNorReload)
{
    DataSource ocr = newDataSource("Text", store.state.dataSources);
    ocr.type = "ScoreboardOCR";
    ocr.updateMs = 1000;
    ocr.options.editObject()["rowsToColumns"] = true;
    // These starting values fail the checks below, so the test can't pass if the dialog step never
    // ran.
    int lineEdits = -1, checks = -1;
    bool reloadShown = true;
    const std::string id = edit(ocr, true, [&](QWidget* dialog) {
        lineEdits = int(dialog->findChildren<QLineEdit*>().size()) - int(dialog->findChildren<QSpinBox*>().size());
        checks = int(dialog->findChildren<QCheckBox*>().size());
        // The spin box exists but is hidden. It has to be read while the dialog is up, since every
        // child of a closed dialog counts as not visible.
        reloadShown = dialog->findChildren<QSpinBox*>().value(0)->isVisible();
    });
    EXPECT_EQ(lineEdits, 1);  // the name alone (a spin box holds a line edit of its own)
    EXPECT_EQ(checks, 0);
    EXPECT_FALSE(reloadShown);
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(manager.find(id)->updateMs, 0);
    EXPECT_EQ(manager.find(id)->options.object()["rowsToColumns"], true);
}

// Accepts connections and answers them only when told.
class LateServer {
public:
    LateServer()
    {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                s->setParent(&server_);
                sockets_.push_back(s);
            }
        });
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + "/late.txt"; }
    // True once a connection has been accepted, even if the request itself hasn't been read.
    bool asked() const { return !sockets_.empty(); }
    void answer(const QByteArray& body)
    {
        for (QTcpSocket* s : sockets_) {
            s->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) +
                     "\r\nConnection: close\r\n\r\n" + body);
            // Qt sends what is still queued before it closes the connection, so the body isn't cut
            // off.
            s->disconnectFromHost();
        }
    }

private:
    QTcpServer server_;
    // Owned by server_, not by this list. A socket whose client has hung up stays alive as its
    // child, so answer() can still go over it.
    std::vector<QTcpSocket*> sockets_;
};

// Cancels while a web load is under way, then lets the answer arrive when the dialog is gone.
// Nothing may be saved, and the late answer must not touch the closed dialog.
TEST_F(DataSourceEditorTest, AWebAnswerAfterCancelIsDropped)
{
    LateServer server;
    DataSource source = newDataSource("Text", store.state.dataSources);
    QString status;
    whenModal(QStringLiteral("Edit Data Source"), [&](QWidget* dialog) {
        lineEdit(dialog, 1)->setText(QString::fromStdString(server.url()));
        buttonIn(dialog, QStringLiteral("OK"))->click();
        // Read straight after the click, before the event loop turns, so the loading text must be
        // set by the click itself.
        status = dialog->findChild<QLabel*>(QStringLiteral("editorStatus"))->text();
        // Cancels only once the server has the connection; earlier, there might be no request to
        // drop.
        serveUntil([&] { return server.asked(); }, 5000);
        buttonIn(dialog, QStringLiteral("Cancel"))->click();
    });
    EXPECT_EQ(editDataSource(nullptr, manager, source, true), "");
    EXPECT_EQ(status, QStringLiteral("Loading data\u2026"));
    server.answer("late line\n");
    // Leaves half a second for the answer to be sent and for anything still listening for it to
    // act.
    serveFor(500);
    EXPECT_TRUE(store.state.dataSources.empty());
}

}  // namespace
}  // namespace kvn
