/*
 * Turns the control definitions of a custom input into live widgets and keeps both sides in step.
 * A widget sends its change through sendValue or sendTrigger, and changes come back as signals
 * from the hub or the store, on which ControlPanel::refresh passes the current values to one
 * setter per control. Setters block the widget's signals or skip a widget the user is holding, so
 * a value coming back neither causes another send nor disturbs the input in progress. Widgets are
 * rebuilt when the definitions themselves change. openControlPanel wraps a panel in a tool window,
 * one for each input key, whose timer updates the title and status and closes it once the input is
 * gone.
 */
#include "app/log.h"
#include "model/input_state.h"
#include "model/store.h"
#include "sources/custom/control_widgets.h"
#include "sources/custom/custom_hub.h"
#include "sources/custom/custom_params.h"
#include "sources/custom/custom_source.h"
#include "ui/kit/buttons.h"
#include "ui/windows/window.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace kvn::custom {

namespace {

// The #grp, #val and #cap selectors match the object names passed to label(), so renaming one
// there drops its style.
constexpr const char* kPanelStyle =
    "QLabel{color:#D8DADD;background:transparent;}QLabel#grp{color:#8FA3B8;font-weight:bold;font-size:11px;"
    "padding-top:4px;}QLabel#val{color:#8FC7FF;font-size:11px;}QLabel#cap{color:#B8C0C8;font-size:11px;}"
    "QLineEdit,QDoubleSpinBox,QComboBox{background:#0A0F14;color:#E8EDF2;border:1px solid #3E4854;padding:2px "
    "4px;min-height:20px;}QSlider::groove:horizontal{height:4px;background:#0A0F14;border:1px solid #3E4854;}"
    "QSlider::sub-page:horizontal{background:#0087FF;}QSlider::handle:horizontal{width:12px;margin:-6px "
    "0;background:#D8DADD;border-radius:2px;}";

// Entries are not erased when a window is destroyed; the QPointer turns null instead. A found key
// therefore does not prove that a window exists, and the pointer has to be tested too.
std::map<std::string, QPointer<QWidget>>& panelWindows()
{
    static std::map<std::string, QPointer<QWidget>> windows;
    return windows;
}

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
// A value that is not a number counts as the lower end of the range.
double numberOf(const Json& v, const ControlDef& c) { return v.is_number() ? v.get<double>() : c.min; }
// Position of a value within its range: 5 in 0 to 20 gives 0.25. An empty or reversed range gives
// 0, which avoids the division by zero, and a value outside the range gives a result outside 0 to
// 1, which the knob's setter clamps.
double normOf(double a, const ControlDef& c) { return c.min < c.max ? (a - c.min) / (c.max - c.min) : 0.0; }

QLabel* label(const QString& text, const char* name, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// A knob or pad above its caption and value read-out.
QWidget* dialCell(QWidget* dial, const ControlDef& c, QLabel*& value, QWidget* parent)
{
    auto* cell = new QWidget(parent);
    auto* v = new QVBoxLayout(cell);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(1);
    // The dial arrives without a parent and gets its owner here.
    dial->setParent(cell);
    v->addWidget(dial, 0, Qt::AlignHCenter);
    QLabel* caption = label(QString::fromStdString(c.label), "cap", cell);
    caption->setAlignment(Qt::AlignCenter);
    v->addWidget(caption);
    // Handed back through the reference parameter. It starts empty, and the control's setter fills
    // it on the refresh that follows the rebuild.
    value = label(QString(), "val", cell);
    value->setAlignment(Qt::AlignCenter);
    v->addWidget(value);
    return cell;
}

// Decimals needed to show one step, four at most: a step of 0.05 has -log10 of about 1.3, rounded
// up to 2. Whole steps need none, and a control without a step gets two.
int decimalsFor(double step)
{
    if (step >= 1)
        return 0;
    if (step > 0)
        return std::clamp(int(std::ceil(-std::log10(step))), 0, 4);
    return 2;
}

void refreshPanelWindow(const std::string& key, QWidget* window, QLabel* status)
{
    // Looked up anew on each call, since the input may have been removed or renumbered since the
    // last tick.
    const InputState* input = Store::instance().inputByKey(key);
    if (!input) {
        window->close();
        return;
    }
    window->setWindowTitle(QStringLiteral("Custom Controls — %1 %2").arg(input->number).arg(QString::fromStdString(input->title)));
    status->setText(statusText(Hub::instance().status(key)));
}

}  // namespace

KnobW::KnobW(QWidget* parent) : QWidget(parent)
{
    setFixedSize(58, 58);
    setCursor(Qt::SizeVerCursor);
    // Without a focus policy, a click on the knob leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
}

void KnobW::mousePressEvent(QMouseEvent* event)
{
    // A drag is measured from the value and the height at the press, not from the previous move,
    // so rounding does not add up. The global position is used so that a panel that shifts under
    // the mouse does not count as movement.
    pressNorm = norm;
    // While this is set, the control's setter leaves norm alone; otherwise a value coming back in
    // mid-drag would pull the knob from under the mouse.
    dragging = true;
    pressY = event->globalPosition().y();
}

void KnobW::mouseReleaseEvent(QMouseEvent*) { dragging = false; }

void KnobW::mouseDoubleClickEvent(QMouseEvent*)
{
    norm = defaultNorm;
    // Moves made before the button is released are then ignored and cannot pull the knob off its
    // default.
    dragging = false;
    update();
    Q_EMIT moved(norm);
}

void KnobW::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging)
        return;
    // Pixels of travel for the full range. From 0.5, dragging up 40 pixels gives 0.5 + 40/160 =
    // 0.75, or 0.55 with Shift held. The offset is subtracted because y grows downwards.
    const double d = event->modifiers() & Qt::ShiftModifier ? 800.0 : 160.0;
    norm = clamp01(pressNorm - (event->globalPosition().y() - pressY) / d);
    update();
    Q_EMIT moved(norm);
}

