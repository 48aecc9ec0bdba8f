/*
 * Judges each request that the profile's interceptor is handed: a refused one is blocked and
 * reported through the callback, any other is left untouched.
 */
#include "sources/browser/page_requests.h"

#include "sources/browser/own_servers.h"
#include "sources/browser/page_wire.h"

namespace kvn {

namespace {

QString shown(const QUrl& url)
{
    // An address may carry a name, a password or a token in its query, so these stay out of the
    // log; the cut at 200 characters bounds a long one.
    return url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery).left(200);
}

}  // namespace

bool remotePageMayRequest(const QUrl& request, const std::vector<int>& ownPorts)
{
    const QString scheme = request.scheme().toLower();
    if (scheme == QLatin1String("file") || scheme == QLatin1String(pagewire::kScheme))
        return false;
    return !reachesOwnServer(request, ownPorts);
}

RemotePagesInterceptor::RemotePagesInterceptor(std::function<std::vector<int>()> ownPorts,
                                               std::function<void(const QString&)> refused, QObject* parent)
    : QWebEngineUrlRequestInterceptor(parent), ownPorts_(std::move(ownPorts)), refused_(std::move(refused))
{
}

void RemotePagesInterceptor::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    const QUrl request = info.requestUrl();
    // Ports are asked for anew at each request, so a changed list counts from the next one.
    if (remotePageMayRequest(request, ownPorts_ ? ownPorts_() : std::vector<int>()))
        return;
    info.block(true);
    if (refused_)
        refused_(QStringLiteral("a page from the network may not load %1").arg(shown(request)));
}

}  // namespace kvn
