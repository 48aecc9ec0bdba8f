/*
 * Edits one user script in a modal window, working on a copy of the stored record and writing it
 * back to the store only on save. The widgets hold the current name, code and local flag, while
 * saved_ holds the last stored state that modified compares them with. Nearly every change, in the
 * widgets or in Scripting, leads to refresh, which derives the whole display again. The language
 * is never stored on its own: it is read from the code each time. Start and Test use the text as
 * it stands in the editor, saved or not.
 */
#include "ui/controls/script_editor.h"

#include "model/bounded_file.h"
#include "model/store.h"
#include "model/stored_by.h"
#include "model/uuid.h"
#include "platform/private_file.h"
#include "remote/scripts/scripting.h"
#include "ui/controls/code_edit.h"
#include "ui/controls/midi_devices.h"
#include "ui/controls/script_rules.h"
#include "ui/kit/save_dialog.h"
#include "ui/windows/message_boxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringDecoder>
#include <QVBoxLayout>

namespace kvn {

namespace {

// The largest script file imported into the editor.
constexpr qint64 kMaxScriptFileBytes = qint64(4) << 20;

const QString kTitle = QStringLiteral("Edit Script");
constexpr int kToastMs = 2500;

// Only the button that can be pressed is coloured; refresh gives the other an empty sheet, which
// returns it to the window's look.
const char* const kStartOn = "QPushButton{background:#0B7A0B;color:#fff;border:1px solid #1D9A1D;}";
const char* const kStopOn = "QPushButton{background:#8B0000;color:#fff;border:1px solid #A52020;}";

QString placeholder()
{
    return QStringLiteral(
        "' VB.NET example (vMix compatible):\n"
        "API.Function(\"Fade\", Input:=\"1\", Duration:=1000)\n"
        "Sleep(2000)\n"
        "API.Function(\"Cut\")\n"
        "\n"
        "// or JavaScript (start with // js):\n"
        "// API.Function(\"Cut\", { Input: \"2\" })");
}

// An id that matches nothing, such as an empty one for a new script, yields a fresh record with
// its own id and a generated name. It is a copy either way, so the store stays untouched until
// save.
UserScript findOrCreate(const std::vector<UserScript>& scripts, const std::string& id)
{
    for (auto it = scripts.rbegin(); it != scripts.rend(); ++it)
        if (it->id == id)
            return *it;
    UserScript created;
    created.id = makeUuid();
    created.name = newScriptName(scripts).toStdString();
    return created;
}

// The text of a file if it is UTF-8 text; nothing for binary content.
std::optional<QString> decodeText(const QByteArray& bytes)
{
    // A zero character is valid UTF-8, so the decoder accepts it; the separate test is what turns
    // away binary data that happens to decode.
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    if (decoder.hasError() || text.contains(QChar(0)))
        return std::nullopt;
    return text;
}

}  // namespace

// saved_ starts equal to record_, so an untouched new script counts as unmodified and Cancel drops
// it without asking. The fields are filled before the signals are connected; otherwise setting the
// text would call refresh while the footer buttons it uses do not exist yet.
ScriptEditor::ScriptEditor(QWidget* parent, Store& store, Scripting& scripting, const std::string& id)
    : Window(kTitle, 900, 680, parent, false),
      store_(store),
      scripting_(scripting),
      record_(findOrCreate(store.settings.scripts, id)),
      saved_(record_)
{
    setSizeGripEnabled(true);
    buildFields();
    buildFooter();
    connect(editor, &QPlainTextEdit::textChanged, this, &ScriptEditor::refresh);
    connect(editor, &QPlainTextEdit::cursorPositionChanged, this, &ScriptEditor::refresh);
    connect(name, &QLineEdit::textEdited, this, &ScriptEditor::refresh);
    connect(local, &QCheckBox::toggled, this, &ScriptEditor::refresh);
    // activated fires only when the user picks an entry, so the index refresh sets can't start a
    // conversion.
    connect(language, qOverload<int>(&QComboBox::activated), this, &ScriptEditor::chooseLanguage);
    // Emitted on a script's thread too: queued onto this one then.
    connect(&scripting_, &Scripting::changed, this, &ScriptEditor::refresh);
    refresh();
}

ScriptEditor::~ScriptEditor() = default;

// Fills the widgets from record_. From then on the name, code and local flag live in the widgets,
// and record_ serves for the id and the storer.
void ScriptEditor::buildFields()
{
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Name")));
    name = new QLineEdit(QString::fromStdString(record_.name));
    name->setFixedWidth(220);
    top->addWidget(name);
    local = new QCheckBox(QStringLiteral("Local Script (This Preset Only)"));
    local->setChecked(record_.local);
    top->addWidget(local);
    top->addStretch();
    top->addWidget(new QLabel(QStringLiteral("Language")));
    // The order matters: refresh and chooseLanguage both take index 1 to mean JavaScript.
    language = new QComboBox;
    language->setFixedWidth(110);
    language->addItems({QStringLiteral("VB.NET"), QStringLiteral("JavaScript")});
    language->setToolTip(QStringLiteral(
        "VB.NET as in vMix scripts (API.Function, API.XML, Sleep, Dim, If / For / Do / Select Case, Try / Catch, "
        "XmlDocument, Dictionary, List) or JavaScript (// js on the first line)"));
    top->addWidget(language);
    bodyLayout->addLayout(top);

    editor = new CodeEdit;
    editor->setObjectName(QStringLiteral("scriptCode"));
    editor->setPlaceholderText(placeholder());
    editor->setPlainText(QString::fromStdString(record_.code));
    bodyLayout->addWidget(editor, 1);

    auto* status = new QFrame;
    status->setObjectName(QStringLiteral("scStatus"));
    status->setFixedHeight(20);
    // The #scStatus selector limits the blue background to the bar itself; its labels get only the
    // text colour and size.
    status->setStyleSheet(QStringLiteral("#scStatus{background:#1A3C75;} QLabel{color:#fff;font-size:11px;}"));
    auto* bar = new QHBoxLayout(status);
    bar->setContentsMargins(8, 0, 8, 0);
    bar->setSpacing(12);
    position = new QLabel;
    languageLabel = new QLabel;
    lineCount = new QLabel;
    runState = new QLabel;
    modifiedLabel = new QLabel(QStringLiteral("Modified"));
    modifiedLabel->setStyleSheet(QStringLiteral("color:#FFD54F;"));
    bar->addWidget(position);
    bar->addWidget(languageLabel);
    bar->addWidget(lineCount);
    bar->addStretch();
    bar->addWidget(runState);
    bar->addWidget(modifiedLabel);
    bodyLayout->addWidget(status);

    auto* outputRow = new QHBoxLayout;
    auto* outputLabel = new QLabel(QStringLiteral("Output"));
    outputLabel->setStyleSheet(QStringLiteral("color:#AEB4BA;"));
    outputRow->addWidget(outputLabel);
    outputRow->addStretch();
    auto* clear = new QPushButton(QStringLiteral("Clear"));
    // Clears the log in Scripting, from which refresh builds the output, rather than just the text
    // shown here.
    connect(clear, &QPushButton::clicked, this, [this] { scripting_.clearLog(); });
    outputRow->addWidget(clear);
    bodyLayout->addLayout(outputRow);

    output = new QPlainTextEdit;
    output->setObjectName(QStringLiteral("scriptOutput"));
    output->setReadOnly(true);
    output->setFixedHeight(120);
    output->setStyleSheet(
        QStringLiteral("background:#000;color:#C8C8C8;font-family:Menlo,Consolas,monospace;font-size:11px;"));
    bodyLayout->addWidget(output);
}

// Start and Stop are kept as members because refresh enables and colours them according to the run
// state.
void ScriptEditor::buildFooter()
{
    connect(addButton(QStringLiteral("Import"), false, true), &QPushButton::clicked, this, &ScriptEditor::askImport);
    connect(addButton(QStringLiteral("Export"), false, true), &QPushButton::clicked, this, &ScriptEditor::askExport);
    startButton = addButton(QStringLiteral("Start"), false, false);
    startButton->setToolTip(QStringLiteral("Run the script (current code)"));
    connect(startButton, &QPushButton::clicked, this, &ScriptEditor::start);
    stopButton = addButton(QStringLiteral("Stop"), false, false);
    connect(stopButton, &QPushButton::clicked, this, &ScriptEditor::stop);
    QPushButton* test = addButton(QStringLiteral("Test"), false, false);
    test->setToolTip(QStringLiteral("Check the script for syntax errors"));
    connect(test, &QPushButton::clicked, this, &ScriptEditor::test);
    // A refused save leaves the window open with the user's input intact.
    connect(addButton(QStringLiteral("OK"), true, false), &QPushButton::clicked, this, [this] {
        if (save())
            accept();
    });
    connect(addButton(QStringLiteral("Cancel"), false, false), &QPushButton::clicked, this, &ScriptEditor::cancel);
}

// Reads the code rather than the language box, which merely follows it.
QString ScriptEditor::languageName() const
{
    return looksLikeJavaScript(editor->toPlainText()) ? QStringLiteral("JavaScript") : QStringLiteral("VB.NET");
}

// Safe to call at any moment and any number of times, since it recomputes everything from the
// widgets, saved_ and Scripting and changes none of the script's data.
void ScriptEditor::refresh()
{
    const QString text = editor->toPlainText();
    const bool javaScript = looksLikeJavaScript(text);
    {
        // Keeps the box silent while it is set to match the code, so that this update is not taken
        // for a change by the user.
        const QSignalBlocker blocker(language);
        language->setCurrentIndex(javaScript ? 1 : 0);
    }
    const QTextCursor cursor = editor->textCursor();
    // Qt counts blocks and positions from 0, so the start of the text reads Ln 1, Col 1.
    position->setText(QStringLiteral("Ln %1, Col %2").arg(cursor.blockNumber() + 1).arg(cursor.positionInBlock() + 1));
    languageLabel->setText(javaScript ? QStringLiteral("JavaScript") : QStringLiteral("VB.NET (subset)"));
    lineCount->setText(QStringLiteral("%1 lines").arg(editor->blockCount()));

    // Scripting is asked by name, not id, so the trimmed form must be the same one that start and
    // stop pass.
    const bool running = scripting_.isRunning(name->text().trimmed().toStdString());
    runState->setText(running ? QStringLiteral("● Running") : QStringLiteral("Stopped"));
    QFont weight = runState->font();
    weight.setWeight(running ? QFont::Bold : QFont::Normal);
    runState->setFont(weight);
    startButton->setEnabled(!running);
    startButton->setStyleSheet(running ? QString() : QString::fromLatin1(kStartOn));
    stopButton->setEnabled(running);
    stopButton->setStyleSheet(running ? QString::fromLatin1(kStopOn) : QString());
    modifiedLabel->setVisible(modified());

    // Rebuilt only when the log changed, so typing does not redraw it.
    const QString html = scriptLogHtml(scripting_.logLines());
    // The HTML last shown is kept as a property on the widget, because the widget holds a parsed
    // document and not the markup it was given. clear is needed before appendHtml, which would add
    // the whole log again below the old one.
    if (output->property("html").toString() != html) {
        output->setProperty("html", html);
        output->clear();
        output->appendHtml(html);
    }
}

// Compares against the last save, not the last edit, so typing a change and undoing it by hand
// counts as unmodified.
bool ScriptEditor::modified() const
{
    return name->text() != QString::fromStdString(saved_.name) ||
           editor->toPlainText() != QString::fromStdString(saved_.code) || local->isChecked() != saved_.local;
}

// Both name checks come before the store is touched, so a false return means nothing was written.
// The name is stored trimmed: " Intro " becomes "Intro", and a name of spaces alone is refused as
// empty.
bool ScriptEditor::save()
{
    const QString trimmed = name->text().trimmed();
    if (trimmed.isEmpty()) {
        showWarning(QStringLiteral("Please enter a Name for the script."), kTitle);
        return false;
    }
    if (scriptNameTaken(store_.settings.scripts, record_.id, trimmed)) {
        showWarning(QStringLiteral("A script named \"%1\" already exists.").arg(trimmed), kTitle);
        return false;
    }
    // Edited here, a script stored from elsewhere stays its storer's.
    UserScript script{record_.id, trimmed.toStdString(), editor->toPlainText().toStdString(), local->isChecked(),
                      record_.storedBy};
    // The script is looked up by id in the settings being patched: a known id is replaced in place
    // and keeps its position, an unknown one is appended. The first save of a new script therefore
    // adds it, and the next replaces it.
    store_.patchSettings([&script](AppSettings& settings) {
        for (UserScript& existing : settings.scripts)
            if (existing.id == script.id) {
                existing = script;
                return;
            }
        settings.scripts.push_back(script);
    });
    // Must precede refresh, which would otherwise compare with the old state and leave "Modified"
    // showing.
    saved_ = script;
    refresh();
    return true;
}

// Runs the editor's text without saving it. The storer goes along, so imported code keeps its
// origin even before the first save. A blank name does nothing, as a run is known by its name.
void ScriptEditor::start()
{
    const QString trimmed = name->text().trimmed();
    if (trimmed.isEmpty())
        return;
    scripting_.start(trimmed.toStdString(), editor->toPlainText().toStdString(), record_.storedBy);
}

void ScriptEditor::stop()
{
    scripting_.stop(name->text().trimmed().toStdString());
}

// Checks the syntax without running anything. The verdict goes to Scripting's log, and so appears
// in the output with the messages of running scripts.
void ScriptEditor::test()
{
    const std::optional<ScriptSyntaxError> error = checkScriptSyntax(editor->toPlainText());
    if (error)
        scripting_.appendLog(QStringLiteral("Script \"%1\" (%2) error: %3 (line %4)")
                                 .arg(name->text(), languageName(), error->message)
                                 .arg(error->line));
    else
        scripting_.appendLog(QStringLiteral("Script \"%1\" (%2): no errors found.").arg(name->text(), languageName()));
}

// Picking a language is a request to change the code, since the code alone decides how it runs.
// pickLanguage answers whether the text already fits, was converted or can't be.
void ScriptEditor::chooseLanguage(int index)
{
    const LanguagePick pick = pickLanguage(editor->toPlainText(), index == 1);
    switch (pick.outcome) {
        case LanguagePick::Outcome::Unchanged:
            return;
        case LanguagePick::Outcome::Converted:
            // Setting the text fires textChanged, so refresh follows without a call here.
            editor->setPlainText(pick.text);
            return;
        case LanguagePick::Outcome::Refused:
            showWarning(
                QStringLiteral("This code uses JavaScript syntax (const, let, function, =>) and is run as JavaScript."),
                kTitle);
            // A refused pick leaves the text as it was and so sends no signal; without this call
            // the box would keep showing the language that was refused.
            refresh();
            return;
    }
}

// Returns false without a message for an empty path, which is what a cancelled file dialog gives,
// and for a file that can't be read within the 4 MiB limit (4 << 20 = 4194304 bytes). Content that
// is not text gets a warning. In each of these cases the editor and the storer stay unchanged.
bool ScriptEditor::importFile(const QString& path)
{
    bool othersFile = false;
    const std::optional<QByteArray> bytes =
        path.isEmpty() ? std::nullopt : tryReadBoundedFile(path, kMaxScriptFileBytes, nullptr, &othersFile);
    if (!bytes)
        return false;
    std::optional<QString> text = decodeText(*bytes);
    if (!text) {
        showWarning(QStringLiteral("%1 is not a text file.").arg(QFileInfo(path).fileName()),
                    QStringLiteral("Import Script"));
        return false;
    }
    // The file name is not kept after the import, so a .js file whose code shows no sign of
    // JavaScript would be run as VB.NET without this first line. The test ignores case: "Intro.JS"
    // counts too.
    if (path.toLower().endsWith(QLatin1String(".js")) && !looksLikeJavaScript(*text))
        text->prepend(QStringLiteral("// js\n"));
    // Replaces all the code in the editor, but the store sees it only on save. The storer joined
    // in below takes effect at once, as start and save both pass it on.
    editor->setPlainText(*text);
    // Another account's code runs as that account's.
    record_.storedBy = joinedStorer(record_.storedBy, storerOf(fileSetter(Caller{}, othersFile)));
    return true;
}

// Writes the editor's current text, saved or not, as UTF-8, the encoding importFile expects. It
// leaves saved_ alone, so exporting does not count as saving.
bool ScriptEditor::exportFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    // A script may hold a stream's key: this user's alone, as the settings are.
    QString error;
    if (!writePrivateFile(path, editor->toPlainText().toUtf8(), &error)) {
        showWarning(QStringLiteral("Unable to write %1: %2").arg(path, error), QStringLiteral("Export Script"));
        return false;
    }
    showToast(QStringLiteral("Script exported"), kToastMs);
    return true;
}