void KnobW::wheelEvent(QWheelEvent* event)
{
    // The size of the wheel movement is not used: each event is one step of 2 percent of the
    // range, or half a percent with Shift.
    const double step = event->modifiers() & Qt::ShiftModifier ? 0.005 : 0.02;
    norm = clamp01(norm + (event->angleDelta().y() > 0 ? step : -step));
    update();
    Q_EMIT moved(norm);
    // Accepting the event keeps it from also scrolling a widget around the panel.
    event->accept();
}

void KnobW::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(5, 5, -5, -5);
    QPen pen(QColor(0x0A, 0x0F, 0x14), 5, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. 3600 is
    // 225 degrees, the lower left, and -4320 is a clockwise sweep of 270 degrees to the lower
    // right. At norm 0.5 the blue arc covers 135 degrees and ends at the top.
    p.drawArc(r, 3600, -4320);
    pen.setColor(QColor(0x00, 0x87, 0xFF));
    p.setPen(pen);
    p.drawArc(r, 3600, int(norm * -4320));
    const QRectF f = r.adjusted(6, 6, -6, -6);
    QRadialGradient gradient(f.center() - QPointF(0, f.height() / 4), f.width());
    gradient.setColorAt(0, QColor(0x4A, 0x56, 0x63));
    gradient.setColorAt(1, QColor(0x25, 0x2C, 0x34));
    p.setPen(QPen(QColor(0x56, 0x62, 0x6E), 1));
    p.setBrush(gradient);
    p.drawEllipse(f);
    // The pointer follows the same sweep but is measured from straight up: norm 0 gives -135
    // degrees, 0.5 gives 0 and 1 gives +135. The cosine is negated because y grows downwards.
    const double a = (norm * 270 - 135) * M_PI / 180;
    const QPointF dir(std::sin(a), -std::cos(a));
    p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(f.center() + dir * 0.16 * f.width(), f.center() + dir * 0.42 * f.width());
}

XYPad::XYPad(QWidget* parent) : QWidget(parent)
{
    setFixedSize(116, 116);
    setCursor(Qt::CrossCursor);
    setFocusPolicy(Qt::NoFocus);
}

void XYPad::mousePressEvent(QMouseEvent* event)
{
    // Has to be set before the call below, which returns at once when no drag is on. Treating the
    // press as a move makes a plain click jump to the point.
    dragging = true;
    mouseMoveEvent(event);
}

void XYPad::mouseReleaseEvent(QMouseEvent*) { dragging = false; }

void XYPad::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging)
        return;
    // Leaves out the one-pixel border that paintEvent also insets. On the 116-pixel pad, position
    // 58 gives 57/114 = 0.5. Positions outside the pad during a drag are clamped to its edge, and
    // y runs from 0 at the top to 1 at the bottom.
    x = clamp01((event->position().x() - 1) / (width() - 2));
    y = clamp01((event->position().y() - 1) / (height() - 2));
    update();
    Q_EMIT moved(x, y);
}

