#pragma once
// The Call Manager's chat log: the call log's chat lines and events,
// redrawn only when the log changed, following new lines only while the
// operator has not scrolled up.
#include <QColor>
#include <QString>

#include <cstdint>

class QListWidget;

namespace kvn::call {

struct CallLogEntry;

struct ChatLine {
    QString text;
    QColor colour;  // invalid: the list's own
    bool italic = false;
};
// "HH:mm  from: text" for chat (the producer's in #7FB8FF), "HH:mm  — text"
// in grey italics for an event; the time is local.
ChatLine chatLine(const CallLogEntry& entry);
// Whether the view is at its bottom: within 4 steps of the maximum.
bool atBottom(int value, int maximum);
// Redraws `list` when the log's serial differs from `shown` (then updated).
void refreshChat(QListWidget* list, std::uint64_t& shown);

}  // namespace kvn::call
