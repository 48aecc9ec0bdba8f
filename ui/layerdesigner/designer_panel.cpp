/*
 * Turns a row of controls into edits of the layers selected on the canvas. Handlers that change
 * layers pass an edit function to applyToSelection, which changes a copy of the input's layers,
 * applies it through the canvas and then calls onCommit. refresh carries data the other way, from
 * the store to the controls, with syncing_ set so that the handlers it triggers write nothing
 * back. Undo and redo take their lists from DesignerHistory and go through the canvas too.
 */
#include "ui/layerdesigner/designer_panel.h"

#include "model/input_state.h"
#include "model/store.h"
#include "ui/kit/buttons.h"
#include "ui/layerdesigner/designer_history.h"
#include "ui/layerdesigner/layer_canvas.h"
#include "ui/layerdesigner/layer_geometry.h"
#include "ui/layerdesigner/layer_locks.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>
#include <cmath>
#include <utility>

namespace kvn {

namespace {

constexpr int kSpinWidth = 84;
const QString kRotatedTip = QStringLiteral("The layer is rotated: drag it on the canvas or reset the rotation to type a position");

// The widget lets refresh show or hide a whole group of boxes at once. It has no parent until the
// caller adds it to a row; layout is set for the caller to fill.
QWidget* rowWidget(QHBoxLayout*& layout)
{
    auto* widget = new QWidget;
    layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    return widget;
}

// Shown unless the user is typing in it.
void showValue(QSpinBox* box, int value)
{
    if (!box->hasFocus())
        box->setValue(value);
}

}  // namespace

// Holds the store, canvas and history by reference, so all three must outlive the panel, which its
// window owns as a QObject child.
DesignerPanel::DesignerPanel(Store& store, std::string inputKey, QWidget* window, designer::Canvas& canvas,
                             DesignerHistory& history, QHBoxLayout* row)
    : QObject(window),
      store_(store),
      inputKey_(std::move(inputKey)),
      window_(window),
      canvas_(canvas),
      history_(history)
{
    row->setSpacing(6);
    row->addWidget(new QLabel(QStringLiteral("Mode")));
    mode_ = new QComboBox;
    for (DesignerMode mode : {DesignerMode::Move, DesignerMode::Crop, DesignerMode::Border})
        mode_->addItem(designerModeName(mode));
    row->addWidget(mode_);
    row->addSpacing(8);

    QHBoxLayout* position = nullptr;
    positionRow_ = rowWidget(position);
    x_ = addSpin(position, QStringLiteral("X"), -20000, 20000);
    y_ = addSpin(position, QStringLiteral("Y"), -20000, 20000);
    w_ = addSpin(position, QStringLiteral("W"), 1, 40000);
    h_ = addSpin(position, QStringLiteral("H"), 1, 40000);
    row->addWidget(positionRow_);

    QHBoxLayout* borderLayout = nullptr;
    borderRow_ = rowWidget(borderLayout);
    border_ = new QCheckBox(QStringLiteral("Border"));
    borderLayout->addWidget(border_);
    thickness_ = addSpin(borderLayout, QStringLiteral("Thickness"), 0, 100);
    radius_ = addSpin(borderLayout, QStringLiteral("Radius"), 0, 500);
    colourButton_ = new QPushButton;
    colourButton_->setFixedWidth(40);
    borderLayout->addWidget(colourButton_);
    row->addWidget(borderRow_);

    row->addStretch(1);
    snap_ = new QCheckBox(QStringLiteral("Snap"));
    snap_->setChecked(true);
    row->addWidget(snap_);
    rotate_ = new Btn(QStringLiteral("Rotate 90"), QString());
    lock_ = new Btn(QStringLiteral("Lock"), QString());
    lock_->setObjectName(QStringLiteral("designerLock"));
    undo_ = new Btn(QStringLiteral("Undo"), QString());
    redo_ = new Btn(QStringLiteral("Redo"), QString());
    for (Btn* button : {rotate_, lock_, undo_, redo_})
        row->addWidget(button);

    // Handlers are connected after every control exists and has its first value, so filling the
    // mode box runs no refresh on controls not yet made. The four position boxes share one
    // handler, as a rectangle needs all of them.
    for (QSpinBox* box : {x_, y_, w_, h_})
        connect(box, &QSpinBox::valueChanged, this, [this] { typedBox(); });
    connect(mode_, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        // Set before refresh, which reads the mode to choose the visible row.
        canvas_.mode = designerModeNamed(text);
        refresh();
        canvas_.update();
    });
    connect(snap_, &QCheckBox::toggled, this, [this](bool on) { canvas_.snap = on; });
    connect(border_, &QCheckBox::toggled, this, [this](bool on) {
        if (syncing_)
            return;
        // Ticking the box has to give a border: a thickness of 0 becomes 2, while 5 stays 5.
        // Unticking writes 0, the value refresh reads as no border.
        const double thickness = on ? std::max(thickness_->value(), 2) : 0;
        applyToSelection([thickness](LayerState& layer) { layer.border.thickness = thickness; });
    });
    connect(thickness_, &QSpinBox::valueChanged, this, [this](int value) {
        if (!syncing_)
            applyToSelection([value](LayerState& layer) { layer.border.thickness = value; });
    });
    connect(radius_, &QSpinBox::valueChanged, this, [this](int value) {
        if (!syncing_)
            applyToSelection([value](LayerState& layer) { layer.border.radius = value; });
    });
    connect(colourButton_, &QPushButton::clicked, this, [this] { chooseColour(); });
    connect(rotate_, &QPushButton::clicked, this, [this] {
        applyToSelection([](LayerState& layer) {
            // fmod wraps a full turn: 270 goes to 0 and 300 to 30.
            layer.position.rotate = std::fmod(layer.position.rotate + 90, 360.0);
        });
    });
    connect(lock_, &QPushButton::clicked, this, [this] { toggleLock(); });
    connect(undo_, &QPushButton::clicked, this, [this] { undo(); });
    connect(redo_, &QPushButton::clicked, this, [this] { redo(); });
}