void XYPad::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF a = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(QColor(0x3E, 0x48, 0x54));
    p.setBrush(QColor(0x0A, 0x0F, 0x14));
    p.drawRoundedRect(a, 4, 4);
    p.setPen(QColor(255, 255, 255, 28));
    for (const double f : {0.25, 0.5, 0.75}) {
        p.drawLine(QPointF(a.left() + a.width() * f, a.top()), QPointF(a.left() + a.width() * f, a.bottom()));
        p.drawLine(QPointF(a.left(), a.top() + a.height() * f), QPointF(a.right(), a.top() + a.height() * f));
    }
    // Reverses the mapping in mouseMoveEvent with the same inset, so the dot lands under the
    // cursor.
    const QPointF at(a.left() + a.width() * x, a.top() + a.height() * y);
    p.setPen(QColor(0, 135, 255, 110));
    p.drawLine(QPointF(at.x(), a.top()), QPointF(at.x(), a.bottom()));
    p.drawLine(QPointF(a.left(), at.y()), QPointF(a.right(), at.y()));
    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(QColor(0x00, 0x87, 0xFF));
    p.drawEllipse(at, 6, 6);
}

ControlPanel::ControlPanel(const std::string& key, QWidget* parent) : QWidget(parent), key_(key)
{
    setStyleSheet(QString::fromLatin1(kPanelStyle));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    // The hub's signal names the input that changed, and other inputs' changes are ignored. The
    // store's signal is not filtered, so it leads to a refresh whatever changed.
    connect(&Hub::instance(), &Hub::changed, this, [this](const QString& changed) {
        if (changed.toStdString() == key_)
            refresh();
    });
    connect(&Store::instance(), &Store::changed, this, &ControlPanel::refresh);
    // Builds the first set of widgets. onRebuilt is still empty at this point, so whoever sets it
    // afterwards gets no call for this build.
    refresh();
}

ControlPanel::~ControlPanel() = default;

void ControlPanel::refresh()
{
    // Once the input is gone the panel keeps its last state; closing the window is left to
    // refreshPanelWindow.
    if (!Store::instance().inputByKey(key_))
        return;
    const std::vector<ControlDef> defs = controlsFor(key_);
    Json list = Json::array();
    for (const ControlDef& def : defs)
        list.push_back(controlToJson(def));
    // Rebuilding for a mere change of value would destroy the widget being dragged or typed in.
    // The definitions are compared in their JSON form, so a difference in any field that
    // controlToJson writes leads to new widgets.
    if (!body_ || list != lastDefs_) {
        lastDefs_ = list;
        rebuild(defs);
    }
    const Json params = customParams(key_);
    // Runs after a rebuild as well, which is how new widgets get their first values. Plain buttons
    // hold no value and have no setter, so they are skipped.
    for (const ControlDef& def : defs)
        if (const auto it = setters_.find(def.name); it != setters_.end())
            it->second(currentValue(params, def));
}

