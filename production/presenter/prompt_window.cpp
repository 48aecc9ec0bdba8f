// The Teleprompter window on kvn::Window. It reads the store on every
// change and the run-time record every 100 ms; it never waits on a file but
// for the operator's own Load and Save.
#include "production/presenter/prompt_window.h"

#include "app/input_settings_tabs.h"
#include "engine/engine.h"
#include "engine/input_list.h"
#include "model/input_state.h"
#include "model/store.h"
#include "production/presenter/controller_slot.h"
#include "production/presenter/prompt_controls.h"
#include "production/presenter/prompt_display.h"
#include "production/presenter/prompt_register.h"
#include "production/presenter/prompt_scroll.h"
#include "production/presenter/score_model.h"
#include "render/view_kind.h"
#include "sources/generated/params.h"
#include "ui/kit/buttons.h"
#include "ui/kit/save_dialog.h"
#include "ui/monitor/monitor_view.h"
#include "ui/windows/message_boxes.h"
#include "ui/windows/window.h"

#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QSaveFile>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kvn::presenter {

namespace {

// Builds the operator's window for one selected Teleprompter input and keeps it in step with the
// stored parameters and the running scroll. Actions leave either through run, as named functions,
// or through editPrompter, as parameter edits. State comes back through reload when the store
// changes and through refreshStatus on a timer. Both fill the widgets under a shared flag, so that
// values they set are not sent out again as operator input. Free functions at the end compute the
// readout, write a script file and open the window.
const QString kTitle = QStringLiteral("Teleprompter");

// The widget pointers do not own anything: the widgets sit in the window's layouts and are deleted
// with it as its Qt children. The engine and the prompters are held by reference and must outlive
// the window.
class PrompterController : public Window {
public:
    PrompterController(Engine& engine, Prompters& prompters);
    ~PrompterController() override;

