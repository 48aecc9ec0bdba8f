// The Teleprompter window's key table, status line and screen choice, its
// script editor against the store, the save file, and the settings pages'
// schema, preview and result.
#include "engine/engine.h"
#include "model/store.h"
#include "presenter_test_kit.h"
#include "production/presenter/prompt_controls.h"
#include "production/presenter/prompt_pages.h"
#include "production/presenter/prompt_scroll.h"
#include "production/presenter/prompt_window.h"
#include "sources/generated/params.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

namespace kvn::presenter {
namespace {

// Flattens the answer to "function value" so that a table row can hold it as one string. A
// function without a value keeps the trailing space, as in "PrompterTop ", and a key without an
// action gives "none".
std::string actionOf(int key, Qt::KeyboardModifiers modifiers, const QString& text = {})
{
    const QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
    const std::optional<PrompterKeyAction> action = prompterKeyAction(event);
    return action ? std::string(action->function) + " " + action->value : std::string("none");
}

TEST(PrompterKeys, TableShiftAndModifiers)
{
    struct Row {
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        std::string expected;
    };
    // Shift is let through because many keyboards need it to type a plus, so Shift with Plus and a
    // bare Equal both enlarge the text. Control, Alt and Meta turn a table key into "none", even
    // together with Shift, which leaves those combinations free for other shortcuts.
    const Row rows[] = {
        {Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), "PrompterPlayPause "},
        {Qt::Key_Plus, Qt::ShiftModifier, QStringLiteral("+"), "PrompterFontSize +4"},
        {Qt::Key_Equal, Qt::NoModifier, QStringLiteral("="), "PrompterFontSize +4"},
        {Qt::Key_Minus, Qt::NoModifier, QStringLiteral("-"), "PrompterFontSize -4"},
        {Qt::Key_Home, Qt::NoModifier, {}, "PrompterTop "},
        {Qt::Key_Left, Qt::NoModifier, {}, "PrompterScroll -1"},
        {Qt::Key_Right, Qt::ShiftModifier, {}, "PrompterScroll 1"},
        {Qt::Key_Up, Qt::NoModifier, {}, "PrompterSpeed +10"},
        {Qt::Key_Down, Qt::NoModifier, {}, "PrompterSpeed -10"},
        {Qt::Key_PageUp, Qt::NoModifier, {}, "PrompterPreviousSection "},
        {Qt::Key_PageDown, Qt::NoModifier, {}, "PrompterNextSection "},
        {Qt::Key_Space, Qt::ControlModifier, {}, "none"},
        {Qt::Key_Up, Qt::AltModifier, {}, "none"},
        {Qt::Key_Home, Qt::MetaModifier, {}, "none"},
        {Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, QStringLiteral("+"), "none"},
        {Qt::Key_Return, Qt::NoModifier, {}, "none"},
        {Qt::Key_M, Qt::NoModifier, QStringLiteral("m"), "none"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(actionOf(row.key, row.modifiers, row.text), row.expected) << row.key;
}

TEST(PrompterKeys, NothingWithoutAnInput)
{
    Store store;
    Engine engine(store);
    // Both calls get the same event, so only the input key decides between the two results.
    const QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    EXPECT_FALSE(handlePrompterKey(engine, {}, space));
    // A key of the table counts as handled even when its function fails (no such input here).
    EXPECT_TRUE(handlePrompterKey(engine, "gone", space));
}

TEST(PrompterStatus, LineSectionAndRemainingTime)
{
    // Position and last line count from 0 and are shown from 1, so 0 of 0 reads "1 / 1". An empty
    // section name reads "Top".
    EXPECT_EQ(prompterStatusLine(0, 0, {}, 60), QStringLiteral("Line 1 / 1   ·   Top   ·   0:00 remaining at this speed"));
    // The line is rounded down before 1 is added: 9.7 becomes 9 and shows as 10. The time uses the
    // exact position: 100 - 9.7 leaves 90.3 lines, at 60 a minute 90.3 seconds, shown as 1:30.
    EXPECT_EQ(prompterStatusLine(9.7, 100, QStringLiteral("Intro"), 60),
              QStringLiteral("Line 10 / 101   ·   Intro   ·   1:30 remaining at this speed"));
    // 125 lines at 60 a minute: 2:05, seconds padded, minutes not.
    EXPECT_EQ(prompterStatusLine(0, 125, {}, 60), QStringLiteral("Line 1 / 126   ·   Top   ·   2:05 remaining at this speed"));
    // At a standstill or backwards the end is never reached, so there is no time to give, and no
    // division by zero.
    for (double speed : {0.0, -40.0})
        EXPECT_TRUE(prompterStatusLine(3, 10, {}, speed).endsWith(QStringLiteral("--:-- remaining at this speed")));
    // Past the end (a layout that shrank) the remaining time is negative.
    EXPECT_TRUE(prompterStatusLine(12, 10, {}, 60).endsWith(QStringLiteral("--:-- remaining at this speed")));
}

TEST(PrompterScreens, ChoiceAndPlacementOverRectangles)
{
    const std::vector<QRect> two{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1920, 1080)};
    // An index outside the list is moved to the nearest screen: -1 gives the first and 5 the last
    // of the two. Only an empty list yields a null rectangle, which a caller has to expect.
    EXPECT_EQ(displayGeometry(two, 1), QRect(1920, 0, 1920, 1080));
    EXPECT_EQ(displayGeometry(two, -1), QRect(0, 0, 1920, 1080));
    EXPECT_EQ(displayGeometry(two, 5), QRect(1920, 0, 1920, 1080));
    EXPECT_TRUE(displayGeometry({}, 0).isNull());
    EXPECT_EQ(displayScreenIndex(0, 3), -1);
    // With several screens the second one is the default, with a single screen that one.
    EXPECT_EQ(defaultDisplayScreen(1), 0);
    EXPECT_EQ(defaultDisplayScreen(2), 1);
    EXPECT_EQ(defaultDisplayScreen(3), 1);
}

TEST(PrompterSaveFile, ReadOnlyFolderKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("script.txt"));
    ASSERT_TRUE(writeScriptFile(path, "old\n"));
    // The parent of this path is a regular file, so the write must fail whatever permissions the
    // user has.
    EXPECT_FALSE(writeScriptFile(path + QStringLiteral("/under-a-file.txt"), "x")) << "a folder that is a file";
    // The folder is locked, not the file. Overwriting script.txt in place would still succeed, so
    // a refusal shows that the write needs to create something in the folder first, and that is
    // what keeps the old text whole when a write fails.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    const bool wrote = writeScriptFile(path, "new text");
    // Unlocked again before any check can leave the test, because QTemporaryDir could not remove
    // the file from a read-only folder.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (QFileInfo(dir.path()).isWritable() && wrote)
        GTEST_SKIP() << "running with permissions that ignore a read-only folder";
    EXPECT_FALSE(wrote);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("old\n"));
}

