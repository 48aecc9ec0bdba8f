// Deferred actions answering, capturing and closing the modal windows and
// menus a script opens, and code run later inside the script's waits.
#include "script_fixture.h"

#include "app/test_hooks.h"
#include "support/test_env.h"

#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QTest>

namespace kvn::test {
namespace {

// A question box as the program's windows ask one: the hook answers with
// the text of the button that closed it.
const bool questionHookRegistered = registerTestHook("askQuestion", [](const std::string&) {
    const QMessageBox::StandardButton answer =
        QMessageBox::question(nullptr, QStringLiteral("Replace"), QStringLiteral("Overwrite   the file?"),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    return std::string(answer == QMessageBox::Yes ? "Yes" : "No");
});

// A menu; the hook answers with the action that was triggered.
const bool menuHookRegistered = registerTestHook("openMenu", [](const std::string&) {
    QMenu menu;
    menu.addAction(QStringLiteral("First"));
    menu.addAction(QStringLiteral("Second"));
    QString triggered = QStringLiteral("none");
    QObject::connect(&menu, &QMenu::triggered, [&](QAction* action) { triggered = action->text(); });
    menu.exec(QPoint(100, 100));
    return triggered.toStdString();
});

class DeferredActions : public ScriptTest {
protected:
    QString folder = freshFolder(QStringLiteral("captures"));
};

TEST_F(DeferredActions, AnswerModalListsTheBoxAndClicksTheButtonContainingTheText)
{
    EXPECT_EQ(run("kvn.answerModal('Yes', 300); kvn.hook('askQuestion')"), "Yes");
    EXPECT_EQ(lines, QStringList{"[modal] Replace | Overwrite the file? | &Yes, &No"});

    lines.clear();
    EXPECT_EQ(run("kvn.answerModal('', 50); kvn.hook('askQuestion')"), "No");  // none chosen: closed
    EXPECT_EQ(lines.size(), 1);
}

TEST_F(DeferredActions, AnswerModalAnswersTheBoxAsItOpensAfterTheStepsDueBefore)
{
    // Answered at its deadline instead, the box would stay a minute.
    EXPECT_EQ(run("kvn.answerModal('Yes', 60000); var asked = Date.now();"
                  "kvn.hook('askQuestion') + kvn.modalAnswersLeft() + (Date.now() - asked < 30000)"),
              "Yes0true");
    EXPECT_EQ(lines, QStringList{"[modal] Replace | Overwrite the file? | &Yes, &No"});

    // A later due before the answer reads the box first.
    lines.clear();
    EXPECT_EQ(run("var seen = '';"
                  "kvn.later(300, 'seen = kvn.widgetTexts(kvn.activeWindow()); undefined');"
                  "kvn.answerModal('Yes', 60000);"
                  "kvn.hook('askQuestion') + (seen.indexOf('Overwrite') >= 0) + kvn.modalAnswersLeft()"),
              "Yestrue0");
    EXPECT_EQ(lines, QStringList{"[modal] Replace | Overwrite the file? | &Yes, &No"});

    // The answers go in the order of their deadlines: one whose button the
    // box lacks takes it at its deadline (closing it), before the next.
    lines.clear();
    EXPECT_EQ(run("kvn.answerModal('Discard', 300); kvn.answerModal('Yes', 600);"
                  "kvn.hook('askQuestion') + kvn.modalAnswersLeft()"),
              "No1");
    run("kvn.sleep(500)");
    EXPECT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.value(1), "[modal] none");

    // A box open before the answer was armed is not taken for it before its deadline.
    lines.clear();
    EXPECT_EQ(run("kvn.later(50, 'kvn.answerModal(\"Yes\", 300); kvn.later(100, \"kvn.log(kvn.modalAnswersLeft())\")');"
                  "kvn.hook('askQuestion')"),
              "Yes");
    EXPECT_EQ(lines, (QStringList{"[log] 1", "[modal] Replace | Overwrite the file? | &Yes, &No"}));
}

TEST_F(DeferredActions, AnswerModalWithoutAModalWindowSaysSo)
{
    run("kvn.answerModal('Yes', 0); kvn.sleep(50)");
    EXPECT_EQ(lines, QStringList{"[modal] none"});
}

TEST_F(DeferredActions, CaptureModalSavesTheWindowAndClosesIt)
{
    const QString png = folder + QStringLiteral("/box.png");
    EXPECT_EQ(run(QStringLiteral("kvn.captureModal('%1', 100); kvn.hook('askQuestion')").arg(png)), "No");
    EXPECT_EQ(lines, QStringList{QStringLiteral("[modal] Replace ") + png});
    EXPECT_FALSE(QImage(png).isNull());
}

TEST_F(DeferredActions, CaptureModalAfterClickNeedsTheWholeButtonText)
{
    const QString png = folder + QStringLiteral("/after.png");
    // "Yes" is not "&Yes": nothing is clicked, the capture closes the box.
    EXPECT_EQ(run(QStringLiteral("kvn.captureModalAfterClick('%1', 50, 'Yes', 50); kvn.hook('askQuestion')").arg(png)),
              "No");
    EXPECT_EQ(lines, QStringList{QStringLiteral("[modal] Replace ") + png});

    lines.clear();
    EXPECT_EQ(run(QStringLiteral("kvn.captureModalAfterClick('%1', 50, '&Yes', 50); kvn.hook('askQuestion'); "
                                 "kvn.sleep(100)")
                      .arg(png)),
              "undefined");
    EXPECT_TRUE(lines.isEmpty());  // the click closed the box before the capture
}

TEST_F(DeferredActions, CapturePopupChoosesTheActionByItsBeginning)
{
    const QString png = folder + QStringLiteral("/menu.png");
    EXPECT_EQ(run(QStringLiteral("kvn.capturePopup('%1', 100, 'Sec'); kvn.hook('openMenu')").arg(png)), "Second");
    EXPECT_EQ(lines, QStringList{QStringLiteral("[popup] %1 Second").arg(png)});
    EXPECT_FALSE(QImage(png).isNull());

    lines.clear();
    EXPECT_EQ(run("kvn.capturePopup('', 100, 'Nothing'); kvn.hook('openMenu')"), "none");
    EXPECT_EQ(lines, QStringList{"[popup]  -"});
}

TEST_F(DeferredActions, LaterRunsInsideTheScriptsWaitsOnly)
{
    run("kvn.later(20, \"'late ' + (1 + 1)\"); kvn.later(20, 'undefined'); kvn.later(20, 'throw new Error(\"x\")');"
        "kvn.later(-5, 'kvn.log(\"negative is now\")'); kvn.sleep(200)");
    EXPECT_EQ(lines, (QStringList{"[log] negative is now", "[later] late 2", "[later] ERROR Error: x"}));

    lines.clear();
    run("kvn.later(50, \"'too late'\")");
    QTest::qWait(150);
    EXPECT_TRUE(lines.isEmpty());
}

TEST_F(DeferredActions, RequestQuitCloseClosesTheMainWindows)
{
    QMainWindow window;
    window.show();
    run("kvn.requestQuit('close'); kvn.sleep(50)");
    EXPECT_FALSE(window.isVisible());
}

TEST_F(DeferredActions, WhenAnswersTheWindowOnceItIsOpenElseFallsBack)
{
    // The box opens only after a while; the answer waits for it inside its loop.
    const QString script = QStringLiteral(
        "var seen = 0;"
        "kvn.when('kvn.windows().split(\"|\").indexOf(\"Replace\") >= 0 && ++seen > 2', "
        "         'kvn.answerModal(\"Yes\", 0)', 'kvn.log(\"never\")', 5000);"
        "kvn.sleep(200); kvn.hook('askQuestion')");
    EXPECT_EQ(run(script), "Yes");
    EXPECT_EQ(lines, QStringList{"[modal] Replace | Overwrite the file? | &Yes, &No"});

    lines.clear();
    run("kvn.when('false', 'kvn.log(\"ready\")', 'kvn.log(\"gave up\")', 120); kvn.sleep(400)");
    EXPECT_EQ(lines, (QStringList{"[later] timed out: false", "[log] gave up"}));
}

}  // namespace
}  // namespace kvn::test
