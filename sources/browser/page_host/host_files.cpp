/*
 * Answers a page's requests for files without opening them by path. requestStarted sends the path
 * over the channel and remembers the job by id; answered matches the reply to the job and streams
 * from the descriptor it brought. The interceptor separately blocks URLs that hostedPageMayLoad
 * refuses.
 */
#include "sources/browser/page_host/host_files.h"

#include "platform/packet_channel.h"
#include "sources/browser/page_wire.h"

#include <QFile>
#include <QMimeDatabase>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestJob>
#include <unistd.h>

namespace kvn {

namespace {

// A page asks for many files at once; past this it waits for none more.
constexpr std::size_t kMostWaiting = 4096;

// Judged by the extension alone, so the file is not read: "/index.html" gives text/html.
QByteArray typeOf(const QString& path)
{
    static const QMimeDatabase mimes;
    const QMimeType type = mimes.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    return type.isValid() ? type.name().toLatin1() : QByteArray("application/octet-stream");
}

}  // namespace

bool hostedPageMayLoad(const QUrl& request, const QString& host)
{
    const QString scheme = request.scheme().toLower();
    // Under the page scheme the host must match too; the schemes below name no host to compare.
    if (scheme == QLatin1String(pagewire::kScheme))
        return request.host() == host;
    return scheme == QLatin1String("data") || scheme == QLatin1String("blob") || scheme == QLatin1String("about");
}

HostFiles::HostFiles(PacketChannel& channel, QString host, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), channel_(channel), host_(std::move(host))
{
}

void HostFiles::requestStarted(QWebEngineUrlRequestJob* job)
{
    const QUrl url = job->requestUrl();
    if (url.host() != host_ || waiting_.size() >= kMostWaiting) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    pagewire::Packet open;
    open.kind = pagewire::Kind::Open;
    open.id = ++next_;
    // Decoded in full, so "a%20b.png" is asked for as "a b.png".
    open.text = url.path(QUrl::FullyDecoded).toUtf8();
    if (!pagewire::send(channel_, open)) {
        job->fail(QWebEngineUrlRequestJob::RequestFailed);
        return;
    }
    waiting_[open.id] = job;
}

// Takes over the descriptor: each path closes it or hands it to the QFile. An unknown id is
// ignored.
void HostFiles::answered(const pagewire::Packet& packet, int descriptor)
{
    const auto found = waiting_.find(packet.id);
    if (found == waiting_.end()) {
        if (descriptor >= 0)
            ::close(descriptor);
        return;
    }
    QPointer<QWebEngineUrlRequestJob> job = found->second;
    waiting_.erase(found);
    // The job may have been deleted while its answer was on the way.
    if (!job) {
        if (descriptor >= 0)
            ::close(descriptor);
        return;
    }
    if (descriptor < 0) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    // As a child of the job, the file is deleted with it, and AutoCloseHandle then closes the
    // descriptor.
    auto* file = new QFile(job);
    file->open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    job->reply(typeOf(job->requestUrl().path()), file);
}

HostRequests::HostRequests(QString host, QObject* parent)
    : QWebEngineUrlRequestInterceptor(parent), host_(std::move(host))
{
}

void HostRequests::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    if (!hostedPageMayLoad(info.requestUrl(), host_))
        info.block(true);
}

}  // namespace kvn
