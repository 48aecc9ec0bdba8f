#pragma once
// One HTTPS request of a meeting client with its answer held to 16 MiB (or
// the caller's smaller cap) and, when the caller gives one, a deadline for
// the whole answer: read as it comes by app/bounded_reply. What the caller
// makes of the body (JSON, a token) is read beside the GUI thread, so a
// long answer never stalls the frame clock; the caller's completion then
// gets the result on the GUI thread. Only https:// addresses
// with a host are asked (unless the caller allows http:// too), and
// redirects never lead to less safe ones.
//
// GUI thread (the thread of `context`), except the read step.
#include "app/answer_cut.h"
#include "model/json.h"

#include <QByteArray>
#include <QString>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
class QObject;

namespace kvn::meeting {

// Longest answer read; a longer one is cut off and reads as none.
inline constexpr qint64 kMostAnswerBytes = 16 * 1024 * 1024;

// What one answer may take: its bytes, at most kMostAnswerBytes, and the
// time for the whole of it however steadily it trickles in (0: only the
// request's transfer time-out, which counts silence).
struct HttpsLimits {
    qint64 maxBytes = kMostAnswerBytes;
    int wholeMs = 0;
};

struct HttpsAnswer {
    int status = 0;          // the HTTP status; 0 when none came (or the answer was cut off)
    bool transport = false;  // no HTTP exchange finished: no answer, a time-out, a refused redirect
    bool nameNotFound = false;  // the host's name has no address (the DNS lookup failed)
    // Empty when the transfer went well; else "no answer in time", "the
    // answer is longer than 16 MiB" (the cap), "no whole answer within
    // 30 s" (the deadline), "not an HTTPS address" or Qt's text.
    QString error;
    AnswerCut cut = AnswerCut::None;  // cut off past the cap or the deadline
    QByteArray body;
    JsonValue json;  // what readJson left: the body as JSON, discarded when it is none
};

// Runs on a reader beside the GUI thread before the completion: parses the
// body or reads out what the caller keeps (into `json` or its own capture).
using HttpsRead = std::function<void(HttpsAnswer& answer)>;
using HttpsDone = std::function<void(const HttpsAnswer& answer)>;

// The ready-made read: the body as JSON (never throws; discarded when it is none).
void readJson(HttpsAnswer& answer);

// The error text of a transfer that ran out of time or was aborted.
inline constexpr char kNoAnswerInTime[] = "no answer in time";

// Which addresses a request may go to: https:// only, or also an http://
// address the user chose to write (a relay of their own).
enum class Schemes { HttpsOnly, HttpOrHttps };

// Sends and calls `done` once on the GUI thread, never after `context` is
// gone; `read` (when given) runs first beside it. A refused address is
// logged under `service` and completes on the next turn of the event loop.
// Returns the reply, null when the address was refused.
QNetworkReply* sendCappedHttps(QNetworkAccessManager& network, QObject* context, QNetworkRequest request,
                               const QByteArray& verb, const QByteArray& body, const char* service, HttpsRead read,
                               HttpsDone done, Schemes schemes = Schemes::HttpsOnly, HttpsLimits limits = {});

}  // namespace kvn::meeting
