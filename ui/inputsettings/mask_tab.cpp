// The Mask tab: the shape of the input's mask record, its place, size,
// corners, split angle, feather and inversion. The compositor draws the
// mask; a picture as the mask is the Colour Key tab's key/fill input.
#include "model/input_state.h"
#include "model/picture_effects.h"
#include "ui/inputsettings/input_settings_window.h"
#include "ui/inputsettings/picture_analysis.h"
#include "ui/inputsettings/quiet_setters.h"
#include "ui/kit/settings_widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <vector>

namespace kvn {

namespace {

// The name in the chooser beside the text kept in the mask's shape field. The chooser carries the
// stored text as item data, so the shown name can be reworded without touching saved masks.
struct MaskShapeName {
    const char* shown;
    const char* stored;
};
// None has to stay first, because the refresh falls back on entry 0 for a shape it does not find.
const MaskShapeName kMaskShapes[] = {
    {"None", "None"},
    {"Circle / Ellipse", "Ellipse"},
    {"Rounded Rectangle", "Rounded"},
    {"Diamond", "Diamond"},
    {"Hexagon", "Hexagon"},
    {"Split: keep the left", "SplitLeft"},
    {"Split: keep the right", "SplitRight"},
};

// Which shapes show a slider: the split shapes have an angle in place of
// a size and corners.
enum class MaskShown { Always, NotSplit, SplitOnly };

// One slider of the tab. The member pointer serves both directions, the write in onChange and the
// read in the refresh, so a further plain slider needs only a further table row.
struct MaskSlider {
    const char* label;
    double minimum;
    double maximum;
    double step;
    int decimals;
    double reset;
    double MaskState::*field;
    MaskShown shown;
};
// The callbacks keep references and pointers to these rows, which works because the table lasts as
// long as the program.
const MaskSlider kMaskSliders[] = {
    {"Centre X", 0, 1, 0.005, 3, 0.5, &MaskState::x, MaskShown::Always},
    {"Centre Y", 0, 1, 0.005, 3, 0.5, &MaskState::y, MaskShown::Always},
    {"Width", 0.02, 4, 0.01, 2, 1, &MaskState::w, MaskShown::NotSplit},
    {"Height", 0.02, 2, 0.01, 2, 1, &MaskState::h, MaskShown::NotSplit},
    {"Corners", 0, 1, 0.01, 2, 0.1, &MaskState::radius, MaskShown::NotSplit},
    {"Angle", -180, 180, 1, 0, 0, &MaskState::angle, MaskShown::SplitOnly},
    {"Feather", 0, 0.5, 0.005, 3, 0, &MaskState::feather, MaskShown::Always},
};
// The neutral corner value, at which the split line has no extra tilt.
constexpr double kNeutralRadius = 0.1;

}  // namespace

QWidget* InputSettingsWindow::buildMask()
{
    QVBoxLayout* page = nullptr;
    QWidget* widget = settingsPage(page);

    QHBoxLayout* shapeRow = hbox();
    shapeRow->addWidget(rowLabel(QStringLiteral("Shape"), 96));
    auto* shape = new QComboBox(widget);
    shape->setObjectName(QStringLiteral("maskShape"));
    shape->setFixedWidth(200);
    for (const MaskShapeName& name : kMaskShapes)
        shape->addItem(QString::fromUtf8(name.shown), QString::fromLatin1(name.stored));
    shapeRow->addWidget(shape);
    shapeRow->addStretch(1);
    page->addLayout(shapeRow);

    std::vector<std::pair<SliderBox*, const MaskSlider*>> sliders;
    for (const MaskSlider& row : kMaskSliders) {
        auto* box = new SliderBox(QString::fromLatin1(row.label), row.minimum, row.maximum, row.step, row.decimals,
                                  row.reset, QColor(), 90, 200, widget);
        // The row is captured by reference to the table entry, not to the loop's own variable, so
        // it stays valid after the loop.
        box->onChange = [this, &row](double value) {
            edit([&row, value](InputState& in) {
                in.mask.*row.field = value;
                // shownMaskAngle() adds a tilt taken from the corner value. With corners at 0.6
                // the tilt is 45 degrees, so an angle of 10 is shown as 55. If the user now sets
                // 60 and the corners stayed at 0.6, the slider would jump to 105; at the neutral
                // value the tilt is 0 and it stays at 60.
                if (row.field == &MaskState::angle)
                    in.mask.radius = kNeutralRadius;  // the shown angle becomes the drawn one
            });
        };
        page->addWidget(box);
        sliders.emplace_back(box, &row);
    }

    QHBoxLayout* invertRow = hbox();
    invertRow->addSpacing(96);
    auto* invert = new QCheckBox(QStringLiteral("Invert (cut the shape out)"), widget);
    auto* reset = new QPushButton(QStringLiteral("Reset"), widget);
    invertRow->addWidget(invert);
    invertRow->addWidget(reset);
    invertRow->addStretch(1);
    page->addLayout(invertRow);
    auto* help = new QLabel(
        QStringLiteral("Width and height are in picture heights: equal values make a circle. Feather softens the "
                       "edge. For a picture as the mask (white = visible), choose that input as Key Fill Input on "
                       "the Colour Key tab."),
        widget);
    help->setWordWrap(true);
    help->setStyleSheet(QStringLiteral("color:#6B6B6B;"));
    page->addWidget(help);
    page->addStretch(1);

    connect(shape, &QComboBox::activated, this, [this, shape](int index) {
        // The stored text is read from the chooser before the edit starts, so the change itself
        // touches no widget.
        edit([stored = shape->itemData(index).toString().toStdString()](InputState& in) { in.mask.shape = stored; });
    });
    connect(invert, &QCheckBox::toggled, this, [this](bool on) { edit([on](InputState& in) { in.mask.invert = on; }); });
    connect(reset, &QPushButton::clicked, this, [this] {
        edit([](InputState& in) {
            // A default record with the old shape put back: sliders and inversion return to their
            // defaults, while the chosen shape remains.
            MaskState fresh;
            fresh.shape = in.mask.shape;
            in.mask = fresh;
        });
    });

    // Copies the widget pointers and the slider list into the callback, since the locals are gone
    // by the time it runs.
    onRefresh([=](const InputState& in) {
        const MaskState& mask = in.mask;
        const int index = shape->findData(QString::fromStdString(mask.shape), Qt::UserRole, Qt::MatchExactly |
                                                                                              Qt::MatchCaseSensitive);
        // A shape missing from the table gives -1 and is shown as None; the model keeps its text
        // until the user chooses.
        if (shape->currentIndex() != std::max(index, 0)) {
            const QSignalBlocker blocker(shape);
            shape->setCurrentIndex(std::max(index, 0));
        }
        const bool split = isSplitShape(mask.shape);
        const bool active = mask.shape != "None";
        for (const auto& [box, row] : sliders) {
            box->setValue(row->field == &MaskState::angle ? shownMaskAngle(mask) : mask.*row->field);
            // With shape None the sliders are greyed out but remain in view, apart from Angle,
            // which is hidden.
            box->setEnabled(active);
            // The second test matches the row's kind with the shape's. For a split shape Width
            // gives false == true and is hidden; for Ellipse it gives false == false and is shown.
            box->setVisible(row->shown == MaskShown::Always || (row->shown == MaskShown::SplitOnly) == split);
        }
        showChecked(invert, mask.invert);
        invert->setEnabled(active);
    });
    return widget;
}

}  // namespace kvn