    void setInput(const std::string& key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void reload();
    void refreshStatus();
    void updateDisplayButton();
    void sendMirror();
    void addTeleprompter();
    void loadScript();
    void saveScriptAs();
    void commitScript();
    // Runs F with V on the selected input, then refreshes the status.
    void run(const char* function, const QString& value = {});
    Btn* button(const QString& text, const QString& tip);
    Store& store() const { return prompters_.store(); }

    Engine& engine_;
    Prompters& prompters_;
    // Empty while there is no Teleprompter input; the handlers test for that before they act.
    std::string inputKey;
    std::string syncedText;
    QComboBox* inputCombo = nullptr;
    QComboBox* screenCombo = nullptr;
    QLabel* fileLabel = nullptr;
    QLabel* statusLabel = nullptr;
    QLabel* speedLabel = nullptr;
    QPlainTextEdit* editor = nullptr;
    MonitorView* view = nullptr;
    QProgressBar* progressBar = nullptr;
    Btn* playButton = nullptr;
    Btn* displayButton = nullptr;
    QSlider* speedSlider = nullptr;
    QSpinBox* fontSizeSpin = nullptr;
    QSpinBox* countdownSpin = nullptr;
    QCheckBox* mirrorHCheck = nullptr;
    QCheckBox* mirrorVCheck = nullptr;
    QCheckBox* displayMirrorCheck = nullptr;
    QListWidget* sectionList = nullptr;
    // The names last put into the section list, kept so that reload can tell whether the list has
    // to be rebuilt.
    std::vector<QString> sectionTitles;
    QTimer* refreshTimer = nullptr;
    QTimer* commitTimer = nullptr;
    // True while the code itself sets widgets. The handlers for text, speed, font size, mirroring
    // and countdown test it, because Qt emits the same change signals for a value set by code as
    // for one set by the operator.
    bool updating = false;
};

// A QPointer turns null by itself when the window is deleted, so the slot cannot be left pointing
// at a destroyed window.
QPointer<PrompterController>& windowSlot()
{
    static QPointer<PrompterController> slot;
    return slot;
}

const char* const kTransportStyle = "QPushButton{font-size:16px;font-weight:700;}";

// Widgets are built first, signals connected next and an input selected last. Set-up calls can
// change values, as when setRange(12, 400) lifts a new spin box from 0 to 12, and before the
// connections exist such a change reaches no handler.
PrompterController::PrompterController(Engine& engine, Prompters& prompters)
    : Window(kTitle, 1260, 780, mainWindow(), true), engine_(engine), prompters_(prompters)
{
    // The window itself must be able to hold the keyboard focus, since the prompter's keys arrive
    // in its keyPressEvent. Many controls below are set to NoFocus for the same reason: a focused
    // combo box or slider would use the arrow keys itself.
    setFocusPolicy(Qt::StrongFocus);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    bodyLayout->setSpacing(8);

    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    top->addWidget(new QLabel(kTitle));
    inputCombo = new QComboBox;
    inputCombo->setObjectName(QStringLiteral("prompterInput"));
    inputCombo->setMinimumWidth(220);
    inputCombo->setFocusPolicy(Qt::NoFocus);
    top->addWidget(inputCombo);
    Btn* add = button(QStringLiteral("Add Teleprompter"), QStringLiteral("Add a new Teleprompter input"));
    top->addWidget(add);
    top->addSpacing(12);
    Btn* load = button(QStringLiteral("Load Script..."),
                       QStringLiteral("Load a .txt or .md file (Markdown headings become sections)"));
    Btn* save = button(QStringLiteral("Save Script As..."), QStringLiteral("Save the script as a text file"));
    top->addWidget(load);
    top->addWidget(save);
    fileLabel = new QLabel;
    fileLabel->setObjectName(QStringLiteral("prompterFile"));
    fileLabel->setStyleSheet(QStringLiteral("color:#8C949C;"));
    top->addWidget(fileLabel, 1);
    bodyLayout->addLayout(top);

    auto* main = new QHBoxLayout;
    main->setSpacing(10);
    auto* left = new QVBoxLayout;
    left->setSpacing(4);
    editor = new QPlainTextEdit;
    editor->setObjectName(QStringLiteral("prompterEditor"));
    editor->setPlaceholderText(
        QStringLiteral("Type or paste the script here. Lines starting with # are section headings."));
    editor->setStyleSheet(QStringLiteral("QPlainTextEdit{font-size:15px;font-family:'Helvetica Neue',Arial;}"));
    // Routes the editor's key presses through eventFilter first, which is how Esc can leave the
    // editor.
    editor->installEventFilter(this);
    left->addWidget(editor, 1);
    auto* hint = new QLabel(QStringLiteral(
        "Lines starting with # become section headings · Esc returns keyboard control to the prompter"));
    hint->setStyleSheet(QStringLiteral("color:#8C949C;font-size:11px;"));
    left->addWidget(hint);
    main->addLayout(left, 5);

    auto* right = new QVBoxLayout;
    right->setSpacing(8);
    view = new MonitorView(ViewKind{}, 1, engine_);
    view->setObjectName(QStringLiteral("prompterView"));
    view->setMinimumSize(512, 288);
    right->addWidget(view, 3);
    progressBar = new QProgressBar;
    // Matches PrompterReadout::progress, which is counted in thousandths of the script.
    progressBar->setRange(0, 1000);
    progressBar->setTextVisible(false);
    progressBar->setFixedHeight(6);
    progressBar->setStyleSheet(QStringLiteral(
        "QProgressBar{background:#0A0F14;border:none;} QProgressBar::chunk{background:#FFD800;}"));
    right->addWidget(progressBar);
    statusLabel = new QLabel;
    statusLabel->setObjectName(QStringLiteral("prompterStatus"));
    statusLabel->setStyleSheet(QStringLiteral("color:#D8DADD;font-size:12px;"));
    right->addWidget(statusLabel);

    auto* transport = new QHBoxLayout;
    transport->setSpacing(6);
    Btn* topButton = button(QStringLiteral("⏮  Top"), QStringLiteral("Back to the top (Home)"));
    Btn* previous = button(QStringLiteral("◀  Section"), QStringLiteral("Previous section (Page Up)"));
    playButton = button(QStringLiteral("Play"), QStringLiteral("Play / pause (Space)"));
    playButton->setObjectName(QStringLiteral("prompterPlay"));
    playButton->setMinimumWidth(150);
    Btn* next = button(QStringLiteral("Section  ▶"), QStringLiteral("Next section (Page Down)"));
    for (Btn* b : {topButton, previous, playButton, next}) {
        b->setMinimumHeight(48);
        b->setStyleSheet(QString::fromLatin1(kTransportStyle));
        transport->addWidget(b, b == playButton ? 1 : 0);
    }
    right->addLayout(transport);

    auto* speedRow = new QHBoxLayout;
    speedRow->setSpacing(6);
    speedRow->addWidget(new QLabel(QStringLiteral("Speed")));
    Btn* slower = button(QStringLiteral("−"), QStringLiteral("Slower (↓)"));
    slower->setFixedWidth(34);
    speedSlider = new QSlider(Qt::Horizontal);
    // The range is signed, so the middle of the slider is a standstill and the left half holds
    // negative speeds.
    speedSlider->setRange(-300, 300);
    speedSlider->setFocusPolicy(Qt::NoFocus);
    Btn* faster = button(QStringLiteral("+"), QStringLiteral("Faster (↑)"));
    faster->setFixedWidth(34);
    speedLabel = new QLabel(QStringLiteral("60 lines/min"));
    speedLabel->setObjectName(QStringLiteral("prompterSpeed"));
    speedLabel->setFixedWidth(110);
    speedLabel->setStyleSheet(QStringLiteral("font-weight:700;color:#fff;"));
    speedRow->addWidget(slower);
    speedRow->addWidget(speedSlider, 1);
    speedRow->addWidget(faster);
    speedRow->addWidget(speedLabel);
    right->addLayout(speedRow);

    auto* options = new QHBoxLayout;
    options->setSpacing(8);
    options->addWidget(new QLabel(QStringLiteral("Font size")));
    fontSizeSpin = new QSpinBox;
    fontSizeSpin->setObjectName(QStringLiteral("prompterFontSize"));
    fontSizeSpin->setRange(12, 400);
    fontSizeSpin->setSuffix(QStringLiteral(" px"));
    // Without this, typing 120 would report 12 on the way and restyle the script at that size. The
    // value is now reported once the entry is finished.
    fontSizeSpin->setKeyboardTracking(false);
    options->addWidget(fontSizeSpin);
    options->addSpacing(8);
    mirrorHCheck = new QCheckBox(QStringLiteral("Mirror H"));
    mirrorVCheck = new QCheckBox(QStringLiteral("Mirror V"));
    for (QCheckBox* box : {mirrorHCheck, mirrorVCheck}) {
        box->setFocusPolicy(Qt::NoFocus);
        options->addWidget(box);
    }
    options->addSpacing(8);
    options->addWidget(new QLabel(QStringLiteral("Countdown")));
    countdownSpin = new QSpinBox;
    countdownSpin->setRange(0, 10);
    countdownSpin->setSuffix(QStringLiteral(" s"));
    countdownSpin->setKeyboardTracking(false);
    options->addWidget(countdownSpin);
    options->addStretch();
    Btn* settings = button(QStringLiteral("Settings..."),
                           QStringLiteral("Input Settings ▸ Teleprompter: font, colours, margins, reading line"));
    options->addWidget(settings);
    right->addLayout(options);

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(10);
    auto* sections = new QVBoxLayout;
    sections->setSpacing(3);
    auto* sectionsTitle = new QLabel(QStringLiteral("Sections"));
    sectionsTitle->setStyleSheet(QStringLiteral("color:#8C949C;font-weight:700;"));
    sections->addWidget(sectionsTitle);
    sectionList = new QListWidget;
    sectionList->setObjectName(QStringLiteral("prompterSections"));
    sectionList->setFocusPolicy(Qt::NoFocus);
    sectionList->setMinimumHeight(110);
    sections->addWidget(sectionList, 1);
    bottom->addLayout(sections, 1);
    auto* group = new QGroupBox(QStringLiteral("Prompter display"));
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(8, 10, 8, 8);
    grid->setSpacing(6);
    grid->addWidget(new QLabel(QStringLiteral("Screen")), 0, 0);
    screenCombo = new QComboBox;
    screenCombo->setObjectName(QStringLiteral("prompterScreen"));
    screenCombo->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(screenCombo, 0, 1);
    // Separate from Mirror H and V: this choice is handed to the display window when it opens and
    // is not written to the input's parameters.
    displayMirrorCheck = new QCheckBox(QStringLiteral("Mirrored (beam splitter glass)"));
    displayMirrorCheck->setChecked(true);
    displayMirrorCheck->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(displayMirrorCheck, 1, 0, 1, 2);
    displayButton = button(QStringLiteral("Show on Display"),
                           QStringLiteral("Open a frameless fullscreen prompter window on the chosen screen (Esc "
                                          "closes it)"));
    displayButton->setObjectName(QStringLiteral("prompterDisplay"));
    grid->addWidget(displayButton, 2, 0, 1, 2);
    grid->setRowStretch(3, 1);
    bottom->addWidget(group, 1);
    right->addLayout(bottom, 2);
    main->addLayout(right, 4);
    bodyLayout->addLayout(main, 1);

    auto* keys = new QLabel(QStringLiteral("Space play / pause  ·  ↑ ↓ speed  ·  PgUp PgDn sections  ·  Home top  ·  "
                                           "← → one line  ·  + − font size"));
    keys->setStyleSheet(QStringLiteral("color:#8C949C;font-size:11px;"));
    footerLayout->insertWidget(0, keys);
    QPushButton* close = addButton(QStringLiteral("Close"), true, false);
    // Keeps a click or Tab from parking the focus on Close, where Space would press it instead of
    // playing or pausing.
    close->setFocusPolicy(Qt::NoFocus);

    const QList<QScreen*> screens = QGuiApplication::screens();
    // The row number is later passed on as the screen to use, so the items must stay in the order
    // of QGuiApplication::screens().
    for (QScreen* screen : screens)
        screenCombo->addItem(QStringLiteral("%1  %2×%3")
                                 .arg(screen->name())
                                 .arg(screen->geometry().width())
                                 .arg(screen->geometry().height()));
    if (!screens.isEmpty())
        screenCombo->setCurrentIndex(defaultDisplayScreen(static_cast<int>(screens.size())));

    refreshTimer = new QTimer(this);
    refreshTimer->setInterval(100);
    commitTimer = new QTimer(this);
    commitTimer->setInterval(300);
    // Each edit restarts this single shot, so the script is stored once typing has paused for 300
    // ms. Edits at 0, 200 and 400 ms lead to one commit at about 700 ms.
    commitTimer->setSingleShot(true);
    commitTimer->setTimerType(Qt::PreciseTimer);  // a coarse timer may fire 5 % early

    connect(inputCombo, QOverload<int>::of(&QComboBox::activated), this,
            [this](int row) { setInput(inputCombo->itemData(row).toString().toStdString()); });
    connect(add, &QPushButton::clicked, this, [this] { warnOnFailure([this] { addTeleprompter(); }); });
    connect(load, &QPushButton::clicked, this, [this] { loadScript(); });
    connect(save, &QPushButton::clicked, this, [this] { saveScriptAs(); });
    connect(editor, &QPlainTextEdit::textChanged, this, [this] {
        // setPlainText in reload emits textChanged too; without the test, loading a script into
        // the editor would schedule a commit of it.
        if (!updating)
            commitTimer->start();
    });
    // Clicking the picture takes the focus out of the editor, so that the next key press controls
    // the prompter instead of typing into the script.
    connect(view, &MonitorView::clicked, this, [this](QMouseEvent*) { setFocus(Qt::MouseFocusReason); });
    connect(topButton, &QPushButton::clicked, this, [this] { run("PrompterTop"); });
    connect(previous, &QPushButton::clicked, this, [this] { run("PrompterPreviousSection"); });
    connect(playButton, &QPushButton::clicked, this, [this] { run("PrompterPlayPause"); });
    connect(next, &QPushButton::clicked, this, [this] { run("PrompterNextSection"); });
    connect(slower, &QPushButton::clicked, this, [this] { run("PrompterSpeed", QStringLiteral("-10")); });
    connect(faster, &QPushButton::clicked, this, [this] { run("PrompterSpeed", QStringLiteral("+10")); });
    connect(speedSlider, &QSlider::valueChanged, this, [this](int n) {
        // The leading = keeps a slider value apart from a button's step: the slider at -10 sends
        // "=-10", while Slower sends "-10".
        if (!updating)
            run("PrompterSpeed", QStringLiteral("=%1").arg(n));
    });
    connect(fontSizeSpin, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int n) {
        if (!updating)
            run("PrompterFontSize", QString::number(n));
    });
    for (QCheckBox* box : {mirrorHCheck, mirrorVCheck})
        connect(box, &QCheckBox::toggled, this, [this] {
            if (!updating)
                sendMirror();
        });
    connect(countdownSpin, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int n) {
        // The countdown is edited directly in the parameters instead of through run, so this
        // handler needs its own test for an empty key.
        if (updating || inputKey.empty())
            return;
        prompters_.editPrompter(inputKey, [n](PrompterParams& p) { p.countdown = n; }, true);
    });
    connect(settings, &QPushButton::clicked, this, [this] {
        if (!inputKey.empty())
            openInputSettings(inputKey, kTitle);
    });
    connect(sectionList, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { run("PrompterGoToSection", QString::number(sectionList->row(item) + 1)); });
    connect(displayButton, &QPushButton::clicked, this, [this] {
        // The button is a toggle. Closing comes first and needs no input, while opening does; with
        // neither possible the handler leaves without touching the button.
        if (prompterDisplayOpen())
            closePrompterDisplay();
        else if (!inputKey.empty())
            showPrompterDisplay(engine_, inputKey, screenCombo->currentIndex(), displayMirrorCheck->isChecked());
        else
            return;
        updateDisplayButton();
    });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(commitTimer, &QTimer::timeout, this, [this] { commitScript(); });
    connect(refreshTimer, &QTimer::timeout, this, [this] { refreshStatus(); });
    // Changes made elsewhere arrive here as well as the window's own edits. With this as the
    // context object, the connection ends when the window is destroyed.
    connect(&store(), &Store::changed, this, [this] { reload(); });
    refreshTimer->start();
    // This has to come last, because it runs reload, which touches the widgets created above. An
    // empty key is fine here and leads to the state without an input.
    setInput(findInputByType(store(), kTeleprompterType));
}

