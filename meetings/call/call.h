#pragma once
// What the guest calls offer the rest of the program (the Call Manager, the
// settings windows): the call log with its chat, and this machine's
// addresses. Each returns its empty default while there is no call
// service. GUI thread.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace kvn::call {

struct CallLogEntry {
    std::int64_t timeMs = 0;  // since the epoch, at append
    QString from;             // the chat sender; empty for events
    QString text;
    int kind = 0;             // 0 chat, 1 event
};

// Logs the trimmed text as chat from `from` and sends it to every
// connected guest; a text of only spaces does nothing.
void sendChat(const QString& text, const QString& from);
std::vector<CallLogEntry> callLog();
// Grows with every append: readers compare it to see whether the log changed.
std::uint64_t callLogSerial();
void clearCallLog();

// The IPv4 addresses of every interface that is up, running and not a
// loopback one, in the system's order, without loopback and link-local ones.
QStringList localAddresses();

}  // namespace kvn::call
