#include "sources/browser/page_requests.h"

#include "sources/browser/local_page_handler.h"
#include "sources/browser/local_page_scheme.h"
#include "sources/browser/own_servers.h"
#include "sources/browser/refusal_log.h"

namespace kvn {

namespace {

// A page, a frame, or what an <object> or <embed> shows: a document of its own.
bool isDocument(QWebEngineUrlRequestInfo::ResourceType type)
{
    return type == QWebEngineUrlRequestInfo::ResourceTypeMainFrame ||
           type == QWebEngineUrlRequestInfo::ResourceTypeSubFrame ||
           type == QWebEngineUrlRequestInfo::ResourceTypeObject;
}

QString shown(const QUrl& url)
{
    return url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery).left(200);
}

}  // namespace

bool localPageMayRequest(const QUrl& request, const QUrl& initiator, bool document, bool knownFolder)
{
    const QString scheme = request.scheme().toLower();
    if (scheme == QLatin1String(kLocalPageScheme)) {
        if (initiator.isEmpty())
            return knownFolder;
        return initiator.scheme().toLower() == QLatin1String(kLocalPageScheme) &&
               initiator.host() == request.host() && knownFolder;
    }
    if (scheme == QLatin1String("data") || scheme == QLatin1String("blob"))
        return !document;
    return scheme == QLatin1String("about");
}

bool remotePageMayRequest(const QUrl& request, const std::vector<int>& ownPorts)
{
    const QString scheme = request.scheme().toLower();
    if (scheme == QLatin1String("file") || scheme == QLatin1String(kLocalPageScheme))
        return false;
    return !reachesOwnServer(request, ownPorts);
}

LocalPagesInterceptor::LocalPagesInterceptor(LocalPageHandler& handler, QObject* parent)
    : QWebEngineUrlRequestInterceptor(parent), handler_(handler)
{
}

void LocalPagesInterceptor::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    const QUrl request = info.requestUrl();
    const bool document = isDocument(info.resourceType());
    const bool local = request.scheme().toLower() == QLatin1String(kLocalPageScheme);
    const bool known = local && localPageFolder(request.host()) != nullptr;
    if (!localPageMayRequest(request, info.initiator(), document, known)) {
        info.block(true);
        logBrowserRefusal(QStringLiteral("a page from a file may not load %1").arg(shown(request)));
        return;
    }
    if (local)
        info.setHttpHeader(LocalPageHandler::admissionHeader(), handler_.admit(request, document));
}

RemotePagesInterceptor::RemotePagesInterceptor(std::function<std::vector<int>()> ownPorts, QObject* parent)
    : QWebEngineUrlRequestInterceptor(parent), ownPorts_(std::move(ownPorts))
{
}

void RemotePagesInterceptor::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    const QUrl request = info.requestUrl();
    if (remotePageMayRequest(request, ownPorts_ ? ownPorts_() : std::vector<int>()))
        return;
    info.block(true);
    logBrowserRefusal(QStringLiteral("a page from the network may not load %1").arg(shown(request)));
}

}  // namespace kvn