PrompterController::~PrompterController() = default;

Btn* PrompterController::button(const QString& text, const QString& tip)
{
    auto* b = new Btn(text, tip);
    b->setMinimumHeight(26);
    return b;
}

// The immediate refresh lets the play button and speed follow a click at once, rather than up to
// 100 ms later on the next timer tick.
void PrompterController::run(const char* function, const QString& value)
{
    if (inputKey.empty())
        return;
    runPrompterFunction(engine_, function, inputKey, value.toStdString());
    refreshStatus();
}

// A key that is unknown or belongs to another input type is ignored and the current selection
// stays. An empty key is accepted, and reload then falls back to the first Teleprompter input if
// there is one.
void PrompterController::setInput(const std::string& key)
{
    if (!key.empty()) {
        const InputState* input = store().inputByKey(key);
        if (!input || input->type != kTeleprompterType)
            return;
    }
    inputKey = key;
    view->setView(key.empty() ? ViewKind{} : ViewKind::ofInput(key));
    syncedText.clear();
    reload();
}

// Brings the whole window in line with the store: the list of inputs, the selection, the editor,
// the options and the sections. It runs on every store change, so the steps below avoid disturbing
// what the operator is doing at that moment.
void PrompterController::reload()
{
    const auto inputs = inputsOfType(store(), kTeleprompterType);
    inputCombo->blockSignals(true);
    inputCombo->clear();
    for (const auto& [key, label] : inputs)
        inputCombo->addItem(label, QString::fromStdString(key));
    const InputState* current = inputKey.empty() ? nullptr : store().inputByKey(inputKey);
    // The selected input may have been removed since the last call. The first remaining
    // Teleprompter input then takes its place, or none, which leaves the key empty and the view on
    // its default.
    if (!current || current->type != kTeleprompterType) {
        inputKey = inputs.empty() ? std::string() : inputs.front().first;
        view->setView(inputKey.empty() ? ViewKind{} : ViewKind::ofInput(inputKey));
        syncedText.clear();
    }
    const int row = inputCombo->findData(QString::fromStdString(inputKey), Qt::UserRole, Qt::MatchExactly);
    inputCombo->setCurrentIndex(row >= 0 ? row : 0);
    inputCombo->blockSignals(false);

    const bool any = !inputKey.empty();
    for (QPushButton* b : findChildren<QPushButton*>())
        if (b->text() != QStringLiteral("Close") && b->text() != QStringLiteral("Add Teleprompter"))
            b->setEnabled(any);
    editor->setEnabled(any);
    // Everything after this reads parameters or a layout by key, so it must not be reached with an
    // empty one.
    if (!any) {
        statusLabel->setText(
            QStringLiteral("No Teleprompter input — click Add Teleprompter or Add Input ▸ Teleprompter."));
        return;
    }

    const PrompterParams params = prompters_.paramsFor(inputKey);
    updating = true;
    // An editor that has the focus is left alone, so that a store change cannot replace the text
    // under the operator's cursor.
    if (!editor->hasFocus() && params.text != syncedText) {
        const QString text = QString::fromStdString(params.text);
        // setPlainText resets the cursor and the undo history, so it is avoided when the editor
        // already shows this text.
        if (editor->toPlainText() != text) {
            QTextCursor cursor = editor->textCursor();
            const int at = cursor.position();
            editor->setPlainText(text);
            cursor = editor->textCursor();
            // Puts the cursor back where it was, or at the end of a shorter text. characterCount
            // includes the final paragraph separator: for 120 characters it gives 121, so an old
            // position of 500 becomes 120.
            cursor.setPosition(std::min(at, static_cast<int>(editor->document()->characterCount() - 1)));
            editor->setTextCursor(cursor);
        }
    }
    syncedText = params.text;
    // A spin box with the focus may hold a half-typed number, which setting the value would wipe
    // out.
    if (!fontSizeSpin->hasFocus())
        fontSizeSpin->setValue(static_cast<int>(std::round(params.size)));
    if (!countdownSpin->hasFocus())
        countdownSpin->setValue(params.countdown);
    // Setting the boxes one after the other is one reason for the updating flag. With both boxes
    // off and both mirrors stored, the first call would otherwise send "Horizontal" before the
    // second box was set.
    mirrorHCheck->setChecked(params.mirrorH);
    mirrorVCheck->setChecked(params.mirrorV);
    // Cleared before refreshStatus runs below, which sets and clears the same flag itself; the two
    // uses do not nest.
    updating = false;
    fileLabel->setText(params.file.empty() ? QString() : QFileInfo(QString::fromStdString(params.file)).fileName());

    const std::vector<QString>& names = prompters_.layoutFor(inputKey)->sectionNames;
    // Rebuilding drops the list's current row and scroll position, so it is done when the names
    // differ and not on every store change.
    if (names != sectionTitles) {
        sectionTitles = names;
        sectionList->clear();
        for (std::size_t i = 0; i < names.size(); ++i)
            sectionList->addItem(QStringLiteral("%1.  %2").arg(i + 1).arg(names[i]));
    }
    updateDisplayButton();
    refreshStatus();
}