DesignerPanel::~DesignerPanel() = default;

QSpinBox* DesignerPanel::addSpin(QHBoxLayout* row, const QString& label, int minimum, int maximum)
{
    row->addWidget(new QLabel(label));
    auto* box = new QSpinBox;
    box->setFixedWidth(kSpinWidth);
    box->setSuffix(QStringLiteral(" px"));
    // Typed text reports one value when editing ends, not one per digit, so typing 1920 makes one
    // edit and not four.
    box->setKeyboardTracking(false);
    box->setRange(minimum, maximum);
    row->addWidget(box);
    return box;
}

void DesignerPanel::refresh()
{
    const InputState* input = store_.inputByKey(inputKey_);
    if (!input) {
        window_->close();
        return;
    }
    syncing_ = true;
    const bool borderMode = canvas_.mode == DesignerMode::Border;
    positionRow_->setVisible(!borderMode);
    borderRow_->setVisible(borderMode);

    const std::vector<LayerState>& layers = input->layers;
    std::vector<int> selected;
    // The selection may hold indices past the end when the layer list has become shorter.
    for (int i : canvas_.selection)
        if (i < int(layers.size()))
            selected.push_back(i);
    const LayerState* single = selected.size() == 1 ? &layers[selected.front()] : nullptr;
    const bool typable = single && isLevel(single->position);
    const QString tip = single && !typable ? kRotatedTip : QString();
    for (QSpinBox* box : {x_, y_, w_, h_}) {
        box->setEnabled(typable);
        box->setToolTip(tip);
    }
    const bool any = !selected.empty();
    for (QWidget* control : std::initializer_list<QWidget*>{border_, thickness_, radius_, colourButton_, rotate_, lock_})
        control->setEnabled(any);
    undo_->setEnabled(history_.canUndo());
    redo_->setEnabled(history_.canRedo());

    // With none or several selected the boxes keep their last values; the position boxes are
    // disabled then.
    if (single) {
        const QRectF box = layerBox(*single, designerOutputSize(store_.settings.display.outputSize));
        // Rounds to the nearest pixel, halves away from zero: 10.5 shows 11 and -10.5 shows -11.
        showValue(x_, int(std::lround(box.left())));
        showValue(y_, int(std::lround(box.top())));
        showValue(w_, int(std::lround(box.width())));
        showValue(h_, int(std::lround(box.height())));
        border_->setChecked(single->border.thickness > 0);
        showValue(thickness_, int(single->border.thickness));
        showValue(radius_, int(single->border.radius));
        // An unreadable colour name leaves the last valid colour on the button.
        if (const QColor named(QString::fromStdString(single->border.colour)); named.isValid())
            colour_ = named;
        lock_->setOn(canvas_.locked.contains(selected.front()));
    }
    colourButton_->setStyleSheet(
        QStringLiteral("background:%1;border:1px solid #3E4854;min-height:18px;").arg(colour_.name()));
    syncing_ = false;
}

