/*
 * Keeps two network servers in step with the stored web settings and hooks them into the program's
 * start and quit. Module start installs the API backend, creates the one service and forces a
 * first apply; after that each settings change runs apply again, which compares the new settings
 * with the last applied ones to decide what restarts. Quitting sets a flag that turns later
 * applies into no-ops. The rest are helpers for the desktop and for tests: listing addresses,
 * opening the browser and writing a snapshot to a file.
 */
#include "remote/net_service.h"

#include "remote/guess_limiter.h"

#include "app/module_registry.h"
#include "app/test_hooks.h"
#include "engine/engine.h"
#include "model/folders.h"
#include "model/store.h"
#include "platform/runtime_folder.h"
#include "remote/api_backend.h"
#include "remote/control_api.h"
#include "remote/snapshot.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkInterface>
#include <QPointer>
#include <QUrl>

namespace kvn::net {

namespace {
// A QPointer turns null by itself when the service is destroyed, so instance() cannot return a
// dangling pointer.
QPointer<NetService>& service()
{
    static QPointer<NetService> instance;
    return instance;
}
}  // namespace

NetService::NetService(Store& store, QString webRoot, QString liveLanRoot, QObject* parent)
    : QObject(parent), store_(store), webRoot_(std::move(webRoot)), liveLanRoot_(std::move(liveLanRoot)), tcp_(this)
{
}

NetService::~NetService() { shutdown(); }

NetService* NetService::instance() { return service().data(); }

void NetService::apply(bool force)
{
    // A settings change can still arrive while the program quits; without this check it would
    // start the servers again.
    if (shuttingDown_)
        return;
    const WebSettings web = store_.settings.web;
    const bool restartHttp = force || web.enabled != applied_.enabled || web.port != applied_.port;
    const bool restartTcp = force || web.tcpEnabled != applied_.tcpEnabled || web.tcpPort != applied_.tcpPort ||
                            web.tcpLanOnly != applied_.tcpLanOnly;
    // Recorded before the servers are started, so after a failed start an unforced apply with the
    // same listening settings does not try again.
    applied_ = web;
    applyHttp(web, restartHttp);
    if (restartTcp)
        applyTcp(web);
    if (restartHttp || restartTcp)
        Q_EMIT statusChanged();
}

void NetService::applyHttp(const WebSettings& web, bool restart)
{
    // Settings that do not touch the listening socket are handed to the running server, so its
    // connections are not cut.
    if (!restart) {
        http_.updateSettings(web);
        return;
    }
    // Stopped before the enabled check, so that switching the server off and moving it to another
    // port take the same path.
    http_.stop();
    if (!web.enabled) {
        httpStatus_ = QStringLiteral("disabled");
        return;
    }
    std::string error;
    if (!http_.start(web, webRoot_, liveLanRoot_, &error)) {
        httpStatus_ = QStringLiteral("error: ") + QString::fromStdString(error);
        qWarning("Web Controller: %s", error.c_str());
        return;
    }
    const QStringList addresses = localAddresses();
    httpStatus_ = QStringLiteral("http://%1:%2")
                      .arg(addresses.isEmpty() ? QStringLiteral("127.0.0.1") : addresses.first())
                      .arg(http_.port());
    qInfo("Web Controller / HTTP API: %s", qPrintable(httpStatus_));
}

void NetService::applyTcp(const WebSettings& web)
{
    tcp_.stop();
    if (!web.tcpEnabled) {
        tcpStatus_ = QStringLiteral("disabled");
        return;
    }
    QString error;
    if (!tcp_.listen(web.tcpPort, web.tcpLanOnly, &error)) {
        tcpStatus_ = QStringLiteral("error: ") + error;
        qWarning("TCP API: %s", qPrintable(error));
        return;
    }
    tcpStatus_ = QStringLiteral("tcp://0.0.0.0:%1").arg(tcp_.port());
    qInfo("TCP API: %s", qPrintable(tcpStatus_));
    qInfo("TCP API: %s", kTcpAccessNote);
}

void NetService::shutdown()
{
    // Runs on aboutToQuit and again from the destructor, so both servers get stop() twice.
    shuttingDown_ = true;
    http_.stop();
    tcp_.stop();
}

QString liveLanDir() { return liveLanFolder(); }

QStringList localAddresses()
{
    QStringList addresses;
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
        const auto flags = iface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning) ||
            flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : iface.addressEntries()) {
            const QHostAddress ip = entry.ip();
            if (ip.protocol() == QAbstractSocket::IPv4Protocol && !ip.isLoopback())
                addresses << ip.toString();
        }
    }
    return addresses;
}

void openWebController(const WebSettings& web)
{
    QDesktopServices::openUrl(QUrl(QStringLiteral("http://localhost:%1/").arg(web.port)));
}

namespace {
// Test hook "snapshot", argument "<width>|<file>|<source>": writes what
// /snapshot.jpg?source=<source>&w=<width> answers into <file>; answers "ok"
// or why not.
std::string saveSnapshot(const std::string& arg)
{
    const QStringList parts = QString::fromStdString(arg).split(QLatin1Char('|'));
    if (parts.size() != 3)
        return "wants <width>|<file>|<source>";
    const int width = parts[0].toInt();
    const std::string source = parts[2].toStdString();
    // As /snapshot.jpg answers: a frame after the request, events served meanwhile.
    if (const std::function<bool(int)> fresh = askSnapshot(source, width)) {
        QElapsedTimer waited;
        waited.start();
        // Events are processed in slices of up to 5 ms, because the wait blocks the thread that
        // has to serve them. When the time runs out, the picture available by then is encoded.
        while (!fresh(0) && waited.elapsed() < kFreshSnapshotMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    const QByteArray jpeg = encodeJpeg(snapshotImage(source, width), width, kSnapshotQuality);
    if (jpeg.isEmpty())
        return "no picture";
    QFile file(parts[1]);
    // A short write counts as a failure too, so "ok" means that write() took the whole picture.
    if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size())
        return "cannot write " + parts[1].toStdString();
    return "ok";
}
}  // namespace

}  // namespace kvn::net

namespace kvn {

KVN_MODULE(50, net)

// The control API answers with the program's engine from here on; then
// both servers start as the web settings say.
void kvn_module_init_net(const ModuleContext& context)
{
    if (!context.engine)
        return;
    // The backend is set before the servers start, so the first request already finds the engine.
    net::setApiBackend(controlApiBackend(*context.engine));
    Store& store = context.engine->store();
    // The application object is the parent and so owns the service.
    auto* service = new net::NetService(store, resourcesFolder() + QStringLiteral("/web"), net::liveLanDir(),
                                        QCoreApplication::instance());
    net::service() = service;
    // The service is the connection's context object: Qt drops the connection when the service is
    // destroyed, and the lambda never runs on a dead pointer.
    QObject::connect(&store, &Store::settingsChanged, service, [service] { service->apply(false); });
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, service,
                     [service] { service->shutdown(); });
    // Forced, because the default settings in applied_ may equal the stored ones and then nothing
    // would start.
    service->apply(true);
    context.dialogs.add({"webController", [&store] { net::openWebController(store.settings.web); }});
    context.testHooks.add({"snapshot", &net::saveSnapshot});
    // The clock the web login's and the calls' wrong passwords are counted on.
    context.testHooks.add({"logins.clock", &net::guessClockCommand});
}

}  // namespace kvn
