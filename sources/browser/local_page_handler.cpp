/*
 * Serves a local page's request in stages. admit() notes a random value for one address, and
 * requestStarted() looks that value up in the request's header, uses it up and passes the path to
 * a pool worker. The worker opens the file through the LocalFolder and, for a document, builds the
 * bytes with the added head. A queued call brings the result back to the handler's thread, where
 * reply() answers the job. The admissions are touched only by admit() and requestStarted(), never
 * by the worker.
 */
#include "sources/browser/local_page_handler.h"

#include "sources/browser/local_folder.h"
#include "sources/browser/local_page_scheme.h"
#include "sources/browser/refusal_log.h"
#include "ui/kit/quit_joined_pool.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPointer>
#include <QRandomGenerator>
#include <QWebEngineUrlRequestJob>
#include <unistd.h>

namespace kvn {

namespace {

// The guard's own address on every page host; a hidden name, which no file
// of a folder can be served under.
const QString kGuardPath = QStringLiteral("/.kvn-guard.js");
// Past this a document is not a page; it is read whole to be given its head.
constexpr qint64 kMaxDocumentBytes = 32 * 1024 * 1024;
// Unused admissions would otherwise pile up: admit() drops those past this age and keeps their
// number within the limit below.
constexpr auto kAdmissionLifetime = std::chrono::minutes(1);
constexpr std::size_t kMaxAdmissions = 8192;

// Built from kGuardPath at start-up, so it must stay below it: objects of one file are initialised
// in the order they are defined.
const QByteArray kPageHead =
    "<meta http-equiv=\"Content-Security-Policy\" content=\"worker-src 'self'; connect-src 'self' data: blob:\">"
    "<script src=\"" + kGuardPath.toLatin1() + "\"></script>";

QuitJoinedPool& filePool()
{
    static QuitJoinedPool pool(2);
    return pool;
}

bool isHtmlName(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("html") || suffix == QLatin1String("htm");
}

QByteArray typeOf(const QString& path)
{
    // Only the name is matched, so the type is found without reading the file.
    static const QMimeDatabase mimes;
    const QMimeType type = mimes.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    return type.isValid() ? type.name().toLatin1() : QByteArray("application/octet-stream");
}

QByteArray guardScript()
{
    QFile file(QStringLiteral(":/browser/page_guard.js"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the worker found for one request: a file to stream, a document's
// bytes, or the reason it is refused.
struct Found {
    // A refusal outranks the other fields. Without one, a descriptor of 0 or more means a file to
    // stream, and -1 means that `document` holds the bytes.
    int fd = -1;
    QByteArray document;
    QByteArray type;
    QString refusal;
};

// Worker thread.
Found find(const LocalFolder& folder, const QString& path, bool document)
{
    Found found;
    if (document && !isHtmlName(path)) {
        found.refusal = QStringLiteral("only an HTML file is shown as a page");
        return found;
    }
    found.fd = folder.openFile(path, &found.refusal);
    if (found.fd < 0 || !document) {
        found.type = typeOf(path);
        return found;
    }
    QFile file;
    if (!file.open(found.fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        found.refusal = file.errorString();
        return found;
    }
    // The QFile now owns the descriptor and closes it on return; a number left here would make
    // reply() open it again.
    found.fd = -1;
    // One byte past the limit is enough to tell: 33554432 bytes are accepted, 33554433 refused,
    // and a huge file is never read whole.
    const QByteArray html = file.read(kMaxDocumentBytes + 1);
    // The two marks announce UTF-16, in which the 8-bit head could not be read.
    if (html.size() > kMaxDocumentBytes || html.startsWith("\xFF\xFE") || html.startsWith("\xFE\xFF")) {
        found.refusal = QStringLiteral("the page is larger than 32 MB or not in an 8-bit encoding");
        return found;
    }
    found.document = withPageHead(html, kPageHead);
    // The parser looks for a declared encoding only near the top, where the
    // head now stands: a page that is valid UTF-8 is said to be so.
    found.type = QByteArrayView(html).isValidUtf8() ? "text/html; charset=utf-8" : "text/html";
    return found;
}

void reply(QWebEngineUrlRequestJob* job, Found found)
{
    if (!found.refusal.isEmpty()) {
        logBrowserRefusal(QStringLiteral("%1 is not shown: %2").arg(job->requestUrl().path(), found.refusal));
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    if (found.fd >= 0) {
        // The job is the parent, so the device lives as long as the engine may read from it and
        // goes, with its descriptor, when the job does.
        auto* file = new QFile(job);
        file->open(found.fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
        job->reply(found.type, file);
        return;
    }
    auto* buffer = new QBuffer(job);
    buffer->setData(found.document);
    buffer->open(QIODevice::ReadOnly);
    job->reply(found.type, buffer);
}

}  // namespace

QByteArray withPageHead(const QByteArray& html, const QByteArray& head)
{
    // For a byte order mark followed by "<!-- x --><!DOCTYPE html><html>", `at` goes from 3 to 13
    // past the comment and to 28 past the doctype, so the head lands just before "<html>".
    qsizetype at = html.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    for (;;) {
        while (at < html.size() && QByteArrayView(" \t\n\r\f").contains(html[at]))
            ++at;
        if (!html.mid(at, 4).startsWith("<!--"))
            break;
        const qsizetype end = html.indexOf("-->", at + 4);
        // A comment that never closes would swallow the head, so the head goes in front of it. An
        // unclosed doctype is treated the same way.
        if (end < 0)
            break;
        at = end + 3;
    }
    if (html.mid(at, 9).compare("<!doctype", Qt::CaseInsensitive) == 0) {
        const qsizetype end = html.indexOf('>', at);
        if (end >= 0)
            at = end + 1;
    }
    return html.left(at) + head + html.mid(at);
}

const QByteArray& LocalPageHandler::admissionHeader()
{
    static const QByteArray name("X-Kvn-Admission");
    return name;
}

QByteArray LocalPageHandler::admit(const QUrl& url, bool document)
{
    const auto now = std::chrono::steady_clock::now();
    std::erase_if(admitted_, [&](const auto& entry) { return now - entry.second.at > kAdmissionLifetime; });
    // The keys are random, so the first entry in the map is an arbitrary one, not the oldest.
    if (admitted_.size() >= kMaxAdmissions)
        admitted_.erase(admitted_.begin());
    quint64 words[2];
    QRandomGenerator::system()->generate(std::begin(words), std::end(words));
    const QByteArray value = QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex();
    // The fragment is removed here and in requestStarted() alike, or the two addresses would not
    // compare equal. The key is 16 random bytes written as 32 hex digits.
    admitted_[value] = Admission{url.adjusted(QUrl::RemoveFragment), document, now};
    return value;
}

void LocalPageHandler::requestStarted(QWebEngineUrlRequestJob* job)
{
    const QUrl url = job->requestUrl().adjusted(QUrl::RemoveFragment);
    const auto it = admitted_.find(job->requestHeaders().value(admissionHeader()));
    if (it == admitted_.end() || it->second.url != url) {
        logBrowserRefusal(QStringLiteral("%1 is not shown: the request was not judged (a shared worker's)")
                              .arg(url.path()));
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    const bool document = it->second.document;
    // Removed before anything else can fail, so the value admits one request whatever becomes of
    // it. `document` is copied first because erasing invalidates `it`.
    admitted_.erase(it);
    const std::shared_ptr<const LocalFolder> folder = localPageFolder(url.host());
    if (!folder) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    const QString path = url.path(QUrl::FullyDecoded);
    if (path == kGuardPath) {
        auto* buffer = new QBuffer(job);
        buffer->setData(guardScript());
        buffer->open(QIODevice::ReadOnly);
        job->reply("text/javascript", buffer);
        return;
    }
    // The engine may delete the job while the worker runs. The pointer then turns null, and the
    // delivery closes the descriptor instead of replying.
    QPointer<QWebEngineUrlRequestJob> waiting(job);
    QuitJoinedPool& pool = filePool();
    // The captured shared pointer keeps the folder's descriptor open until the worker is done,
    // even if the page has gone.
    pool.pool.start([&pool, folder, path, document, waiting, receiver = QPointer<QObject>(this)] {
        if (pool.quitting)
            return;
        Found found = find(*folder, path, document);
        const auto deliver = [waiting, found]() mutable {
            if (waiting)
                reply(waiting, std::move(found));
            else if (found.fd >= 0)
                ::close(found.fd);
        };
        // If the call cannot be queued, `deliver` never runs, so the descriptor is closed here.
        if (!receiver || !QMetaObject::invokeMethod(receiver, deliver, Qt::QueuedConnection))
            if (found.fd >= 0)
                ::close(found.fd);
    });
}

}  // namespace kvn
