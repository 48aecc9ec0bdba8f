#include "sources/browser/local_page_fence.h"

#include "app/log.h"
#include "model/program_trust.h"

#include <QFileInfo>
#include <algorithm>

namespace kvn {

namespace {

// Schemes that fetch nothing from anywhere.
bool inPage(const QString& scheme)
{
    return scheme == QLatin1String("data") || scheme == QLatin1String("blob") || scheme == QLatin1String("about");
}

// Whether `file`, links followed, lies below `folder` and in no hidden folder there.
bool insideFolder(const QString& folder, const QString& file)
{
    const QString root = QFileInfo(folder).canonicalFilePath();
    const QString real = QFileInfo(file).canonicalFilePath();
    if (root.isEmpty() || real.isEmpty() || !real.startsWith(QString(root + QLatin1Char('/'))))
        return false;
    const QStringList below = real.mid(root.size() + 1).split(QLatin1Char('/'));
    return std::none_of(below.begin(), below.end(), [](const QString& part) { return part.startsWith(QLatin1Char('.')); });
}

}  // namespace

bool localPageAllows(const QUrl& page, const QUrl& request, bool byProgram)
{
    if (!isLocalPageAddress(page.toString().toStdString()) || byProgram)
        return true;
    const QString scheme = request.scheme().toLower();
    if (inPage(scheme))
        return true;
    if (scheme != QLatin1String("file") || !page.isLocalFile())
        return false;
    return insideFolder(QFileInfo(page.toLocalFile()).absolutePath(), request.toLocalFile());
}

void LocalPageFence::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    // The program's own load of an address (a new one of the input) has no initiator.
    const bool byProgram =
        info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame && info.initiator().isEmpty();
    if (localPageAllows(info.firstPartyUrl(), info.requestUrl(), byProgram))
        return;
    info.block(true);
    constexpr int kLoggedRefusals = 20;
    if (logged_++ < kLoggedRefusals)
        logInfo(QStringLiteral("Web Browser: a page from a file may not load %1")
                    .arg(info.requestUrl().toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery)));
}

}  // namespace kvn
