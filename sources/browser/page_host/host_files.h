#pragma once
// The page host's files: the host reaches no file of the user's (Landlock
// grants it none), so every file of its page's folder is asked of the
// program, which opens it from the folder it holds and judged
// (sources/browser/local_folder.h) and hands the open file over, or says
// why not. And the one rule of what the page may load at all: its own
// folder's address, "data:", "blob:" and "about:", nothing of the network
// (which the host has none of in any case) and no "file:". GUI thread.
#include <QPointer>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlSchemeHandler>
#include <map>

namespace kvn {

class PacketChannel;

namespace pagewire {
struct Packet;
}

// Whether a page of the folder `host` may load `request`.
bool hostedPageMayLoad(const QUrl& request, const QString& host);

class HostFiles final : public QWebEngineUrlSchemeHandler {
public:
    HostFiles(PacketChannel& channel, QString host, QObject* parent);

    void requestStarted(QWebEngineUrlRequestJob* job) override;
    // The program's answer to an Open: the file (its descriptor, now ours) or why not.
    void answered(const pagewire::Packet& packet, int descriptor);

private:
    PacketChannel& channel_;
    const QString host_;
    std::uint32_t next_ = 0;
    std::map<std::uint32_t, QPointer<QWebEngineUrlRequestJob>> waiting_;
};

class HostRequests final : public QWebEngineUrlRequestInterceptor {
public:
    HostRequests(QString host, QObject* parent);
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

private:
    const QString host_;
};

}  // namespace kvn
