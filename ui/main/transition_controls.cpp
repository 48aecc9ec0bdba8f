/*
 * Builds the drop-down menu of a transition and implements the T-bar fader. The menu hands the
 * chosen effect and duration to the caller's callbacks, while the merge option is written straight
 * to the store. The T-bar turns pointer positions into a value from 0 to 1 and emits it while
 * dragged; a drag that reaches 1 is spent until the next press. Painting and pointer mapping share
 * one geometry, so the handle stays centred under the pointer.
 */
#include "ui/main/transition_controls.h"

#include "model/option_tables.h"
#include "model/store.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWidgetAction>

#include <algorithm>
#include <cmath>

namespace kvn {

QMenu* transitionMenu(Store& store, const std::string& effect, double duration,
                      std::function<void(const std::string&)> onEffect, std::function<void(double)> onDuration,
                      bool withStingers)
{
    auto* menu = new QMenu;
    menu->setToolTipsVisible(true);
    auto addChoice = [&](const QString& text, const std::string& value) {
        QAction* action = menu->addAction(text);
        action->setCheckable(true);
        action->setChecked(value == effect);
        QObject::connect(action, &QAction::triggered, menu, [onEffect, value] { onEffect(value); });
    };
    // Cut is left out of the choices. A stinger's label has a space but its value has none:
    // "Stinger 3" calls onEffect with "Stinger3".
    for (std::string_view name : transitionEffects)
        if (name != "Cut")
            addChoice(QString::fromUtf8(name.data(), qsizetype(name.size())), std::string(name));
    if (withStingers)
        for (int n = 1; n <= 8; ++n)
            addChoice(QStringLiteral("Stinger %1").arg(n), "Stinger" + std::to_string(n));

    menu->addSeparator();
    QAction* merge = menu->addAction(QStringLiteral("Merge: inputs that stay over the ones that go"));
    merge->setCheckable(true);
    merge->setChecked(store.state.mergeOnTop);
    merge->setToolTip(QStringLiteral("On: a box that leaves never covers one that stays. Off: each box keeps its "
                                     "layer while it fades, as in vMix (vMix presets open with it off)"));
    // Connected after setChecked, so showing the current state does not patch the store.
    QObject::connect(merge, &QAction::toggled, menu, [&store](bool on) {
        store.patch([on](ProductionState& show) { show.mergeOnTop = on; }, true);
    });

    menu->addSeparator();
    QAction* heading = menu->addAction(QStringLiteral("Duration Milliseconds"));
    heading->setEnabled(false);
    QFont bold = heading->font();
    bold.setWeight(QFont::Bold);
    heading->setFont(bold);

    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(26, 2, 8, 2);
    // The cast drops any fraction: 500.9 is shown as 500.
    auto* field = new QLineEdit(QString::number(static_cast<long long>(duration)));
    field->setFixedWidth(80);
    row->addWidget(field);
    auto* fieldAction = new QWidgetAction(menu);
    fieldAction->setDefaultWidget(holder);
    menu->addAction(fieldAction);
    QObject::connect(field, &QLineEdit::editingFinished, menu, [field, onDuration] {
        bool ok = false;
        // Text such as "abc", "1.5" or "-5" never reaches onDuration; 0 does.
        const int value = field->text().toInt(&ok, 10);
        if (ok && value >= 0)
            onDuration(double(value));
    });
    QObject::connect(field, &QLineEdit::returnPressed, menu, &QMenu::close);
    return menu;
}

TBar::TBar(QWidget* parent) : QWidget(parent) {}

TBar::~TBar() = default;

double TBar::positionAt(int x, int width)
{
    // The ends lie 12 px inside the widget. At a width of 224, x = 12 gives 0, x = 112 gives 0.5
    // and x = 212 gives 1; max keeps the divisor above zero on a very narrow bar.
    return std::clamp(double(x - 12) / double(std::max(width - 24, 1)), 0.0, 1.0);
}

void TBar::setPosition(double value)
{
    const double clamped = std::clamp(value, 0.0, 1.0);
    if (clamped == position)
        return;
    position = clamped;
    update();
}

void TBar::mousePressEvent(QMouseEvent* event)
{
    pressed = true;
    completed = false;
    // A press counts as the first move, so the handle jumps to the pointer and `moved` is emitted
    // at once.
    mouseMoveEvent(event);
}

// Reaching the end completes the transition; the rest of that drag is
// ignored, or every further move at the end would start and complete the
// next transition at once, swapping Preview and Output back and forth.
void TBar::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressed || completed)
        return;
    position = positionAt(qRound(event->position().x()), width());
    // The clamp in positionAt yields exactly 1.0 at the end. The flag is set before the signal, so
    // receivers already see it.
    completed = position >= 1.0;
    update();
    Q_EMIT moved(position);
}

void TBar::mouseReleaseEvent(QMouseEvent*)
{
    pressed = false;
}

void TBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect groove(4, height() / 2 - 3, width() - 8, 6);
    painter.fillRect(groove, Qt::black);
    painter.setPen(QPen(QColor(QStringLiteral("#C8C8C8")), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(groove.adjusted(0, 0, -1, -1));

    // The handle is 16 px wide and travels the rest of the groove. At a width of 224 the groove is
    // 216 and the travel 200, so 0.5 puts the handle at 104 and its middle at 112, the x that
    // positionAt maps to 0.5.
    const int x = groove.left() + int(std::lround((groove.width() - 16) * position));
    const QRect handle(x, 2, 16, height() - 4);
    QLinearGradient gradient(handle.topLeft(), handle.topRight());
    gradient.setColorAt(0, QColor(QStringLiteral("#3A3A3A")));
    gradient.setColorAt(0.5, QColor(QStringLiteral("#8A8A8A")));
    gradient.setColorAt(1, QColor(QStringLiteral("#3A3A3A")));
    painter.fillRect(handle, gradient);
    painter.fillRect(QRect(handle.center().x() - 1, handle.top(), 3, handle.height()), QColor(QStringLiteral("#0087FF")));
}

}  // namespace kvn
