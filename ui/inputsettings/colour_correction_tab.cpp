// The Colour Correction tab: the Lift, Gamma and Gain wheels with their
// levels (or the same values as bars), hue and saturation, the on switch,
// presets kept as JSON files, "Basic Auto Correct" over a small read-back of
// the input's picture, and the controls of the colour chart match that the
// Colour Chart Match window makes. The compositor applies the record.
#include "app/colour_match_hooks.h"
#include "engine/colour_preset.h"
#include "model/api_error.h"
#include "model/colour_settings.h"
#include "model/input_state.h"
#include "ui/inputsettings/colour_wheel.h"
#include "ui/inputsettings/input_settings_window.h"
#include "ui/inputsettings/picture_analysis.h"
#include "ui/inputsettings/quiet_setters.h"
#include "ui/kit/buttons.h"
#include "ui/kit/icons.h"
#include "ui/kit/save_dialog.h"
#include "ui/kit/settings_widgets.h"
#include "ui/windows/message_boxes.h"

#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSaveFile>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>
#include <memory>
#include <vector>

namespace kvn {

namespace {

const QString kPresetBoxTitle = QStringLiteral("Kavren");
// The filter for both dialogs. The open dialog appends an "All Files" entry to it, while the save
// dialog offers JSON alone.
const QString kPresetFilter = QStringLiteral("Colour Correction Preset (*.json)");

// One wheel box: which fields it edits and the ranges of its controls.
struct WheelRow {
    const char* name;
    // Pointers to members: one loop in buildColourCorrection can build, edit and refresh all three
    // boxes, each reaching its own fields through cc.*row.channels and cc.*row.level.
    Rgb ColourCorrection::*channels;
    double ColourCorrection::*level;
    // The value that the box's Reset button writes to all three channels. It must lie within
    // channelMinimum and channelMaximum, as the bars and spins are given that range.
    double channelNeutral;
    double channelMinimum;
    double channelMaximum;
    // Goes to the ColourWheel alone. Lift passes 0.5 here while its bars and spins run from -1 to
    // 1, so a channel value can lie beyond this number.
    double wheelRange;
    double levelMinimum;
    double levelMaximum;
    double levelNeutral;
};
// Lift and Gamma rest at 0, Gain at 1 in a range of 0 to 2. The handlers and the Ui records keep
// references and pointers to these rows, so the table needs static storage: a local copy would
// leave them dangling once the page is built.
const WheelRow kWheels[] = {
    {"Lift", &ColourCorrection::lift, &ColourCorrection::liftY, 0, -1, 1, 0.5, -0.5, 0.5, 0},
    {"Gamma", &ColourCorrection::gamma, &ColourCorrection::gammaY, 0, -1, 1, 1.0, -1, 1, 0},
    {"Gain", &ColourCorrection::gain, &ColourCorrection::gainY, 1, 0, 2, 1.0, 0, 2, 1},
};

struct BarColour {
    const char* letter;
    const char* colour;
};
// The order is that of the Rgb indices: entry c labels and colours the bar that edits channel c.
// Swapping two entries would put the wrong letter on a channel.
const BarColour kBars[] = {{"R", "#E03030"}, {"G", "#30C030"}, {"B", "#3070F0"}};

// The widgets of one wheel box.
struct Ui {
    // Points into kWheels, so the refresh can find the record fields that belong to these widgets.
    // The widget pointers below own nothing; the Qt parents delete the widgets.
    const WheelRow* row;
    ColourWheel* wheel;
    VSlide* luminance;
    QWidget* wheelView;
    QWidget* barsView;
    VSlide* bars[3];
    VSlide* levelBar;
    QDoubleSpinBox* spins[3];
    QDoubleSpinBox* levelSpin;
};

double roundedToThousandths(double value)
{
    return std::round(value * 1000) / 1000;
}

// Either part makes a match, but only at its full size: a curves list of 98 values or an empty
// matrix does not count. Patches play no part here, so an input that only serves as a reference
// has no match by this test.
bool hasMatch(const ColourMatch& match)
{
    return match.curves.size() == 99 || match.matrix.size() == 9;
}

// Gives one of three texts: the full result when there is a match, a note on the patches when only
// those are kept, and an empty string when there is neither, which leaves the label blank.
QString matchStatus(const ColourMatch& match)
{
    QString chart;
    if (hasColourChartFinder())
        chart = findColourChart(match.chart).value_or(QString::fromStdString(match.chart));
    const QString date = QString::fromStdString(match.date);
    if (hasMatch(match)) {
        const QString target = match.target == "Chart"
                                   ? QStringLiteral("the chart")
                                   : QStringLiteral("input %1").arg(QString::fromStdString(match.targetTitle));
        // The five texts go in through one arg call, which replaces the places in a single pass,
        // so a "%1" inside an input's title stays as typed. Differences show one decimal: 6.24 and
        // 1.37 read as 6.2 and 1.4.
        return QStringLiteral("%1, matched to %2 \u00B7 \u0394E2000 %3 \u2192 %4 \u00B7 %5")
            .arg(chart, target, QString::number(match.deltaEBefore, 'f', 1),
                 QString::number(match.deltaEAfter, 'f', 1), date);
    }
    if (!match.patches.empty())
        return QStringLiteral("%1 patches kept as the reference for other inputs \u00B7 %2").arg(chart, date);
    return {};
}

QDoubleSpinBox* wheelSpin(double minimum, double maximum, QWidget* parent)
{
    // Two decimals make the spin coarser than the sliders, which store thousandths. showSpin has
    // to allow for that whenever it shows a record value.
    auto* spin = new QDoubleSpinBox(parent);
    spin->setRange(minimum, maximum);
    spin->setSingleStep(0.01);
    spin->setDecimals(2);
    spin->setFixedWidth(52);
    return spin;
}

void showSpin(QDoubleSpinBox* spin, double value)
{
    // A spin that is being edited is left alone, or a refresh set off by the first typed digit
    // would replace the text under the user's cursor.
    if (hasEditFocus(spin) || spin->value() == value)
        return;
    // Without the block the spin would write its rounded value back. A bar stores 0.123, the spin
    // rounds that to 0.12 and would emit valueChanged, and the handler would put 0.12 into the
    // record.
    const QSignalBlocker blocker(spin);
    spin->setValue(value);
}

// A VSlide above its centred letter.
QVBoxLayout* barColumn(VSlide* bar, const QString& letter, const QString& labelSheet, QWidget* parent)
{
    // The layout is returned without a parent, so the caller must add it to another layout, which
    // then owns it. The bar and the label belong to the parent widget.
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    column->addWidget(bar, 0, Qt::AlignHCenter);
    auto* label = new QLabel(letter, parent);
    label->setStyleSheet(labelSheet);
    column->addWidget(label, 0, Qt::AlignHCenter);
    return column;
}

}  // namespace

// Builds the page once and ties it to the record in both directions. Handlers never set other
// widgets themselves: they change the record through correct, and the function given to onRefresh
// at the end brings the widgets into line with it. A new control therefore needs both a handler
// and a line in the refresh.
QWidget* InputSettingsWindow::buildColourCorrection()
{
    QVBoxLayout* page = nullptr;
    QWidget* widget = darkSettingsPage(page);
    // Narrows edit to the colourCorrection part of the input. The inner function holds change by
    // reference, so it has to run before correct returns and must not be stored. The handlers copy
    // correct itself, which holds nothing but this.
    const auto correct = [this](std::function<void(ColourCorrection&)> change) {
        edit([&change](InputState& in) { change(in.colourCorrection); });
    };

    QHBoxLayout* top = hbox();
    auto* on = new Btn(QStringLiteral("ON"), QString(), widget);
    on->setMinimumWidth(46);
    auto* display = new Btn(QStringLiteral("Display: Colour Wheels"), QString(), widget);
    display->setFixedWidth(220);
    auto* presets = new Btn(QStringLiteral("Presets \u25BE"), QString(), widget);
    top->addWidget(on);
    top->addWidget(display);
    top->addWidget(presets);
    top->addStretch(1);
    page->addLayout(top);

    QHBoxLayout* wheelsRow = hbox();
    wheelsRow->setSpacing(22);
    // Shared, because the refresh function goes on using the list after this method has returned.
    // Its copy of the pointer keeps the vector alive.
    auto uis = std::make_shared<std::vector<Ui>>();
    for (const WheelRow& row : kWheels) {
        auto* box = new QFrame(widget);
        box->setObjectName(QStringLiteral("wheelbox"));
        box->setStyleSheet(QStringLiteral("#wheelbox{background:#2A2F35;border:1px solid #14181C;border-radius:3px;}"));
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(8, 6, 8, 8);
        column->setSpacing(6);
        const QString name = QString::fromLatin1(row.name);

        QHBoxLayout* header = hbox();
        auto* title = new QLabel(name, box);
        title->setStyleSheet(QStringLiteral("font-weight:700;color:#fff;"));
        header->addWidget(title, 1);
        auto* reset = new Btn(QString(), QStringLiteral("Reset"), box);
        reset->setIcon(makeIcon(QStringLiteral("restore"), QColor(QStringLiteral("#D8DADD")), 16));
        reset->setFixedSize(22, 20);
        header->addWidget(reset);
        column->addLayout(header);

        Ui ui{};
        ui.row = &row;
        // Both views are built in each box and the refresh shows one of them, so changing the
        // display rebuilds nothing. They edit the same record fields.
        ui.wheelView = new QWidget(box);
        auto* wheelLayout = new QHBoxLayout(ui.wheelView);
        wheelLayout->setContentsMargins(0, 0, 0, 0);
        wheelLayout->setSpacing(4);
        ui.wheel = new ColourWheel(row.wheelRange, ui.wheelView);
        ui.luminance = new VSlide(row.levelMinimum, row.levelMaximum, row.levelNeutral, QColor(), ui.wheelView);
        ui.luminance->setToolTip(QStringLiteral("%1 luminance").arg(name));
        wheelLayout->addWidget(ui.wheel);
        wheelLayout->addWidget(ui.luminance);
        column->addWidget(ui.wheelView);

        ui.barsView = new QWidget(box);
        auto* barsLayout = new QHBoxLayout(ui.barsView);
        barsLayout->setContentsMargins(0, 0, 0, 0);
        barsLayout->setSpacing(4);
        for (int c = 0; c < 3; ++c) {
            const QColor colour(kBars[c].colour);
            ui.bars[c] = new VSlide(row.channelMinimum, row.channelMaximum, row.channelNeutral, colour, ui.barsView);
            barsLayout->addLayout(barColumn(ui.bars[c], QString::fromLatin1(kBars[c].letter),
                                            QStringLiteral("color:%1;font-weight:700;").arg(colour.name()),
                                            ui.barsView));
        }
        ui.levelBar = new VSlide(row.levelMinimum, row.levelMaximum, row.levelNeutral, QColor(), ui.barsView);
        barsLayout->addLayout(
            barColumn(ui.levelBar, QStringLiteral("Y"), QStringLiteral("font-weight:700;color:#fff;"), ui.barsView));
        column->addWidget(ui.barsView);

        // The spins are children of the box and not of either view, so they stay visible in both
        // displays.
        QHBoxLayout* spins = hbox();
        spins->setSpacing(4);
        for (int c = 0; c < 3; ++c) {
            ui.spins[c] = wheelSpin(row.channelMinimum, row.channelMaximum, box);
            spins->addWidget(ui.spins[c]);
        }
        ui.levelSpin = wheelSpin(row.levelMinimum, row.levelMaximum, box);
        ui.levelSpin->setToolTip(QStringLiteral("Luminance"));
        spins->addWidget(ui.levelSpin);
        column->addLayout(spins);
        wheelsRow->addWidget(box);

        // The wheel hands over all three channels at once and they are stored in one edit, without
        // the rounding that the bars apply. Capturing row by reference is sound after the loop
        // because it names an element of kWheels.
        ui.wheel->onChange = [correct, &row](const Rgb& values) {
            correct([&](ColourCorrection& cc) { cc.*row.channels = values; });
        };
        // One handler for two sliders: the luminance slider beside the wheel and the Y bar edit
        // the same level, and the refresh then moves the other one.
        const auto setLevel = [correct, &row](double value) {
            correct([&](ColourCorrection& cc) { cc.*row.level = roundedToThousandths(value); });
        };
        ui.luminance->onChange = setLevel;
        ui.levelBar->onChange = setLevel;
        // No rounding is needed here, as the spin already holds its value to two decimals. The
        // signal also fires for values set by code, hence the blocker in showSpin.
        connect(ui.levelSpin, &QDoubleSpinBox::valueChanged, this, [correct, &row](double value) {
            correct([&](ColourCorrection& cc) { cc.*row.level = value; });
        });
        for (int c = 0; c < 3; ++c) {
            ui.bars[c]->onChange = [correct, &row, c](double value) {
                correct([&](ColourCorrection& cc) { (cc.*row.channels)[c] = roundedToThousandths(value); });
            };
            connect(ui.spins[c], &QDoubleSpinBox::valueChanged, this, [correct, &row, c](double value) {
                correct([&](ColourCorrection& cc) { (cc.*row.channels)[c] = value; });
            });
        }
        connect(reset, &QPushButton::clicked, this, [correct, &row] {
            // Channels and level go back in a single edit, so no state with only some of them
            // reset is ever written. For Gain this stores 1, 1, 1 and level 1; for Lift and Gamma,
            // zeros.
            correct([&](ColourCorrection& cc) {
                cc.*row.channels = {row.channelNeutral, row.channelNeutral, row.channelNeutral};
                cc.*row.level = row.levelNeutral;
            });
        });
        // Stores a copy, so it has to come after the last member of ui is set. A pointer assigned
        // later would stay null in the list that the refresh walks.
        uis->push_back(ui);
    }
    wheelsRow->addStretch(1);
    page->addLayout(wheelsRow);
    page->addSpacing(10);

    auto* hue = new SliderBox(QStringLiteral("Hue"), -180, 180, 1, 0, 0.0, QColor(), 40, 200, widget);
    auto* saturation = new SliderBox(QStringLiteral("Sat"), -1, 1, 0.01, 2, 0.0, QColor(), 40, 200, widget);
    page->addWidget(hue);
    page->addWidget(saturation);
    // Hue is kept in whole steps, so 12.6 is stored as 13. Saturation is stored as the slider
    // gives it.
    hue->onChange = [correct](double v) { correct([v](ColourCorrection& cc) { cc.hue = std::round(v); }); };
    saturation->onChange = [correct](double v) { correct([v](ColourCorrection& cc) { cc.saturation = v; }); };

    QHBoxLayout* autoRow = hbox();
    auto* autoCorrect = new Btn(QStringLiteral("Basic Auto Correct"), QString(), widget);
    auto* chartWindow = new Btn(QStringLiteral("Match with a Colour Chart..."),
                                QStringLiteral("Point the camera at a colour chart (ColorChecker, SpyderCheckr): "
                                               "Kavren matches the camera to the chart or to another input"),
                                widget);
    autoRow->addWidget(autoCorrect);
    autoRow->addWidget(chartWindow);
    autoRow->addStretch(1);
    page->addLayout(autoRow);

    QHBoxLayout* matchRow = hbox();
    auto* chartMatch = new Btn(QStringLiteral("Chart Match"), QStringLiteral("Turn the colour chart match on or off"),
                               widget);
    auto* status = new QLabel(widget);
    status->setStyleSheet(QStringLiteral("color:#C8CDD2;"));
    auto* remove = new Btn(QStringLiteral("Remove"),
                           QStringLiteral("Remove the colour chart match and the patches kept for other inputs"),
                           widget);
    matchRow->addWidget(chartMatch);
    matchRow->addWidget(status, 1);
    matchRow->addWidget(remove);
    page->addLayout(matchRow);
    page->addStretch(1);

    // Flips the flag in the record, not the look of the button, which the refresh sets from the
    // same flag.
    connect(on, &QPushButton::clicked, this, [correct] { correct([](ColourCorrection& cc) { cc.on = !cc.on; }); });
    connect(display, &QPushButton::clicked, this, [correct] {
        correct([](ColourCorrection& cc) {
            // Any text other than "ColourWheels" counts as the bars, here and in the refresh, so
            // an unknown value shows the bars and the next click leads to the wheels.
            cc.display = cc.display == "ColourWheels" ? "ColourBars" : "ColourWheels";
        });
    });
    connect(chartWindow, &QPushButton::clicked, this, [this] { openColourMatch(inputKey); });
    connect(chartMatch, &QPushButton::clicked, this, [correct] {
        correct([](ColourCorrection& cc) {
            // Turning the match on also turns the whole correction on, since the button lights
            // only when both are set. Turning it off leaves the correction as it is.
            cc.match.enabled = !cc.match.enabled;
            if (cc.match.enabled)
                cc.on = true;
        });
    });
    connect(remove, &QPushButton::clicked, this,
            [correct] { correct([](ColourCorrection& cc) { cc.match = ColourMatch{}; }); });
    connect(autoCorrect, &QPushButton::clicked, this, [this] {
        readInputPicture(true, [this](const QImage& picture) {
            // The input is looked up when the picture arrives and not at the click, so the
            // analysis starts from the record as it then stands, and an input that is no longer
            // there ends the step quietly.
            const InputState* current = input();
            if (!current)
                return;
            // The present correction goes in and a complete one comes out, which replaces the
            // record as a whole. An empty result changes nothing and only shows the toast.
            const std::optional<ColourCorrection> corrected = basicAutoCorrect(picture, current->colourCorrection);
            if (!corrected) {
                showToast(QStringLiteral("No video to analyse"), 2500);
                return;
            }
            edit([&corrected](InputState& in) { in.colourCorrection = *corrected; });
        });
    });

    auto* menu = new QMenu(presets);
    menu->addAction(QStringLiteral("Open"), this, [this] { openColourPreset(); });
    menu->addAction(QStringLiteral("Save"), this, [this] { saveColourPreset(); });
    // Clear resets the adjustments but carries over the on switch, the display and the chart
    // match. A field added to ColourCorrection is cleared here unless it is copied across as well.
    menu->addAction(QStringLiteral("Clear"), this, [correct] {
        correct([](ColourCorrection& cc) {
            ColourCorrection fresh;
            fresh.on = cc.on;
            fresh.display = cc.display;
            fresh.match = cc.match;
            cc = fresh;
        });
    });
    menu->addSeparator();
    // Reset, unlike Clear, puts everything back to the defaults: the on switch, the display and
    // the chart match go too.
    menu->addAction(QStringLiteral("Reset"), this, [correct] { correct([](ColourCorrection& cc) { cc = {}; }); });
    connect(presets, &QPushButton::clicked, this,
            [presets, menu] { menu->popup(presets->mapToGlobal(presets->rect().bottomLeft())); });

    // Captures by value, which copies the widget pointers and the shared list. References to the
    // local variables would dangle, as the function runs after this method has ended.
    onRefresh([=](const InputState& in) {
        const ColourCorrection& cc = in.colourCorrection;
        on->setOn(cc.on);
        const bool wheels = cc.display == "ColourWheels";
        const QString displayText = wheels ? QStringLiteral("Display: Colour Wheels") : QStringLiteral("Display: Colour Bars");
        if (display->text() != displayText)
            display->setText(displayText);
        // The hidden view is updated too, so it already shows the right values when the display is
        // switched.
        for (const Ui& ui : *uis) {
            ui.wheelView->setVisible(wheels);
            ui.barsView->setVisible(!wheels);
            const Rgb& values = cc.*ui.row->channels;
            const double level = cc.*ui.row->level;
            // The value is a plain member here, so the repaint has to be asked for. The comparison
            // spares a repaint when another part of the record changed.
            if (ui.wheel->value != values) {
                ui.wheel->value = values;
                ui.wheel->update();
            }
            ui.wheel->setEnabled(cc.on);
            ui.luminance->setValue(level);
            ui.levelBar->setValue(level);
            showSpin(ui.levelSpin, level);
            for (int c = 0; c < 3; ++c) {
                ui.bars[c]->setValue(values[c]);
                showSpin(ui.spins[c], values[c]);
            }
        }
        hue->setValue(cc.hue);
        saturation->setValue(cc.saturation);
        const bool matched = hasMatch(cc.match);
        chartMatch->setVisible(matched);
        // Lit only if the match is enabled, complete and not held back by the main switch. With
        // the correction off it is dark even though match.enabled stays set.
        chartMatch->setOn(cc.match.enabled && matched && cc.on);
        // Patches alone are enough to offer Remove. Chart Match is hidden then, as there is
        // nothing to turn on.
        remove->setVisible(matched || !cc.match.patches.empty());
        showText(status, matchStatus(cc.match));
    });
    return widget;
}

// Reads the whole file into a local record before touching the input, so a preset that cannot be
// read leaves the present correction as it was. A cancelled dialog gives an empty path and ends
// here.
void InputSettingsWindow::openColourPreset()
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Open Colour Correction Preset"), QString(),
                                                      kPresetFilter + QStringLiteral(";;All Files (*)"));
    if (path.isEmpty())
        return;
    // The one reader of presets ("ColourCorrectionLoad"'s): a plain file of
    // at most 1 MB, so that a pipe or a device never holds the window.
    ColourCorrection loaded;
    try {
        loaded = readColourPreset(path.toStdString());
    } catch (const ApiError& e) {
        showWarning(QStringLiteral("Unable to open preset: %1").arg(QString::fromUtf8(e.what())), kPresetBoxTitle);
        return;
    }
    // The preset replaces the whole correction, the on switch and the match fields included. The
    // display alone is taken from the input first, so loading never switches between wheels and
    // bars.
    edit([&loaded](InputState& in) {
        loaded.display = in.colourCorrection.display;  // the display is the editor's choice
        in.colourCorrection = loaded;
    });
}

// Looks the input up twice: before the dialog for the suggested file name, and after it for the
// values to write. The file thus holds the correction as it stands when the dialog closes, not
// when it opened.
void InputSettingsWindow::saveColourPreset()
{
    const InputState* current = input();
    if (!current)
        return;
    const QString suggested = QString::fromStdString(current->title) + QStringLiteral(" Colour Correction.json");
    const QString path =
        askSaveFileName(this, QStringLiteral("Save Colour Correction Preset"), suggested, kPresetFilter);
    if (path.isEmpty())
        return;
    const InputState* now = input();  // the dialog ran an event loop
    if (!now)
        return;
    const std::string text = colourPresetText(now->colourCorrection);
    // Through a temporary file: a failed write leaves an older preset whole.
    QSaveFile file(path);
    // The order matters: commit, which puts the new file in the place of the old one, is reached
    // only if the open worked and every byte was accepted. After a short write, or -1 on an error,
    // it is skipped and QSaveFile discards the temporary file when it is destroyed.
    if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), qint64(text.size())) != qint64(text.size()) ||
        !file.commit())
        showWarning(QStringLiteral("Unable to save ") + path, kPresetBoxTitle);
}

}  // namespace kvn
