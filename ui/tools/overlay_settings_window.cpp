// The Overlay Settings window: a private copy of the sixteen entries, edited
// through the form and the PipBox, written back in one structural patch on OK.
#include "ui/tools/overlay_settings.h"
#include "ui/tools/pip_box.h"
#include "ui/tools/tool_helpers.h"
#include "ui/tools/tool_windows.h"

#include "engine/engine.h"
#include "model/option_tables.h"
#include "model/store.h"
#include "model/video_formats.h"
#include "ui/kit/labels.h"
#include "ui/kit/new_features.h"
#include "ui/windows/message_boxes.h"
#include "ui/windows/window.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>
#include <functional>
#include <memory>

namespace kvn {

namespace {

// Becomes null by itself when the window is destroyed, so it can be tested at any time.
QPointer<Window> gOverlay;
// The entry last chosen in the window. It lasts for the process and is used when the window is
// opened with a negative index.
int gRemembered = 0;

const QString kGrey = QStringLiteral("color:#AEB4BA;");

// One picture-in-picture value as a slider, a number box and a reset button. The range and step
// are in the units of the Position field.
struct SliderRow {
    const char* text;
    int arrow;  // ArrowLabel::arrow
    double min, max, step;
    int decimals;
    double reset;
    // A pointer to member, so sliderRow() can serve every value without a case for each.
    double Position::*field;
};
const SliderRow kSliderRows[] = {
    {"Zoom", 0, 0, 5, 0.01, 2, 0.5, &Position::zoom},
    {"Zoom X", 1, 0, 5, 0.01, 2, 1, &Position::zoomX},
    {"Zoom Y", 2, 0, 5, 0.01, 2, 1, &Position::zoomY},
    {"Pan X", 1, -2, 2, 0.01, 2, 0.5, &Position::panX},
    {"Pan Y", 2, -2, 2, 0.01, 2, -0.5, &Position::panY},
    {"Rotate Z", 0, -180, 180, 1, 0, 0, &Position::rotate},
};

// What the window edits. The handlers share it through shared_ptr, so it lives as long as the
// controls that use it; the store is not touched before OK.
struct EditState {
    Engine* engine = nullptr;
    std::vector<TransitionSlot> slots;
    // Index into `slots`. entry() does not check it, so it must stay within 0..15.
    int current = 0;
    // Pictures a second for the duration hint; replaced by the production's rate while the window
    // is built.
    double rate = 25;
    // Functions that copy the state into the controls, run in the order in which they were added:
    // the slider rows, the form, then the marks in the number list.
    std::vector<std::function<void()>> refreshers;

