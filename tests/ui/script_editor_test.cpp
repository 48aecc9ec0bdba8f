// The Edit Script dialog: the language rule and the selector's text
// changes, new names, Test's compile-only check with its line numbers, and
// the dialog over a store and the scripting service of the process: OK's
// name rules and its patch, the Modified mark, the run state, the log
// pane, import and export.
#include "model/store.h"
#include "remote/scripts/scripting.h"
#include "tests/ui/modal_helpers.h"
#include "ui/controls/code_edit.h"
#include "ui/controls/script_editor.h"
#include "ui/controls/script_rules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

namespace kvn {
namespace {

// Tests the script rules as plain functions on strings first, then the ScriptEditor dialog built
// on them. The dialog tests never run it with exec(): they construct it over the fixture's two
// stored scripts, set its widgets and call save(), cancel(), test() or start() directly. Results
// are read from the store, the widgets and the log of the process-wide Scripting service. A
// message box blocks the call that raises it, so its answer has to be scheduled before that call.
TEST(ScriptRules, LanguageRule)
{
    struct Case {
        const char* text;
        bool javaScript;
    };
    // A "// js" marker counts in any letter case, but only as the first line that isn't blank.
    // Without it a word such as let, const or await decides, and its case matters: "Const" is not
    // "const". Visual Basic words override these, so "Dim" outweighs const, and "If ... Then"
    // outweighs function.
    const Case cases[] = {
        {"\n  // JS\nAPI.Function(\"Cut\")", true},
        {"const a = 1\nDim b", false},
        {"let a = 1", true},
        {"var a = 1", false},
        {"x => x", false},  // "=>" is no word: \b never stands beside it
        {"await API.Function(\"Cut\")", true},
        {"If a Then\nfunction()\nEnd If", false},
        {"Const a = 1", false},
        {"API.Function(\"Cut\")\n// js", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(looksLikeJavaScript(c.text), c.javaScript) << c.text;
}

TEST(ScriptRules, PickingALanguage)
{
    const QString vb = "API.Function(\"Cut\")";
    const LanguagePick toJs = pickLanguage(vb, true);
    ASSERT_EQ(toJs.outcome, LanguagePick::Outcome::Converted);
    // Converting only adds or removes the marker line; the code itself isn't translated, so the
    // way back restores the exact text.
    EXPECT_EQ(toJs.text, "// js\n" + vb);
    const LanguagePick back = pickLanguage(toJs.text, false);
    ASSERT_EQ(back.outcome, LanguagePick::Outcome::Converted);
    EXPECT_EQ(back.text, vb);

    EXPECT_EQ(pickLanguage(vb, false).outcome, LanguagePick::Outcome::Unchanged);
    // There is no marker to take away, and let alone would keep the text JavaScript, so the pick
    // can't be honoured.
    EXPECT_EQ(pickLanguage("let a = 1", false).outcome, LanguagePick::Outcome::Refused);
    // The marker goes, the keywords keep it JavaScript.
    const LanguagePick marked = pickLanguage("\n// js\nlet a = 1", false);
    // The blank line before the marker goes with it.
    EXPECT_EQ(marked.text, "let a = 1");
    EXPECT_TRUE(looksLikeJavaScript(marked.text));
}

TEST(ScriptRules, NewNamesAndClashes)
{
    // Each record starts with id, name and code. The lowest number whose name is free in any
    // letter case wins, so script1 and SCRIPT2 lead to Script3.
    std::vector<UserScript> scripts{{"a", "script1", "", false}, {"b", "SCRIPT2", "", false}};
    EXPECT_EQ(newScriptName({}), "Script1");
    EXPECT_EQ(newScriptName(scripts), "Script3");
    EXPECT_TRUE(scriptNameTaken(scripts, "x", "Script1"));
    EXPECT_FALSE(scriptNameTaken(scripts, "a", "SCRIPT1"));  // its own name
    // Whole names are compared, so Script10 doesn't clash with script1.
    EXPECT_FALSE(scriptNameTaken(scripts, "x", "Script10"));
}

TEST(ScriptRules, LogColours)
{
    EXPECT_EQ(scriptLogHtml({}), "<span style='color:#666'>No output</span>");
    // The green line contains "errors" too, so that alone must not turn a line red. Log text is
    // escaped before it is wrapped, otherwise the <b> would act as markup in the pane.
    EXPECT_EQ(scriptLogHtml({"[1] Script \"a\" (VB.NET): no errors found.", "Error <b>", "plain"}),
              "<div style='color:#7CD67C'>[1] Script &quot;a&quot; (VB.NET): no errors found.</div>"
              "<div style='color:#FF6B6B'>Error &lt;b&gt;</div><div style='color:#C8C8C8'>plain</div>");
}

TEST(ScriptRules, SyntaxCheckCompilesOnly)
{
    EXPECT_EQ(checkScriptSyntax("// js\nawait API.Function(\"Cut\")"), std::nullopt);
    EXPECT_EQ(checkScriptSyntax("API.Function(\"Cut\")\nSleep(100)"), std::nullopt);
    EXPECT_EQ(checkScriptSyntax("Function=Cut\nSleep 100"), std::nullopt);  // function lines as the runner reads them
    EXPECT_EQ(checkScriptSyntax("// js\nfor (;;) {}"), std::nullopt);       // compiled, never run

    const auto first = checkScriptSyntax("let = ;");
    ASSERT_TRUE(first);
    // Lines are counted from 1 in the script's own text, so the wrapper put around it must not
    // shift them.
    EXPECT_EQ(first->line, 1);
    EXPECT_FALSE(first->message.isEmpty());
    // The marker line counts as well: the stray parenthesis is on the third line of the whole
    // text.
    const auto third = checkScriptSyntax("// js\nlet a = 1\nlet b = (;");
    ASSERT_TRUE(third);
    EXPECT_EQ(third->line, 3);

    // Text that closes the wrapper is an error, and nothing of it runs.
    QElapsedTimer timer;
    timer.start();
    const auto escape = checkScriptSyntax("}); for(;;){} (function(){");
    ASSERT_TRUE(escape);
    EXPECT_EQ(escape->line, 1);
    // If the loop did run, the call would either never return or come back only after some time
    // limit; this bound catches the second case.
    EXPECT_LT(timer.elapsed(), 5000);
}

// Holds the store that the editors refer to, so it outlives each editor created in a test body.
// The scripting service is a single instance for the whole process, so its log and running scripts
// would carry over between tests without the cleaning here.
class ScriptEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One Visual Basic script that isn't local and one JavaScript script that is, so tests can
        // pick either language or flag by id.
        store.settings.scripts = {{"one", "Intro", "API.Function(\"Cut\")", false},
                                  {"two", "Outro", "// js\nlet a = 1", true}};
        scripting().clearLog();
    }
    void TearDown() override
    {
        scripting().stopAll();
        test::closeToasts();
    }
    static Scripting& scripting() { return Scripting::instance(); }

    // Answers the next message box, keeping its text in `warned`.
    void answerWarning()
    {
        // Cleared first so that text from an earlier box can't satisfy a later check when no new
        // box appears.
        warned.clear();
        test::whenModal([this](QWidget* modal) {
            warned = static_cast<QMessageBox*>(modal)->text();
            static_cast<QMessageBox*>(modal)->accept();
        });
    }

    Store store;
    QString warned;
};

TEST_F(ScriptEditorTest, NewScriptAndOkRules)
{
    // An id that isn't in the store opens a new script, which gets an id of its own instead of
    // taking over the unknown one.
    ScriptEditor editor(nullptr, store, scripting(), "nothing");
    EXPECT_EQ(editor.name->text(), "Script1");
    EXPECT_NE(editor.record().id, "nothing");
    EXPECT_TRUE(editor.editor->toPlainText().isEmpty());
    // isVisibleTo() asks whether the label would show if the dialog did. The dialog is never shown
    // here, so isVisible() would be false in either case.
    EXPECT_FALSE(editor.modifiedLabel->isVisibleTo(&editor));
    EXPECT_EQ(editor.language->currentText(), "VB.NET");

    editor.name->setText("   ");
    answerWarning();
    EXPECT_FALSE(editor.save());
    EXPECT_EQ(warned, "Please enter a Name for the script.");
    // The clash ignores letter case: "Intro" is stored already.
    editor.name->setText("INTRO");
    answerWarning();
    EXPECT_FALSE(editor.save());
    EXPECT_EQ(warned, "A script named \"INTRO\" already exists.");
    EXPECT_EQ(store.settings.scripts.size(), 2u);

    editor.name->setText("  Third  ");
    editor.editor->setPlainText("Sleep(1)");
    EXPECT_TRUE(editor.save());
    ASSERT_EQ(store.settings.scripts.size(), 3u);
    // The name is stored trimmed, and the record keeps the id the editor chose when it opened.
    EXPECT_EQ(store.settings.scripts[2], (UserScript{editor.record().id, "Third", "Sleep(1)", false}));
}

TEST_F(ScriptEditorTest, ExistingScriptSavesInPlace)
{
    ScriptEditor editor(nullptr, store, scripting(), "two");
    EXPECT_EQ(editor.name->text(), "Outro");
    EXPECT_TRUE(editor.local->isChecked());
    EXPECT_EQ(editor.language->currentText(), "JavaScript");
    EXPECT_EQ(editor.languageLabel->text(), "JavaScript");
    EXPECT_EQ(editor.lineCount->text(), "2 lines");

    editor.editor->moveCursor(QTextCursor::End);
    editor.editor->insertPlainText("x");
    EXPECT_TRUE(editor.modifiedLabel->isVisibleTo(&editor));
    // Taking the inserted letter out again clears the mark, so it follows a comparison with the
    // opened script rather than the mere fact of an edit.
    editor.editor->textCursor().deletePreviousChar();
    EXPECT_FALSE(editor.modifiedLabel->isVisibleTo(&editor));
    // "let a = 1" has 9 characters, so a cursor behind the last one is in column 10.
    EXPECT_EQ(editor.position->text(), "Ln 2, Col 10");

    editor.name->setText("OUTRO");  // its own name in other letters
    EXPECT_TRUE(editor.save());
    ASSERT_EQ(store.settings.scripts.size(), 2u);
    EXPECT_EQ(store.settings.scripts[1].id, "two");
    EXPECT_EQ(store.settings.scripts[1].name, "OUTRO");
}

// A script stored from elsewhere keeps its storer through the editor's
// save; code imported from another account's file makes it that account's.
TEST_F(ScriptEditorTest, WhoStoredAScriptStaysWithItsEdits)
{
    const Caller lan{.origin = CallOrigin::Tcp, .peer = "10.0.0.2"};
    store.settings.scripts[0].storedBy = lan;
    {
        ScriptEditor editor(nullptr, store, scripting(), "one");
        editor.editor->setPlainText("API.Function(\"Fade\")");
        EXPECT_TRUE(editor.save());
        EXPECT_EQ(store.settings.scripts[0].storedBy, StoredBy(lan));
    }
    // The first half above needs no privileges and has run by now, so other accounts still get
    // that part tested.
    if (geteuid() != 0)
        return;  // another account's file needs root to make
    QTemporaryDir dir;
    const QString theirs = dir.filePath("theirs.vb");
    {
        QFile file(theirs);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("API.Function(\"Cut\")");
    }
    // Import goes by the file's owner, so the file must belong to a uid other than the one running
    // the test.
    ASSERT_EQ(chown(theirs.toLocal8Bit().constData(), 4242, 4242), 0);
    ScriptEditor editor(nullptr, store, scripting(), "two");
    EXPECT_TRUE(editor.importFile(theirs));
    EXPECT_TRUE(editor.save());
    EXPECT_EQ(store.settings.scripts[1].storedBy, StoredBy(Caller{.origin = CallOrigin::OthersFile}));
}

TEST_F(ScriptEditorTest, CancelAsksOnlyAboutChanges)
{
    {
        ScriptEditor editor(nullptr, store, scripting(), "one");
        // No answer is scheduled, so an unexpected question would leave the test waiting here.
        editor.cancel();  // nothing changed: no question
        EXPECT_EQ(editor.result(), QDialog::Rejected);
    }
    const std::vector<UserScript> before = store.settings.scripts;
    ScriptEditor editor(nullptr, store, scripting(), "one");
    // The local flag alone counts as a change, with name and code untouched.
    editor.local->setChecked(true);
    EXPECT_TRUE(editor.modifiedLabel->isVisibleTo(&editor));
    QString asked;
    test::whenModal([&asked](QWidget* modal) {
        asked = static_cast<QMessageBox*>(modal)->text();
        test::press(modal, "No");
    });
    editor.cancel();
    EXPECT_EQ(asked, "Save changes to \"Intro\"?");
    EXPECT_EQ(editor.result(), QDialog::Rejected);
    EXPECT_EQ(store.settings.scripts, before);

    ScriptEditor again(nullptr, store, scripting(), "one");
    again.local->setChecked(true);
    // Yes goes through the save, so the dialog ends as Accepted and the flag reaches the store.
    test::whenModal([](QWidget* modal) { test::press(modal, "Yes"); });
    again.cancel();
    EXPECT_EQ(again.result(), QDialog::Accepted);
    EXPECT_TRUE(store.settings.scripts[0].local);
}

TEST_F(ScriptEditorTest, LanguageSelectorConvertsOrRefuses)
{
    ScriptEditor editor(nullptr, store, scripting(), "one");
    // Index 0 is VB.NET and 1 is JavaScript.
    editor.chooseLanguage(1);
    EXPECT_EQ(editor.editor->toPlainText(), "// js\nAPI.Function(\"Cut\")");
    EXPECT_EQ(editor.language->currentText(), "JavaScript");
    editor.chooseLanguage(0);
    EXPECT_EQ(editor.editor->toPlainText(), "API.Function(\"Cut\")");

    editor.editor->setPlainText("const a = 1");
    answerWarning();
    editor.chooseLanguage(0);
    EXPECT_EQ(warned, "This code uses JavaScript syntax (const, let, function, =>) and is run as JavaScript.");
    EXPECT_EQ(editor.editor->toPlainText(), "const a = 1");
    // After a refusal the selector shows the language the code really runs as, not the one just
    // picked.
    EXPECT_EQ(editor.language->currentText(), "JavaScript");
}

TEST_F(ScriptEditorTest, TestLogsAndRunsNothing)
{
    ScriptEditor editor(nullptr, store, scripting(), "one");
    // The word function makes this count as JavaScript, which is why the log line below names that
    // language. It also tries to close the wrapper and loop forever, so test() returning at all
    // shows that it only compiled.
    editor.editor->setPlainText("}); for(;;){} (function(){");
    editor.test();
    editor.editor->setPlainText("API.Function(\"Cut\")");
    editor.test();
    const QStringList log = scripting().logLines();
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(log[0].contains("Script \"Intro\" (JavaScript) error: ")) << log[0].toStdString();
    EXPECT_TRUE(log[0].endsWith("(line 1)")) << log[0].toStdString();
    EXPECT_TRUE(log[1].endsWith("Script \"Intro\" (VB.NET): no errors found."));
    EXPECT_FALSE(scripting().isRunning("Intro"));
    EXPECT_EQ(editor.runState->text(), "Stopped");
    // Compared through the property, since a text widget rewrites the HTML it is given and
    // wouldn't hand back the same string.
    EXPECT_EQ(editor.output->property("html").toString(), scriptLogHtml(log));
    EXPECT_TRUE(editor.output->toPlainText().contains("no errors found"));
}

TEST_F(ScriptEditorTest, StartAndStopFollowTheName)
{
    ScriptEditor editor(nullptr, store, scripting(), "two");
    // The loop keeps the script alive until it is stopped, so the running state can be checked
    // without a race against its end. The stored code of "two" would finish at once, so start()
    // must take the text in the editor.
    editor.editor->setPlainText("// js\nwhile (true) { Sleep(20) }");
    editor.start();
    EXPECT_TRUE(scripting().isRunning("Outro"));
    EXPECT_EQ(editor.runState->text(), "● Running");
    EXPECT_FALSE(editor.startButton->isEnabled());
    EXPECT_TRUE(editor.stopButton->isEnabled());
    editor.name->setText("Other");
    // setText() doesn't emit textEdited, which Qt reserves for typing, so the signal is sent by
    // hand to make the buttons follow the new name.
    Q_EMIT editor.name->textEdited("Other");
    EXPECT_TRUE(editor.startButton->isEnabled());
    editor.name->setText("Outro");
    editor.stop();
    EXPECT_FALSE(scripting().isRunning("Outro"));
    EXPECT_TRUE(editor.startButton->isEnabled());
    EXPECT_EQ(editor.runState->text(), "Stopped");

    editor.name->setText("  ");
    editor.start();  // an empty name starts nothing
    EXPECT_TRUE(scripting().runningNames().empty());
}

TEST_F(ScriptEditorTest, ImportAndExport)
{
    QTemporaryDir dir;
    ScriptEditor editor(nullptr, store, scripting(), "one");
    // The capitals check that the suffix is matched in any case. The code has no marker of its
    // own, so the import puts one in front to keep it JavaScript.
    const QString js = dir.filePath("cut.JS");
    {
        QFile file(js);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("API.Function(\"Cut\") ' café");
    }
    EXPECT_TRUE(editor.importFile(js));
    EXPECT_EQ(editor.editor->toPlainText(), "// js\nAPI.Function(\"Cut\") ' café");

    const QString binary = dir.filePath("picture.vb");
    {
        QFile file(binary);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The length is given because the data contains zero bytes: without it the array would end
        // at the first one, after 8 of the 18 bytes.
        file.write(QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 18));
    }
    answerWarning();
    EXPECT_FALSE(editor.importFile(binary));
    EXPECT_EQ(warned, "picture.vb is not a text file.");
    EXPECT_EQ(editor.editor->toPlainText(), "// js\nAPI.Function(\"Cut\") ' café");
    EXPECT_FALSE(editor.importFile(dir.filePath("missing.vb")));

    const QString out = dir.filePath("out.js");
    EXPECT_TRUE(editor.exportFile(out));
    QFile written(out);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("// js\nAPI.Function(\"Cut\") ' café"));
    // The mask keeps the user, group and other bits and drops Qt's separate owner bits, which
    // would otherwise make the comparison fail.
    EXPECT_EQ(QFile::permissions(out) & 0x0777, QFile::ReadUser | QFile::WriteUser) << "this user's alone";
    EXPECT_TRUE(test::toasts().contains("Script exported"));
    // Cleared so that the empty list at the end proves the failed export announced nothing.
    test::closeToasts();

    // A folder that cannot be made (a file stands in its place), even as root.
    const QString blocked = dir.filePath("cut.JS/out.js");
    answerWarning();
    EXPECT_FALSE(editor.exportFile(blocked));
    EXPECT_TRUE(warned.startsWith("Unable to write " + blocked + ": ")) << warned.toStdString();
    EXPECT_TRUE(test::toasts().isEmpty());
}

}  // namespace
}  // namespace kvn
