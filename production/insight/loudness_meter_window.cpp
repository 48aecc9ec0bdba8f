// The Loudness Meter window: the live readings of the loudness service as
// value tiles, bars and a history plot, and the source, target, true-peak
// limit and display options. One modeless window that polls the service
// every 100 ms and keeps its settings in the loudness configuration. GUI
// thread.
#include "model/audio_bus_id.h"
#include "model/store.h"
#include "production/insight/loudness.h"
#include "production/insight/loudness_config.h"
#include "production/insight/loudness_levels.h"
#include "production/insight/loudness_service.h"
#include "production/insight/loudness_views.h"
#include "ui/kit/buttons.h"
#include "ui/windows/message_boxes.h"
#include "ui/windows/window.h"

#include <QComboBox>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <functional>
#include <memory>

namespace kvn::insight {

namespace {

const QColor kLight(0xE6, 0xE8, 0xEA);

// Becomes null by itself when the window is destroyed, so openLoudnessMeter can test it at any
// time.
QPointer<Window> openMeterWindow;

struct Tile {
    QFrame* frame = nullptr;
    QLabel* title = nullptr;
    QLabel* value = nullptr;
    QLabel* unit = nullptr;

    // Runs for every tile at each refresh, so it touches the label only when text or style
    // differs; setting a style sheet makes Qt work out the label's style again. The size is part
    // of the style and replaces the one makeTile gave.
    void setValue(const QString& text, const QColor& colour, int px) const
    {
        if (value->text() != text)
            value->setText(text);
        const QString style =
            QStringLiteral("color:%1;font-size:%2px;font-weight:700;background:transparent;border:none;")
                .arg(colour.name())
                .arg(px);
        if (value->styleSheet() != style)
            value->setStyleSheet(style);
    }
};

// The tile shows "–" until the first refresh. The frame's style rule names the object, so its
// border and background do not spread to the labels inside.
Tile makeTile(const QString& title, const QString& unit, int px, QWidget* parent)
{
    Tile t;
    t.frame = new QFrame(parent);
    t.frame->setObjectName(QStringLiteral("ldTile"));
    t.frame->setStyleSheet(QStringLiteral("#ldTile{background:#0A0F14;border:1px solid #2E3740;}"));
    auto* column = new QVBoxLayout(t.frame);
    column->setContentsMargins(10, 6, 10, 6);
    column->setSpacing(0);
    t.title = new QLabel(title, t.frame);
    t.title->setStyleSheet(QStringLiteral(
        "color:#8C949C;font-size:10px;font-weight:600;letter-spacing:1px;background:transparent;border:none;"));
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    t.value = new QLabel(QStringLiteral("\u2013"), t.frame);
    t.value->setObjectName(QStringLiteral("ldValue"));
    t.value->setStyleSheet(
        QStringLiteral("color:#E6E8EA;font-size:%1px;font-weight:700;background:transparent;border:none;").arg(px));
    t.unit = new QLabel(unit, t.frame);
    t.unit->setStyleSheet(QStringLiteral("color:#8C949C;font-size:12px;background:transparent;border:none;"));
    row->addWidget(t.value);
    row->addWidget(t.unit, 0, Qt::AlignBottom);
    row->addStretch(1);
    column->addWidget(t.title);
    column->addLayout(row);
    return t;
}

// Positions in MeterParts::tiles. refreshMeter finds its tiles by these names, while
// openLoudnessMeter fills the vector from kTiles, so both lists must keep the same order and
// length.
enum TileIndex { Integrated, Momentary, ShortTerm, Range, TruePeakMax, MaxMomentary, MaxShortTerm, VsTarget, Measured };

struct TileRow {
    const char* title;
    const char* unit;
    int px;
    int row, column;  // in the grid; -1: above it
};

// Two columns of four rows under the large integrated value. refreshMeter passes the font sizes
// again, so a size changed only here lasts until the first refresh.
constexpr TileRow kTiles[] = {
    {"INTEGRATED", "LUFS", 54, -1, -1},          {"MOMENTARY (400 ms)", "LUFS", 28, 0, 0},
    {"SHORT-TERM (3 s)", "LUFS", 28, 0, 1},      {"LOUDNESS RANGE", "LU", 28, 1, 0},
    {"TRUE PEAK MAX", "dBTP", 28, 1, 1},         {"MAX MOMENTARY", "LUFS", 20, 2, 0},
    {"MAX SHORT-TERM", "LUFS", 20, 2, 1},        {"INTEGRATED vs TARGET", "LU", 20, 3, 0},
    {"MEASURED", "", 20, 3, 1},
};

// Shared by the window's handlers through one shared_ptr. It owns none of what it points to: the
// widgets belong to the window, and the service and the store are the process-wide instances.
struct MeterParts {
    LoudnessService* service = nullptr;
    Store* store = nullptr;
    std::vector<Tile> tiles;
    LoudnessBars* bars = nullptr;
    LoudnessHistory* history = nullptr;
    QLabel* info = nullptr;
    QComboBox* targetCombo = nullptr;
    QDoubleSpinBox* targetSpin = nullptr;
    QDoubleSpinBox* peakSpin = nullptr;
    QComboBox* sourceCombo = nullptr;
    Btn* pause = nullptr;
    QPushButton* options = nullptr;
};

// Reads the record afresh and writes it back whole, so changing one member keeps what was stored
// meanwhile for the others. The loader's repairs are stored along with it: a historyMin of 90
// becomes 60 at the next edit of any member.
void editLoudnessConfig(Store& store, const std::function<void(LoudnessConfig&)>& edit)
{
    LoudnessConfig config = loadLoudnessConfig(store);
    edit(config);
    saveLoudnessConfig(store, config);
}

// Two significant digits without trailing zeros: 1.0 gives "1", 0.5 gives "0.5".
QString shortest(double value)
{
    return QString::number(value, 'g', 2);
}

// 3725.9 is cut to 3725, which gives 1 hour, 62 % 60 = 2 minutes and 5 seconds: "01:02:05". Hours
// may take more than two digits, since the field width is only a minimum.
QString measuredText(double seconds)
{
    // The order of the arguments matters: std::max returns the first when the comparison is false,
    // so a NaN becomes 0 before the cast.
    const auto s = static_cast<long long>(std::max(0.0, seconds));
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600, 2, 10, QChar('0'))
        .arg(s / 60 % 60, 2, 10, QChar('0'))
        .arg(s % 60, 2, 10, QChar('0'));
}

// Tiles and bars are drawn from one snapshot of the readings, so they agree with each other. The
// settings are loaded at every call, so a change made elsewhere shows at the next tick. The
// controls are left to syncMeterControls.
void refreshMeter(const MeterParts& m)
{
    const LoudnessConfig config = loadLoudnessConfig(*m.store);
    const loud::Readings r = m.service->readings();
    auto colour = [&config](double v) { return levelColour(v, config); };
    m.tiles[Integrated].setValue(formatLevel(r.integrated, 1), colour(r.integrated), 54);
    m.tiles[Momentary].setValue(formatLevel(r.momentary, 1), colour(r.momentary), 28);
    m.tiles[ShortTerm].setValue(formatLevel(r.shortTerm, 1), colour(r.shortTerm), 28);
    // The range is held back until three seconds have been measured: 2.9 s still shows the dash.
    m.tiles[Range].setValue(r.seconds >= 3 ? QString::number(r.range, 'f', 1) : QStringLiteral("\u2013"), kLight, 28);
    // A peak equal to the limit passes, and the unrounded value decides: with a limit of −1, a
    // peak of −0.96 is written "−1.0" but coloured red.
    const QColor peakColour = !std::isfinite(r.truePeakMax) ? kLevelGrey
                              : r.truePeakMax > config.tpLimit ? kLevelRed
                                                               : kLevelGreen;
    m.tiles[TruePeakMax].setValue(formatLevel(r.truePeakMax, 1), peakColour, 28);
    m.tiles[MaxMomentary].setValue(formatLevel(r.maxMomentary, 1), kLight, 20);
    m.tiles[MaxShortTerm].setValue(formatLevel(r.maxShortTerm, 1), kLight, 20);
    const double d = r.integrated - config.target;
    // The plus sign starts above 0.05, so "+0.0" does not appear; formatLevel writes the rest with
    // its own minus sign. With a target of −23, −21.7 gives "+1.3" and −24.2 gives "−1.2".
    const QString vs = !std::isfinite(r.integrated) ? QStringLiteral("\u2013")
                       : d > 0.05                   ? QStringLiteral("+") + QString::number(d, 'f', 1)
                                                    : formatLevel(d, 1);
    m.tiles[VsTarget].setValue(vs, colour(r.integrated), 20);
    m.tiles[Measured].setValue(measuredText(r.seconds), kLight, 20);
    m.bars->update(r, config, QDateTime::currentMSecsSinceEpoch());
    m.history->config = config;
    m.history->integrated = r.integrated;
    // 600 for each configured minute, so 3000 for the default of 5. The loader's clamp to 1 .. 60
    // means the unsigned cast never sees a negative number.
    m.history->samples = m.service->history(std::uint64_t(config.historyMin) * 600);
    m.history->update();
    const bool paused = m.service->paused.load();
    const QString info =
        QStringLiteral("%1 \u00B7 Target %2 LUFS \u00B1%3 LU \u00B7 Max true peak %4 dBTP \u00B7 BS.1770-4 / EBU R128%5")
            .arg(QString::fromStdString(loudnessSourceLabel(m.service->source())), formatLevel(config.target, 1),
                 shortest(config.tolerance), formatLevel(config.tpLimit, 1),
                 paused ? QStringLiteral(" \u00B7 PAUSED") : QString());
    if (m.info->text() != info)
        m.info->setText(info);
}

// Brings the controls in line with the settings and the service and stores nothing itself. A
// control is set only where it differs, so a spin box in use is not rewritten with the value it
// already has.
void syncMeterControls(const MeterParts& m)
{
    const LoudnessConfig config = loadLoudnessConfig(*m.store);
    // An id without an entry gives −1 and leaves the box alone. Moving it needs no blocker: its
    // handler listens to activated, which Qt sends for a user's choice but not for
    // setCurrentIndex.
    const int preset = m.targetCombo->findData(QString::fromStdString(config.preset));
    if (preset >= 0 && preset != m.targetCombo->currentIndex())
        m.targetCombo->setCurrentIndex(preset);
    if (std::abs(m.targetSpin->value() - config.target) > 1e-6) {
        // Unblocked, setValue would send valueChanged, and the handler would store the number as
        // if typed and turn the preset into "Custom".
        const QSignalBlocker block(m.targetSpin);
        m.targetSpin->setValue(config.target);
    }
    if (std::abs(m.peakSpin->value() - config.tpLimit) > 1e-6) {
        const QSignalBlocker block(m.peakSpin);
        m.peakSpin->setValue(config.tpLimit);
    }
    // The service is asked, not the settings, so the box names the source the service reports.
    const int source = m.sourceCombo->findData(QString::fromStdString(m.service->source()));
    if (source >= 0 && source != m.sourceCombo->currentIndex())
        m.sourceCombo->setCurrentIndex(source);
    const bool paused = m.service->paused.load();
    m.pause->setText(paused ? QStringLiteral("Resume") : QStringLiteral("Pause"));
    m.pause->setLive(paused);
}

// Built anew at each opening, so the check marks show the settings of that moment. exec returns
// only once the menu has closed, and the actions and their connections end with this function.
void showLoudnessOptions(const std::shared_ptr<MeterParts>& m)
{
    const LoudnessConfig config = loadLoudnessConfig(*m->store);
    QMenu menu(m->options);
    // Adds an entry that stores one edit and redraws. It listens to triggered, which also comes
    // when the checked entry is chosen again; the same value is then simply stored once more.
    auto item = [&m](QMenu& in, const QString& text, bool checked, std::function<void(LoudnessConfig&)> edit) {
        QAction* action = in.addAction(text);
        action->setCheckable(true);
        action->setChecked(checked);
        QObject::connect(action, &QAction::triggered, &in, [m, edit] {
            editLoudnessConfig(*m->store, edit);
            refreshMeter(*m);
        });
    };
    QAction* statusBar = menu.addAction(QStringLiteral("Show in Status Bar"));
    statusBar->setCheckable(true);
    statusBar->setChecked(config.statusBar);
    // Connected after setChecked, so that setting the initial mark stores nothing. No refresh
    // follows, because refreshMeter does not use this setting.
    QObject::connect(statusBar, &QAction::toggled, &menu, [m](bool on) {
        editLoudnessConfig(*m->store, [on](LoudnessConfig& c) { c.statusBar = on; });
    });
    QMenu* value = menu.addMenu(QStringLiteral("Status Bar Value"));
    for (const auto& [text, letter] : {std::pair{"Momentary (M)", "M"}, {"Short-term (S)", "S"}, {"Integrated (I)", "I"}})
        item(*value, QString::fromLatin1(text), config.statusValue == letter,
             [letter = std::string(letter)](LoudnessConfig& c) { c.statusValue = letter; });
    QMenu* scale = menu.addMenu(QStringLiteral("Scale"));
    // Tested as "not +18", so any other stored text marks +9, which is also the scale meterScale
    // gives for it.
    item(*scale, QStringLiteral("EBU +9 (-18 .. +9 LU)"), config.scale != "+18",
         [](LoudnessConfig& c) { c.scale = "+9"; });
    item(*scale, QStringLiteral("EBU +18 (-36 .. +18 LU)"), config.scale == "+18",
         [](LoudnessConfig& c) { c.scale = "+18"; });
    QMenu* history = menu.addMenu(QStringLiteral("History"));
    for (const int minutes : {1, 5, 15, 30, 60})
        item(*history, QStringLiteral("%1 minute%2").arg(minutes).arg(minutes == 1 ? "" : "s"),
             config.historyMin == minutes, [minutes](LoudnessConfig& c) { c.historyMin = minutes; });
    QMenu* tolerance = menu.addMenu(QStringLiteral("Tolerance"));
    for (const double lu : {0.5, 1.0, 2.0})
        item(*tolerance, QStringLiteral("\u00B1%1 LU").arg(shortest(lu)), std::abs(config.tolerance - lu) < 1e-6,
             [lu](LoudnessConfig& c) { c.tolerance = lu; });
    menu.addSeparator();
    QObject::connect(menu.addAction(QStringLiteral("Run Self-Test...")), &QAction::triggered, &menu,
                     [] { openLoudnessSelfTest(); });
    menu.exec(m->options->mapToGlobal(m->options->rect().bottomLeft()));
}

// The range must come before the value: a new QDoubleSpinBox spans 0 to 99.99 and would turn −23
// into 0. Callers connect valueChanged only after this returns, so the initial value is not taken
// for typing.
QDoubleSpinBox* spinBox(QWidget* parent, double lo, double hi, const QString& suffix, double value)
{
    auto* spin = new QDoubleSpinBox(parent);
    spin->setLocale(QLocale::c());
    spin->setRange(lo, hi);
    spin->setSingleStep(0.5);
    spin->setDecimals(1);
    spin->setSuffix(suffix);
    spin->setFixedWidth(92);
    spin->setValue(value);
    return spin;
}

}  // namespace