void ScriptEditor::askImport()
{
    importFile(QFileDialog::getOpenFileName(this, QStringLiteral("Import Script"), QString(),
                                            QStringLiteral("Scripts (*.vb *.txt *.js *.vbs)")));
}

// Suggests a name from the script and its language: "Intro" holding JavaScript becomes Intro.js,
// and a nameless VB.NET script Script.vb. The .js ending also lets a later import recognise the
// language.
void ScriptEditor::askExport()
{
    const bool javaScript = looksLikeJavaScript(editor->toPlainText());
    const QString base = name->text().isEmpty() ? QStringLiteral("Script") : name->text();
    exportFile(askSaveFileName(
        this, QStringLiteral("Export Script"), base + (javaScript ? QStringLiteral(".js") : QStringLiteral(".vb")),
        javaScript ? QStringLiteral("Script (*.js *.txt)") : QStringLiteral("Script (*.vb *.txt)")));
}

// Yes closes the window only if the save succeeds, so a rejected name brings the user back to the
// editor. No discards the changes.
void ScriptEditor::cancel()
{
    if (!modified()) {
        reject();
        return;
    }
    QMessageBox box(QMessageBox::Question, kTitle, QStringLiteral("Save changes to \"%1\"?").arg(name->text()),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
    switch (box.exec()) {
        case QMessageBox::Yes:
            if (save())
                accept();
            return;
        case QMessageBox::No:
            reject();
            return;
        // Cancel, or closing the question, returns to the editor with nothing saved or lost.
        default:
            return;
    }
}

// Blocks until the editor closes. The editor accepts only after a successful save, through OK or
// through Yes on the cancel question, so true tells the caller that the script was stored.
bool editScript(Store& store, const std::string& id)
{
    ScriptEditor editor(dialogParent(), store, Scripting::instance(), id);
    return editor.exec() == QDialog::Accepted;
}

}  // namespace kvn