    TransitionSlot& entry() { return slots[std::size_t(current)]; }
    bool overlay() const { return current < 8; }
    void refreshAll()
    {
        // Handlers call this after a change, so a refresher must not let its own writes emit
        // signals that lead back here.
        for (const auto& refresh : refreshers)
            refresh();
    }
};

// The form's controls, set by the form refresher.
struct Form {
    // Plain pointers: the widgets belong to the window. They are null until the build functions
    // have set them, so those must run before the form is connected or refreshed.
    QComboBox* number;
    QWidget *typeRow, *durationRow, *stingerRow, *cutRow, *matteRow, *newInputRow, *alsoRow;
    QComboBox *type, *effect, *stingerInput, *matte, *matteChannel, *newInput, *also;
    QSpinBox *effectDuration, *duration, *cutPoint, *alphaBox, *thickness, *radius;
    QRadioButton *durMs, *durFrames, *cutMs, *cutFrames;
    QLabel* hint;
    QCheckBox *underneath, *invert;
    QSlider* alpha;
    QWidget* sliderColumn;
    PipBox* pip;
    QPushButton* colour;
};

// Returns the row's widget, because disabling that one widget disables the label and all its
// controls together.
QWidget* formRow(QVBoxLayout* body, const QString& text, std::initializer_list<QWidget*> controls)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(fixedLabel(text, 120));
    for (QWidget* control : controls)
        layout->addWidget(control);
    layout->addStretch();
    body->addWidget(row);
    return row;
}

QComboBox* combo(int width, const QStringList& items = {})
{
    auto* box = new QComboBox;
    box->setFixedWidth(width);
    box->addItems(items);
    return box;
}

QSpinBox* spin(int max, int width = 80)
{
    auto* box = new QSpinBox;
    box->setRange(0, max);
    // A width of 0 leaves the box at its natural size.
    if (width > 0)
        box->setFixedWidth(width);
    return box;
}

QLabel* grey(const QString& text)
{
    auto* label = new QLabel(text);
    label->setStyleSheet(kGrey);
    return label;
}

// "Milliseconds" and "Frames" in one exclusive group.
void unitRadios(QObject* owner, QRadioButton*& ms, QRadioButton*& frames)
{
    ms = new QRadioButton(QStringLiteral("Milliseconds"));
    frames = new QRadioButton(QStringLiteral("Frames"));
    // The group makes the two exclusive. It belongs to `owner`, so it goes away with the form.
    auto* group = new QButtonGroup(owner);
    group->addButton(ms);
    group->addButton(frames);
}

void fillInputList(QComboBox* list, const Store& store, const std::optional<std::string>& selected)
{
    // Built again at each refresh, so the list follows the inputs the store holds at that moment.
    list->clear();
    // "None" carries an empty key, which the handlers store as no input at all.
    list->addItem(QStringLiteral("None"), QString());
    for (const InputState& input : store.state.inputs)
        list->addItem(inputLabel(&input), QString::fromStdString(input.key));
    // A stored input that no longer exists is shown as "None". The entry itself keeps its key
    // until the user chooses something.
    const int found = list->findData(selected ? QString::fromStdString(*selected) : QString());
    list->setCurrentIndex(found < 0 ? 0 : found);
}

void selectText(QComboBox* list, const std::string& text)
{
    const int found = list->findText(QString::fromStdString(text));
    // A text that is not in the list changes neither the selection nor the entry.
    if (found >= 0)
        list->setCurrentIndex(found);
}

void refreshForm(EditState& s, Form& f)
{
    const TransitionSlot& e = s.entry();
    const bool overlay = s.overlay();
    const bool matte = e.stingerMatte.has_value();
    // Without these blockers, filling the form would look like editing: setting the duration box
    // for a newly chosen entry would run its handler, which writes to the entry and refreshes
    // again from inside this refresh.
    const QSignalBlocker blockers[] = {
        QSignalBlocker(f.type),         QSignalBlocker(f.effect),     QSignalBlocker(f.stingerInput),
        QSignalBlocker(f.matte),        QSignalBlocker(f.matteChannel), QSignalBlocker(f.newInput),
        QSignalBlocker(f.also),         QSignalBlocker(f.effectDuration), QSignalBlocker(f.duration),
        QSignalBlocker(f.cutPoint),     QSignalBlocker(f.alphaBox),   QSignalBlocker(f.thickness),
        QSignalBlocker(f.radius),       QSignalBlocker(f.durMs),      QSignalBlocker(f.durFrames),
        QSignalBlocker(f.cutMs),        QSignalBlocker(f.cutFrames),  QSignalBlocker(f.underneath),
        QSignalBlocker(f.invert),       QSignalBlocker(f.alpha)};
    // The first eight entries are overlay channels and the rest stingers. Rows of the other kind
    // are disabled, not hidden, so the form keeps its layout.
    f.typeRow->setEnabled(overlay);
    f.durationRow->setEnabled(overlay);
    f.stingerRow->setEnabled(!overlay);
    f.cutRow->setEnabled(!overlay);
    f.matteRow->setEnabled(!overlay);
    f.alsoRow->setEnabled(!overlay);
    // Whether the new input lies under or over the stinger matters only when a matte reveals it.
    f.newInputRow->setEnabled(!overlay && matte);
    const Store& store = s.engine->store();
    fillInputList(f.matte, store, e.stingerMatte);
    // Depends on the order of the list's two items, Alpha then Luma; any text other than "Luma"
    // shows as Alpha.
    f.matteChannel->setCurrentIndex(e.matteChannel == "Luma" ? 1 : 0);
    f.matteChannel->setEnabled(matte);
    f.invert->setChecked(e.matteInvert);
    f.invert->setEnabled(matte);
    f.newInput->setCurrentIndex(e.matteOver ? 1 : 0);
    // The matte replaces the cut, so the cut point can be edited only without one.
    f.cutPoint->setEnabled(!matte);
    f.cutMs->setEnabled(!matte);
    f.cutFrames->setEnabled(!matte);
    f.also->clear();
    f.also->addItem(QStringLiteral("None"), 0);
    // A stinger is not offered itself: entry 8 is Stinger 1, and 8 - 7 leaves out 1. For overlay
    // entries the difference is 0 or less, so all eight are listed.
    for (int n = 1; n <= 8; ++n)
        if (n != s.current - 7)
            f.also->addItem(QStringLiteral("Stinger %1").arg(n), n);
    // Searched by the item's number and not by position, because leaving one out shifts the rows
    // behind it: for Stinger 1, number 2 stands in row 1.
    const int also = f.also->findData(e.stingerAlso);
    f.also->setCurrentIndex(also < 0 ? 0 : also);
    // The position applies to an overlay of the picture-in-picture type; otherwise the sliders and
    // the box are disabled.
    const bool pip = overlay && e.type == "PictureInPicture";
    f.sliderColumn->setEnabled(pip);
    f.pip->setEnabled(pip);
    selectText(f.type, e.type);
    selectText(f.effect, e.effect);
    // The box holds whole numbers, so a stored fraction is cut off in the display. The blocker
    // keeps the entry as it was.
    f.effectDuration->setValue(int(e.effectDuration));
    f.duration->setValue(int(e.duration));
    // Both lines are needed: in an exclusive group, unchecking the checked button has no effect,
    // and the switch is made by the line that passes true.
    f.durFrames->setChecked(e.durationFrames);
    f.durMs->setChecked(!e.durationFrames);
    f.hint->setText(overlayDurationHint(e, s.rate));
    fillInputList(f.stingerInput, store, e.stingerInput);
    f.underneath->setChecked(e.displayUnderneath);
    f.cutPoint->setValue(int(e.stingerCutPoint));
    f.cutFrames->setChecked(e.stingerFrames);
    f.cutMs->setChecked(!e.stingerFrames);
    // The slider and the box show the same value, so a change in one appears in the other through
    // this refresh.
    f.alpha->setValue(int(e.alpha));
    f.alphaBox->setValue(int(e.alpha));
    // Written to the field directly, so the `changed` callback is not involved; update() then asks
    // for the repaint.
    f.pip->position = e.pip;
    f.pip->update();
    f.colour->setStyleSheet(QStringLiteral("background:%1;border:1px solid #555;").arg(QString::fromStdString(e.border.colour)));
    f.thickness->setValue(int(e.border.thickness));
    f.radius->setValue(int(e.border.radius));
}

void refreshMarks(EditState& s, QComboBox* number)
{
    // Every entry is compared, not just the current one, so the list shows at a glance which of
    // the sixteen differ from their defaults.
    for (int i = 0; i < kOverlayEntries && i < number->count(); ++i) {
        const bool changed = overlayEntryChanged(s.slots[std::size_t(i)], i);
        // The label is built from the index again each time; appending to the present text would
        // pile up the marks.
        number->setItemText(i, overlayEntryLabel(i) + (changed ? QStringLiteral("  \u2022") : QString()));
        QFont font = number->font();
        font.setWeight(changed ? QFont::Bold : QFont::Normal);
        number->setItemData(i, font, Qt::FontRole);
        // An empty variant removes the colour, so an entry set back to its defaults returns to the
        // normal text colour.
        number->setItemData(i, changed ? QVariant(QColor(QStringLiteral("#1E9E1E"))) : QVariant(), Qt::ForegroundRole);
    }
}

QWidget* sliderRow(const SliderRow& row, const std::shared_ptr<EditState>& s)
{
    auto* widget = new QWidget;
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new ArrowLabel(QString::fromUtf8(row.text));
    label->arrow = row.arrow;
    label->setFixedWidth(72);
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setFixedWidth(150);
    // A slider counts whole steps: zoom 0 to 5 in steps of 0.01 becomes 0 to 500, pan -2 to 2
    // becomes -200 to 200. Rounding matters because such a quotient can fall just below the whole
    // number.
    slider->setRange(int(std::round(row.min / row.step)), int(std::round(row.max / row.step)));
    auto* box = new QDoubleSpinBox;
    box->setFixedWidth(70);
    box->setRange(row.min, row.max);
    box->setSingleStep(row.step);
    box->setDecimals(row.decimals);
    auto* reset = new QPushButton(QStringLiteral("Reset"));
    layout->addWidget(label);
    layout->addWidget(slider);
    layout->addWidget(box);
    layout->addWidget(reset);
    double Position::*field = row.field;
    const double step = row.step;
    // The state holds its refreshers: they must not hold it in turn.
    s->refreshers.push_back([st = s.get(), slider, box, field, step] {
        // Read through the current entry each time, so the same row serves whichever entry is
        // chosen.
        const double value = st->entry().pip.*field;
        {
            // The slider clamps a value outside its range and rounds to whole steps. The block
            // keeps that from being written back over the exact value: -0.5 is shown as step -50
            // and stays -0.5.
            const QSignalBlocker block(slider);
            slider->setValue(int(std::round(value / step)));
        }
        // While the user types in the box it is left alone; rewriting it at each change would
        // disturb the text and the cursor.
        if (!box->hasFocus()) {
            const QSignalBlocker block(box);
            box->setValue(value);
        }
    });
    QObject::connect(slider, &QSlider::valueChanged, widget, [s, field, step](int v) {
        // The step count back as a value: 150 with a step of 0.01 is 1.5.
        s->entry().pip.*field = v * step;
        s->refreshAll();
    });
    QObject::connect(box, &QDoubleSpinBox::valueChanged, widget, [s, field](double v) {
        s->entry().pip.*field = v;
        // The refresh moves the slider and the picture-in-picture box to the typed value.
        s->refreshAll();
    });
    QObject::connect(reset, &QPushButton::clicked, widget, [s, field, value = row.reset] {
        // Sets this one value to the table's reset value; the other values of the position stay.
        s->entry().pip.*field = value;
        s->refreshAll();
    });
    return widget;
}

// The handlers of the form's controls: each writes one field of the current entry.
void connectForm(Window* w, const std::shared_ptr<EditState>& s, const Form& f)
{
    // For handlers whose value shows in another control too, such as the duration and its hint.
    const auto refresh = [s] { s->refreshAll(); };
    QObject::connect(f.number, &QComboBox::currentIndexChanged, w, [s](int index) {
        // A combo box reports -1 when nothing is selected, which must not become an index into the
        // entries.
        if (index < 0 || index >= kOverlayEntries)
            return;
        // Remembered as soon as it is chosen, so Cancel drops the edits but not the choice of
        // entry.
        gRemembered = s->current = index;
        s->refreshAll();
    });
    // activated comes from the user's choice and not from setCurrentIndex(), so filling the list
    // cannot trigger it. The refresh is needed because the type decides whether the position
    // controls are enabled.
    QObject::connect(f.type, &QComboBox::activated, w, [s, t = f.type](int) {
        s->entry().type = t->currentText().toStdString();
        s->refreshAll();
    });
    QObject::connect(f.effect, &QComboBox::activated, w,
                     [s, e = f.effect](int) { s->entry().effect = e->currentText().toStdString(); });
    QObject::connect(f.effectDuration, &QSpinBox::valueChanged, w, [s](int v) { s->entry().effectDuration = v; });
    QObject::connect(f.duration, &QSpinBox::valueChanged, w, [s, refresh](int v) {
        s->entry().duration = v;
        refresh();
    });
    // One button of the pair is enough: choosing "Milliseconds" unchecks this one, which also
    // emits toggled.
    QObject::connect(f.durFrames, &QRadioButton::toggled, w, [s, refresh](bool on) {
        s->entry().durationFrames = on;
        refresh();
    });
    // Turns the selected item into the stored form: "None" has an empty key and becomes no value.
    const auto keyOf = [](QComboBox* list) -> std::optional<std::string> {
        const QString key = list->currentData().toString();
        return key.isEmpty() ? std::nullopt : std::optional<std::string>(key.toStdString());
    };
    QObject::connect(f.stingerInput, &QComboBox::activated, w,
                     [s, keyOf, l = f.stingerInput](int) { s->entry().stingerInput = keyOf(l); });
    QObject::connect(f.underneath, &QCheckBox::toggled, w, [s](bool on) { s->entry().displayUnderneath = on; });
    QObject::connect(f.cutPoint, &QSpinBox::valueChanged, w, [s](int v) { s->entry().stingerCutPoint = v; });
    QObject::connect(f.cutFrames, &QRadioButton::toggled, w, [s](bool on) { s->entry().stingerFrames = on; });
    QObject::connect(f.matte, &QComboBox::activated, w, [s, keyOf, l = f.matte](int) {
        s->entry().stingerMatte = keyOf(l);
        // Whether a matte is set decides which of the channel, invert, cut point and new input
        // controls are enabled.
        s->refreshAll();
    });
    QObject::connect(f.matteChannel, &QComboBox::activated, w,
                     [s, l = f.matteChannel](int) { s->entry().matteChannel = l->currentData().toString().toStdString(); });
    QObject::connect(f.invert, &QCheckBox::toggled, w, [s](bool on) { s->entry().matteInvert = on; });
    QObject::connect(f.newInput, &QComboBox::activated, w,
                     [s, l = f.newInput](int) { s->entry().matteOver = l->currentData().toInt() != 0; });
    QObject::connect(f.also, &QComboBox::activated, w,
                     [s, l = f.also](int) { s->entry().stingerAlso = l->currentData().toInt(); });
    // Shared by the slider and the box. The refresh writes the value to both under blockers, so
    // they do not answer each other.
    const auto setAlpha = [s](int v) {
        s->entry().alpha = v;
        s->refreshAll();
    };
    QObject::connect(f.alpha, &QSlider::valueChanged, w, setAlpha);
    QObject::connect(f.alphaBox, &QSpinBox::valueChanged, w, setAlpha);
    QObject::connect(f.colour, &QPushButton::clicked, w, [w, s] {
        const QColor chosen = QColorDialog::getColor(QColor(QString::fromStdString(s->entry().border.colour)), w,
                                                     QStringLiteral("Colour"));
        // Cancelling the colour dialog returns an invalid colour; the entry then keeps its own.
        if (!chosen.isValid())
            return;
        // Stored as "#RRGGBB" in upper case, so a choice of #ff8000 is kept as "#FF8000". The
        // opacity is not part of it; the entry has its own alpha value.
        s->entry().border.colour = chosen.name(QColor::HexRgb).toUpper().toStdString();
        s->refreshAll();
    });
    QObject::connect(f.thickness, &QSpinBox::valueChanged, w, [s](int v) { s->entry().border.thickness = v; });
    QObject::connect(f.radius, &QSpinBox::valueChanged, w, [s](int v) { s->entry().border.radius = v; });
    // Dragging in the box replaces the whole position, and the refresh makes the sliders follow.
    // The callback keeps the state alive as long as the box exists.
    f.pip->changed = [s](const Position& position) {
        s->entry().pip = position;
        s->refreshAll();
    };
}

QGroupBox* pipGroup(const std::shared_ptr<EditState>& s, Form& f)
{
    auto* group = new QGroupBox(QStringLiteral("Picture In Picture Location"));
    auto* layout = new QHBoxLayout(group);
    f.sliderColumn = new QWidget;
    auto* column = new QVBoxLayout(f.sliderColumn);
    column->setSpacing(2);
    // Each row adds its own refresher to the state, so this group needs no entry in refreshForm()
    // for the sliders.
    for (const SliderRow& row : kSliderRows)
        column->addWidget(sliderRow(row, s));
    layout->addWidget(f.sliderColumn);
    auto* boxColumn = new QVBoxLayout;
    f.pip = new PipBox;
    boxColumn->addWidget(f.pip);
    auto* note = new QLabel(QStringLiteral("To adjust position, drag the red box or hold down shift to resize"));
    note->setStyleSheet(QStringLiteral("color:#AEB4BA;font-size:10px;"));
    note->setWordWrap(true);
    note->setMaximumWidth(288);
    boxColumn->addWidget(note);
    boxColumn->addStretch();
    layout->addLayout(boxColumn);
    layout->addStretch();
    return group;
}

QGroupBox* borderGroup(Form& f)
{
    auto* group = new QGroupBox(QStringLiteral("Border"));
    auto* layout = new QHBoxLayout(group);
    f.colour = new QPushButton;
    f.colour->setFixedSize(40, 20);
    // Thickness goes up to 100 and radius up to 500; both boxes keep their natural width.
    f.thickness = spin(100, 0);
    f.radius = spin(500, 0);
    layout->addWidget(new QLabel(QStringLiteral("Colour")));
    layout->addWidget(f.colour);
    layout->addSpacing(12);
    layout->addWidget(new QLabel(QStringLiteral("Thickness")));
    layout->addWidget(f.thickness);
    layout->addSpacing(12);
    layout->addWidget(new QLabel(QStringLiteral("Radius")));
    layout->addWidget(f.radius);
    layout->addStretch();
    return group;
}

// Creates the controls and connects nothing, so setting texts and ranges here cannot change an
// entry. The position and border controls come from pipGroup() and borderGroup().
void buildRows(QVBoxLayout* body, Form& f)
{
    QStringList numbers;
    // Item positions are entry indexes; the number handler and refreshMarks() rely on that order.
    for (int i = 0; i < kOverlayEntries; ++i)
        numbers << overlayEntryLabel(i);
    f.number = combo(110, numbers);
    f.number->setObjectName(QStringLiteral("overlayNumber"));
    markNewFeature(f.number, "overlay.marks");
    formRow(body, QStringLiteral("Number"), {f.number});
    f.type = combo(160, {QStringLiteral("Fullscreen"), QStringLiteral("PictureInPicture")});
    f.typeRow = formRow(body, QStringLiteral("Type"), {f.type});
    f.effect = combo(160);
    for (std::string_view name : transitionEffects)
        f.effect->addItem(QString::fromUtf8(name.data(), qsizetype(name.size())));
    formRow(body, QStringLiteral("Effect"), {f.effect});
    // The upper limit of 60000 is one minute in milliseconds.
    f.effectDuration = spin(60000);
    formRow(body, QStringLiteral("Effect Duration"), {f.effectDuration, new QLabel(QStringLiteral("Milliseconds"))});
    // 3600000 is one hour in milliseconds. The limit is the same when the unit is frames.
    f.duration = spin(3600000);
    unitRadios(body, f.durMs, f.durFrames);
    f.hint = grey(QString());
    f.hint->setObjectName(QStringLiteral("durationHint"));
    f.durationRow = formRow(body, QStringLiteral("Duration"),
                            {f.duration, f.durMs, f.durFrames, grey(QStringLiteral("(0 to disable)")), f.hint});
    f.stingerInput = combo(220);
    f.underneath = new QCheckBox(QStringLiteral("Display underneath Overlays"));
    f.stingerRow = formRow(body, QStringLiteral("Stinger Input"), {f.stingerInput, f.underneath});
    f.cutPoint = spin(600000);
    unitRadios(body, f.cutMs, f.cutFrames);
    f.cutRow = formRow(body, QStringLiteral("Stinger Cut Point"), {f.cutPoint, f.cutMs, f.cutFrames});
    f.matte = combo(220);
    f.matte->setToolTip(QStringLiteral(
        "A video that plays with the stinger (its own input, same length and frame rate) and reveals the new input "
        "where it is opaque \u2014\ninstead of the cut at the Cut Point. The stinger's picture is drawn with it."));
    f.matteChannel = combo(80);
    // The second argument is what gets stored, and the order has to match the indexes that
    // refreshForm() selects.
    f.matteChannel->addItem(QStringLiteral("Alpha"), QStringLiteral("Alpha"));
    f.matteChannel->addItem(QStringLiteral("Luma"), QStringLiteral("Luma"));
    f.matteChannel->setToolTip(
        QStringLiteral("Alpha: the new input shows where the matte is opaque. Luma: where it is white."));
    f.invert = new QCheckBox(QStringLiteral("Invert"));
    f.matteRow = formRow(body, QStringLiteral("Matte Input"), {f.matte, f.matteChannel, f.invert});
    f.newInput = combo(260);
    // The number is read as a yes or no: 0 is under, anything else over. Here too the item order
    // matches the indexes used by refreshForm().
    f.newInput->addItem(QStringLiteral("Under the stinger"), 0);
    f.newInput->addItem(QStringLiteral("Over the stinger (through the matte)"), 1);
    f.newInput->setToolTip(QStringLiteral(
        "Under: the stinger's picture covers the new input (OBS Track Matte).\nOver: the new input is seen through "
        "the matte on top of the stinger \u2014 e.g. flying through a hole in a logo."));
    f.newInputRow = formRow(body, QStringLiteral("New Input"), {f.newInput});
    f.also = combo(130);
    f.also->setToolTip(QStringLiteral(
        "One transition, a different stinger per output: e.g. Output 1 shows Stinger 1, Output 2 (Stinger 1 off, "
        "Stinger 2 on)\nshows Stinger 2 at the same moment, with its own matte and cut point."));
    f.alsoRow = formRow(body, QStringLiteral("Also Play"),
                        {f.also, grey(QStringLiteral(
                                     "on the outputs where this stinger is switched off (Settings \u25B8 Outputs \u25B8 Overlays)"))});
    f.alpha = new QSlider(Qt::Horizontal);
    f.alpha->setRange(0, 255);
    f.alpha->setFixedWidth(220);
    f.alphaBox = spin(255, 0);
    formRow(body, QStringLiteral("Alpha"), {f.alpha, f.alphaBox});
}

// Expects an index already within 0..15. The order inside matters: build the controls, select the
// entry, add the refreshers, connect, and refresh last.
Window* buildOverlaySettings(Engine& engine, int index)
{
    auto* window = new Window(QStringLiteral("Overlay Settings"), 820, 760, mainWindow(), true);
    auto s = std::make_shared<EditState>();
    s->engine = &engine;
    // A copy with at least sixteen entries, so every number in the list has an entry behind it,
    // even in a production that stores fewer.
    s->slots = overlayEditCopy(engine.store().state.overlaySettings);
    s->current = index;
    auto form = std::make_shared<Form>();
    buildRows(window->bodyLayout, *form);
    window->bodyLayout->addWidget(pipGroup(s, *form));
    window->bodyLayout->addWidget(borderGroup(*form));
    window->bodyLayout->addStretch();
    // Done before the form is connected, so this selection does not run the number handler.
    form->number->setCurrentIndex(index);
    // Must be known before the first refresh, because the duration hint is computed from it.
    s->rate = videoFormatFieldRate(engine.store().settings.display.frameRate);
    // The refreshers sit inside the state, so they hold it by plain pointer; a shared_ptr would
    // form a cycle and neither would be released. The form holds no reference to the state and can
    // be shared.
    s->refreshers.push_back([st = s.get(), form] { refreshForm(*st, *form); });
    s->refreshers.push_back([st = s.get(), form] { refreshMarks(*st, form->number); });
    connectForm(window, s, *form);
    QPushButton* ok = window->addButton(QStringLiteral("OK"), true, false);
    QPushButton* cancel = window->addButton(QStringLiteral("Cancel"), false, false);
    QObject::connect(ok, &QPushButton::clicked, window, [window, s] {
        // Replaces the stored list as a whole, including the defaults added to fill it up to
        // sixteen. The patch gets its own copy of the entries.
        s->engine->store().patch([slots = s->slots](ProductionState& state) { state.overlaySettings = slots; }, true);
        window->accept();
    });
    // Nothing has to be undone, as the edits exist only in the window's copy.
    QObject::connect(cancel, &QPushButton::clicked, window, &QDialog::reject);
    // Fills the controls for the first time; until here they show no values of the entry.
    s->refreshAll();
    return window;
}

}  // namespace

void openOverlaySettings(Engine& engine, int index)
{
    // A window that is already visible is brought to the front and keeps its entry and unsaved
    // edits; the index asked for is then not used.
    if (gOverlay && gOverlay->isVisible()) {
        gOverlay->raise();
        gOverlay->activateWindow();
        return;
    }
    // A window that was closed is not shown again: a new one starts from the store's present
    // entries.
    gOverlay = buildOverlaySettings(engine, overlayEntryIndex(index, gRemembered));
    gOverlay->show();
    gOverlay->raise();
    gOverlay->activateWindow();
}

// Null before the first opening and after the window has been destroyed; a closed window that
// still exists is returned too.
QWidget* overlaySettingsWindow() { return gOverlay.data(); }

}  // namespace kvn
