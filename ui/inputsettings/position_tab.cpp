// The Position tab: where the input's own picture (Main) or one of its
// layers sits in the frame, by sliders, by dragging the box, and by Copy
// and Paste of the whole record; a layer's cropping switch and border.
#include "engine/engine.h"
#include "model/input_state.h"
#include "model/output_size.h"
#include "model/production_state.h"
#include "model/store.h"
#include "ui/inputsettings/input_settings_window.h"
#include "ui/inputsettings/position_box.h"
#include "ui/inputsettings/position_clipboard.h"
#include "ui/inputsettings/position_geometry.h"
#include "ui/inputsettings/quiet_setters.h"
#include "ui/kit/buttons.h"
#include "ui/kit/labels.h"
#include "ui/kit/settings_widgets.h"
#include "ui/windows/message_boxes.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace kvn {

namespace {

// The record the page shows and edits: the position layer clamped to the
// layers there are (an input may hold fewer than ten), 0 for Main.
int shownLayer(int positionLayer, const InputState& in)
{
    // With four layers a stored choice of 7 shows layer 4. The stored choice itself stays as it
    // is.
    return std::clamp(positionLayer, 0, int(in.layers.size()));
}

Position& shownPosition(InputState& in, int shown)
{
    // Layer numbers start at 1 and the vector at 0. The index isn't checked here, so `shown` has
    // to come from shownLayer for the same input.
    return shown >= 1 ? in.layers[std::size_t(shown - 1)].position : in.positionMain;
}

const Position& shownPosition(const InputState& in, int shown)
{
    return shown >= 1 ? in.layers[std::size_t(shown - 1)].position : in.positionMain;
}

// One slider of the position table. The pointer to member lets the same loop code write the field
// on a change and read it on a refresh, so a new slider needs only a new row.
struct PositionSlider {
    const char* label;
    double minimum;
    double maximum;
    double step;
    int decimals;
    double reset;
    int arrow;
    double Position::*field;
};
// The table lives as long as the program, which the change handlers rely on: they keep references
// to its rows.
const PositionSlider kPositionSliders[] = {
    {"Zoom", 0, 5, 0.01, 2, 1, 0, &Position::zoom},
    {"Zoom X", 0, 5, 0.01, 2, 1, 1, &Position::zoomX},
    {"Zoom Y", 0, 5, 0.01, 2, 1, 2, &Position::zoomY},
    {"Pan X", -2, 2, 0.01, 2, 0, 1, &Position::panX},
    {"Pan Y", -2, 2, 0.01, 2, 0, 2, &Position::panY},
};

// One crop slider. Its value is shown in pixels but stored as a fraction, so `horizontal` chooses
// the width or the height to convert with. `field` is used for reading; writing goes through
// `edge` and setCropEdge, which keeps the two opposite edges apart.
struct CropSlider {
    const char* label;
    int arrow;
    CropEdge edge;
    bool horizontal;
    double Position::*field;
};
const CropSlider kCropSliders[] = {
    {"Crop X1", 4, CropEdge::X1, true, &Position::cropX1},
    {"Crop Y1", 6, CropEdge::Y1, false, &Position::cropY1},
    {"Crop X2", 3, CropEdge::X2, true, &Position::cropX2},
    {"Crop Y2", 5, CropEdge::Y2, false, &Position::cropY2},
};

void setSpin(QDoubleSpinBox* spin, double value)
{
    // A box the operator is typing in is left alone, so a refresh can't replace a half-typed
    // number.
    if (hasEditFocus(spin) || spin->value() == value)
        return;
    // Without the blocker, valueChanged would send the refreshed value back as an edit.
    const QSignalBlocker blocker(spin);
    spin->setValue(value);
}

}  // namespace

