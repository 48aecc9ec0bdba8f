// The runner in this process: outcomes of an evaluation, the window lookup,
// and the harness flag that lets internal functions in from the network.
#include "script_fixture.h"

#include "remote/api_function.h"
#include "support/test_env.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QMainWindow>
#include <QTest>

namespace kvn::test {
namespace {

using Runner = ScriptTest;

// Outcomes are compared as beginnings, so a row fixes only the text it gives and leaves the
// engine's own wording after "ERROR SyntaxError" or "ERROR TypeError" free. The price is that "2"
// would also accept "20". Thrown values that are no Error objects come out as their plain text:
// throw 7 gives "ERROR 7".
TEST_F(Runner, TheEvalTextIsTheCompletionValueOrTheError)
{
    struct Case {
        const char* code;
        const char* outcome;
    };
    const Case cases[] = {
        {"1 + 1", "2"},
        {"var a = 3;", "undefined"},
        {"", "undefined"},
        {"'text'", "text"},
        {"({}).x", "undefined"},
        {"throw new Error('boom')", "ERROR Error: boom"},
        {"throw 'plain'", "ERROR plain"},
        {"throw 7", "ERROR 7"},
        {"var = ;", "ERROR SyntaxError"},
        {"undefinedName + 1", "ERROR ReferenceError: undefinedName is not defined"},
        {"kvn.noSuchMethod()", "ERROR TypeError"},
        {"typeof console + ' ' + typeof setTimeout", "undefined undefined"},  // a plain engine
    };
    // The second run sits in the failure message, which gtest evaluates only when the check fails,
    // so a passing row evaluates its script once.
    for (const Case& c : cases)
        EXPECT_TRUE(run(QString::fromUtf8(c.code)).startsWith(QString::fromUtf8(c.outcome)))
            << c.code << " gave " << run(QString::fromUtf8(c.code)).toStdString();
}

// The rows fix the helpers' argument order and strictness. expectEqual takes the actual value
// first, then the expected one, and tells 1 from '1'. In the three waitFor rows the final n is 3,
// so the condition ran three times and was not called again once it had held.
TEST_F(Runner, ThePreludeHelpersComeBeforeTheScriptAndGiveWay)
{
    struct Case {
        const char* code;
        const char* outcome;
    };
    const Case cases[] = {
        {"expectEqual([1, {a: 2}], [1, {a: 2}], 'deep'); 'ok'", "ok"},
        {"expectEqual(1, '1', 'typed')", "ERROR Error: typed: expected \"1\", got 1"},
        {"expectTrue(0, 'zero is false')", "ERROR Error: zero is false"},
        // The three argument orders scripts use.
        {"var n = 0; waitFor(function () { return ++n === 3; }, 'three', 1000); n", "3"},
        {"var n = 0; waitFor(function () { return ++n === 3; }, 1000, 'three'); n", "3"},
        {"var n = 0; waitFor('three', function () { return ++n === 3; }, 1000); n", "3"},
        {"waitFor(function () { return false; }, 120, 'never')", "ERROR Error: timed out: never"},
        {"JSON.stringify(rects('1,2,3,4 QLabel;5,6,7,8'))",
         "[{\"x\":1,\"y\":2,\"w\":3,\"h\":4},{\"x\":5,\"y\":6,\"w\":7,\"h\":8}]"},
        {"rects('').length", "0"},
        // A script's own definition replaces the prelude's.
        {"function show() { return 'mine'; } show()", "mine"},
    };
    // Unlike the test above, the whole text has to match, so rewording a prelude message breaks
    // its row.
    for (const Case& c : cases)
        EXPECT_EQ(run(QString::fromUtf8(c.code)), QString::fromUtf8(c.outcome)) << c.code;
}

// Logged lines go to the fixture's line sink, while run returns only the completion value, here 3.
// The umlaut shows that non-ASCII text survives the way from script to sink.
TEST_F(Runner, LogPrintsALineAtOnce)
{
    EXPECT_EQ(run("kvn.log('first'); kvn.log('zweite ü'); 3"), "3");
    EXPECT_EQ(lines, (QStringList{"[log] first", "[log] zweite ü"}));
}

TEST_F(Runner, FindWindowTakesVisibleWindowsByTitleOrTheFirstMainWindow)
{
    // Its title also contains "Settings" and it is created first, so a lookup that ignored
    // visibility could return it instead of the shown dialog.
    QDialog hidden;
    hidden.setWindowTitle(QStringLiteral("Audio Settings - hidden"));
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Audio Settings"));
    dialog.show();
    QMainWindow main;
    main.show();

    EXPECT_EQ(TestApi::findWindow(QStringLiteral("Settings")), &dialog);
    EXPECT_EQ(TestApi::findWindow(QString()), &main);
    EXPECT_EQ(TestApi::findWindow(QStringLiteral("settings")), nullptr);  // case-sensitive
    // The dialog is still on the screen here, so the null answer shows that an empty title accepts
    // a main window and nothing else.
    main.hide();
    EXPECT_EQ(TestApi::findWindow(QString()), nullptr);
}

// The start only schedules the run: the flag is up when the call returns, but the script waits for
// an exposed window and then two frameRendered signals. The steps have to stay in this order,
// since each wait checks that one condition alone is not enough.
TEST_F(Runner, InternalFunctionsReachTheNetworkOnlyWhileTheHarnessRuns)
{
    const QString folder = freshFolder(QStringLiteral("run"));
    writeFile(folder + QStringLiteral("/t.js"), "kvn.log('running')");
    QWidget window;
    window.resize(64, 48);
    EXPECT_FALSE(harnessRunning());

    TestApi::start(engine, &window, folder + QStringLiteral("/shot.png"), folder + QStringLiteral("/t.js"), 0, false);
    EXPECT_TRUE(harnessRunning());
    // The script waits for the window on the screen and the engine's ticks after it.
    Q_EMIT engine.frameRendered();
    // Two ticks would be enough for a window on the screen; sent before it is shown, they must not
    // count.
    Q_EMIT engine.frameRendered();
    QTest::qWait(100);
    EXPECT_TRUE(lines.isEmpty()) << lines.join('\n').toStdString();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    Q_EMIT engine.frameRendered();
    QTest::qWait(100);
    EXPECT_TRUE(lines.isEmpty()) << "after one tick: " << lines.join('\n').toStdString();
    Q_EMIT engine.frameRendered();
    ASSERT_TRUE(QTest::qWaitFor([&] { return lines.size() == 3; }, 10000)) << lines.join('\n').toStdString();
    // The order is part of the check: the script's own line, then its result, then the snapshot.
    // The result is undefined because the script ends in a log call.
    EXPECT_EQ(lines, (QStringList{"[log] running", "[eval] undefined",
                                  QStringLiteral("[snapshot] %1/shot.png ok").arg(folder)}));
    EXPECT_EQ(QImage(folder + QStringLiteral("/shot.png")).size(), QSize(64, 48));
    EXPECT_FALSE(harnessRunning());
}

TEST_F(Runner, NothingIsScheduledWithoutAScriptOrASnapshot)
{
    // Counted beforehand and compared, because other top-level widgets may exist already. Qt lists
    // hidden ones too, so a window built but never shown would also change the number.
    const qsizetype windows = QApplication::topLevelWidgets().size();
    TestApi::start(engine, nullptr, QString(), QString(), 0, true);
    EXPECT_FALSE(harnessRunning());
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windows);  // no bare main window either
}

}  // namespace
}  // namespace kvn::test
