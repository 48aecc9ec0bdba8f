#pragma once
// The net module's service: starts the HTTP server and the TCP control API
// as the web settings say, follows every settings change (restarting only
// the server whose listening settings changed), and stops both when the
// program quits. Each server's status text says where it listens or why it
// does not.
#include "model/control_settings.h"
#include "remote/http_server.h"
#include "remote/tcp_api.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace kvn {
class Store;
}

namespace kvn::net {

// What the settings say of the TCP API, shown with its options: it asks for
// no login.
inline constexpr const char* kTcpAccessNote =
    "The TCP API asks for no login: anyone who can reach its port can run every function. "
    "Keep \"LAN clients only\" on, or turn the TCP API off, on networks you do not trust.";

class NetService : public QObject {
    Q_OBJECT

public:
    // Both servers stopped, statuses "disabled"; `webRoot` and `liveLanRoot`
    // are the folders the HTTP server serves.
    NetService(Store& store, QString webRoot, QString liveLanRoot, QObject* parent = nullptr);
    ~NetService() override;

    // The module's service; null before the module started.
    static NetService* instance();

    // Brings both servers in line with the store's web settings; with
    // `force` both restart. Nothing after shutdown. GUI thread.
    void apply(bool force);
    // Stops both servers for good.
    void shutdown();

    const QString& httpStatus() const { return httpStatus_; }
    const QString& tcpStatus() const { return tcpStatus_; }
    HttpServer& http() { return http_; }
    TcpApi& tcp() { return tcp_; }

Q_SIGNALS:
    void statusChanged();

private:
    void applyHttp(const WebSettings& web, bool restart);
    void applyTcp(const WebSettings& web);

    Store& store_;
    QString webRoot_;
    QString liveLanRoot_;
    HttpServer http_;
    TcpApi tcp_;
    WebSettings applied_;
    QString httpStatus_ = QStringLiteral("disabled");
    QString tcpStatus_ = QStringLiteral("disabled");
    bool shuttingDown_ = false;
};

// The user's private LiveLAN folder (platform's liveLanFolder): the LiveLAN
// output writes there, the HTTP server serves it under /livelan/hls/.
QString liveLanDir();
// The IPv4 addresses of the interfaces that are up, running and not
// loopback, in the system's order.
QStringList localAddresses();
// Opens http://localhost:<port>/ in the desktop browser, the port of the
// web settings.
void openWebController(const WebSettings& web);

}  // namespace kvn::net