void PrompterController::refreshStatus()
{
    // The timer also ticks while the window is hidden, when the work would be wasted. The lookup
    // covers an input that has gone from the store while its key is still selected.
    if (inputKey.empty() || !isVisible() || !store().inputByKey(inputKey))
        return;
    const PrompterReadout now = prompterReadout(prompters_, inputKey);
    playButton->setText(now.playText);
    playButton->setLive(now.playing);
    updating = true;
    // While the operator drags the handle, the slider is not pulled back to the current speed. A
    // speed beyond the range, such as 350, shows as 300 here and as 350 in the label, and the flag
    // keeps the limited value from being sent back.
    if (!speedSlider->isSliderDown())
        speedSlider->setValue(now.speed);
    updating = false;
    speedLabel->setText(QStringLiteral("%1 lines/min").arg(now.speed));
    // Follows the script without causing a jump, because the jump is wired to itemClicked, which
    // setCurrentRow does not emit. A section of -1 leaves no row current.
    if (sectionList->currentRow() != now.section)
        sectionList->setCurrentRow(now.section);
    progressBar->setValue(now.progress);
    statusLabel->setText(now.status);
}

void PrompterController::updateDisplayButton()
{
    const bool open = prompterDisplayOpen();
    displayButton->setText(open ? QStringLiteral("Close Display") : QStringLiteral("Show on Display"));
    displayButton->setLive(open);
}