void ControlPanel::rebuild(const std::vector<ControlDef>& defs)
{
    // The setters hold raw pointers to the widgets of the old body, so they have to go before it
    // does.
    setters_.clear();
    if (body_) {
        layout_->removeWidget(body_);
        // Deferred, so that a signal handler of an old widget that is still on the call stack can
        // finish before the widget is destroyed.
        body_->deleteLater();
    }
    body_ = new QWidget(this);
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    if (defs.empty()) {
        QLabel* none = label(QStringLiteral("This script has no controls.\nDeclare them in the script (kvn.knob, "
                                            "kvn.slider, kvn.button …) or add your own with Edit Controls."),
                             "cap", body_);
        none->setWordWrap(true);
        column->addWidget(none);
    }
    // Groups keep the order of their first appearance, and controls of one group come together
    // even if declared apart: groups A, B, A give the sections A and B.
    std::vector<std::string> groups;
    for (const ControlDef& def : defs)
        if (std::find(groups.begin(), groups.end(), def.group) == groups.end())
            groups.push_back(def.group);
    // A local copy, so the send handlers below can capture the key by value instead of reaching
    // through the panel.
    const std::string key = key_;
    for (const std::string& group : groups) {
        if (!group.empty())
            column->addWidget(label(QString::fromStdString(group).toUpper(), "grp", body_));
        // Each group gets three grids: dials and pads, buttons, and captioned rows. n counts used
        // dial columns, i buttons and r rows. The grids have no owner until they are added to the
        // column.
        auto* dials = new QGridLayout;
        dials->setContentsMargins(0, 0, 0, 0);
        dials->setHorizontalSpacing(8);
        dials->setVerticalSpacing(6);
        auto* buttons = new QGridLayout;
        buttons->setContentsMargins(0, 0, 0, 0);
        buttons->setSpacing(6);
        auto* rows = new QGridLayout;
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setHorizontalSpacing(8);
        rows->setVerticalSpacing(5);
        int n = 0;
        int i = 0;
        int r = 0;
        for (const ControlDef& c : defs) {
            if (c.group != group)
                continue;
            const std::string name = c.name;
            const QString text = QString::fromStdString(c.label);
            // Captures r by reference and writes to the current row, so each kind calls it before
            // advancing r.
            auto caption = [&] {
                QLabel* cap = label(text, "cap", body_);
                cap->setMinimumWidth(90);
                rows->addWidget(cap, r, 0);
            };
            if (c.type == "knob") {
                auto* knob = new KnobW(nullptr);
                // The knob works in 0 to 1, so the default is scaled as well: a default of 5 in 0
                // to 20 gives 0.25.
                knob->defaultNorm = c.max > c.min ? (numberOf(c.defaultValue, c) - c.min) / (c.max - c.min) : 0;
                knob->setToolTip(text + QStringLiteral(": drag up / down, Shift = fine, double-click = default"));
                QLabel* value = nullptr;
                dials->addWidget(dialCell(knob, c, value, body_), n / 6, n % 6, Qt::AlignTop);
                n += 1;
                // Maps the knob's 0 to 1 back to the control's range: 0.75 in -10 to 10 sends 5.
                // The step is not applied here.
                connect(knob, &KnobW::moved, this,
                        [key, name, c](double norm) { sendValue(key, name, c.min + (c.max - c.min) * norm); });
                // During a drag just the read-out follows the incoming value, and the knob stays
                // with the mouse.
                setters_[name] = [knob, value, c](const Json& v) {
                    const double a = numberOf(v, c);
                    if (!knob->dragging) {
                        knob->norm = clamp01(normOf(a, c));
                        knob->update();
                    }
                    value->setText(formatValue(a, c));
                };
            } else if (c.type == "xy") {
                auto* pad = new XYPad(nullptr);
                QLabel* value = nullptr;
                QWidget* cell = dialCell(pad, c, value, body_);
                cell->setMinimumHeight(156);
                // A pad spans two columns, hence the counter moves by 2.
                dials->addWidget(cell, n / 6, n % 6, 1, 2, Qt::AlignTop);
                n += 2;
                connect(pad, &XYPad::moved, this,
                        [key, name](double x, double y) { sendValue(key, name, Json::array({x, y})); });
                setters_[name] = [pad, value](const Json& v) {
                    // Anything but a pair of numbers is ignored, and the pad keeps its last point.
                    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
                        return;
                    const double x = v[0].get<double>();
                    const double y = v[1].get<double>();
                    if (!pad->dragging) {
                        pad->x = x;
                        pad->y = y;
                        pad->update();
                    }
                    value->setText(QStringLiteral("%1, %2").arg(x, 0, 'f', 2).arg(y, 0, 'f', 2));
                };
            } else if (c.type == "button" || c.type == "toggle") {
                const bool toggle = c.type == "toggle";
                auto* b = new Btn(text, toggle ? QStringLiteral("Toggle") : QStringLiteral("Button: sends a press to the script"),
                                  body_);
                b->setMinimumSize(96, 30);
                buttons->addWidget(b, i / 4, i % 4);
                i += 1;
                // A toggle sends a trigger too, not a value. Its lit state is set by the setter
                // below from the stored value, where anything but a boolean true shows as off.
                connect(b, &QPushButton::clicked, this, [key, name] { sendTrigger(key, name); });
                if (toggle)
                    setters_[name] = [b](const Json& v) { b->setOn(v.is_boolean() && v.get<bool>()); };
            } else if (c.type == "slider") {
                caption();
                auto* slider = new QSlider(Qt::Horizontal, body_);
                // QSlider works in whole numbers, so the range is divided into 1000 positions:
                // position 250 in 0 to 4 sends 1.0.
                slider->setRange(0, 1000);
                slider->setFocusPolicy(Qt::NoFocus);
                rows->addWidget(slider, r, 1);
                QLabel* value = label(QString(), "val", body_);
                value->setMinimumWidth(44);
                value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                rows->addWidget(value, r, 2);
                r += 1;
                connect(slider, &QSlider::valueChanged, this, [key, name, c](int position) {
                    sendValue(key, name, c.min + (c.max - c.min) * position / 1000.0);
                });
                setters_[name] = [slider, value, c](const Json& v) {
                    const double a = numberOf(v, c);
                    if (!slider->isSliderDown()) {
                        // Without the block, setValue would emit valueChanged and send the rounded
                        // position back. In a range of 0 to 1, a stored 0.12345 would be
                        // overwritten with 0.123 just by being shown.
                        const QSignalBlocker block(slider);
                        slider->setValue(int(std::lround(normOf(a, c) * 1000)));
                    }
                    value->setText(formatValue(a, c));
                };
            } else if (c.type == "number") {
                caption();
                auto* box = new QDoubleSpinBox(body_);
                box->setDecimals(decimalsFor(c.step));
                box->setRange(c.min, c.max);
                box->setSingleStep(c.step > 0 ? c.step : 1);
                // The value is then sent when Enter is pressed, the focus leaves or the box is
                // stepped, not after each typed digit.
                box->setKeyboardTracking(false);
                rows->addWidget(box, r, 1, 1, 2);
                r += 1;
                connect(box, &QDoubleSpinBox::valueChanged, this, [key, name](double v) { sendValue(key, name, v); });
                setters_[name] = [box, c](const Json& v) {
                    // While the box has the focus, an incoming value would replace what is being
                    // typed.
                    if (box->hasFocus())
                        return;
                    const QSignalBlocker block(box);
                    box->setValue(numberOf(v, c));
                };
            } else if (c.type == "text") {
                caption();
                auto* edit = new QLineEdit(body_);
                rows->addWidget(edit, r, 1, 1, 2);
                r += 1;
                // textEdited reports edits by the user and stays silent on setText. It fires for
                // each keystroke, so the focus check below is what keeps the returning text from
                // moving the cursor.
                connect(edit, &QLineEdit::textEdited, this,
                        [key, name](const QString& t) { sendValue(key, name, t.toStdString()); });
                setters_[name] = [edit](const Json& v) {
                    if (edit->hasFocus())
                        return;
                    const QSignalBlocker block(edit);
                    edit->setText(v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString());
                };
            } else if (c.type == "choice") {
                caption();
                auto* combo = new QComboBox(body_);
                combo->setFocusPolicy(Qt::NoFocus);
                // The options go in before the signal is connected. Adding the first one already
                // changes the current text, which would otherwise be sent as if the user had
                // picked it.
                for (const std::string& option : c.options)
                    combo->addItem(QString::fromStdString(option));
                rows->addWidget(combo, r, 1, 1, 2);
                r += 1;
                connect(combo, &QComboBox::currentTextChanged, this,
                        [key, name](const QString& t) { sendValue(key, name, t.toStdString()); });
                setters_[name] = [combo](const Json& v) {
                    const QSignalBlocker block(combo);
                    // A text that is not among the options leaves the selection as it was.
                    combo->setCurrentText(v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString());
                };
            } else if (c.type == "color") {
                caption();
                auto* button = new QPushButton(body_);
                button->setFixedSize(64, 22);
                button->setFocusPolicy(Qt::NoFocus);
                rows->addWidget(button, r, 1, 1, 2, Qt::AlignLeft);
                r += 1;
                // Shared by the click handler and the setter, so the dialog opens on the colour
                // last shown. Both lambdas hold a reference, which keeps the string alive as long
                // as either exists.
                auto colour = std::make_shared<QString>(QStringLiteral("#FFFFFF"));
                connect(button, &QPushButton::clicked, this, [this, key, name, text, colour] {
                    const QColor picked = QColorDialog::getColor(QColor(*colour), window(), text);
                    // A cancelled dialog returns an invalid colour, and nothing is sent. A picked
                    // one goes out in the form "#RRGGBB", in capitals.
                    if (picked.isValid())
                        sendValue(key, name, picked.name().toUpper().toStdString());
                });
                setters_[name] = [button, colour](const Json& v) {
                    *colour = v.is_string() ? QString::fromStdString(v.get<std::string>()) : QStringLiteral("#FFFFFF");
                    button->setStyleSheet(QStringLiteral("QPushButton{background:%1;border:1px solid #D8DADD;}").arg(*colour));
                    button->setToolTip(*colour);
                };
            }
        }
        // The stretch takes up the spare width, so dials and buttons keep their natural spacing at
        // the left.
        auto boxed = [&](QGridLayout* grid) {
            auto* box = new QHBoxLayout;
            box->setContentsMargins(0, 0, 0, 0);
            box->setSpacing(0);
            box->addLayout(grid);
            box->addStretch(1);
            column->addLayout(box);
        };
        // An unused grid was not added to any layout, so nothing else would free it.
        if (dials->count() > 0)
            boxed(dials);
        else
            delete dials;
        if (buttons->count() > 0)
            boxed(buttons);
        else
            delete buttons;
        if (rows->count() > 0) {
            // The middle column holds the editing widgets and takes the width that captions and
            // read-outs leave over.
            rows->setColumnStretch(1, 1);
            column->addLayout(rows);
        } else {
            delete rows;
        }
    }
    column->addStretch(1);
    layout_->addWidget(body_);
    if (onRebuilt)
        onRebuilt();
}