// Builds the page once and wires it in two directions. Controls send their changes through
// editPosition or editLayer, and the refresh handler at the end copies the record back into the
// controls. The handlers look up the shown record each time they run, so a change of target needs
// no new connections.
QWidget* InputSettingsWindow::buildPosition()
{
    QVBoxLayout* page = nullptr;
    QWidget* widget = settingsPage(page);
    Store& store = engine_.store();
    const OutputSize out = outputSizeOrDefault(store.settings.display.outputSize);
    // The axis is a setting of this page and not part of the record. It is shared because the
    // slider, both buttons and the refresh handler use it after this function has returned.
    auto axis = std::make_shared<RotateAxis>(RotateAxis::Z);

    // The two edit routes, both on the record shown when the control fires.
    const auto editPosition = [this](std::function<void(Position&)> change) {
        // The layer is looked up inside the edit, in the very record being changed, so the index
        // fits the layers that record holds.
        edit([this, change](InputState& in) { change(shownPosition(in, shownLayer(positionLayer, in))); });
    };
    const auto editLayer = [this](std::function<void(LayerState&)> change) {
        edit([this, change](InputState& in) {
            const int shown = shownLayer(positionLayer, in);
            // Main has no layer settings, so a layer edit does nothing while it is shown.
            if (shown >= 1)
                change(in.layers[std::size_t(shown - 1)]);
        });
    };

    // Top row: target, Copy, Paste, the layer's label.
    QHBoxLayout* top = hbox();
    auto* target = new QComboBox(widget);
    target->setObjectName(QStringLiteral("positionTarget"));
    target->setFixedWidth(110);
    target->addItem(QStringLiteral("Main"));
    // All ten layers are offered whatever the input holds; the refresh moves the selection back to
    // a layer that exists.
    for (int n = 1; n <= 10; ++n)
        target->addItem(QStringLiteral("Layer %1").arg(n));
    auto* copy = new QPushButton(QStringLiteral("Copy"), widget);
    auto* paste = new QPushButton(QStringLiteral("Paste"), widget);
    copy->setObjectName(QStringLiteral("positionCopy"));
    paste->setObjectName(QStringLiteral("positionPaste"));
    auto* layerLabel = new QLabel(widget);
    layerLabel->setObjectName(QStringLiteral("positionLayerLabel"));
    layerLabel->setStyleSheet(QStringLiteral("color:#666;"));
    top->addWidget(target);
    top->addWidget(copy);
    top->addWidget(paste);
    top->addWidget(layerLabel);
    top->addStretch(1);
    page->addLayout(top);

    auto* body = new QHBoxLayout;
    body->setSpacing(24);
    auto* left = new QVBoxLayout;
    left->setSpacing(2);
    auto* right = new QVBoxLayout;
    right->setSpacing(2);
    body->addLayout(left);
    body->addLayout(right);
    body->addStretch(1);
    page->addLayout(body);
    page->addStretch(1);

    // Pairs each slider with its table row, so that the refresh handler knows which field to show
    // in it.
    std::vector<std::pair<SliderBox*, const PositionSlider*>> sliders;
    for (const PositionSlider& row : kPositionSliders) {
        auto* box = new SliderBox(QString::fromLatin1(row.label), row.minimum, row.maximum, row.step, row.decimals,
                                  row.reset, QColor(), 72, 200, widget);
        box->caption->arrow = row.arrow;
        // Keeping `row` by reference is valid after the loop because it names an entry of the
        // static table, not a loop copy.
        box->onChange = [editPosition, &row](double value) {
            editPosition([&row, value](Position& p) { p.*row.field = value; });
        };
        left->addWidget(box);
        sliders.emplace_back(box, &row);
    }

    QHBoxLayout* rotateRow = hbox();
    auto* rotate = new SliderBox(QStringLiteral("Rotate"), -360, 360, 1, 1, 0.0, QColor(), 72, 170, widget);
    auto* axisButton = new Btn(QStringLiteral("Z"), QStringLiteral("Rotation axis (click to change)"), widget);
    axisButton->setObjectName(QStringLiteral("positionAxis"));
    axisButton->setFixedWidth(30);
    axisButton->setStyleSheet(QStringLiteral("padding:0px;"));
    auto* ninety = new Btn(QStringLiteral("90"), QStringLiteral("Rotate 90\u00B0"), widget);
    ninety->setFixedWidth(30);
    ninety->setStyleSheet(QStringLiteral("padding:0px;"));
    rotateRow->addWidget(rotate);
    rotateRow->addWidget(axisButton);
    rotateRow->addWidget(ninety);
    rotateRow->addStretch(1);
    left->addLayout(rotateRow);
    rotate->onChange = [editPosition, axis](double value) {
        // The axis is copied when the slider moves, so the edit changes the axis that was selected
        // at that moment.
        editPosition([value, a = *axis](Position& p) { axisField(p, a) = value; });
    };
    connect(axisButton, &QPushButton::clicked, this, [this, axis] {
        *axis = nextAxis(*axis);
        // Changing the axis edits no record, so the refresh is asked for here; it updates the
        // button's letter and loads the new axis's angle into the slider.
        refresh();
    });
    connect(ninety, &QPushButton::clicked, this, [editPosition, axis] {
        // The angle is read from the record being edited and not from the slider, so it builds on
        // the stored value: 300 becomes 30.
        editPosition([a = *axis](Position& p) { axisField(p, a) = plus90(axisField(p, a)); });
    });

    // The layer block: cropping and border.
    auto* layerBlock = new QWidget(widget);
    auto* blockLayout = new QVBoxLayout(layerBlock);
    blockLayout->setContentsMargins(0, 8, 0, 0);
    auto* cropping = new QCheckBox(QStringLiteral("Cropping"), layerBlock);
    blockLayout->addWidget(cropping);
    QHBoxLayout* borderRow = hbox();
    auto* border = new QCheckBox(QStringLiteral("Border"), layerBlock);
    auto* swatch = new QPushButton(layerBlock);
    swatch->setObjectName(QStringLiteral("positionBorderColour"));
    swatch->setFixedSize(30, 18);
    auto* thickness = new QDoubleSpinBox(layerBlock);
    thickness->setRange(0, 100);
    thickness->setSingleStep(1);
    thickness->setDecimals(0);
    thickness->setFixedWidth(50);
    auto* radius = new QDoubleSpinBox(layerBlock);
    radius->setRange(0, 500);
    radius->setSingleStep(1);
    radius->setDecimals(0);
    radius->setFixedWidth(50);
    auto* borderReset = new QPushButton(QStringLiteral("Reset"), layerBlock);
    borderRow->addWidget(border);
    borderRow->addWidget(new QLabel(QStringLiteral("Colour"), layerBlock));
    borderRow->addWidget(swatch);
    borderRow->addWidget(new QLabel(QStringLiteral("Thickness"), layerBlock));
    borderRow->addWidget(thickness);
    borderRow->addWidget(new QLabel(QStringLiteral("Radius"), layerBlock));
    borderRow->addWidget(radius);
    borderRow->addWidget(borderReset);
    borderRow->addStretch(1);
    blockLayout->addLayout(borderRow);
    left->addWidget(layerBlock);
    left->addStretch(1);

    connect(cropping, &QCheckBox::toggled, this,
            [editLayer](bool on) { editLayer([on](LayerState& l) { l.cropping = on; }); });
    connect(border, &QCheckBox::toggled, this, [editLayer](bool on) {
        // The border has no switch of its own: a thickness above 0 means on. Ticking the box
        // raises 0 to 2 and leaves 5 at 5; clearing it stores 0, so the earlier thickness is lost.
        editLayer([on](LayerState& l) { l.border.thickness = on ? std::max(l.border.thickness, 2.0) : 0.0; });
    });
    connect(thickness, &QDoubleSpinBox::valueChanged, this,
            [editLayer](double value) { editLayer([value](LayerState& l) { l.border.thickness = value; }); });
    connect(radius, &QDoubleSpinBox::valueChanged, this,
            [editLayer](double value) { editLayer([value](LayerState& l) { l.border.radius = value; }); });
    connect(borderReset, &QPushButton::clicked, this,
            [editLayer] { editLayer([](LayerState& l) { l.border = LayerBorder{}; }); });
    connect(swatch, &QPushButton::clicked, this, [this, editLayer] {
        const InputState* current = input();
        if (!current)
            return;
        const int shown = shownLayer(positionLayer, *current);
        // The dialog needs a layer's colour to start from, and Main has none.
        if (shown < 1)
            return;
        // The dialog is modal and runs its own event loop, so the record may change while it is
        // open. `current` is therefore not used after it closes; editLayer looks the layer up
        // again.
        const QColor chosen = QColorDialog::getColor(
            QColor(QString::fromStdString(current->layers[std::size_t(shown - 1)].border.colour)), this,
            QStringLiteral("Color"));
        // A cancelled dialog returns an invalid colour, and the stored one stays.
        if (!chosen.isValid())
            return;
        // QColor names a colour in lower case as "#rrggbb"; it is stored in upper case, without an
        // alpha part.
        editLayer([name = chosen.name().toUpper().toStdString()](LayerState& l) { l.border.colour = name; });
    });

    // The right column: crop, resets, the box, the help.
    // The crop basis: the output for a layer, the input's own size for Main.
    const auto cropBasis = [this, out](const InputState& in) {
        // The same stored 0.25 reads as 480 pixels for a layer on a 1920-pixel output and as 320
        // for Main on a 1280-pixel input.
        if (shownLayer(positionLayer, in) >= 1)
            return QSizeF(out.width, out.height);
        // A side that isn't known yet, or is below 2, counts as 1 so that the basis is never 0.
        return QSizeF(in.width < 2 ? 1 : in.width, in.height < 2 ? 1 : in.height);
    };
    std::vector<std::pair<SliderBox*, const CropSlider*>> crops;
    for (const CropSlider& row : kCropSliders) {
        // This range is only a starting value; each refresh replaces it with the size of the
        // current basis.
        auto* box = new SliderBox(QString::fromLatin1(row.label), 0, row.horizontal ? 1920 : 1080, 1, 0, std::nullopt,
                                  QColor(), 68, 140, widget);
        box->caption->arrow = row.arrow;
        box->onChange = [this, editPosition, cropBasis, &row](double value) {
            const InputState* current = input();
            if (!current)
                return;
            // The basis is worked out when the slider moves, because the target or the input's
            // size may have changed since the page was built. It has to match the basis the
            // refresh used for the slider's range, or pixels would turn into the wrong fraction.
            const QSizeF basis = cropBasis(*current);
            const double size = row.horizontal ? basis.width() : basis.height();
            editPosition([&row, value, size](Position& p) { setCropEdge(p, row.edge, value, size); });
        };
        right->addWidget(box);
        crops.emplace_back(box, &row);
    }
    QHBoxLayout* resetRow = hbox();
    auto* resetCrop = new QPushButton(QStringLiteral("Reset Crop"), widget);
    auto* resetAll = new QPushButton(QStringLiteral("Reset All"), widget);
    resetRow->addWidget(resetCrop);
    resetRow->addWidget(resetAll);
    resetRow->addStretch(1);
    right->addLayout(resetRow);
    auto* box = new PositionBox(out, widget);
    right->addWidget(box);
    auto* help = new QLabel(QStringLiteral("To adjust position, drag the red box or hold\ndown shift to resize. It "
                                           "snaps to the centre and\nedges; Ctrl (Cmd on a Mac) places it freely"),
                            widget);
    help->setStyleSheet(QStringLiteral("color:#666;font-size:10px;"));
    right->addWidget(help);
    right->addStretch(1);
    // A drag step takes the same route as a slider, so it too changes the layer or Main, whichever
    // is shown.
    box->onChange = editPosition;

    connect(resetCrop, &QPushButton::clicked, this, [editPosition] {
        editPosition([](Position& p) {
            // The edges 0 and 1 keep the whole picture; zoom, pan and rotation stay.
            p.cropX1 = p.cropY1 = 0;
            p.cropX2 = p.cropY2 = 1;
        });
    });
    // A default record resets zoom, pan, rotation and crop together. A layer's cropping switch and
    // border lie outside Position and stay.
    connect(resetAll, &QPushButton::clicked, this, [editPosition] { editPosition([](Position& p) { p = {}; }); });
    // The activated signal comes from the operator's choice and not from setCurrentIndex, so a
    // refresh that moves the selection doesn't change positionLayer.
    connect(target, &QComboBox::activated, this, [this](int index) {
        positionLayer = index;
        refresh();
    });
    connect(copy, &QPushButton::clicked, this, [this] {
        const InputState* current = input();
        if (!current)
            return;
        // Taken as a value, so later edits of the input don't reach the copied record.
        const Position copied = shownPosition(*current, shownLayer(positionLayer, *current));
        positionClipboard() = copied;
        QApplication::clipboard()->setText(QString::fromStdString(positionText(copied)));
        showToast(QStringLiteral("Position copied"), 2500);
        // The clipboard record isn't part of the input, so a refresh is needed for Paste to become
        // enabled.
        refresh();
    });
    connect(paste, &QPushButton::clicked, this, [editPosition] {
        // Paste reads the record kept in the process and not the text on the system clipboard. It
        // replaces the whole position, crop included, and a record copied from Main fits a layer
        // as well as the reverse.
        if (const std::optional<Position> copied = positionClipboard())
            editPosition([record = *copied](Position& p) { p = record; });
    });

    onPositionLayer = [this] { refresh(); };
    // The handler keeps copies of the widget pointers, of both slider lists and of the shared
    // axis. The lists have to be complete at this point, since a slider added to them later would
    // never be refreshed.
    onRefresh([=, this](const InputState& in) {
        const int shown = shownLayer(positionLayer, in);
        // Choosing Layer 9 on an input with four layers ends here with Layer 4 selected.
        if (target->currentIndex() != shown) {
            const QSignalBlocker blocker(target);
            target->setCurrentIndex(shown);
        }
        paste->setEnabled(positionClipboard().has_value());
        layerLabel->setVisible(shown >= 1);
        if (shown >= 1) {
            const LayerState& layer = in.layers[std::size_t(shown - 1)];
            // A layer without an input, or with a key the store doesn't find, is labelled "None".
            const InputState* shownInput = layer.input ? engine_.store().inputByKey(*layer.input) : nullptr;
            const QString name = shownInput ? QStringLiteral("%1 %2").arg(shownInput->number).arg(
                                                  QString::fromStdString(shownInput->title))
                                            : QStringLiteral("None");
            showText(layerLabel, QStringLiteral("Layer %1: %2").arg(shown).arg(name));
        }
        const Position& p = shownPosition(in, shown);
        for (const auto& [slider, row] : sliders)
            slider->setValue(p.*row->field);
        const QString letter = QString(QChar::fromLatin1(axisLetter(*axis)));
        // The text is set only when it differs, which spares the button a needless update on each
        // refresh.
        if (axisButton->text() != letter)
            axisButton->setText(letter);
        rotate->setValue(axisValue(p, *axis));

        layerBlock->setVisible(shown >= 1);
        // Main has no cropping switch, so its crop controls stay enabled; for a layer its own
        // switch decides below.
        bool cropOn = true;
        if (shown >= 1) {
            const LayerState& layer = in.layers[std::size_t(shown - 1)];
            showChecked(cropping, layer.cropping);
            showChecked(border, layer.border.thickness > 0);
            const QString look = QStringLiteral("background:%1;border:1px solid #555;")
                                     .arg(QString::fromStdString(layer.border.colour));
            // Setting a style sheet makes Qt work out the widget's style again, so an unchanged
            // look is skipped.
            if (swatch->styleSheet() != look)
                swatch->setStyleSheet(look);
            setSpin(thickness, layer.border.thickness);
            setSpin(radius, layer.border.radius);
            cropOn = layer.cropping;
        }
        const QSizeF basis = cropBasis(in);
        for (const auto& [slider, row] : crops) {
            const double size = row->horizontal ? basis.width() : basis.height();
            // The range comes before the value, because the value is in pixels of the new basis
            // and may lie beyond the old maximum.
            slider->setRange(0, size);
            // Rounded to whole pixels for display: 0.3333 of 1920 is 639.936 and shows 640. The
            // stored fraction isn't touched.
            slider->setValue(std::round(size * (p.*row->field)));
            // With cropping off the sliders are disabled but still show the stored edges, which
            // apply again when it is switched on.
            slider->setEnabled(cropOn);
        }
        resetCrop->setEnabled(cropOn);
        // Hands the box the same record as the sliders, which is how a drag step becomes visible
        // in it. The last argument makes a layer fill the frame at zoom 1, while Main is fitted by
        // its aspect.
        box->showRecord(in, p, shown >= 1);
    });
    return widget;
}

}  // namespace kvn