void PrompterController::sendMirror()
{
    // Both boxes share this method because one function call carries the two states together: H on
    // with V off sends "Horizontal", and switching V on as well sends "Both".
    const bool h = mirrorHCheck->isChecked();
    const bool v = mirrorVCheck->isChecked();
    run("PrompterMirror", h && v ? QStringLiteral("Both")
                          : h    ? QStringLiteral("Horizontal")
                          : v    ? QStringLiteral("Vertical")
                                 : QStringLiteral("None"));
}

void PrompterController::addTeleprompter()
{
    InputSource source;
    // The parameters are filled in before the input is added, so it enters the list with a
    // complete set of prompter settings.
    source.params = JsonValue(prompterParamsJson(newPrompterParams()));
    const InputState& input = engine_.inputList().addInput(std::string(kTeleprompterType), source, "Teleprompter");
    setInput(std::string(input.key));
}

void PrompterController::loadScript()
{
    if (inputKey.empty())
        return;
    // The dialog starts from the file recorded for this script. Cancelling gives an empty path,
    // and then nothing is loaded.
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("Load Script"), QString::fromStdString(prompters_.paramsFor(inputKey).file),
        QStringLiteral("Scripts (*.txt *.md *.markdown);;All Files (*)"));
    if (!path.isEmpty())
        run("PrompterLoad", path);
}