// Builds the controls, tiles and plots first, then the connections, and ends with one sync and one
// refresh, so the window has current values before it is shown.
void openLoudnessMeter()
{
    if (openMeterWindow && openMeterWindow->isVisible()) {  // a closed one may wait for its deletion
        openMeterWindow->raise();
        openMeterWindow->activateWindow();
        return;
    }
    auto* window = new Window(QStringLiteral("Loudness Meter"), 860, 640, mainWindow(), true);
    window->setObjectName(QStringLiteral("loudnessMeter"));
    openMeterWindow = window;
    window->setSizeGripEnabled(true);
    window->setMinimumSize(720, 560);
    auto m = std::make_shared<MeterParts>();
    m->service = &LoudnessService::instance();
    m->store = &Store::instance();
    const LoudnessConfig config = loadLoudnessConfig(*m->store);
    QWidget* body = window->body;

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(6);
    top->addWidget(new QLabel(QStringLiteral("Source"), body));
    m->sourceCombo = new QComboBox(body);
    m->sourceCombo->setObjectName(QStringLiteral("loudnessSource"));
    m->sourceCombo->addItem(QStringLiteral("Master"), QStringLiteral("Master"));
    for (const AudioBusId bus : kAudioBuses)
        m->sourceCombo->addItem(QString::fromStdString(bus.displayName()), QString::fromStdString(bus.tapName()));
    // A source without an entry gives −1, and the box then starts at its first entry, "Master".
    m->sourceCombo->setCurrentIndex(std::max(0, m->sourceCombo->findData(QString::fromStdString(m->service->source()))));
    top->addWidget(m->sourceCombo);
    top->addSpacing(8);
    top->addWidget(new QLabel(QStringLiteral("Target"), body));
    m->targetCombo = new QComboBox(body);
    m->targetCombo->setObjectName(QStringLiteral("loudnessPreset"));
    for (const LoudnessPreset& preset : loudnessPresets())
        m->targetCombo->addItem(QString::fromStdString(preset.label), QString::fromStdString(preset.id));
    m->targetCombo->setCurrentIndex(std::max(0, m->targetCombo->findData(QString::fromStdString(config.preset))));
    top->addWidget(m->targetCombo);
    m->targetSpin = spinBox(body, -40, 0, QStringLiteral(" LUFS"), config.target);
    m->targetSpin->setObjectName(QStringLiteral("loudnessTarget"));
    top->addWidget(m->targetSpin);
    top->addSpacing(8);
    top->addWidget(new QLabel(QStringLiteral("Max True Peak"), body));
    m->peakSpin = spinBox(body, -12, 3, QStringLiteral(" dBTP"), config.tpLimit);
    m->peakSpin->setObjectName(QStringLiteral("loudnessPeakLimit"));
    top->addWidget(m->peakSpin);
    top->addStretch(1);
    m->pause = new Btn(QStringLiteral("Pause"), QStringLiteral("Pause / resume the measurement"), body);
    m->pause->setMinimumWidth(72);
    auto* reset = new Btn(QStringLiteral("Reset"), QStringLiteral("Restart the measurement (integrated, range, maxima)"), body);
    reset->setMinimumWidth(64);
    auto* options = new Btn(QStringLiteral("Options \u25BE"), QString(), body);
    options->setMinimumWidth(80);
    m->options = options;
    top->addWidget(m->pause);
    top->addWidget(reset);
    top->addWidget(options);

    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(10);
    m->bars = new LoudnessBars(body);
    m->bars->setFixedWidth(280);
    middle->addWidget(m->bars);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    // The integrated tile goes straight into the column and the grid is added after the loop,
    // which puts it above the other eight.
    for (const TileRow& row : kTiles) {
        m->tiles.push_back(makeTile(QString::fromLatin1(row.title), QString::fromLatin1(row.unit), row.px, body));
        if (row.row < 0)
            column->addWidget(m->tiles.back().frame);
        else
            grid->addWidget(m->tiles.back().frame, row.row, row.column);
    }
    column->addLayout(grid);
    column->addStretch(1);
    middle->addLayout(column, 1);

    m->history = new LoudnessHistory(body);
    m->info = new QLabel(body);
    m->info->setObjectName(QStringLiteral("loudnessInfo"));
    m->info->setStyleSheet(QStringLiteral("color:#AEB4BA;"));
    window->bodyLayout->addLayout(top);
    window->bodyLayout->addLayout(middle);
    window->bodyLayout->addWidget(m->history, 1);
    window->bodyLayout->addWidget(m->info);

    QPushButton* selfTest = window->addButton(QStringLiteral("Self-Test..."), false, true);
    QPushButton* close = window->addButton(QStringLiteral("Close"), true, false);

    // Only a user's choice sends activated, so syncMeterControls does not end up here. The service
    // is told directly, and the settings keep the choice for later loads.
    QObject::connect(m->sourceCombo, &QComboBox::activated, window, [m] {
        const std::string source = m->sourceCombo->currentData().toString().toStdString();
        m->service->setSource(source);
        editLoudnessConfig(*m->store, [&source](LoudnessConfig& c) { c.source = source; });
        refreshMeter(*m);
    });
    // A preset is stored with both its numbers: "Netflix" sets −27 and −2. "Custom" stores only
    // its id and keeps the target and limit in force.
    QObject::connect(m->targetCombo, &QComboBox::activated, window, [m] {
        const std::string id = m->targetCombo->currentData().toString().toStdString();
        for (const LoudnessPreset& preset : loudnessPresets()) {
            if (preset.id != id)
                continue;
            editLoudnessConfig(*m->store, [&preset](LoudnessConfig& c) {
                c.preset = preset.id;
                if (preset.id != "Custom") {
                    c.target = preset.target;
                    c.tpLimit = preset.tpLimit;
                }
            });
        }
        const LoudnessConfig now = loadLoudnessConfig(*m->store);
        {
            // Without the blockers the first changed number would run the handler below, which
            // stores "Custom" and undoes the choice just made.
            const QSignalBlocker a(m->targetSpin), b(m->peakSpin);
            m->targetSpin->setValue(now.target);
            m->peakSpin->setValue(now.tpLimit);
        }
        syncMeterControls(*m);
        refreshMeter(*m);
    });
    // A typed target or limit makes the preset "Custom".
    for (auto [spin, field] : {std::pair{m->targetSpin, &LoudnessConfig::target}, {m->peakSpin, &LoudnessConfig::tpLimit}})
        QObject::connect(spin, &QDoubleSpinBox::valueChanged, window, [m, field](double v) {
            // Number and preset go into one edit, so no stored record pairs the old preset's name
            // with the new number. The member pointer lets one handler serve both boxes.
            editLoudnessConfig(*m->store, [v, field](LoudnessConfig& c) {
                c.*field = v;
                c.preset = "Custom";
            });
            syncMeterControls(*m);
            refreshMeter(*m);
        });
    QObject::connect(m->pause, &QPushButton::clicked, window, [m] {
        // The service's flag is the only record of the pause; the button text and the "PAUSED"
        // note are both derived from it.
        m->service->paused.exchange(!m->service->paused.load());
        syncMeterControls(*m);
        refreshMeter(*m);
    });
    QObject::connect(reset, &QPushButton::clicked, window, [m] {
        m->service->reset();
        refreshMeter(*m);
    });
    QObject::connect(options, &QPushButton::clicked, window, [m] { showLoudnessOptions(m); });
    QObject::connect(selfTest, &QPushButton::clicked, window, [] { openLoudnessSelfTest(); });
    QObject::connect(close, &QPushButton::clicked, window, &QWidget::close);
    // A child of the window, so polling ends with it. Ticks refresh the readings only; the
    // controls follow the settingsChanged signal below.
    auto* timer = new QTimer(window);
    timer->setInterval(100);
    QObject::connect(timer, &QTimer::timeout, window, [m] { refreshMeter(*m); });
    timer->start();
    QObject::connect(m->store, &Store::settingsChanged, window, [m] { syncMeterControls(*m); });
    syncMeterControls(*m);
    refreshMeter(*m);
    window->show();
}

}  // namespace kvn::insight
