/*
 * Builds the two pages from Qt widgets and turns the user's choices into changes of an input's
 * params. On the settings tab an edit goes through patchParam into the store, whose changed signal
 * leads back to refreshTab, so the widgets show what is stored rather than what was clicked. The
 * tab's handlers hold copies of one TabState, which share a snapshot that tells when the port rows
 * need a rebuild. The Add Input page has no input to patch yet, so it hands out a maker that reads
 * the widgets when called. The interpreter choice belongs to the application settings, not to an
 * input.
 */
#include "sources/custom/custom_pages.h"

#include "model/settings_ext.h"
#include "model/store.h"
#include "sources/custom/control_editor.h"
#include "sources/custom/control_widgets.h"
#include "sources/custom/custom_hub.h"
#include "sources/custom/custom_params.h"
#include "sources/custom/custom_source.h"
#include "sources/custom/python_env.h"
#include "sources/custom/python_setup.h"
#include "sources/custom/script_files.h"
#include "ui/windows/window.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>
#include <nlohmann/json.hpp>

namespace kvn::custom {

namespace {

// Marks a script param that names a shipped example instead of a file path: "example:" followed by
// the bare file name. resolveScriptPath turns such a reference into a path.
const QString kExampleRef = QStringLiteral("example:");

// Gives `otherwise` both when the member is missing and when it is not a string, so params of an
// unexpected shape never make a page throw here.
std::string pageText(const Json& params, const char* key, const std::string& otherwise = {})
{
    const auto it = params.find(key);
    return it != params.end() && it->is_string() ? it->get<std::string>() : otherwise;
}

// Returns a copy, so a caller can change the object and write it back; a missing member or one of
// another type gives an empty object.
Json pageObject(const Json& params, const char* key)
{
    const auto it = params.find(key);
    return it != params.end() && it->is_object() ? *it : Json::object();
}

// Replaces one top-level member of the params and leaves the others. Nested members are not
// merged: whoever changes "assign" or "ports" must read the present value, edit it and pass it
// back whole.
void patchParam(const std::string& key, const char* member, Json value)
{
    // The double braces matter: the inner pair becomes a name and a value, so "rate" with "Half"
    // gives the object {"rate": "Half"}.
    patch(key, Json{{member, std::move(value)}}, true);
}

void addSizeItems(QComboBox* box)
{
    // The size's own string is the item data and is what gets stored; the label is for display
    // only.
    for (const QString& size : processingSizes)
        box->addItem(sizeLabel(size), size);
}

QString choosePythonScript(QWidget* parent)
{
    return QFileDialog::getOpenFileName(parent, QStringLiteral("Python Script"), scriptsFolder(),
                                        QStringLiteral("Python Scripts (*.py)"));
}

// Selects by stored value rather than by label. A value that is not in the list falls back to row
// 0, which in the port boxes is "None".
void selectItemData(QComboBox* box, const QString& data)
{
    // Blocks the box's signals while the code moves the selection, so that handlers see changes by
    // the user only.
    const QSignalBlocker block(box);
    const int at = box->findData(data);
    box->setCurrentIndex(at >= 0 ? at : 0);
}

QPushButton* button(const QString& text, QWidget* parent) { return new QPushButton(text, parent); }

// What the settings tab's handlers need to refresh it. It is captured by value, so every pointer
// must be set before the first handler is connected; a copy made earlier would keep a null. The
// widgets belong to the page, which is also the context of the connections, so the copies do not
// outlive what they point to in use.
struct TabState {
    std::string key;
    QLineEdit* script = nullptr;
    QComboBox* size = nullptr;
    QComboBox* rate = nullptr;
    QLabel* status = nullptr;
    QLabel* controls = nullptr;
    QGridLayout* ports = nullptr;
    QWidget* portArea = nullptr;
    QWidget* page = nullptr;
    // Shared, because the copies of TabState must agree on which port rows were built last. It
    // starts as JSON null, which differs even from an empty array, so the first refresh always
    // builds something, if only the note for a script without ports.
    std::shared_ptr<Json> snapshot = std::make_shared<Json>();
    QPlainTextEdit* log = nullptr;
};

// Stores the choice under "kind:name", for example "audio:sound", so a picture port and a sound
// port may have the same name without sharing an assignment.
void assignPort(const std::string& key, const std::string& kind, const std::string& name, QComboBox* box)
{
    // Starts from the present assignments, since patchParam replaces the whole "assign" member and
    // the other ports' choices would be lost otherwise.
    Json assign = pageObject(customParams(key), "assign");
    assign[kind + ":" + name] = box->currentData().toString().toStdString();
    patchParam(key, "assign", std::move(assign));
}

// Works in two steps. The rows are built anew only when the ports or their choices differ from the
// last snapshot, because refreshes are frequent and new widgets would close open lists and drop
// the focus. The stored assignments are not part of the snapshot, so picking another source does
// not cause a rebuild.
void rebuildPorts(const TabState& t)
{
    const std::vector<PortDef> ports = portsFor(t.key);
    const Json assign = pageObject(customParams(t.key), "assign");
    Json snapshot = Json::array();
    for (const PortDef& p : ports) {
        Json choices = Json::array();
        // The choices belong to the snapshot because their labels carry titles from elsewhere:
        // renaming another input or a bus changes a label here and so leads to new rows.
        for (const SourceChoice& c : sourceChoices(t.key, p.kind))
            choices.push_back({c.label.toStdString(), c.value});
        snapshot.push_back({p.name, p.kind, p.label, p.declared, std::move(choices)});
    }
    if (snapshot != *t.snapshot) {
        *t.snapshot = snapshot;
        // takeAt only detaches the layout item, so the item and its widget are released
        // separately. The widget goes with deleteLater because a click on one of these very
        // widgets can lead to this rebuild, and its signal may still be in delivery.
        while (QLayoutItem* item = t.ports->takeAt(0)) {
            if (QWidget* w = item->widget())
                w->deleteLater();
            delete item;
        }
        if (ports.empty()) {
            auto* none = new QLabel(QStringLiteral("The script declares no inputs (kvn.video_in / kvn.audio_in). Add "
                                                   "your own below; the script reads them as f.video[\"name\"] / "
                                                   "f.audio[\"name\"]."),
                                    t.portArea);
            none->setWordWrap(true);
            t.ports->addWidget(none, 0, 0, 1, 4);
        }
        int row = 0;
        for (const PortDef& p : ports) {
            // The name is added only when it tells more than the label: label "Camera" with name
            // "cam" shows "Camera (cam)", while equal texts appear once.
            const QString label = QString::fromStdString(p.label == p.name ? p.label : p.label + " (" + p.name + ")");
            t.ports->addWidget(
                new QLabel((p.kind == "audio" ? QStringLiteral("🔊") : QStringLiteral("🎬")) + QStringLiteral("  ") + label,
                           t.portArea),
                row, 0);
            auto* box = new QComboBox(t.portArea);
            // The object name is built from kind and name, for example "port:video:picture", and
            // must keep the same form as in the lookup further down.
            box->setObjectName(QString::fromStdString("port:" + p.kind + ":" + p.name));
            box->setMinimumWidth(280);
            for (const SourceChoice& c : sourceChoices(t.key, p.kind))
                box->addItem(c.label, QString::fromStdString(c.value));
            // Copies for the handlers below, which run long after `ports` and its elements are
            // gone.
            const std::string key = t.key;
            const std::string kind = p.kind;
            const std::string name = p.name;
            // Uses activated, which Qt emits for a choice by the user and not for setCurrentIndex,
            // so filling or refreshing the box writes nothing to the params.
            QObject::connect(box, &QComboBox::activated, t.page, [key, kind, name, box] { assignPort(key, kind, name, box); });
            t.ports->addWidget(box, row, 1);
            // Only ports added by the user get a Remove button: removePort edits the params, and a
            // port declared by the script is not listed there.
            if (p.declared) {
                t.ports->addWidget(new QLabel(QStringLiteral("declared by the script"), t.portArea), row, 2);
            } else {
                QPushButton* remove = button(QStringLiteral("Remove"), t.portArea);
                QObject::connect(remove, &QPushButton::clicked, t.page, [key, name, kind] { removePort(key, name, kind); });
                t.ports->addWidget(remove, row, 2);
            }
            ++row;
        }
        // Columns 0 to 2 hold the label, the box and the button or note; the empty column 3 takes
        // the spare width and keeps them together on the left.
        t.ports->setColumnStretch(3, 1);
    }
    for (const PortDef& p : ports) {
        auto* box = t.portArea->findChild<QComboBox*>(QString::fromStdString("port:" + p.kind + ":" + p.name));
        // A box whose list is open is left alone, so that a refresh in the background does not
        // move the selection while the user is choosing.
        if (!box || box->view()->isVisible())
            continue;
        const auto it = assign.find(p.kind + ":" + p.name);
        selectItemData(box, it != assign.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString());
    }
}

// Fills the tab from the store and the hub. It runs on every change of the store, including
// changes to other inputs, so it has to be cheap and must not write params itself.
void refreshTab(const TabState& t)
{
    // The tab can still be open when its input is gone. Without this return, customParams would
    // give an empty object and the tab would show defaults for an input that no longer exists.
    if (!Store::instance().inputByKey(t.key))
        return;
    const Json params = customParams(t.key);
    const QString script = QString::fromStdString(pageText(params, "script"));
    // "example:" has 8 characters, so "example:blur.py" is shown as "Example: blur.py". The field
    // is for reading only; the Edit button takes the script from the params, not from this text.
    t.script->setText(script.startsWith(kExampleRef) ? QStringLiteral("Example: ") + script.mid(8) : script);
    // The fallbacks "Half" and "Full" stand for params without these members. A new input, for
    // instance, is made without a rate and so shows "Every frame".
    selectItemData(t.size, QString::fromStdString(pageText(params, "size", "Half")));
    selectItemData(t.rate, QString::fromStdString(pageText(params, "rate", "Full")));
    const Status status = Hub::instance().status(t.key);
    t.status->setText(statusText(status));
    t.status->setStyleSheet(status.state == "error" ? QStringLiteral("color:#B00020;") : QStringLiteral("color:#1B6E1B;"));
    const std::vector<ControlDef> controls = controlsFor(t.key);
    // Counts the controls not declared by the script; the rest is the script's share. With 5
    // controls, 2 of them added, the text reads "5 controls (3 from the script, 2 added here)".
    const auto added = std::count_if(controls.begin(), controls.end(), [](const ControlDef& c) { return !c.declared; });
    t.controls->setText(QStringLiteral("%1 controls (%2 from the script, %3 added here)")
                            .arg(controls.size())
                            .arg(qsizetype(controls.size()) - added)
                            .arg(added));
    rebuildPorts(t);
}

// Replaces the whole text and goes to its end, so the last lines are in view.
void refreshLog(const TabState& t)
{
    const QString text = Hub::instance().log(t.key).join(QLatin1Char('\n'));
    // Setting the same text again would still reset the cursor and any selection, so an unchanged
    // log is left as it is.
    if (text == t.log->toPlainText())
        return;
    t.log->setPlainText(text);
    t.log->moveCursor(QTextCursor::End);
}

void openFile(const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }

// Copies the example, points the input at the copy and opens it in the desktop's program for such
// files. If the copy fails, the input keeps its present script and nothing is opened.
void useCopy(const std::string& key, const QString& example)
{
    const QString copy = copyExample(example);
    if (copy.isEmpty())
        return;
    patchParam(key, "script", copy.toStdString());
    openFile(copy);
}

}  // namespace

// Lays out the page and sets `maker` at the end. The caller owns the returned page, as it has no
// parent. Nothing is created or copied while the user is choosing; that happens when the maker is
// called.
QWidget* inputPage(InputPageMaker& maker)
{
    auto* page = new QWidget;
    page->setProperty("light", true);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(8);
    auto* about = new QLabel(
        QStringLiteral("An input made by a Python script: it gets the pictures and the sound of other inputs, outputs "
                       "and buses, a set of controls (knobs, sliders, buttons, text …) and returns a picture and sound "
                       "of its own. Pick an example or your own .py file; inputs and controls are assigned in Input "
                       "Settings ▸ Custom."),
        page);
    about->setWordWrap(true);
    about->setStyleSheet(QStringLiteral("background:#000;color:#fff;padding:7px 12px;"));
    column->addWidget(about);
    auto* grid = new QGridLayout;
    grid->setSpacing(8);
    grid->setColumnStretch(1, 1);
    auto* script = new QComboBox(page);
    script->setObjectName(QStringLiteral("script"));
    script->setMinimumWidth(360);
    // An example is stored as a reference with its bare file name, not with its full path; a file
    // picked with Browse is stored as its path.
    for (const QString& path : exampleScripts()) {
        const QString name = QFileInfo(path).fileName();
        script->addItem(QStringLiteral("Example: ") + name, kExampleRef + name);
    }
    QPushButton* browse = button(QStringLiteral("Browse…"), page);
    grid->addWidget(new QLabel(QStringLiteral("Script"), page), 0, 0);
    grid->addWidget(script, 0, 1);
    grid->addWidget(browse, 0, 2);
    auto* size = new QComboBox(page);
    size->setObjectName(QStringLiteral("size"));
    addSizeItems(size);
    size->setCurrentIndex(1);
    grid->addWidget(new QLabel(QStringLiteral("Processing size"), page), 1, 0);
    grid->addWidget(size, 1, 1);
    auto* copy = new QCheckBox(QStringLiteral("Make an editable copy of the example in Documents ▸ Kavren ▸ Custom Scripts"), page);
    grid->addWidget(copy, 2, 1, 1, 2);
    column->addLayout(grid);
    const QString python = pythonExecutable();
    auto* line = new QLabel(python.isEmpty() ? QStringLiteral("Python was not found on this computer: install Python 3.9 "
                                                              "or newer (python.org), then Input Settings ▸ Custom ▸ Set "
                                                              "up Python…")
                                             : QStringLiteral("Python: ") + python +
                                                   QStringLiteral("   (numpy is needed; Input Settings ▸ Custom ▸ Set "
                                                                  "up Python… installs it)"),
                            page);
    line->setWordWrap(true);
    line->setStyleSheet(QStringLiteral("color:#555;"));
    column->addWidget(line);
    column->addStretch(1);

    QObject::connect(browse, &QPushButton::clicked, page, [page, script] {
        const QString path = choosePythonScript(page);
        if (path.isEmpty())
            return;
        // Looks for the path first, so choosing the same file twice selects the existing entry
        // instead of adding a second one.
        int at = script->findData(path);
        if (at < 0) {
            script->addItem(path, path);
            at = script->count() - 1;
        }
        script->setCurrentIndex(at);
    });
    // Copying makes sense only for an example. The box is merely disabled for other files and
    // keeps its check mark, which is why the maker tests the prefix again.
    auto enableCopy = [script, copy] { copy->setEnabled(script->currentData().toString().startsWith(kExampleRef)); };
    QObject::connect(script, &QComboBox::currentIndexChanged, page, enableCopy);
    // Run once by hand, because the items were added before the connection was made.
    enableCopy();

    // The maker is kept by the caller and may be called after the page is destroyed. These
    // pointers then turn null, and each use below checks for that: without the script box the
    // maker asks for a script, and without the size box it takes "Half".
    QPointer<QComboBox> scriptBox = script;
    QPointer<QCheckBox> copyBox = copy;
    QPointer<QComboBox> sizeBox = size;
    // Returns one new input, or an empty list with the reason in `message`.
    maker = [scriptBox, copyBox, sizeBox](QString& message) -> std::vector<NewInput> {
        QString chosen = scriptBox ? scriptBox->currentData().toString() : QString();
        if (chosen.isEmpty()) {
            message = QStringLiteral("Please choose a script.");
            return {};
        }
        if (chosen.startsWith(kExampleRef) && copyBox && copyBox->isChecked()) {
            // From here on `chosen` is the path of the copy, so the new input runs the editable
            // file and no longer refers to the example.
            chosen = copyExample(resolveScriptPath(chosen.toStdString()));
            if (chosen.isEmpty()) {
                message = QStringLiteral("The example could not be copied.");
                return {};
            }
        }
        NewInput input;
        input.type = "Custom";
        input.source.params = JsonValue(Json{{"script", chosen.toStdString()},
                                             {"size", (sizeBox ? sizeBox->currentData().toString() : "Half").toStdString()}});
        // completeBaseName cuts only the last suffix: a script file named my.mix.py gives the
        // title "Custom - my.mix".
        input.title = "Custom - " + QFileInfo(resolveScriptPath(chosen.toStdString())).completeBaseName().toStdString();
        return {input};
    };
    return page;
}

// Asks for a name and appends a port to the user's list in the params. Cancelling or a name of
// blanks only changes nothing. Adding a name and kind that already exist shows no second row,
// since portsFor lists each such pair once.
void addPort(const std::string& key, const std::string& kind, QWidget* parent)
{
    const bool audio = kind == "audio";
    bool ok = false;
    const QString name = QInputDialog::getText(parent, audio ? QStringLiteral("Add Sound Input") : QStringLiteral("Add Picture Input"),
                                               QStringLiteral("Name (the script reads it by this name):"), QLineEdit::Normal,
                                               audio ? QStringLiteral("sound") : QStringLiteral("picture"), &ok)
                             .trimmed();
    if (!ok || name.isEmpty())
        return;
    const Json params = customParams(key);
    const auto it = params.find("ports");
    // A missing or malformed list is replaced by a new one, so the append below always works on an
    // array.
    Json ports = it != params.end() && it->is_array() ? *it : Json::array();
    ports.push_back({{"name", name.toStdString()}, {"kind", kind}});
    patchParam(key, "ports", std::move(ports));
}

// Writes back the user's list without the entries that match both name and kind, so repeated
// entries for one port go together and a port of the other kind with the same name stays.
void removePort(const std::string& key, const std::string& name, const std::string& kind)
{
    const Json params = customParams(key);
    const auto it = params.find("ports");
    Json kept = Json::array();
    if (it != params.end() && it->is_array())
        for (const Json& port : *it) {
            // An entry without a kind counts as "video", the same reading as in portsFor.
            const bool same = port.is_object() && port.value("name", "") == name && port.value("kind", "video") == kind;
            if (!same)
                kept.push_back(port);
        }
    patchParam(key, "ports", std::move(kept));
}

// Sets the interpreter for the application as a whole. Cancel leaves the setting alone, while OK
// with an empty field removes it and so returns to the automatic choice.
void chooseInterpreter(QWidget* parent)
{
    bool ok = false;
    const QString answer =
        QInputDialog::getText(parent, QStringLiteral("Python Interpreter"),
                              QStringLiteral("Path of the Python that runs Custom scripts (empty = automatic: Kavren's "
                                             "own environment, else the system's):"),
                              QLineEdit::Normal, pythonExecutable(), &ok);
    if (!ok)
        return;
    // Reads the whole "custom" settings object and changes one member, so that its other members
    // survive the write.
    Json ext = settingsExt(Store::instance(), "custom");
    if (!ext.is_object())
        ext = Json::object();
    if (answer.trimmed().isEmpty())
        ext.erase("python");
    else
        ext["python"] = answer.trimmed().toStdString();
    setSettingsExt(Store::instance(), "custom", ext);
    // Sent after the settings are written, so that a listener reading them finds the new value.
    Q_EMIT Hub::instance().pythonChanged();
}

// Builds the widgets first, collecting them in a TabState, then fills the tab once and connects
// the handlers. That order must stay, because the handlers copy the TabState as it is at that
// moment.
QWidget* settingsTab(const std::string& key)
{
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* page = new QWidget;
    page->setProperty("light", true);
    scroll->setWidget(page);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(8);
    TabState t;
    t.key = key;
    t.page = page;

    column->addWidget(sectionHeader(QStringLiteral("Script")));
    auto* scriptRow = new QHBoxLayout;
    scriptRow->setSpacing(6);
    t.script = new QLineEdit(page);
    t.script->setObjectName(QStringLiteral("script"));
    t.script->setReadOnly(true);
    QPushButton* browse = button(QStringLiteral("Browse…"), page);
    QPushButton* examples = button(QStringLiteral("Examples ▾"), page);
    QPushButton* edit = button(QStringLiteral("Edit"), page);
    QPushButton* reloadButton = button(QStringLiteral("Reload"), page);
    scriptRow->addWidget(t.script, 1);
    for (QPushButton* b : {browse, examples, edit, reloadButton})
        scriptRow->addWidget(b);
    column->addLayout(scriptRow);
    t.status = new QLabel(page);
    t.status->setObjectName(QStringLiteral("status"));
    t.status->setWordWrap(true);
    t.status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(t.status);

    auto* sizeRow = new QHBoxLayout;
    sizeRow->setSpacing(6);
    t.size = new QComboBox(page);
    t.size->setObjectName(QStringLiteral("size"));
    addSizeItems(t.size);
    t.rate = new QComboBox(page);
    t.rate->setObjectName(QStringLiteral("rate"));
    // The stored words differ from the shown ones: "Every second frame" is saved as "Half".
    t.rate->addItem(QStringLiteral("Every frame"), QStringLiteral("Full"));
    t.rate->addItem(QStringLiteral("Every second frame"), QStringLiteral("Half"));
    QPushButton* interpreter = button(QStringLiteral("Interpreter…"), page);
    QPushButton* setup = button(QStringLiteral("Set up Python…"), page);
    sizeRow->addWidget(new QLabel(QStringLiteral("Processing size"), page));
    sizeRow->addWidget(t.size);
    sizeRow->addSpacing(10);
    sizeRow->addWidget(new QLabel(QStringLiteral("Runs"), page));
    sizeRow->addWidget(t.rate);
    sizeRow->addStretch(1);
    sizeRow->addWidget(interpreter);
    sizeRow->addWidget(setup);
    column->addLayout(sizeRow);

    column->addWidget(sectionHeader(QStringLiteral("Inputs of the script")));
    t.portArea = new QWidget(page);
    t.ports = new QGridLayout(t.portArea);
    t.ports->setContentsMargins(0, 0, 0, 0);
    t.ports->setHorizontalSpacing(8);
    t.ports->setVerticalSpacing(5);
    column->addWidget(t.portArea);
    auto* portButtons = new QHBoxLayout;
    portButtons->setSpacing(6);
    QPushButton* addPicture = button(QStringLiteral("Add Picture Input…"), page);
    QPushButton* addSound = button(QStringLiteral("Add Sound Input…"), page);
    portButtons->addWidget(addPicture);
    portButtons->addWidget(addSound);
    portButtons->addStretch(1);
    column->addLayout(portButtons);

    column->addWidget(sectionHeader(QStringLiteral("Controls")));
    auto* controlRow = new QHBoxLayout;
    controlRow->setSpacing(6);
    QPushButton* panel = button(QStringLiteral("Open Control Panel"), page);
    QPushButton* editControls = button(QStringLiteral("Edit Controls…"), page);
    t.controls = new QLabel(page);
    t.controls->setStyleSheet(QStringLiteral("color:#555;"));
    controlRow->addWidget(panel);
    controlRow->addWidget(editControls);
    controlRow->addWidget(t.controls, 1);
    column->addLayout(controlRow);
    auto* help = new QLabel(QStringLiteral("Shortcuts, triggers, scripts and the API: CustomSet (Value = name=value, "
                                           "name+=0.1), CustomTrigger (Value = button or toggle name), CustomReload."),
                            page);
    help->setWordWrap(true);
    help->setStyleSheet(QStringLiteral("color:#777;"));
    column->addWidget(help);

    column->addWidget(sectionHeader(QStringLiteral("Log")));
    t.log = new QPlainTextEdit(page);
    t.log->setObjectName(QStringLiteral("log"));
    t.log->setReadOnly(true);
    t.log->setMinimumHeight(130);
    t.log->setStyleSheet(QStringLiteral("QPlainTextEdit{background:#0A0F14;color:#C8D0D8;font-family:Menlo,Consolas,"
                                        "monospace;font-size:11px;}"));
    column->addWidget(t.log, 1);

    // The first fill is done directly, since the signals connected below report later changes
    // only.
    refreshTab(t);
    refreshLog(t);
    // Listens to the whole store and not just to this input, because the source lists show the
    // titles of other inputs and the names of the buses.
    QObject::connect(&Store::instance(), &Store::changed, page, [t] { refreshTab(t); });
    // The hub's signals carry the key of the input they concern; those of other inputs are
    // skipped.
    QObject::connect(&Hub::instance(), &Hub::changed, page, [t](const QString& k) {
        if (k.toStdString() == t.key)
            refreshTab(t);
    });
    QObject::connect(&Hub::instance(), &Hub::logged, page, [t](const QString& k) {
        if (k.toStdString() == t.key)
            refreshLog(t);
    });
    // Renews the status text once a second in addition to the signals. Only the text is set here;
    // its colour comes from refreshTab. The page is the timer's parent, so the timer ends with it.
    auto* timer = new QTimer(page);
    QObject::connect(timer, &QTimer::timeout, page, [t] { t.status->setText(statusText(Hub::instance().status(t.key))); });
    timer->start(1000);
    QObject::connect(browse, &QPushButton::clicked, page, [page, key] {
        const QString path = choosePythonScript(page);
        if (!path.isEmpty())
            patchParam(key, "script", path.toStdString());
    });
    QObject::connect(examples, &QPushButton::clicked, page, [examples, key] {
        QMenu menu(examples);
        // The list is taken once for both groups of the menu, so they offer the same examples in
        // the same order.
        const QStringList paths = exampleScripts();
        for (const QString& path : paths) {
            const QString name = QFileInfo(path).fileName();
            // "Use" stores a reference to the example itself, while "Copy" below goes through
            // useCopy and stores the path of a file the user can edit.
            menu.addAction(QStringLiteral("Use ") + name,
                           [key, name] { patchParam(key, "script", (kExampleRef + name).toStdString()); });
        }
        menu.addSeparator();
        for (const QString& path : paths)
            menu.addAction(QStringLiteral("Copy ") + QFileInfo(path).fileName() + QStringLiteral(" to edit…"),
                           [key, path] { useCopy(key, path); });
        // exec returns only after the menu has closed, which is why the menu can live on the
        // stack.
        menu.exec(examples->mapToGlobal(examples->rect().bottomLeft()));
    });
    // An example is never opened in place: the first press makes a copy and switches the input to
    // it, and the next press finds a plain path in the params and opens that file. Without a
    // script the button does nothing.
    QObject::connect(edit, &QPushButton::clicked, page, [key] {
        const std::string script = pageText(customParams(key), "script");
        if (QString::fromStdString(script).startsWith(kExampleRef))
            useCopy(key, resolveScriptPath(script));
        else if (!script.empty())
            openFile(QString::fromStdString(script));
    });
    QObject::connect(reloadButton, &QPushButton::clicked, page, [key] { reload(key); });
    // As with the port boxes, activated answers only to the user, so the selection made by
    // refreshTab is not written back.
    QObject::connect(t.size, &QComboBox::activated, page,
                     [t] { patchParam(t.key, "size", t.size->currentData().toString().toStdString()); });
    QObject::connect(t.rate, &QComboBox::activated, page,
                     [t] { patchParam(t.key, "rate", t.rate->currentData().toString().toStdString()); });
    QObject::connect(setup, &QPushButton::clicked, page, [page] { openPythonSetup(page->window(), QString()); });
    QObject::connect(interpreter, &QPushButton::clicked, page, [page] { chooseInterpreter(page); });
    QObject::connect(addPicture, &QPushButton::clicked, page, [page, key] { addPort(key, "video", page); });
    QObject::connect(addSound, &QPushButton::clicked, page, [page, key] { addPort(key, "audio", page); });
    QObject::connect(panel, &QPushButton::clicked, page, [key] { openControlPanel(key); });
    QObject::connect(editControls, &QPushButton::clicked, page, [page, key] { openControlEditor(key, page->window()); });
    return scroll;
}

}  // namespace kvn::custom