void PrompterController::saveScriptAs()
{
    if (inputKey.empty())
        return;
    const PrompterParams params = prompters_.paramsFor(inputKey);
    const QString path = askSaveFileName(
        this, QStringLiteral("Save Script As"),
        params.file.empty() ? QStringLiteral("Script.txt") : QString::fromStdString(params.file),
        QStringLiteral("Text (*.txt);;Markdown (*.md)"));
    if (path.isEmpty())
        return;
    // On failure the operator is told and the recorded file name stays as it was.
    if (!writeScriptFile(path, params.text)) {
        showWarning(QStringLiteral("Unable to write ") + path, QStringLiteral("Kavren"));
        return;
    }
    // Recording the path after a successful write makes the file label and the next Load or Save
    // dialog point to the file just written.
    prompters_.editPrompter(inputKey, [file = path.toStdString()](PrompterParams& p) { p.file = file; }, true);
}

void PrompterController::commitScript()
{
    // The timer fires some time after the last edit, and the input may have been removed in
    // between.
    if (inputKey.empty() || !store().inputByKey(inputKey))
        return;
    const std::string text = editor->toPlainText().toStdString();
    // Text typed and then undone within the delay ends up equal to the stored script, and is not
    // stored as a new edit.
    if (text == prompters_.paramsFor(inputKey).text)
        return;
    prompters_.editPrompter(inputKey, [&text](PrompterParams& p) { p.text = text; }, true);
}

