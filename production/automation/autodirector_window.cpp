// The Auto Director window. Its controls write into the director's live
// configuration and save at once; the rows grid is rebuilt only when the
// configuration was reloaded or the inputs changed, so the window's own
// edits never rebuild it under the user's hands.
#include "production/automation/autodirector_window.h"

#include "app/module_registry.h"
#include "model/store.h"
#include "production/automation/autodirector.h"
#include "production/automation/automation.h"
#include "production/automation/automation_widgets.h"
#include "ui/kit/buttons.h"
#include "ui/windows/message_boxes.h"
#include "ui/windows/window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace kvn::automation {

namespace {

// Shows the director's configuration and live levels and lets the user edit both the rows and the
// settings. Data takes two paths: control signals change the configuration through Parts and save
// it, while a 50 ms timer polls the director and repaints levels, lamps and captions. When the
// store changes, the director syncs first, and the rows and controls are refilled only if the
// inputs or the configuration revision differ from those last seen. Row handlers hold a row's
// index, so adding or removing a row rebuilds the whole grid. Both the widgets and the AdWindow
// object belong to the Qt window and go with it.
constexpr ModeChoice kAdModes[] = {
    {"Cut", "Cut"},
    {"Fade", "Fade"},
    {"Merge", "Merge"},
    {"Transition1", "Transition 1"},
    {"Transition2", "Transition 2"},
    {"Transition3", "Transition 3"},
    {"Transition4", "Transition 4"},
};

constexpr int kAdColumns = 11;
const QString kAdGrey = QStringLiteral("#3A424C");
// The id selector keeps these styles off the other widgets. All three backgrounds have a one pixel
// border, transparent in the plain one, so a row does not shift when its state changes.
const QString kBgOnAir = QStringLiteral("#adRowBg{background:#3A1414;border:1px solid #D01818;}");
const QString kBgSpeaking = QStringLiteral("#adRowBg{background:#132A13;border:1px solid #1F4F1F;}");
const QString kBgPlain = QStringLiteral("#adRowBg{background:transparent;border:1px solid transparent;}");

// The QPointer becomes null by itself when the window is destroyed, which lets the next open build
// a new one.
QPointer<Window>& adWindowPointer()
{
    static QPointer<Window> window;
    return window;
}

QDoubleSpinBox* adSpin(QWidget* parent, double lo, double hi, double step, int decimals, const char* suffix, int width)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setRange(lo, hi);
    box->setSingleStep(step);
    box->setDecimals(decimals);
    box->setSuffix(QString::fromUtf8(suffix));
    box->setFixedWidth(width);
    return box;
}

QGridLayout* adGroupGrid(QGroupBox* group)
{
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(10, 14, 10, 8);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(5);
    return grid;
}

// A box that has the keyboard focus is left alone, so a refresh cannot overwrite a number while it
// is being typed. It may show an older value until a refresh finds it without focus.
void adSetSpin(QDoubleSpinBox* box, double value)
{
    if (!box->hasFocus())
        box->setValue(value);
}

}  // namespace

// The table has static storage, so the returned span stays valid for the whole run.
std::span<const ModeChoice> modeChoices()
{
    return kAdModes;
}

// The widgets of one grid row. The pointers do not own anything: the rows box is the parent, and
// rebuildRows drops this record when it discards the widgets.
struct AdRowWidgets {
    QFrame* background = nullptr;
    QCheckBox* enabled = nullptr;
    QComboBox* mic = nullptr;
    QComboBox* camera = nullptr;
    QDoubleSpinBox* threshold = nullptr;
    QSpinBox* priority = nullptr;
    LevelBar* level = nullptr;
    QLabel* levelText = nullptr;
    Led* led = nullptr;
    QLabel* state = nullptr;
};

