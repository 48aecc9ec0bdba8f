#pragma once
// One request to the update service and its answer, on the calling (worker)
// thread: POST of the request object to <address>/api/v1/update, redirects
// followed except from HTTPS to HTTP, 20 s and kMaxAnswerBytes at most. An answer counts only
// when its signature checks (update_signature.h); an unsigned, wrongly
// signed or unreadable answer is no answer.
#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <atomic>

namespace kvn::updater {

// An answer names a few files and a changelog; anything larger is refused
// as it arrives, not read whole.
inline constexpr qint64 kMaxAnswerBytes = 1 << 20;

struct ExchangeResult {
    int status = 0;       // the HTTP status; 0 when no answer counts
    QJsonObject answer;   // with status 200
    QString error;        // why, with status 0
};

// Returns soon after `abort` turns true. Worker thread; needs no event loop.
ExchangeResult exchangeWithService(const QUrl& address, const QJsonObject& request, const std::atomic<bool>& abort);

}  // namespace kvn::updater
