// The Signal Monitor window. It counts as a watcher of the monitor while it
// exists, so the measurements run even when reporting is off, and polls the
// monitor's revisions every 100 ms, touching only widgets that changed.
#include "production/automation/monitor_window.h"

#include "app/module_registry.h"
#include "model/store.h"
#include "platform/private_file.h"
#include "production/automation/automation.h"
#include "production/automation/automation_widgets.h"
#include "production/automation/monitor.h"
#include "ui/kit/buttons.h"
#include "ui/kit/save_dialog.h"
#include "ui/windows/message_boxes.h"
#include "ui/windows/window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

namespace kvn::automation {

namespace {

// Builds and runs the single Signal Monitor window, and exports its event log. Data flows two
// ways: a user's change goes through a handler into the monitor, while loadFromMonitor() copies
// settings back into the controls and refresh() copies live states, the status line and the log.
// Parts holds what these share, above all the `updating` flag and the last seen revisions. The
// pointer kept here turns null when the window is destroyed, which is how openSignalMonitor()
// knows to build a new one.
QPointer<Window>& signalMonitorWindow()
{
    static QPointer<Window> window;
    return window;
}

// The LED colour refresh() starts from; it stays for a disabled check and while the monitor is
// off.
const QString kGrey = QStringLiteral("#3A424C");

}  // namespace

// The widgets of one check. The pointers do not own: the widgets are children of the checks frame
// and go with it.
struct WdWindow::Row {
    Led* led = nullptr;
    QCheckBox* enable = nullptr;
    QDoubleSpinBox* threshold = nullptr;
    QDoubleSpinBox* duration = nullptr;
    QComboBox* action = nullptr;
    QComboBox* function = nullptr;
    QComboBox* input = nullptr;
    QLineEdit* value = nullptr;
    QCheckBox* sound = nullptr;
    QLabel* now = nullptr;
    QLabel* state = nullptr;
};

// State shared by the constructor's handlers, loadFromMonitor() and refresh(). The position in
// `rows` is also the position in checkKinds(), in the settings' checks and in the monitor's
// states, so the four must keep the same order.
struct WdWindow::Parts {
    Monitor& monitor;
    QLabel* status = nullptr;
    QLabel* soundFile = nullptr;
    QCheckBox* banner = nullptr;
    QPlainTextEdit* log = nullptr;
    std::array<Row, 6> rows;
    // The seen values are only tested for being different: the settings and inputs ones decide
    // whether to reload the controls, the log one whether to replace the log text.
    int seenSettingsRevision = -1;
    int seenLogRevision = -1;
    std::string inputsSignature;
    // True while loadFromMonitor() fills the controls; the edit and banner handlers then write
    // nothing, so loading a setting cannot come back as a user's edit.
    bool updating = false;
};

// The window is the QObject parent, so it deletes this object. The monitor is held by reference
// and must outlive both.
WdWindow::WdWindow(Window* window, Monitor& monitor) : QObject(window), parts_(std::make_unique<Parts>(Parts{monitor}))
{
    Parts& p = *parts_;
    monitor.addWatcher();
    // Pairs the addWatcher() above with one removeWatcher() when the window goes. The monitor is
    // the context object and the lambda uses only the monitor, so the call does not depend on this
    // WdWindow still being alive.
    QObject::connect(window, &QObject::destroyed, &monitor, [&monitor] { monitor.removeWatcher(); });
    QWidget* body = window->body;

    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(makeOnOffButton(
        QStringLiteral("Signal Monitor"), [&monitor] { return monitor.settings().active; },
        [&monitor] { monitor.setActive(!monitor.settings().active); }, body, QStringLiteral("wd.toggle")));
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    p.status = new QLabel(body);
    p.status->setObjectName(QStringLiteral("wd.status"));
    p.status->setStyleSheet(QStringLiteral("font-size:13px;font-weight:600;color:#fff;"));
    p.banner = new QCheckBox(QStringLiteral("Show a red banner on the Output monitor while a problem is active"), body);
    auto* soundRow = new QHBoxLayout;
    soundRow->setSpacing(6);
    soundRow->addWidget(new QLabel(QStringLiteral("Alarm sound:"), body));
    p.soundFile = new QLabel(body);
    p.soundFile->setStyleSheet(QStringLiteral("color:#AEB4BA;"));
    soundRow->addWidget(p.soundFile, 1);
    auto* choose = new Btn(QStringLiteral("Choose Sound\u2026"), QString(), body);
    choose->setObjectName(QStringLiteral("wd.chooseSound"));
    auto* builtin = new Btn(QStringLiteral("Built-in Alarm"), QString(), body);
    builtin->setObjectName(QStringLiteral("wd.builtinSound"));
    auto* test = new Btn(QStringLiteral("Test Sound"), QString(), body);
    test->setObjectName(QStringLiteral("wd.testSound"));
    soundRow->addWidget(choose);
    soundRow->addWidget(builtin);
    soundRow->addWidget(test);
    column->addWidget(p.status);
    column->addWidget(p.banner);
    column->addLayout(soundRow);
    top->addLayout(column, 1);
    window->bodyLayout->addLayout(top);

    auto* frame = new QFrame(body);
    frame->setObjectName(QStringLiteral("wdChecks"));
    frame->setStyleSheet(QStringLiteral("#wdChecks{background:#14181C;border:1px solid #3E4854;}"));
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(8, 6, 8, 6);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    // Twelve captions, matched by position with `cells` below. A new column needs an entry in both
    // arrays, a change of both loop limits, and a look at the stretch column, which is the last
    // one.
    const char* headers[] = {"", "Check", "On", "Threshold", "For", "Action", "Function", "Input", "Value", "Sound", "Now", "State"};
    for (int c = 0; c < 12; ++c) {
        auto* header = new QLabel(QString::fromUtf8(headers[c]), frame);
        header->setStyleSheet(QStringLiteral("color:#8A949E;font-size:10px;"));
        grid->addWidget(header, 0, c);
    }
    grid->setColumnStretch(11, 1);
    // The names are read once, while the window is built. The function box is editable, so a name
    // that is not in the list can still be typed.
    const QStringList functions = functionNames();
    for (int i = 0; i < 6; ++i) {
        const CheckKind& kind = checkKinds()[std::size_t(i)];
        const QString description = QString::fromUtf8(kind.description);
        Row& row = p.rows[std::size_t(i)];
        row.led = new Led(frame);
        row.led->setFixedSize(14, 14);
        auto* label = new QLabel(QString::fromUtf8(kind.label), frame);
        label->setStyleSheet(QStringLiteral("font-weight:600;"));
        label->setToolTip(description);
        row.enable = new QCheckBox(frame);
        row.enable->setObjectName(QStringLiteral("wd.enable.%1").arg(QString::fromUtf8(kind.id)));
        row.threshold = new QDoubleSpinBox(frame);
        row.threshold->setObjectName(QStringLiteral("wd.threshold.%1").arg(QString::fromUtf8(kind.id)));
        // Decimals come before the range because QDoubleSpinBox rounds its limits to the decimals
        // set at that time; with the default of two, a limit of 0.125 would be rounded.
        row.threshold->setDecimals(kind.decimals);
        row.threshold->setRange(kind.min, kind.max);
        row.threshold->setSingleStep(kind.step);
        row.threshold->setSuffix(QString::fromUtf8(kind.unit));
        row.threshold->setFixedWidth(92);
        row.threshold->setToolTip(description);
        // The input error check shows no threshold. The hidden box still exists and is still
        // loaded, so the other code needs no special case for this row.
        row.threshold->setVisible(CheckId(i) != CheckId::InputError);
        row.duration = new QDoubleSpinBox(frame);
        row.duration->setObjectName(QStringLiteral("wd.duration.%1").arg(QString::fromUtf8(kind.id)));
        row.duration->setRange(0, 3600);
        row.duration->setDecimals(1);
        row.duration->setSingleStep(0.5);
        row.duration->setSuffix(QStringLiteral(" s"));
        row.duration->setFixedWidth(70);
        row.duration->setToolTip(QStringLiteral("The condition must last this long before it counts as a problem"));
        row.action = new QComboBox(frame);
        // The label is for the user, the second argument is the item data that is stored and
        // compared; rewording the label does not touch saved settings.
        row.action->addItem(QStringLiteral("Alert only"), QStringLiteral("Alert"));
        row.action->addItem(QStringLiteral("Run function"), QStringLiteral("Function"));
        row.action->setFixedWidth(104);
        row.function = new QComboBox(frame);
        row.function->setEditable(true);
        // Enter in the edit field would otherwise add the typed text to the list as a new item.
        row.function->setInsertPolicy(QComboBox::NoInsert);
        // An empty first entry, so that a chosen function can be cleared from the list too.
        row.function->addItem(QString());
        row.function->addItems(functions);
        row.function->setFixedWidth(150);
        row.input = new QComboBox(frame);
        row.input->setFixedWidth(150);
        row.value = new QLineEdit(frame);
        row.value->setFixedWidth(80);
        row.sound = new QCheckBox(frame);
        row.sound->setToolTip(QStringLiteral("Play the alarm sound when the problem starts"));
        row.now = new QLabel(frame);
        row.now->setFixedWidth(118);
        row.now->setStyleSheet(QStringLiteral("font-family:Menlo,Consolas,monospace;font-size:10px;"));
        row.state = new QLabel(frame);
        row.state->setObjectName(QStringLiteral("wd.state.%1").arg(QString::fromUtf8(kind.id)));
        row.state->setMinimumWidth(130);
        QWidget* cells[] = {row.led, label, row.enable, row.threshold, row.duration, row.action,
                            row.function, row.input, row.value, row.sound, row.now, row.state};
        // Grid row 0 holds the captions, so check i sits in row i + 1: check 2 is in row 3.
        for (int c = 0; c < 12; ++c)
            grid->addWidget(cells[c], i + 1, c);

        // The one path from a row's controls to the monitor. It captures the index by value and is
        // itself copied into the handlers, so they stay valid after this loop pass ends; capturing
        // `i` or `edit` by reference would leave them dangling.
        const auto edit = [this, i](const std::function<void(WdCheck&)>& change) {
            if (!parts_->updating)
                parts_->monitor.editCheck(i, change);
        };
        QObject::connect(row.enable, &QCheckBox::toggled, this, [edit](bool on) { edit([on](WdCheck& c) { c.enabled = on; }); });
        // With the spin box's default keyboard tracking this also fires while typing: entering 12
        // can write 1 and then 12. loadFromMonitor() therefore leaves a focused box alone.
        QObject::connect(row.threshold, &QDoubleSpinBox::valueChanged, this,
                         [edit](double v) { edit([v](WdCheck& c) { c.threshold = v; }); });
        QObject::connect(row.duration, &QDoubleSpinBox::valueChanged, this,
                         [edit](double v) { edit([v](WdCheck& c) { c.duration = v; }); });
        // `activated` comes only from a user's choice, not from setCurrentIndex(). The row's
        // enabling follows at once, since the function, input and value boxes matter only for the
        // "Function" action.
        QObject::connect(row.action, &QComboBox::activated, this, [this, edit, box = row.action](int) {
            const std::string action = comboValue(box);
            edit([action](WdCheck& c) { c.action = action; });
            updateRowEnabling();
        });
        // Fires for typed text as well as for a picked entry. Spaces at the ends are cut, so " Cut
        // " is stored as "Cut".
        QObject::connect(row.function, &QComboBox::currentTextChanged, this, [edit](const QString& text) {
            const std::string fn = text.trimmed().toStdString();
            edit([fn](WdCheck& c) { c.fn = fn; });
        });
        QObject::connect(row.input, &QComboBox::activated, this, [edit, box = row.input](int) {
            const std::string key = comboValue(box);
            edit([key](WdCheck& c) { c.input = key; });
        });
        // `textEdited` is not sent for setText(), so only typing gets here. The text is stored
        // untrimmed, unlike the function name.
        QObject::connect(row.value, &QLineEdit::textEdited, this, [edit](const QString& text) {
            const std::string value = text.toStdString();
            edit([value](WdCheck& c) { c.value = value; });
        });
        QObject::connect(row.sound, &QCheckBox::toggled, this, [edit](bool on) { edit([on](WdCheck& c) { c.sound = on; }); });
    }
    window->bodyLayout->addWidget(frame);

    auto* logHeader = new QHBoxLayout;
    logHeader->setSpacing(6);
    auto* logTitle = new QLabel(QStringLiteral("Event Log"), body);
    logTitle->setStyleSheet(QStringLiteral("font-weight:600;"));
    logHeader->addWidget(logTitle);
    logHeader->addStretch();
    auto* clear = new Btn(QStringLiteral("Clear Log"), QString(), body);
    clear->setObjectName(QStringLiteral("wd.clearLog"));
    auto* exportButton = new Btn(QStringLiteral("Export Log\u2026"), QString(), body);
    exportButton->setObjectName(QStringLiteral("wd.exportLog"));
    logHeader->addWidget(clear);
    logHeader->addWidget(exportButton);
    window->bodyLayout->addLayout(logHeader);
    p.log = new QPlainTextEdit(body);
    p.log->setObjectName(QStringLiteral("wd.log"));
    p.log->setReadOnly(true);
    p.log->setLineWrapMode(QPlainTextEdit::NoWrap);
    p.log->setStyleSheet(QStringLiteral("QPlainTextEdit{background:#0A0F14;color:#D8DADD;border:1px solid #3E4854;"
                                        "font-family:Menlo,Consolas,monospace;font-size:11px;}"));
    window->bodyLayout->addWidget(p.log, 1);
    QPushButton* close = window->addButton(QStringLiteral("Close"), true, false);
    QObject::connect(close, &QPushButton::clicked, window, &QWidget::close);

    QObject::connect(p.banner, &QCheckBox::toggled, this, [this](bool on) {
        if (!parts_->updating)
            parts_->monitor.setBanner(on);
    });
    // The file dialog gives an empty name when cancelled, and the current sound then stays. After
    // a choice the reload brings the new name into the label.
    QObject::connect(choose, &QPushButton::clicked, this, [this, window] {
        const QString file = QFileDialog::getOpenFileName(window, QStringLiteral("Alarm Sound"), QString(),
                                                          QStringLiteral("WAV audio (*.wav)"));
        if (file.isEmpty())
            return;
        parts_->monitor.setSoundFile(file.toStdString());
        loadFromMonitor();
    });
    QObject::connect(builtin, &QPushButton::clicked, this, [this] {
        parts_->monitor.setSoundFile({});
        loadFromMonitor();
    });
    QObject::connect(test, &QPushButton::clicked, this, [&monitor] { monitor.playAlarm(); });
    QObject::connect(clear, &QPushButton::clicked, this, [&monitor] { monitor.clearLog(); });
    QObject::connect(exportButton, &QPushButton::clicked, this, [window] { exportLog(window); });
    // Something changed in the stored settings: the monitor first takes them over, and only then
    // does its revision tell whether the controls are out of date. Comparing before
    // reloadIfChanged() would miss a change it brings in.
    QObject::connect(&monitor.store(), &Store::settingsChanged, this, [this] {
        parts_->monitor.reloadIfChanged();
        if (parts_->monitor.settingsRevision() != parts_->seenSettingsRevision)
            loadFromMonitor();
    });
    // The store can change for reasons that have nothing to do with the inputs. Comparing
    // signatures keeps the input boxes from being refilled on such a change, perhaps while one is
    // open.
    QObject::connect(&monitor.store(), &Store::changed, this, [this] {
        if (inputsSignature(parts_->monitor.store()) != parts_->inputsSignature)
            loadFromMonitor();
    });
    // The window owns the timer, so polling ends when the window is destroyed.
    auto* timer = new QTimer(window);
    timer->setInterval(100);
    QObject::connect(timer, &QTimer::timeout, this, [this] { refresh(); });
    timer->start();
    // These come last because both walk the rows and the other widgets in Parts; called earlier
    // they would follow pointers that are still null.
    loadFromMonitor();
    refresh();
}

// Defined here because Parts is only declared in the header, and unique_ptr needs the complete
// type to delete it.
WdWindow::~WdWindow() = default;

// Copies the settings into the controls without writing anything back: signals are blocked for
// each control it sets, and `updating` stops the handlers as a second guard. The revision and
// signature are noted first, so the store handlers do not reload for the same state again.
void WdWindow::loadFromMonitor()
{
    Parts& p = *parts_;
    const Monitor& monitor = p.monitor;
    p.seenSettingsRevision = monitor.settingsRevision();
    p.inputsSignature = inputsSignature(monitor.store());
    p.updating = true;
    {
        const QSignalBlocker block(p.banner);
        p.banner->setChecked(monitor.settings().banner);
    }
    const std::string& sound = monitor.settings().soundFile;
    // With no file set the label names the built-in alarm, otherwise only the file name:
    // "/sounds/horn.wav" reads "horn.wav".
    p.soundFile->setText(sound.empty() ? QStringLiteral("Built-in alarm")
                                       : QFileInfo(QString::fromStdString(sound)).fileName());
    for (std::size_t i = 0; i < p.rows.size(); ++i) {
        Row& row = p.rows[i];
        const WdCheck& check = monitor.settings().checks[i];
        // The blockers last until the end of this loop pass and then restore the earlier state.
        // `toggled`, `valueChanged` and `currentTextChanged` are also sent for changes made by
        // code, so without them the setters below would emit.
        const QSignalBlocker b1(row.enable), b2(row.threshold), b3(row.duration), b4(row.action), b5(row.function),
            b6(row.input), b7(row.value), b8(row.sound);
        row.enable->setChecked(check.enabled);
        row.sound->setChecked(check.sound);
        // A box being typed in keeps its text; setting the value here could reformat a half-typed
        // number and move the cursor. The same holds for the duration, function and value fields.
        if (!row.threshold->hasFocus())
            row.threshold->setValue(check.threshold);
        if (!row.duration->hasFocus())
            row.duration->setValue(check.duration);
        // findData() gives -1 for an action the list does not know. The box then shows "Alert
        // only", while the stored action stays as it is until the user picks one.
        const int action = row.action->findData(QString::fromStdString(check.action));
        row.action->setCurrentIndex(action < 0 ? 0 : action);
        if (!row.function->hasFocus())
            row.function->setEditText(QString::fromStdString(check.fn));
        fillInputCombo(monitor.store(), row.input, check.input, QStringLiteral("(none)"));
        if (!row.value->hasFocus())
            row.value->setText(QString::fromStdString(check.value));
    }
    p.updating = false;
    // Must follow the loop, since it reads the action from the boxes just set and not from the
    // settings.
    updateRowEnabling();
}

// Only greys out the fields the chosen action does not use; their contents and the stored settings
// stay, so switching back to "Run function" finds them again.
void WdWindow::updateRowEnabling()
{
    for (Row& row : parts_->rows) {
        const bool function = comboValue(row.action) == "Function";
        row.function->setEnabled(function);
        row.input->setEnabled(function);
        row.value->setEnabled(function);
    }
}

// Runs ten times a second, so texts, colours and styles are compared first and set only when
// different; setting a style sheet makes Qt restyle the widget even if nothing looks new. It reads
// the monitor and never changes it.
void WdWindow::refresh()
{
    Parts& p = *parts_;
    const Monitor& monitor = p.monitor;
    const double now = nowMs();
    const bool active = monitor.settings().active;
    for (std::size_t i = 0; i < p.rows.size(); ++i) {
        Row& row = p.rows[i];
        const WdCheck& check = monitor.settings().checks[i];
        const CheckState& state = monitor.states()[i];
        QString colour = kGrey;
        QString text;
        QString style = QStringLiteral("color:#8A949E;");
        // The first match decides. A disabled check reads "Disabled" even when the monitor is off,
        // and a confirmed problem hides the pending state. The measured value below is shown in
        // every case.
        if (!check.enabled) {
            text = QStringLiteral("Disabled");
        } else if (!active) {
            text = QStringLiteral("Monitor off");
        } else if (state.problem) {
            colour = QStringLiteral("#E02020");
            // Times are in milliseconds: a problem since 12000 seen at 15400 gives 3.4 and reads
            // "PROBLEM 3 s".
            text = QStringLiteral("PROBLEM %1 s").arg(QString::number((now - state.problemSince) / 1000.0, 'f', 0));
            style = QStringLiteral("color:#FF5A5A;font-weight:700;");
        } else if (state.pendingSince >= 0) {
            colour = QStringLiteral("#E8A317");
            text = QStringLiteral("Detected %1 / %2 s")
                       .arg(QString::number((now - state.pendingSince) / 1000.0, 'f', 1),
                            QString::number(check.duration, 'f', 1));
            style = QStringLiteral("color:#E8A317;");
        } else {
            colour = QStringLiteral("#1DB51D");
            text = QStringLiteral("OK");
            style = QStringLiteral("color:#3CD43C;font-weight:600;");
        }
        if (row.led->colour != QColor(colour)) {
            // `colour` is a plain member, so the LED repaints only because update() is called
            // after it.
            row.led->colour = QColor(colour);
            row.led->update();
        }
        if (row.state->text() != text)
            row.state->setText(text);
        if (row.state->styleSheet() != style)
            row.state->setStyleSheet(style);
        if (row.now->text() != state.valueText)
            row.now->setText(state.valueText);
        row.state->setToolTip(state.detailText);
    }
    const int problems = monitor.problemCount();
    QString status;
    // Values keep coming while reporting is off, because this window is a watcher; the line says
    // so to keep "Off" from reading as "not measuring".
    if (!active)
        status = QStringLiteral("Off \u2014 values are shown, nothing is reported");
    else if (problems > 0)
        status = QStringLiteral("%1 problem%2: %3")
                     .arg(problems)
                     .arg(problems == 1 ? QString() : QStringLiteral("s"), monitor.bannerTexts().join(QStringLiteral(", ")));
    else
        status = QStringLiteral("All signals OK");
    // The style hangs on the text comparison because the colour cannot change alone: the off,
    // problem and OK lines have different texts.
    if (p.status->text() != status) {
        p.status->setText(status);
        p.status->setStyleSheet(QStringLiteral("font-size:13px;font-weight:600;color:%1;")
                                    .arg(active && problems > 0 ? QStringLiteral("#FF5A5A") : QStringLiteral("#fff")));
    }
    // A new revision replaces the whole text and scrolls to its end; while it stays the same, the
    // user's selection and scroll position are left alone.
    if (monitor.logRevision() != p.seenLogRevision) {
        p.seenLogRevision = monitor.logRevision();
        p.log->setPlainText(monitor.logText());
        p.log->verticalScrollBar()->setValue(p.log->verticalScrollBar()->maximum());
    }
}

// A report: this user's alone.
bool writeLogFile(const QString& path, const QString& text) { return writePrivateFile(path, text.toUtf8()); }

// Takes the text from Monitor::instance(), not from a window's own reference; openSignalMonitor()
// passes that same instance, so the file matches the log on screen. The text is read after the
// dialog closes, so entries that arrived meanwhile are included.
void exportLog(QWidget* parent)
{
    const QString suggested =
        QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
            .filePath(QStringLiteral("Kavren Signal Monitor %1.txt")
                          .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH-mm"))));
    const QString path = askSaveFileName(parent, QStringLiteral("Export Log"), suggested,
                                         QStringLiteral("Text (*.txt)"));
    // Cancelling the dialog gives an empty path; that is no failure and shows no warning.
    if (path.isEmpty())
        return;
    if (!writeLogFile(path, Monitor::instance().logText()))
        showWarning(QStringLiteral("Unable to write ") + path, QStringLiteral("Kavren"));
}

void openSignalMonitor()
{
    // A second WdWindow would add another watcher and another timer, so an existing window is only
    // brought to the front.
    if (Window* open = signalMonitorWindow()) {
        open->raise();
        open->activateWindow();
        return;
    }
    auto* window = new Window(QStringLiteral("Signal Monitor"), 1200, 640, mainWindow(), true);
    window->setObjectName(QStringLiteral("signalMonitor"));
    window->setSizeGripEnabled(true);
    // Not a leak: the constructor makes the window its parent, which deletes it.
    new WdWindow(window, Monitor::instance());
    signalMonitorWindow() = window;
    window->show();
}

// Both dialog names lead to the same window. The hook names are the ones given to the buttons in
// the constructor and must be changed together with them; the two buttons that open a file dialog
// are not among them.
void registerSignalMonitorWindow(DialogRegistry& dialogs)
{
    dialogs.add({"signalMonitor", [] { openSignalMonitor(); }});
    dialogs.add({"watchdog", [] { openSignalMonitor(); }});
    registerClickHooks(dialogs, {QStringLiteral("wd.toggle"), QStringLiteral("wd.clearLog"),
                                 QStringLiteral("wd.testSound"), QStringLiteral("wd.builtinSound")});
}

}  // namespace kvn::automation