void openControlPanel(const std::string& key)
{
    const InputState* input = Store::instance().inputByKey(key);
    if (!input)
        return;
    // Creates an empty entry if there is none. References into a std::map survive later
    // insertions, so this one can still be assigned at the end.
    QPointer<QWidget>& entry = panelWindows()[key];
    if (entry) {
        entry->show();
        entry->raise();
        entry->activateWindow();
        return;
    }
    QWidget* main = nullptr;
    // The first main window found becomes the parent, which keeps the tool window above it. With
    // none, the panel opens without a parent.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("QMainWindow")) {
            main = w;
            break;
        }
    auto* window = new Window(QStringLiteral("Custom Controls — ") + QString::fromStdString(input->title), 470, 0, main, true);
    window->setWindowFlag(Qt::Tool, true);
    window->hideFooter();
    auto* status = new QLabel(window);
    status->setStyleSheet(QStringLiteral("color:#8FA3B8;font-size:11px;"));
    status->setWordWrap(true);
    auto* panel = new ControlPanel(key, window);
    window->bodyLayout->addWidget(panel, 1);
    window->bodyLayout->addWidget(status, 0);
    // Sets the title and status at once instead of after the first 700 ms tick.
    refreshPanelWindow(key, window, status);
    // A child of the window, so the ticking ends when the window is destroyed.
    auto* timer = new QTimer(window);
    QObject::connect(timer, &QTimer::timeout, window, [key, window, status] { refreshPanelWindow(key, window, status); });
    timer->start(700);
    QPointer<Window> guarded = window;
    panel->onRebuilt = [guarded] {
        // The resize waits for the event loop, so that the rebuild in progress is finished before
        // the window is measured. The window can be destroyed in the meantime, hence the guarded
        // pointer.
        QTimer::singleShot(0, guarded, [guarded] {
            if (guarded)
                guarded->adjustSize();
        });
    };
    entry = window;
    window->show();
    // Covers the first build, which ran in the panel's constructor before onRebuilt was set.
    window->adjustSize();
}

QWidget* panelWindow(const std::string& key)
{
    const auto it = panelWindows().find(key);
    // Null both for a key that was not opened and for a window that has since been destroyed.
    return it != panelWindows().end() ? it->second.data() : nullptr;
}

void sendValue(const std::string& key, const std::string& name, const Json& value)
{
    // Called from Qt signal handlers, through which an exception must not pass. A rejected value
    // is therefore logged, and the widget keeps what it shows until the next refresh.
    try {
        setValue(key, name, value);
    } catch (const std::exception& e) {
        logWarning(QStringLiteral("Custom: ") + QString::fromUtf8(e.what()));
    }
}

void sendTrigger(const std::string& key, const std::string& name)
{
    // Runs inside click handlers, so failures end in the log here for the same reason as in
    // sendValue.
    try {
        trigger(key, name);
    } catch (const std::exception& e) {
        logWarning(QStringLiteral("Custom: ") + QString::fromUtf8(e.what()));
    }
}

}  // namespace kvn::custom