TEST(PrompterFields, SchemaDefaultsAreTheRecordsDefaults)
{
    const gen::Schema& fields = prompterFields();
    ASSERT_EQ(fields.size(), 21u);
    const Json defaults = gen::defaultParams(fields);
    const Json record = prompterParamsJson(PrompterParams{});
    // Runs over the schema's fields, so a field missing from the record fails here, but a record
    // key without a field goes unnoticed.
    for (const gen::Field& field : fields) {
        ASSERT_TRUE(record.contains(field.key)) << field.key;
        // Numbers are compared as doubles, so 72 and 72.0 agree. The checks after the loop look at
        // the integer and float types separately.
        if (record[field.key].is_number())
            EXPECT_DOUBLE_EQ(defaults[field.key].get<double>(), record[field.key].get<double>()) << field.key;
        else
            EXPECT_EQ(defaults[field.key], record[field.key]) << field.key;
    }
    EXPECT_TRUE(defaults["size"].is_number_integer());
    EXPECT_TRUE(defaults["lineSpacing"].is_number_float());
    // The script is no schema field; code that builds values from the defaults has to add "text"
    // itself, as the preview test does.
    EXPECT_FALSE(defaults.contains("text"));
}

TEST(PrompterPage, PreviewScrollsForwardsWhateverTheSpeed)
{
    Json values = gen::defaultParams(prompterFields());
    values["text"] = defaultScript();
    // Live, -100 would run backwards and 0 would stand still. The preview must move all the same,
    // so its frames at 0 and 3000 ms have to differ.
    for (int speed : {-100, 0, 60}) {
        values["speed"] = speed;
        const QImage a = prompterPreview(values, QSize(384, 216), 0);
        const QImage b = prompterPreview(values, QSize(384, 216), 3000);
        EXPECT_EQ(a.size(), QSize(384, 216));
        EXPECT_NE(a, b) << "speed " << speed;
    }
}

TEST(PrompterPage, ResultRefusesAnEmptyScriptOnly)
{
    InputPageMaker result;
    // The page fills in result, which reads the widgets at the time it is called. Later changes to
    // the editor therefore show in the next call, and the page must stay alive as long as result
    // is used.
    std::unique_ptr<QWidget> page(prompterInputPage(result));
    QString error;
    std::vector<NewInput> made = result(error);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].type, "Teleprompter");
    EXPECT_EQ(made[0].title, "Teleprompter");
    const Json& params = made[0].source.params->get();
    EXPECT_EQ(params["text"], defaultScript());
    EXPECT_FALSE(params.contains("file"));
    EXPECT_EQ(params["size"], 72);

    auto* editor = page->findChild<QPlainTextEdit*>(QStringLiteral("prompterPageScript"));
    ASSERT_NE(editor, nullptr);
    editor->setPlainText(QStringLiteral("   "));
    EXPECT_EQ(result(error).size(), 1u);  // spaces are a script
    editor->setPlainText({});
    // Emptied so that the message checked below can only come from this call. A refusal is an
    // empty list together with an error text.
    error.clear();
    EXPECT_TRUE(result(error).empty());
    EXPECT_EQ(error, QStringLiteral("Please enter or load a script."));
}

