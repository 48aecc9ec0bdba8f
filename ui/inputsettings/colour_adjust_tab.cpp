// The Colour Adjust tab: gains, saturation, the input stretch, the output
// levels, alpha and two flags of the input's colourAdjust record, with the
// one-shot "Auto White Balance" and stretch "Auto" over a small read-back of
// the input's picture. The compositor applies the record; this page edits it.
#include "model/colour_settings.h"
#include "model/input_state.h"
#include "ui/inputsettings/input_settings_window.h"
#include "ui/inputsettings/picture_analysis.h"
#include "ui/inputsettings/quiet_setters.h"
#include "ui/kit/new_features.h"
#include "ui/kit/settings_widgets.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <vector>

namespace kvn {

namespace {

// Describes one slider. The same `field` pointer is used to write the value on a change and to
// read it on a refresh, so a new slider needs only a table row and a call to addSlider().
struct AdjustSlider {
    const char* label;
    const char* colour;  // caption colour, or empty
    double minimum;
    double maximum;
    double step;
    int decimals;
    // Passed on to the SliderBox. The rows without a value here belong to groups whose button row
    // sets them together.
    std::optional<double> reset;
    double ColourAdjust::*field;
    // Keeps the value one code from the other end of its pair, if any.
    double (*hold)(double value, const ColourAdjust& adjust);
};

// For rows with no partner: the value is stored as it comes from the slider.
double asTyped(double value, const ColourAdjust&) { return value; }
// This and the three below take the partner from the record being edited, not from the other
// slider, so the limit follows what the input really holds.
double belowWhiteStretch(double value, const ColourAdjust& a) { return lowEnd(value, a.whiteStretch); }
double aboveBlackStretch(double value, const ColourAdjust& a) { return highEnd(value, a.blackStretch); }
double belowWhiteLevel(double value, const ColourAdjust& a) { return lowEnd(value, a.whiteLevel); }
double aboveBlackLevel(double value, const ColourAdjust& a) { return highEnd(value, a.blackLevel); }

// The slider rows in page order; groups are split by button rows below.
const AdjustSlider kGainRows[] = {
    {"Red", "#D00000", -1, 1, 0.01, 2, std::nullopt, &ColourAdjust::red, &asTyped},
    {"Green", "#008A00", -1, 1, 0.01, 2, std::nullopt, &ColourAdjust::green, &asTyped},
    {"Blue", "#0050E0", -1, 1, 0.01, 2, std::nullopt, &ColourAdjust::blue, &asTyped},
    {"Saturation", "#8B00B0", -1, 1, 0.01, 2, std::nullopt, &ColourAdjust::saturation, &asTyped},
};
// The two rows hold each other: black is kept below white and white above black, whichever one is
// moved.
const AdjustSlider kStretchRows[] = {
    {"Black Stretch", "", 0, 255, 1, 0, std::nullopt, &ColourAdjust::blackStretch, &belowWhiteStretch},
    {"White Stretch", "", 0, 255, 1, 0, std::nullopt, &ColourAdjust::whiteStretch, &aboveBlackStretch},
};
// The reset values 0 and 255 are the ones that leave the picture unchanged.
const AdjustSlider kLevelRows[] = {
    {"Black Level", "", 0, 255, 1, 0, 0.0, &ColourAdjust::blackLevel, &belowWhiteLevel},
    {"White Level", "", 0, 255, 1, 0, 255.0, &ColourAdjust::whiteLevel, &aboveBlackLevel},
};
const AdjustSlider kAlphaRow = {"Alpha", "", 0, 255, 1, 0, 255.0, &ColourAdjust::alpha, &asTyped};

// A row of buttons or check boxes under the sliders, indented past the captions.
QHBoxLayout* indentedRow()
{
    QHBoxLayout* row = hbox();
    row->addSpacing(96);
    return row;
}

}  // namespace

// Builds the page from the tables above. Sliders, buttons and check boxes change the input's
// colourAdjust through edit(), and the two refreshes at the end carry the record back into the
// controls. The two automatic buttons first fetch a picture and then store what they worked out
// from it.
QWidget* InputSettingsWindow::buildColourAdjust()
{
    QVBoxLayout* page = nullptr;
    QWidget* widget = settingsPage(page);

    // Ties a slider box to its table row, so that a refresh knows which field to show in it.
    struct Bound {
        SliderBox* box;
        const AdjustSlider* row;
    };
    std::vector<Bound> levels;
    std::vector<Bound> others;
    // `row` must refer to one of the constant tables: its address is kept in the change handler
    // and in the Bound, both of which outlive this function. A local or temporary row would leave
    // them dangling.
    const auto addSlider = [&](const AdjustSlider& row, std::vector<Bound>& into) {
        // An empty colour string starts with the terminating zero, so the test gives the invalid
        // QColor(), which stands for no colour of its own.
        auto* box = new SliderBox(QString::fromLatin1(row.label), row.minimum, row.maximum, row.step, row.decimals,
                                  row.reset, *row.colour ? QColor(row.colour) : QColor(), 90, 200, widget);
        box->onChange = [this, &row](double value) {
            // The limit is applied inside the edit, on the record as it is then. With White
            // Stretch at 235, dragging Black Stretch to 240 calls lowEnd(240, 235), and that
            // result is what gets stored.
            edit([&row, value](InputState& in) {
                in.colourAdjust.*row.field = row.hold(value, in.colourAdjust);
            });
        };
        page->addWidget(box);
        into.push_back({box, &row});
        return box;
    };
    // The click handler keeps its own copy of `change`, since the argument is gone by the time the
    // button is pressed.
    const auto addButton = [&](QHBoxLayout* row, const char* text, std::function<void(ColourAdjust&)> change) {
        auto* button = new QPushButton(QString::fromUtf8(text), widget);
        row->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, change] {
            edit([&change](InputState& in) { change(in.colourAdjust); });
        });
        return button;
    };

    // Looping by reference matters: a copy of the row would end with the loop pass, while
    // addSlider() keeps its address.
    for (const AdjustSlider& row : kGainRows)
        addSlider(row, others);
    QHBoxLayout* balance = indentedRow();
    auto* whiteBalanceButton = new QPushButton(QStringLiteral("Auto White Balance"), widget);
    balance->addWidget(whiteBalanceButton);
    // The four fields are set in a single edit, not one edit per slider.
    addButton(balance, "Reset", [](ColourAdjust& a) { a.red = a.green = a.blue = a.saturation = 0; });
    balance->addStretch(1);
    page->addLayout(balance);
    page->addSpacing(10);

    for (const AdjustSlider& row : kStretchRows)
        addSlider(row, others);
    QHBoxLayout* stretch = indentedRow();
    auto* autoStretchButton = new QPushButton(QStringLiteral("Auto"), widget);
    stretch->addWidget(autoStretchButton);
    // The presets write both ends directly, without the hold functions: 0 and 255, or 16 and 235,
    // are already in the right order, and holding one end against the old value of the other could
    // alter it.
    addButton(stretch, "0-255", [](ColourAdjust& a) { a.blackStretch = 0, a.whiteStretch = 255; });
    addButton(stretch, "16-235", [](ColourAdjust& a) { a.blackStretch = 16, a.whiteStretch = 235; });
    stretch->addStretch(1);
    page->addLayout(stretch);
    page->addSpacing(10);

    SliderBox* blackLevel = addSlider(kLevelRows[0], levels);
    SliderBox* whiteLevel = addSlider(kLevelRows[1], levels);
    blackLevel->setToolTip(QStringLiteral(
        "Black becomes this level (0 = unchanged): the picture is packed into Black Level \u2013 White Level"));
    whiteLevel->setToolTip(QStringLiteral(
        "White becomes this level (255 = unchanged): the picture is packed into Black Level \u2013 White Level"));
    markNewFeature(blackLevel, "levels.input");
    QHBoxLayout* levelRow = indentedRow();
    addButton(levelRow, "0-255", [](ColourAdjust& a) { a.blackLevel = 0, a.whiteLevel = 255; });
    addButton(levelRow, "16-235", [](ColourAdjust& a) { a.blackLevel = 16, a.whiteLevel = 235; });
    levelRow->addStretch(1);
    page->addLayout(levelRow);
    page->addSpacing(10);

    addSlider(kAlphaRow, others);
    QHBoxLayout* flags = indentedRow();
    auto* premultiplied = new QCheckBox(QStringLiteral("Premultiplied Alpha"), widget);
    auto* rec601 = new QCheckBox(QStringLiteral("Rec. 601 to 709"), widget);
    flags->addWidget(premultiplied);
    flags->addWidget(rec601);
    flags->addStretch(1);
    page->addLayout(flags);
    page->addStretch(1);

    // toggled() reports changes made by code as well as clicks. That is why the refresh uses
    // showChecked(): a plain setChecked() there would come back here as an edit.
    connect(premultiplied, &QCheckBox::toggled, this,
            [this](bool on) { edit([on](InputState& in) { in.colourAdjust.premultiplied = on; }); });
    connect(rec601, &QCheckBox::toggled, this,
            [this](bool on) { edit([on](InputState& in) { in.colourAdjust.rec601to709 = on; }); });
    connect(whiteBalanceButton, &QPushButton::clicked, this, [this] {
        readInputPicture(true, [this](const QImage& picture) {
            // The input is looked up inside the callback, not at the click, so the gains used are
            // those in force when the picture is there. With no input there is nothing to change.
            const InputState* current = input();
            if (!current)
                return;
            const ColourAdjust& a = current->colourAdjust;
            const std::optional<Rgb> gains = whiteBalance(picture, {a.red, a.green, a.blue});
            if (!gains)
                return;  // no picture: nothing to balance
            // All three gains go in as one edit; saturation is left as it is. `gains` is a local
            // taken by reference, so this relies on edit() calling the function before it returns.
            edit([&gains](InputState& in) {
                in.colourAdjust.red = (*gains)[0];
                in.colourAdjust.green = (*gains)[1];
                in.colourAdjust.blue = (*gains)[2];
            });
        });
    });
    connect(autoStretchButton, &QPushButton::clicked, this, [this] {
        readInputPicture(true, [this](const QImage& picture) {
            const InputState* current = input();
            if (!current)
                return;
            // The present stretch goes in with the picture, and the two points that come back
            // replace it together, so the record never holds a new black beside an old white.
            const std::optional<std::pair<double, double>> points =
                autoStretch(picture, current->colourAdjust.blackStretch, current->colourAdjust.whiteStretch);
            if (!points)
                return;  // no picture, or no contrast to stretch
            edit([&points](InputState& in) {
                in.colourAdjust.blackStretch = points->first;
                in.colourAdjust.whiteStretch = points->second;
            });
        });
    });

    // The list is captured by value because the local vector ends with this function. The boxes it
    // points to are created with the page widget as parent.
    onRefresh([levels](const InputState& in) {
        for (const Bound& bound : levels)
            bound.box->setValue(in.colourAdjust.*bound.row->field);
    });
    // The sliders are set from the stored record, so one whose value was limited by its hold
    // function moves to what was really stored.
    onRefresh([others, premultiplied, rec601](const InputState& in) {
        for (const Bound& bound : others)
            bound.box->setValue(in.colourAdjust.*bound.row->field);
        showChecked(premultiplied, in.colourAdjust.premultiplied);
        showChecked(rec601, in.colourAdjust.rec601to709);
    });
    return widget;
}

}  // namespace kvn