// The window's working state. The widget pointers are borrowed from the Qt parent tree, and the
// director must outlive the window.
struct AdWindow::Parts {
    AutoDirector& director;
    QLabel* outputLine = nullptr;
    QLabel* targetLine = nullptr;
    QLabel* statusLine = nullptr;
    QWidget* rowsBox = nullptr;
    QGridLayout* rowsGrid = nullptr;
    QDoubleSpinBox* minShot = nullptr;
    QDoubleSpinBox* speech = nullptr;
    QDoubleSpinBox* release = nullptr;
    QDoubleSpinBox* hysteresis = nullptr;
    QComboBox* wide = nullptr;
    QCheckBox* wideOnMultiple = nullptr;
    QCheckBox* wideAfterSilence = nullptr;
    QDoubleSpinBox* silence = nullptr;
    QComboBox* mode = nullptr;
    QDoubleSpinBox* duration = nullptr;
    QCheckBox* holdTransition = nullptr;
    QCheckBox* manualOverride = nullptr;
    std::vector<AdRowWidgets> rows;
    // The inputs and the configuration revision that the grid was last built from. The store
    // handler compares both to decide whether a rebuild is due.
    std::string seenSignature;
    int seenRevision = -1;
    // The grid row that takes the spare height, or -1 before the first build.
    int stretchRow = -1;

    // Applies a change to the live configuration and saves it.
    void edit(const std::function<void(AdConfig&)>& change)
    {
        change(director.config);
        director.save();
    }
    // The same for row `index`, when the configuration still has it.
    void editRow(std::size_t index, const std::function<void(AdRow&)>& change)
    {
        // Row handlers carry a fixed index, which can lie past the end once the configuration has
        // become shorter.
        if (index >= director.config.rows.size())
            return;
        change(director.config.rows[index]);
        director.save();
    }
};