// The window over an engine's own show with one Teleprompter input.
class PrompterWindowTest : public ::testing::Test {
protected:
    PrompterWindowTest()
    {
        // The input has to be in the show before the controller is opened on its key.
        addTestInput(engine.store(), "tp", "Teleprompter", "Prompter", prompterParamsJson(newPrompterParams()));
        engine.store().patch([](ProductionState&) {}, false);
        openPrompterController(engine, prompters, "tp");
        // The window is found by title among the visible top-level widgets. If none matches, the
        // pointer stays null, so each test asserts it first.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowTitle() == QStringLiteral("Teleprompter") && w->isVisible())
                window = w;
    }
    // Runs before the members are destroyed, so the window goes while the engine and prompters it
    // was opened with still exist. It also keeps a later test from finding this window by its
    // title.
    ~PrompterWindowTest() override { delete window; }
    // Spins the event loop rather than sleeping, so timers and posted events get their turn. The
    // time is a minimum.
    static void pumpFor(int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    std::string stored() { return prompterParamsFor(engine.store(), "tp").text; }

    // Must stay the first member: the engine and the prompters are built on it and have to be
    // destroyed before it.
    Store ownStore;
    Engine engine{ownStore};
    Prompters prompters{ownStore};
    QWidget* window = nullptr;
};

TEST_F(PrompterWindowTest, TypingCommitsOncePausedAndRemoteTextWaitsForFocus)
{
    ASSERT_NE(window, nullptr);
    auto* editor = window->findChild<QPlainTextEdit*>(QStringLiteral("prompterEditor"));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->toPlainText().toStdString(), defaultScript());
    // Focus is given early because the second half of the test depends on it.
    window->activateWindow();
    editor->setFocus();
    pumpFor(50);
    // Read after the window has settled, so that the later difference counts only the typing.
    const auto before = engine.store().revision();
    // Nothing may be stored 250 ms after this edit, which is 150 ms after the appended line. By
    // 450 ms after the append the text must be there, so the commit delay has to fit between these
    // limits.
    editor->setPlainText(QStringLiteral("# One\nfirst"));
    pumpFor(100);
    editor->appendPlainText(QStringLiteral("second"));
    pumpFor(150);
    EXPECT_EQ(stored(), defaultScript()) << "nothing before the pause";
    pumpFor(300);
    EXPECT_EQ(stored(), "# One\nfirst\nsecond");
    EXPECT_EQ(engine.store().revision(), before + 1) << "one patch with the whole text";

    if (!editor->hasFocus())
        GTEST_SKIP() << "the window manager gave the editor no focus";
    // A change from elsewhere must not replace text under the cursor of someone typing.
    prompters.editPrompter("tp", [](PrompterParams& p) { p.text = "remote"; }, true);
    pumpFor(50);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("# One\nfirst\nsecond")) << "the focused editor stays";
    // Takes the focus off the editor, then sends a patch without changes, giving the window an
    // occasion to bring in the remote text late. It must not.
    window->setFocus();
    engine.store().patch([](ProductionState&) {}, false);
    pumpFor(50);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("# One\nfirst\nsecond")) << "not applied later either";
}

TEST_F(PrompterWindowTest, ADeletedInputLeavesTheWindowWithoutOne)
{
    ASSERT_NE(window, nullptr);
    engine.store().patch([](ProductionState& show) { show.inputs.clear(); }, true);
    pumpFor(50);
    auto* status = window->findChild<QLabel*>(QStringLiteral("prompterStatus"));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text(),
              QStringLiteral("No Teleprompter input — click Add Teleprompter or Add Input ▸ Teleprompter."));
    EXPECT_FALSE(window->findChild<QPlainTextEdit*>(QStringLiteral("prompterEditor"))->isEnabled());
    // Checks both directions: the two named buttons must be enabled and all others disabled. A new
    // button that should work without an input has to be added to this condition, and so does a
    // changed label.
    for (QPushButton* button : window->findChildren<QPushButton*>())
        EXPECT_EQ(button->isEnabled(), button->text() == QStringLiteral("Close") ||
                                           button->text() == QStringLiteral("Add Teleprompter"))
            << button->text().toStdString();
}

}  // namespace
}  // namespace kvn::presenter
