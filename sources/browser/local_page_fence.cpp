#include "sources/browser/local_page_fence.h"

#include "app/log.h"
#include "model/chosen_folders.h"
#include "model/program_trust.h"

#include <QFileInfo>
#include <algorithm>

namespace kvn {

namespace {

// Going back further than this many documents finds no fence: the page's own one holds.
constexpr std::size_t kHistoryKept = 50;

// Schemes that fetch nothing from anywhere.
bool inPage(const QString& scheme)
{
    return scheme == QLatin1String("data") || scheme == QLatin1String("blob") || scheme == QLatin1String("about");
}

bool isLocalPage(const QUrl& page) { return isLocalPageAddress(page.toString().toStdString()); }

// The document a page address shows: "view-source:" shows the address after it.
QUrl shownDocument(QUrl page)
{
    while (page.scheme().compare(QLatin1String("view-source"), Qt::CaseInsensitive) == 0)
        page = QUrl(page.path());
    return page.adjusted(QUrl::RemoveFragment);
}

// Whether `file`, links followed, lies below `folder` and in no private
// folder there: no hidden one, none of the program's own.
bool insideFolder(const QString& folder, const QString& file)
{
    const QString root = QFileInfo(folder).canonicalFilePath();
    const QString real = QFileInfo(file).canonicalFilePath();
    if (root.isEmpty() || real.isEmpty() || !real.startsWith(QString(root + QLatin1Char('/'))))
        return false;
    return !inPrivateFolder(real, root);
}

}  // namespace

bool localPageAllows(const QUrl& page, const QUrl& request)
{
    const QUrl shown = shownDocument(page);
    const bool local = isLocalPage(page);
    // A page from a file is judged as every file it loads, its own document
    // too: a page beside the seal key shows nothing.
    if (!local && request.adjusted(QUrl::RemoveFragment) == shown)
        return true;
    const QString scheme = request.scheme().toLower();
    const bool file = scheme == QLatin1String("file");
    if (!local)
        return !file;
    if (inPage(scheme))
        return true;
    if (!file || !shown.isLocalFile())
        return false;
    return insideFolder(QFileInfo(shown.toLocalFile()).absolutePath(), request.toLocalFile());
}

const QUrl* LocalPageFence::loadedUnder(const QUrl& document) const
{
    const auto it = std::find_if(history_.rbegin(), history_.rend(), [&](const auto& entry) { return entry.first == document; });
    return it == history_.rend() ? nullptr : &it->second;
}

void LocalPageFence::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    const QUrl request = info.requestUrl();
    const bool document = info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame;
    QUrl page = page_;
    if (document && info.navigationType() == QWebEngineUrlRequestInfo::NavigationTypeBackForward)
        if (const QUrl* under = loadedUnder(request))
            page = *under;
    if (!localPageAllows(page, request)) {
        info.block(true);
        constexpr int kLoggedRefusals = 20;
        if (logged_++ < kLoggedRefusals)
            logInfo(QStringLiteral("Web Browser: a page from %1 may not load %2")
                        .arg(isLocalPage(page) ? QStringLiteral("a file") : QStringLiteral("the network"),
                             request.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery)));
        return;
    }
    if (!document)
        return;
    page_ = page;
    std::erase_if(history_, [&](const auto& entry) { return entry.first == request; });
    history_.emplace_back(request, page);
    if (history_.size() > kHistoryKept)
        history_.pop_front();
}

}  // namespace kvn