void DesignerPanel::typedBox()
{
    if (syncing_ || canvas_.selection.size() != 1)
        return;
    const OutputSize out = designerOutputSize(store_.settings.display.outputSize);
    // A change of one box sends all four: X from 100 to 150 with the others unchanged gives the
    // same rectangle 50 further right.
    const QRectF rect(x_->value(), y_->value(), w_->value(), h_->value());
    applyToSelection([out, rect](LayerState& layer) {
        if (isLevel(layer.position))
            setLayerRect(layer, out, rect, /*uniform*/ false);
    });
}

// The selected layers are changed in one structural apply with one onCommit after it, so an edit
// of three layers counts once.
void DesignerPanel::applyToSelection(const std::function<void(LayerState&)>& edit)
{
    const InputState* input = store_.inputByKey(inputKey_);
    if (!input)
        return;
    std::vector<LayerState> layers = input->layers;
    for (int i : canvas_.selection)
        if (i < int(layers.size())) {
            // Edited apart from the list, so a result with a non-finite position is dropped and
            // that layer keeps its old values.
            LayerState edited = layers[i];
            edit(edited);
            if (isFinite(edited.position))
                layers[i] = std::move(edited);
        }
    canvas_.apply(layers, /*structural*/ true);
    if (canvas_.onCommit)
        canvas_.onCommit();
}

void DesignerPanel::chooseColour()
{
    const QColor chosen = QColorDialog::getColor(colour_, window_, QStringLiteral("Border Colour"));
    // A cancelled dialog returns an invalid colour.
    if (!chosen.isValid())
        return;
    const std::string name = chosen.name().toUpper().toStdString();
    applyToSelection([&name](LayerState& layer) { layer.border.colour = name; });
}

// Locks the whole selection if at least one of its layers is unlocked, else unlocks it: with layer
// 1 locked and 2 not, the first click locks both and the next unlocks both. This goes round
// applyToSelection, so no onCommit is called here.
void DesignerPanel::toggleLock()
{
    const bool lockAll = std::any_of(canvas_.selection.begin(), canvas_.selection.end(),
                                     [this](int i) { return !canvas_.locked.contains(i); });
    for (int i : canvas_.selection) {
        if (lockAll)
            canvas_.locked.insert(i);
        else
            canvas_.locked.erase(i);
    }
    saveLayerLocks(store_, inputKey_, canvas_.locked);
    refresh();
    canvas_.update();
}

// Calls no onCommit, unlike applyToSelection: a DesignerHistory::commit here would empty the redo
// stack that the step has just filled.
void DesignerPanel::undo()
{
    if (history_.step(DesignerHistory::Direction::Undo,
                      [this](const std::vector<LayerState>& layers) { canvas_.apply(layers, true); }))
        refresh();
}

// Mirrors undo; a step that returns false, from an empty stack or a missing input, leaves the
// controls as they are.
void DesignerPanel::redo()
{
    if (history_.step(DesignerHistory::Direction::Redo,
                      [this](const std::vector<LayerState>& layers) { canvas_.apply(layers, true); }))
        refresh();
}

}  // namespace kvn