AdWindow::AdWindow(Window* window, AutoDirector& director)
    : QObject(window), parts_(std::make_unique<Parts>(Parts{director}))
{
    Parts& p = *parts_;
    // The count changes before updateTimer is called, here and on destruction, so that the timer
    // decision sees the new number of windows.
    ++director.openWindows;
    director.updateTimer();
    // The handler uses the director and nothing of the window, because destroyed is emitted when
    // the window is already being torn down. With the director as context, the connection also
    // ends if the director goes first.
    QObject::connect(window, &QObject::destroyed, &director, [&director] {
        --director.openWindows;
        director.updateTimer();
    });
    window->setSizeGripEnabled(true);
    QWidget* body = window->body;

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(makeOnOffButton(
        QStringLiteral("Auto Director"), [&director] { return director.config.active; },
        [&director] { director.setActive(!director.config.active); }, body, QStringLiteral("ad.toggle")));
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    p.outputLine = new QLabel(body);
    p.outputLine->setStyleSheet(QStringLiteral("font-size:13px;font-weight:600;color:#fff;"));
    p.targetLine = new QLabel(body);
    p.targetLine->setStyleSheet(QStringLiteral("color:#AEB4BA;"));
    p.statusLine = new QLabel(body);
    p.statusLine->setStyleSheet(QStringLiteral("color:#AEB4BA;"));
    lines->addWidget(p.outputLine);
    lines->addWidget(p.targetLine);
    lines->addWidget(p.statusLine);
    header->addLayout(lines, 1);
    window->bodyLayout->addLayout(header);

    auto* help = new QLabel(QStringLiteral("Map each microphone to the camera that shows that person. Thresholds are "
                                           "pre-fader peak levels (dBFS); the yellow line marks the threshold."),
                            body);
    help->setWordWrap(true);
    help->setStyleSheet(QStringLiteral("color:#AEB4BA;"));
    window->bodyLayout->addWidget(help);

    auto* scroll = new QScrollArea(body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:#14181C;border:1px solid #3E4854;}"));
    // Created without a parent because setWidget below takes ownership. The layout is installed
    // before that call, as QScrollArea needs it for the content to show.
    p.rowsBox = new QWidget;
    p.rowsBox->setObjectName(QStringLiteral("adRows"));
    p.rowsBox->setStyleSheet(QStringLiteral("#adRows{background:#14181C;}"));
    p.rowsGrid = new QGridLayout(p.rowsBox);
    p.rowsGrid->setContentsMargins(6, 4, 6, 4);
    p.rowsGrid->setHorizontalSpacing(8);
    p.rowsGrid->setVerticalSpacing(3);
    scroll->setWidget(p.rowsBox);
    window->bodyLayout->addWidget(scroll, 1);

    auto* rowButtons = new QHBoxLayout;
    rowButtons->setSpacing(6);
    auto* addRow = new Btn(QStringLiteral("Add Row"), QStringLiteral("Add a microphone \u2192 camera row"), body);
    addRow->setObjectName(QStringLiteral("ad.addRow"));
    auto* removeLast = new Btn(QStringLiteral("Remove Last Row"), QString(), body);
    removeLast->setObjectName(QStringLiteral("ad.removeLastRow"));
    rowButtons->addWidget(addRow);
    rowButtons->addWidget(removeLast);
    rowButtons->addStretch();
    window->bodyLayout->addLayout(rowButtons);

    auto* settings = new QHBoxLayout;
    settings->setSpacing(10);
    auto* timing = new QGroupBox(QStringLiteral("Timing"), body);
    QGridLayout* tg = adGroupGrid(timing);
    p.minShot = adSpin(timing, 0, 120, 0.5, 1, " s", 86);
    p.minShot->setObjectName(QStringLiteral("ad.minShot"));
    p.minShot->setToolTip(QStringLiteral("A camera stays on air at least this long before Auto Director switches again"));
    p.speech = adSpin(timing, 0, 5000, 50, 0, " ms", 86);
    p.speech->setObjectName(QStringLiteral("ad.speech"));
    p.speech->setToolTip(
        QStringLiteral("A microphone must stay above its threshold this long before it counts as speech"));
    // The range limits only what is shown and typed. A stored 20 ms appears as 50 ms, and the
    // configuration keeps 20 until the user changes the box, since refreshControls blocks the
    // signals.
    p.release = adSpin(timing, 50, 10000, 50, 0, " ms", 86);
    p.release->setToolTip(
        QStringLiteral("Speech ends when the level stays below threshold minus hysteresis for this long"));
    p.hysteresis = adSpin(timing, 0, 30, 1, 1, " dB", 86);
    const std::pair<const char*, QDoubleSpinBox*> timingRows[] = {{"Minimum shot", p.minShot},
                                                                 {"Speech must last", p.speech},
                                                                 {"Speech ends after", p.release},
                                                                 {"Hysteresis", p.hysteresis}};
    for (int r = 0; r < 4; ++r) {
        tg->addWidget(new QLabel(QString::fromUtf8(timingRows[r].first), timing), r, 0);
        tg->addWidget(timingRows[r].second, r, 1);
    }

    auto* wideGroup = new QGroupBox(QStringLiteral("Wide Shot"), body);
    QGridLayout* wg = adGroupGrid(wideGroup);
    p.wide = new QComboBox(wideGroup);
    p.wide->setObjectName(QStringLiteral("ad.wide"));
    p.wide->setMinimumWidth(170);
    p.wideOnMultiple = new QCheckBox(QStringLiteral("When 2 or more people talk at once"), wideGroup);
    p.wideAfterSilence = new QCheckBox(QStringLiteral("When nobody talked for"), wideGroup);
    // The minimum of 0.5 s keeps the box from ever writing 0, which in the configuration means
    // that silence never brings the wide shot.
    p.silence = adSpin(wideGroup, 0.5, 600, 0.5, 1, " s", 86);
    wg->addWidget(new QLabel(QStringLiteral("Input"), wideGroup), 0, 0);
    wg->addWidget(p.wide, 0, 1, 1, 2);
    wg->addWidget(p.wideOnMultiple, 1, 0, 1, 3);
    wg->addWidget(p.wideAfterSilence, 2, 0, 1, 2);
    wg->addWidget(p.silence, 2, 2);
    wg->setRowStretch(3, 1);

    auto* switching = new QGroupBox(QStringLiteral("Switching"), body);
    QGridLayout* sg = adGroupGrid(switching);
    p.mode = new QComboBox(switching);
    p.mode->setObjectName(QStringLiteral("ad.mode"));
    // The stored mode name travels as item data beside the visible text. refreshControls searches
    // that data to select the current mode.
    for (const ModeChoice& choice : modeChoices())
        p.mode->addItem(QString::fromUtf8(choice.text), QString::fromUtf8(choice.mode));
    p.duration = adSpin(switching, 0, 10000, 100, 0, " ms", 86);
    p.holdTransition = new QCheckBox(QStringLiteral("Hold while a transition runs"), switching);
    p.manualOverride =
        new QCheckBox(QStringLiteral("Manual override (stay on inputs Auto Director does not manage)"), switching);
    p.manualOverride->setToolTip(QStringLiteral("While the Output shows an input that is neither a row camera nor the "
                                                "wide shot (graphics, video), Auto Director waits"));
    sg->addWidget(new QLabel(QStringLiteral("Switch with"), switching), 0, 0);
    sg->addWidget(p.mode, 0, 1);
    sg->addWidget(new QLabel(QStringLiteral("Duration"), switching), 0, 2);
    sg->addWidget(p.duration, 0, 3);
    sg->addWidget(p.holdTransition, 1, 0, 1, 4);
    sg->addWidget(p.manualOverride, 2, 0, 1, 4);
    sg->setRowStretch(3, 1);

    settings->addWidget(timing);
    settings->addWidget(wideGroup);
    settings->addWidget(switching, 1);
    window->bodyLayout->addLayout(settings);

    QPushButton* close = window->addButton(QStringLiteral("Close"), true, false);
    QObject::connect(close, &QPushButton::clicked, window, &QWidget::close);

    // The handlers below capture this raw pointer. Parts is owned by this object, which is also
    // the context of the connections, so they end together with it.
    Parts* parts = parts_.get();
    QObject::connect(addRow, &QPushButton::clicked, this, [this, parts] {
        AdConfig& config = parts->director.config;
        AdRow row;
        // A new row starts from the last row's threshold: after a row at -32 dB it gets -32, and
        // the very first row gets -40.
        row.threshold = config.rows.empty() ? -40.0 : config.rows.back().threshold;
        config.rows.push_back(row);
        // Keeps one state for each row. The added state starts silent at -120 dB, and the other
        // rows keep their smoothed levels and speech timers.
        parts->director.rowStates.resize(config.rows.size());
        parts->director.save();
        rebuildRows();
    });
    // With no rows the index is -1, which removeRow ignores.
    QObject::connect(removeLast, &QPushButton::clicked, this,
                     [this, parts] { removeRow(int(parts->director.config.rows.size()) - 1); });
    // One helper ties a spin box to a configuration field through a member pointer. valueChanged
    // also fires while a number is being typed, so intermediate values are applied and saved too.
    const auto onSpin = [this, parts](QDoubleSpinBox* box, double AdConfig::*field) {
        QObject::connect(box, &QDoubleSpinBox::valueChanged, this,
                         [parts, field](double v) { parts->edit([&](AdConfig& c) { c.*field = v; }); });
    };
    onSpin(p.minShot, &AdConfig::minShot);
    onSpin(p.speech, &AdConfig::speechMs);
    onSpin(p.release, &AdConfig::releaseMs);
    onSpin(p.hysteresis, &AdConfig::hysteresis);
    onSpin(p.duration, &AdConfig::duration);
    // activated fires only when the user picks an entry, so refilling the list from code does not
    // write to the configuration.
    QObject::connect(p.wide, &QComboBox::activated, this, [parts](int) {
        const std::string key = comboValue(parts->wide);
        parts->edit([&](AdConfig& c) { c.wide = key; });
    });
    // toggled also fires when code calls setChecked, which is why refreshControls has to block
    // these boxes.
    const auto onCheck = [this, parts](QCheckBox* box, bool AdConfig::*field) {
        QObject::connect(box, &QCheckBox::toggled, this,
                         [parts, field](bool on) { parts->edit([&](AdConfig& c) { c.*field = on; }); });
    };
    onCheck(p.wideOnMultiple, &AdConfig::wideOnMultiple);
    onCheck(p.holdTransition, &AdConfig::holdTransition);
    onCheck(p.manualOverride, &AdConfig::manualOverride);
    QObject::connect(p.wideAfterSilence, &QCheckBox::toggled, this, [parts](bool on) {
        parts->silence->setEnabled(on);
        // Ticking and unticking share one field with the time. With 15 s in the box, unticking
        // stores 0 and ticking again stores 15, unless a refresh in between has put the box back
        // to 10.
        const double seconds = on ? parts->silence->value() : 0.0;
        parts->edit([&](AdConfig& c) { c.wideAfterSilence = seconds; });
    });
    QObject::connect(p.silence, &QDoubleSpinBox::valueChanged, this, [parts](double v) {
        // While the option is off the field must stay 0, so a change of the number alone may not
        // store it.
        if (parts->wideAfterSilence->isChecked())
            parts->edit([&](AdConfig& c) { c.wideAfterSilence = v; });
    });
    QObject::connect(p.mode, &QComboBox::activated, this, [this, parts](int) {
        const std::string mode = comboValue(parts->mode);
        parts->edit([&](AdConfig& c) { c.mode = mode; });
        updateDurationEnabled();
    });
    QObject::connect(&director.store(), &Store::changed, this, [this, parts] {
        // The sync must come before the comparison, because it is what brings the configuration
        // and its revision up to date with the store.
        parts->director.syncFromProduction();
        if (inputsSignature(parts->director.store()) != parts->seenSignature
            || parts->director.configRevision != parts->seenRevision) {
            // rebuildRows records the new signature and revision, so the next store change does
            // not rebuild again without cause.
            rebuildRows();
            refreshControls();
        }
    });
    auto* timer = new QTimer(this);
    // Twenty refreshes a second. The timer is a child of this object and stops with it.
    timer->setInterval(50);
    QObject::connect(timer, &QTimer::timeout, this, [this] { refreshStatus(); });
    timer->start();
    // The first fill uses the same paths as a later reload. Neither call saves anything, since row
    // values are set before their handlers are connected and the other controls are blocked.
    rebuildRows();
    refreshControls();
    refreshStatus();
}

// Defined here because the unique_ptr needs the complete Parts type to delete it.
AdWindow::~AdWindow() = default;

void AdWindow::refreshControls()
{
    Parts& p = *parts_;
    const AdConfig& c = p.director.config;
    // Setting values from code would otherwise run the edit handlers and save, even writing back
    // values clamped to a box's range. The blockers last until the function returns.
    const QSignalBlocker b1(p.minShot), b2(p.speech), b3(p.release), b4(p.hysteresis), b5(p.wide),
        b6(p.wideOnMultiple), b7(p.wideAfterSilence), b8(p.silence), b9(p.mode), b10(p.duration),
        b11(p.holdTransition), b12(p.manualOverride);
    adSetSpin(p.minShot, c.minShot);
    adSetSpin(p.speech, c.speechMs);
    adSetSpin(p.release, c.releaseMs);
    adSetSpin(p.hysteresis, c.hysteresis);
    adSetSpin(p.duration, c.duration);
    fillInputCombo(p.director.store(), p.wide, c.wide, QStringLiteral("None"));
    p.wideOnMultiple->setChecked(c.wideOnMultiple);
    const bool silence = c.wideAfterSilence > 0;
    p.wideAfterSilence->setChecked(silence);
    // When the option is off the stored time is 0, so the box offers 10 s as a starting value.
    adSetSpin(p.silence, silence ? c.wideAfterSilence : 10.0);
    // Set by hand because the toggled handler that normally does this is blocked here.
    p.silence->setEnabled(silence);
    // A mode that is not in the table, such as another effect name, is shown as the first entry,
    // Cut. The configuration keeps its own value until the user picks an entry.
    const int mode = p.mode->findData(QString::fromStdString(c.mode), Qt::UserRole,
                                      Qt::MatchExactly | Qt::MatchCaseSensitive);
    p.mode->setCurrentIndex(mode < 0 ? 0 : mode);
    p.holdTransition->setChecked(c.holdTransition);
    p.manualOverride->setChecked(c.manualOverride);
    updateDurationEnabled();
}

void AdWindow::updateDurationEnabled()
{
    // Reads the combo box and not the configuration, so it must run after the selection has been
    // set. Only the two listed effect modes, Fade and Merge, use the duration.
    const std::string mode = comboValue(parts_->mode);
    parts_->duration->setEnabled(mode == "Fade" || mode == "Merge");
}

void AdWindow::removeRow(int index)
{
    AutoDirector& director = parts_->director;
    if (index < 0 || std::size_t(index) >= director.config.rows.size())
        return;
    // The row and its state are erased at the same index, so the rows after it keep their own
    // levels: removing row 1 of three moves both the settings and the state of row 2 to index 1.
    director.config.rows.erase(director.config.rows.begin() + index);
    if (std::size_t(index) < director.rowStates.size())
        director.rowStates.erase(director.rowStates.begin() + index);
    director.save();
    // Needed even for the last row: the handlers of the remaining rows carry indexes that are
    // valid only for the grid they were built with.
    rebuildRows();
}

void AdWindow::rebuildRows()
{
    Parts& p = *parts_;
    const Store& store = p.director.store();
    p.seenSignature = inputsSignature(store);
    p.seenRevision = p.director.configRevision;
    // takeAt hands over the layout item but leaves its widget alive in the box, so both have to be
    // disposed of here.
    while (QLayoutItem* item = p.rowsGrid->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // deleteLater acts only when control returns to the event loop. Hiding at once keeps
            // the old widgets from showing through the new grid.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // Drops the pointers to the discarded widgets, so that refreshStatus cannot reach them.
    p.rows.clear();
    // QGridLayout keeps a row's stretch after its items are gone. Three rows put it on grid row 5,
    // and with five rows that line would hold a real row and grow.
    if (p.stretchRow >= 0)
        p.rowsGrid->setRowStretch(p.stretchRow, 0);

    QWidget* box = p.rowsBox;
    const char* headers[kAdColumns] = {"On", "Microphone", "", "Camera", "Threshold", "Priority", "Level", "", "", "", ""};
    for (int c = 0; c < kAdColumns; ++c) {
        auto* label = new QLabel(QString::fromUtf8(headers[c]), box);
        label->setStyleSheet(QStringLiteral("color:#8A949E;font-size:10px;"));
        p.rowsGrid->addWidget(label, 0, c);
    }
    const std::vector<AdRow>& rows = p.director.config.rows;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const AdRow& row = rows[i];
        // Grid row 0 holds the headings, so configuration row 0 sits on grid row 1.
        const int r = int(i) + 1;
        AdRowWidgets w;
        w.background = new QFrame(box);
        w.background->setObjectName(QStringLiteral("adRowBg"));
        w.background->setStyleSheet(kBgPlain);
        // The background spans all columns beneath the cells. It is created before them, and later
        // siblings are stacked on top.
        p.rowsGrid->addWidget(w.background, r, 0, 1, kAdColumns);
        w.enabled = new QCheckBox(box);
        w.enabled->setChecked(row.enabled);
        w.enabled->setToolTip(QStringLiteral("Row enabled"));
        w.mic = new QComboBox(box);
        w.mic->setFixedWidth(170);
        fillInputCombo(store, w.mic, row.mic, QStringLiteral("None"));
        auto* arrow = new QLabel(QStringLiteral("\u2192"), box);
        arrow->setStyleSheet(QStringLiteral("color:#8A949E;font-size:13px;"));
        w.camera = new QComboBox(box);
        w.camera->setFixedWidth(170);
        fillInputCombo(store, w.camera, row.camera, QStringLiteral("None"));
        w.threshold = adSpin(box, -90, 0, 1, 1, " dB", 80);
        w.threshold->setValue(row.threshold);
        w.priority = new QSpinBox(box);
        w.priority->setRange(0, 10);
        w.priority->setValue(row.priority);
        w.priority->setFixedWidth(48);
        w.priority->setToolTip(QStringLiteral("Higher priority wins when several people start talking"));
        w.level = new LevelBar(box);
        w.level->marker = row.threshold;
        w.level->setMinimumWidth(150);
        w.levelText = new QLabel(box);
        w.levelText->setFixedWidth(58);
        w.levelText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        w.levelText->setStyleSheet(
            QStringLiteral("color:#D8DADD;font-family:Menlo,Consolas,monospace;font-size:10px;"));
        w.led = new Led(box);
        w.led->setFixedSize(14, 14);
        w.state = new QLabel(box);
        w.state->setFixedWidth(64);
        w.state->setStyleSheet(QStringLiteral("font-weight:600;"));
        auto* remove = new Btn(QStringLiteral("\u00D7"), QStringLiteral("Remove this row"), box);
        remove->setFixedSize(22, 20);
        // The number is the row's index at build time and is what the registered click hooks refer
        // to.
        remove->setObjectName(QStringLiteral("ad.removeRow%1").arg(i));
        QWidget* cells[kAdColumns] = {w.enabled,  w.mic,       arrow, w.camera, w.threshold, w.priority,
                                    w.level,    w.levelText, w.led, w.state,  remove};
        for (int c = 0; c < kAdColumns; ++c)
            p.rowsGrid->addWidget(cells[c], r, c);

        Parts* parts = &p;
        // The index is captured by value and the values above are already set, so building a row
        // triggers no save.
        QObject::connect(w.enabled, &QCheckBox::toggled, this,
                         [parts, i](bool on) { parts->editRow(i, [&](AdRow& row) { row.enabled = on; }); });
        // The combo pointer is copied into the handler because w is a local that ends with this
        // loop pass.
        QObject::connect(w.mic, &QComboBox::activated, this, [parts, i, box = w.mic](int) {
            const std::string key = comboValue(box);
            parts->editRow(i, [&](AdRow& row) { row.mic = key; });
        });
        QObject::connect(w.camera, &QComboBox::activated, this, [parts, i, box = w.camera](int) {
            const std::string key = comboValue(box);
            parts->editRow(i, [&](AdRow& row) { row.camera = key; });
        });
        // The marker line on the level bar is moved here as well, since the window's own edits do
        // not rebuild the row.
        QObject::connect(w.threshold, &QDoubleSpinBox::valueChanged, this, [parts, i, bar = w.level](double v) {
            parts->editRow(i, [&](AdRow& row) { row.threshold = v; });
            bar->marker = v;
            bar->update();
        });
        QObject::connect(w.priority, &QSpinBox::valueChanged, this,
                         [parts, i](int v) { parts->editRow(i, [&](AdRow& row) { row.priority = v; }); });
        // After the click has been handled: the button goes with the rebuild.
        QObject::connect(remove, &QPushButton::clicked, this,
                         [this, i] { QTimer::singleShot(0, this, [this, i] { removeRow(int(i)); }); });
        p.rows.push_back(w);
    }
    if (rows.empty()) {
        auto* empty = new QLabel(QStringLiteral("No rows yet. Click Add Row and pick a microphone input and the "
                                                "camera that shows that person."),
                                 box);
        empty->setStyleSheet(QStringLiteral("color:#8A949E;padding:12px 0;"));
        p.rowsGrid->addWidget(empty, 1, 0, 1, kAdColumns);
    }
    // Column 6 holds the level bar, which takes the spare width.
    p.rowsGrid->setColumnStretch(6, 1);
    // Lies below the last used line, so rows stay packed at the top: three rows fill grid rows 1
    // to 3 and the stretch goes to 5. With no rows the hint is on row 1 and the stretch on 2.
    p.stretchRow = int(rows.size()) + 2;
    p.rowsGrid->setRowStretch(p.stretchRow, 1);
    // Fills the new labels and lamps now instead of leaving them blank until the next timer tick.
    refreshStatus();
}

void AdWindow::refreshStatus()
{
    Parts& p = *parts_;
    const AutoDirector& d = p.director;
    const Store& store = d.store();
    const int onAir = d.onAirRow();
    // Both bounds are checked because the configuration can change length before the grid has been
    // rebuilt to match.
    for (std::size_t i = 0; i < p.rows.size() && i < d.config.rows.size(); ++i) {
        const AdRow& row = d.config.rows[i];
        const AdRowState state = i < d.rowStates.size() ? d.rowStates[i] : AdRowState{};
        AdRowWidgets& w = p.rows[i];
        // This is the momentary level, while speaking is the director's timed decision. At a
        // threshold of -40, a level of -38 is above at once but may not count as speech yet; a
        // level of -43 is below it while speaking can still hold.
        const bool above = row.enabled && state.smoothed >= row.threshold;
        const bool bright = above || state.speaking;
        // Repaints only for a visible change. The comparison is with the last painted level, so a
        // slow drift still shows once it adds up to more than 0.05 dB.
        if (std::fabs(w.level->level - state.smoothed) > 0.05 || w.level->active != bright) {
            w.level->level = state.smoothed;
            w.level->active = bright;
            w.level->update();
        }
        setLabelText(w.levelText, dbText(state.smoothed, 1));
        // Grey is the resting colour. Green marks detected speech and amber a level that is over
        // the threshold but not yet speech; a disabled row stays grey.
        QString colour = kAdGrey;
        if (row.enabled && state.speaking)
            colour = QStringLiteral("#1DB51D");
        else if (row.enabled && above)
            colour = QStringLiteral("#E8A317");
        if (w.led->colour != QColor(colour)) {
            w.led->colour = QColor(colour);
            w.led->update();
        }
        const bool isOnAir = int(i) == onAir;
        QString text;
        // The first match wins, so a row on air says so even when it is disabled. A missing
        // microphone or camera is reported only when nothing above applies.
        if (isOnAir)
            text = QStringLiteral("ON AIR");
        else if (!row.enabled)
            text = QStringLiteral("Disabled");
        else if (state.speaking)
            text = QStringLiteral("Speaking");
        else if (above)
            text = QStringLiteral("\u2026");
        else if (inputExists(store, row.mic) && inputExists(store, row.camera))
            text = QStringLiteral("Silent");
        else
            text = QStringLiteral("Not set");
        // The text alone can stand for the colour too, because each caption has exactly one tint:
        // red for on air, green for speaking and grey for the rest.
        if (w.state->text() != text) {
            w.state->setText(text);
            const char* tint = isOnAir ? "#FF5A5A" : (row.enabled && state.speaking) ? "#3CD43C" : "#8A949E";
            w.state->setStyleSheet(QStringLiteral("font-weight:600;color:%1;").arg(QString::fromUtf8(tint)));
        }
        const QString& bg = isOnAir ? kBgOnAir : state.speaking ? kBgSpeaking : kBgPlain;
        // Setting a style sheet makes Qt restyle the widget, so it is done only when the
        // background really differs.
        if (w.background->styleSheet() != bg)
            w.background->setStyleSheet(bg);
    }

    const std::string current = d.currentOutput();
    QString output = QStringLiteral("Output: ")
                     + (current.empty() ? QStringLiteral("(nothing)") : inputLabel(store, current));
    // lastProgramChange starts at -1e12, and the test hides the shot time until a real change has
    // been recorded. A change 4200 ms ago reads as "shot 4.2 s".
    if (d.config.active && d.lastProgramChange > -1e11)
        output += QStringLiteral("  \u00B7  shot %1 s").arg((nowMs() - d.lastProgramChange) / 1000.0, 0, 'f', 1);
    output += QStringLiteral("  \u00B7  %1 switch%2")
                  .arg(d.switches)
                  .arg(d.switches == 1 ? QString() : QStringLiteral("es"));
    setLabelText(p.outputLine, output);
    // Both texts go in with one arg call, which substitutes them in a single pass, so a percent
    // sign in the reason or the input's title is not taken for a placeholder.
    setLabelText(p.targetLine, d.target.empty() ? QStringLiteral("Nobody talking")
                                           : QStringLiteral("%1  \u2192  %2").arg(d.reason, inputLabel(store, d.target)));
    QString status = QStringLiteral("Off \u2014 levels are monitored, nothing is switched");
    if (d.config.active)
        status = d.config.rows.empty() && !store.state.active ? QStringLiteral("Add rows to start") : d.status;
    setLabelText(p.statusLine, status);
}

void openAutoDirectorWindow()
{
    // At most one window exists at a time: a second request brings the open one to the front.
    if (Window* open = adWindowPointer()) {
        open->raise();
        open->activateWindow();
        return;
    }
    auto* window = new Window(QStringLiteral("Auto Director"), 1000, 560, mainWindow(), true);
    window->setObjectName(QStringLiteral("autoDirector"));
    // The result is not kept, because the window is the object's parent and deletes it.
    new AdWindow(window, AutoDirector::instance());
    adWindowPointer() = window;
    window->show();
}

void registerAutoDirectorWindow(DialogRegistry& dialogs)
{
    dialogs.add({"autoDirector", [] { openAutoDirectorWindow(); }});
    // These names must match the object names given to the buttons. Of the row buttons only those
    // of the first two rows are listed.
    registerClickHooks(dialogs, {QStringLiteral("ad.toggle"), QStringLiteral("ad.addRow"),
                                 QStringLiteral("ad.removeLastRow"), QStringLiteral("ad.removeRow0"),
                                 QStringLiteral("ad.removeRow1")});
}

}  // namespace kvn::automation
