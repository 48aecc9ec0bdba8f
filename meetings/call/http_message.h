#pragma once
// The call server's HTTP/1.1 messages as pure functions: reading a request
// (its head through the program's one strict head reader,
// remote/http_head.h), and writing answers and the plain-HTTP redirect. One
// request and one answer per connection; no keep-alive.
#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

namespace kvn::call {

struct HttpRequest {
    QByteArray method;  // upper case
    QByteArray path;    // the target before "?", percent-decoded
    QByteArray query;   // after the first "?", raw
    QByteArray body;    // exactly Content-Length bytes
    QHash<QByteArray, QByteArray> headers;  // names lower case; a repeated name keeps the last (no
                                            // Host, Content-Length or Transfer-Encoding repeats)
    QString peer;       // the remote address
};

// The web port's limits (remote/http_head.h): a head of 64 KiB, its blank
// line included, and lines of 8 KiB.
inline constexpr qsizetype kMaxHeadBytes = 65536;
inline constexpr qint64 kMaxBodyBytes = 2097152;

// The head (the bytes before the blank line) as method, path, query and
// headers; nullopt when the head reader refuses it.
std::optional<HttpRequest> parseHead(const QByteArray& head);

// The Content-Length header as a number; 0 when absent.
qint64 contentLength(const HttpRequest& request);
// Whether a body of that length is refused (above 2 MiB, or negative).
bool bodyTooLarge(qint64 length);

// What the bytes a connection sent so far hold: not yet a head (Incomplete);
// a head the head reader refuses (at its first bad byte) or finds past its
// limits, or a chunked one (Refused, with the status the web port answers
// such a head with: 400, 414 or 431); a head whose Content-Length is past
// kMaxBodyBytes (TooLarge); a head whose body is still coming (HeadRead);
// or the whole request, its body exactly Content-Length bytes, anything
// after it dropped (Complete). The request is there from TooLarge on.
struct RequestBytes {
    enum class Step { Incomplete, Refused, TooLarge, HeadRead, Complete };
    Step step = Step::Incomplete;
    int status = 0;  // Refused: 400, 414 or 431
    std::optional<HttpRequest> request;
};
RequestBytes readRequest(const QByteArray& received);

// The content type of a file name by its suffix (application/octet-stream
// for any other).
QByteArray contentTypeFor(const QString& fileName);
// "OK" for statuses without a reason of their own.
QByteArray reasonFor(int status);

// A whole answer: status line, the fixed headers (no-store, nosniff, close), body.
QByteArray answerBytes(int status, const QByteArray& contentType, const QByteArray& body);
// The 301 to https on the same Host (else localhost:<port>), to the
// request's path (else /call) and its query. Characters a Host header, the
// path or the query could use to add a header line are not taken over.
QByteArray redirectBytes(const HttpRequest& request, quint16 port);

// The static file a path names under `webRoot` (cleaned, no trailing "/"):
// "/", "/call" and "/call/" are "/index.html", "/call/x" is "/x", and
// "/favicon.ico" is the program's icon in the web pages' folder beside the
// root. A path that leaves the root is Outside (403); one that is not UTF-8
// text or holds a NUL names no file (404).
struct StaticFile {
    enum class Kind { File, Outside, NoFile };
    Kind kind = Kind::NoFile;
    QString path;
};
StaticFile staticFilePath(const QString& webRoot, const QByteArray& decodedPath);

// {"error": text, "ok": false}, compact, the text repaired to UTF-8.
QByteArray errorJson(const std::string& text);

}  // namespace kvn::call