bool PrompterController::eventFilter(QObject* watched, QEvent* event)
{
    // Esc in the editor moves the focus to the window and is consumed here, so it does not also
    // reach keyPressEvent, where Esc closes the window. It therefore takes a second press to
    // close.
    if (watched == editor && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        setFocus(Qt::OtherFocusReason);
        return true;
    }
    return Window::eventFilter(watched, event);
}

void PrompterController::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    // Keys the prompter does not use go on to the base class, so the window's general key handling
    // still works.
    if (handlePrompterKey(engine_, inputKey, *event)) {
        event->accept();
        return;
    }
    Window::keyPressEvent(event);
}

}  // namespace

// Computes all the texts and numbers of the transport area without touching a widget, which leaves
// refreshStatus to copy them into place.
PrompterReadout prompterReadout(Prompters& prompters, const std::string& inputKey)
{
    const PrompterParams params = prompters.paramsFor(inputKey);
    // The record is brought in line with the current parameters before now() samples it, so that
    // the readout does not mix new settings with an old state.
    prompters.syncPromptRt(inputKey, params);
    const auto layout = prompterLayout(params, gen::defaultSize(prompters.store()));
    const int maxLine = layout->maxLine;
    const PromptNow now = prompters.now(inputKey);
    PrompterReadout out;
    out.playing = now.playing;
    // Tested before the playing flag, because the record already counts as playing during the
    // countdown. Rounding up turns 2100 ms into "Starting 3" and keeps the button from showing 0
    // while time is left.
    if (now.countdownMs > 0)
        out.playText = QStringLiteral("Starting %1").arg(static_cast<int>(std::ceil(now.countdownMs / 1000)));
    else
        out.playText = now.playing ? QStringLiteral("Pause") : QStringLiteral("Play");
    out.speed = static_cast<int>(std::round(now.speed));
    // The last section that has started wins, with half a line of tolerance. With starts at 0, 12
    // and 30 and a position of 11.6, the test 12 <= 12.1 already selects the second section, index
    // 1.
    for (std::size_t i = 0; i < layout->sectionStarts.size(); ++i)
        if (layout->sectionStarts[i] <= now.pos + 0.5)
            out.section = static_cast<int>(i);
    out.progress = static_cast<int>(std::round(now.pos / std::max(maxLine, 1) * 1000));
    // Before the first section, or in a script without headings, the name stays empty and the list
    // is not indexed.
    const QString name = out.section >= 0 && static_cast<std::size_t>(out.section) < layout->sectionNames.size()
                             ? layout->sectionNames[static_cast<std::size_t>(out.section)]
                             : QString();
    out.status = prompterStatusLine(now.pos, maxLine, name, now.speed);
    return out;
}

// QSaveFile writes to a temporary file that replaces the target in commit, so a failed or short
// write leaves an existing script untouched. Text mode turns line ends into the platform's own.
// The result is true once commit has succeeded.
bool writeScriptFile(const QString& path, const std::string& text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    const qint64 size = static_cast<qint64>(text.size());
    if (file.write(text.data(), size) != size) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// The creating function passes both references on to the window, which keeps them for its
// lifetime.
void openPrompterController(Engine& engine, Prompters& prompters, const std::string& inputKey)
{
    openController(windowSlot(), [&] { return new PrompterController(engine, prompters); }, inputKey);
}

}  // namespace kvn::presenter
