// The shared automation widgets.
#include "production/automation/automation_widgets.h"

#include "model/input_state.h"
#include "model/store.h"
#include "ui/kit/buttons.h"

#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QRadialGradient>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace kvn::automation {

// The painting and plumbing behind the small widgets of the automation windows. The two painted
// ones keep no logic of their own: an owner writes their public members and calls update(), and
// the next paintEvent reads whatever stands there. The ON/OFF button instead polls a callback
// through its own timer. The combo helpers store an input's key as item data, so fillInputCombo
// writes what comboValue later reads back.
Led::~Led() = default;

void Led::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset leaves room for the antialiased outline: a 14 px light gets an 11 px disc. The
    // gradient centre then sits 15 % up and left of the middle, which makes the highlight.
    const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    const QPointF centre = box.center() - QPointF(box.width() * 0.15, box.height() * 0.15);
    QRadialGradient gradient(centre, box.width() * 0.7);
    gradient.setColorAt(0, colour.lighter(150));
    gradient.setColorAt(1, colour);
    painter.setBrush(gradient);
    painter.setPen(QPen(QColor(0, 0, 0, 160), 1));
    painter.drawEllipse(box);
}

LevelBar::LevelBar(QWidget* parent) : QWidget(parent)
{
    setMinimumWidth(80);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(14);
}

LevelBar::~LevelBar() = default;

QSize LevelBar::sizeHint() const
{
    return {160, 14};
}

void LevelBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect outer = rect().adjusted(0, 0, -1, -1);
    painter.fillRect(outer, QColor("#000000"));
    painter.setPen(QColor("#3E4854"));
    painter.drawRect(outer);
    // drawRect's one pixel pen runs just past outer's right and bottom edges, so only the left and
    // top need trimming to keep the fill off the frame.
    const QRect inner = outer.adjusted(1, 1, 0, 0);
    // The scale needs a floor below 0; otherwise only the empty frame is drawn and the divisions
    // by span are never reached.
    const double span = -floor;
    if (span <= 0)
        return;
    if (gainReduction) {
        // The level is a reduction of 0 dB or less here. With floor -30 and an inner width of 158,
        // -6 dB gives 158 * 6 / 30, rounded to 32 px, counted from the right edge.
        const double depth = std::clamp(-level, 0.0, span);
        const int w = int(std::lround(inner.width() * depth / span));
        if (w > 0)
            painter.fillRect(QRect(inner.right() + 1 - w, inner.top(), w, inner.height()),
                             QColor(active ? "#F07818" : "#8A5A2A"));
        painter.setPen(QColor(255, 255, 255, 40));
        for (double step = -6; step > floor; step -= 6) {
            const int x = inner.right() - int(std::lround(step / floor * inner.width()));
            painter.drawLine(x, inner.top(), x, inner.bottom());
        }
        return;
    }
    // Maps dB to a pixel and clamps at both ends, so a level or marker outside the scale lands on
    // an edge instead of outside the bar.
    const auto x = [&](double v) {
        return inner.left() + int(std::lround(inner.width() * std::clamp((v - floor) / span, 0.0, 1.0)));
    };
    struct Segment {
        double from, to;
        const char* bright;
        const char* dim;
    };
    const Segment segments[] = {{floor, -18, "#1DB51D", "#2F6B2F"},
                                {-18, -6, "#3CD43C", "#3B7F3B"},
                                {-6, -1, "#E6C619", "#E6C619"},
                                {-1, 0, "#E02020", "#E02020"}};
    // Each colour zone is cut off at the level. With floor -60 and level -10, the first zone is
    // drawn whole, the second stops at -10, and the last two start beyond the end and are skipped.
    const int end = x(level);
    if (end > inner.left())
        for (const Segment& segment : segments) {
            const int left = x(segment.from);
            const int right = std::min(x(segment.to), end);
            if (right > left)
                painter.fillRect(QRect(left, inner.top(), right - left, inner.height()),
                                 QColor(active ? segment.bright : segment.dim));
        }
    painter.setPen(QColor(255, 255, 255, 30));
    for (double step = -12; step > floor; step -= 12)
        painter.drawLine(x(step), inner.top(), x(step), inner.bottom());
    if (showMarker) {
        painter.setPen(QPen(QColor("#FFD24A"), 2));
        painter.drawLine(x(marker), outer.top(), x(marker), outer.bottom());
    }
}

QWidget* makeOnOffButton(const QString& name, std::function<bool()> isOn, std::function<void()> toggle,
                         QWidget* parent, const QString& objectName)
{
    auto* button = new Btn(QString(), QStringLiteral("Turn %1 on or off").arg(name), parent);
    button->setObjectName(objectName);
    button->setMinimumSize(200, 40);
    QFont font = button->font();
    font.setPixelSize(14);
    font.setWeight(QFont::Bold);
    button->setFont(font);
    // Captured by value, since it outlives this call in both connections. What isOn and toggle
    // refer to must live as long as the button.
    const auto refresh = [button, name, isOn] {
        const bool on = isOn();
        const QString text = QStringLiteral("%1  %2").arg(name.toUpper(), on ? QStringLiteral("ON") : QStringLiteral("OFF"));
        if (button->text() != text)
            button->setText(text);
        button->setOn(on);
    };
    refresh();
    QObject::connect(button, &QPushButton::clicked, button, [toggle, refresh] {
        toggle();
        refresh();
    });
    // A child of the button, so polling ends with it.
    auto* timer = new QTimer(button);
    QObject::connect(timer, &QTimer::timeout, button, refresh);
    timer->start(200);
    return button;
}

void setLabelText(QLabel* label, const QString& text)
{
    if (label->text() != text)
        label->setText(text);
}

std::string comboValue(QComboBox* box)
{
    // With no current item the data is invalid and the result is an empty string.
    return box->currentData(Qt::UserRole).toString().toStdString();
}

void fillInputCombo(const Store& store, QComboBox* box, const std::string& currentKey, const QString& noneText)
{
    // Clearing and refilling move the current index, which would otherwise reach the owner as a
    // choice by the user.
    const QSignalBlocker blocker(box);
    box->clear();
    if (!noneText.isEmpty())
        box->addItem(noneText, QString());
    for (const InputState& input : store.state.inputs)
        box->addItem(QStringLiteral("%1 %2").arg(input.number).arg(QString::fromStdString(input.title)),
                     QString::fromStdString(input.key));
    const QString key = QString::fromStdString(currentKey);
    int found = box->findData(key, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // The unknown key stays as item data, so reading the box back returns it rather than silently
    // switching to another input.
    if (found < 0 && !currentKey.empty()) {
        box->addItem(QStringLiteral("(missing input)"), key);
        found = box->count() - 1;
    }
    box->setCurrentIndex(found >= 0 ? found : 0);
}

}  // namespace kvn::automation
