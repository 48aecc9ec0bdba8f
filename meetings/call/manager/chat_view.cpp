/*
 * Formats call log entries as list rows and redraws the chat list when the log's serial has moved.
 * refreshChat passes each entry through chatLine and asks atBottom, before emptying the list,
 * whether to scroll down once it is refilled.
 */
#include "meetings/call/manager/chat_view.h"

#include "meetings/call/call.h"

#include <QDateTime>
#include <QListWidget>
#include <QScrollBar>

namespace kvn::call {

ChatLine chatLine(const CallLogEntry& entry)
{
    const QString time = QDateTime::fromMSecsSinceEpoch(entry.timeMs).toString(QStringLiteral("HH:mm"));
    ChatLine line;
    if (entry.kind != 0) {
        line.text = QStringLiteral("%1  — %2").arg(time, entry.text);
        line.colour = QColor(QStringLiteral("#8A939C"));
        line.italic = true;
        return line;
    }
    line.text = QStringLiteral("%1  %2: %3").arg(time, entry.from, entry.text);
    if (entry.from == QLatin1String("Producer"))
        line.colour = QColor(QStringLiteral("#7FB8FF"));
    return line;
}

// With a maximum of 200, a value of 196 still counts as the bottom and 195 does not.
bool atBottom(int value, int maximum) { return value >= maximum - 4; }

void refreshChat(QListWidget* list, std::uint64_t& shown)
{
    const std::uint64_t serial = callLogSerial();
    if (serial == shown)
        return;
    shown = serial;
    // Read before clear(): emptying the list loses the scroll position, and with it whether the
    // operator was following.
    const QScrollBar* bar = list->verticalScrollBar();
    const bool follow = !bar || atBottom(bar->value(), bar->maximum());
    list->clear();
    for (const CallLogEntry& entry : callLog()) {
        const ChatLine line = chatLine(entry);
        auto* item = new QListWidgetItem(line.text);
        if (line.colour.isValid())
            item->setForeground(line.colour);
        if (line.italic) {
            QFont font = item->font();
            font.setItalic(true);
            item->setFont(font);
        }
        list->addItem(item);
    }
    if (follow)
        list->scrollToBottom();
}

}  // namespace kvn::call
