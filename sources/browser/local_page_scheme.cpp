#include "sources/browser/local_page_scheme.h"

#include "model/media_path.h"
#include "sources/browser/local_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QWebEngineUrlScheme>
#include <map>

namespace kvn {

namespace {

// Before any application object, as the engine reads its schemes once when
// it starts; the library is linked whole, so this runs in every program and
// test that has Browser inputs.
const bool kSchemeRegistered = [] {
    QWebEngineUrlScheme scheme(kLocalPageScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags({});
    QWebEngineUrlScheme::registerScheme(scheme);
    return true;
}();

// Every folder held, newest last: two inputs may each hold the same folder.
std::multimap<QString, std::weak_ptr<const LocalFolder>>& knownFolders()
{
    static std::multimap<QString, std::weak_ptr<const LocalFolder>> folders;
    return folders;
}

LocalPage refused(QString why)
{
    LocalPage page;
    page.refusal = std::move(why);
    return page;
}

}  // namespace

LocalPage openLocalPage(const QString& address)
{
    if (address.trimmed().startsWith(QLatin1String("view-source:"), Qt::CaseInsensitive))
        return refused(QStringLiteral("the source of a page from a file is not shown"));
    const std::vector<QString> files = localFilesOf(address.toStdString());
    if (files.empty())
        return refused(QStringLiteral("it names no file"));
    const QFileInfo file(QDir::cleanPath(files.front()));
    QString why;
    LocalPage page;
    page.folder = LocalFolder::open(file.absolutePath(), &why);
    if (!page.folder)
        return refused(QStringLiteral("its folder %1: %2").arg(file.absolutePath(), why));
    auto& folders = knownFolders();
    std::erase_if(folders, [](const auto& entry) { return entry.second.expired(); });
    folders.emplace(page.folder->host(), page.folder);
    const QUrl given(address.trimmed());
    page.url.setScheme(QLatin1String(kLocalPageScheme));
    page.url.setHost(page.folder->host());
    page.url.setPath(QLatin1Char('/') + file.fileName(), QUrl::DecodedMode);
    if (given.hasQuery())
        page.url.setQuery(given.query(QUrl::FullyEncoded), QUrl::StrictMode);
    if (given.hasFragment())
        page.url.setFragment(given.fragment(QUrl::FullyEncoded), QUrl::StrictMode);
    return page;
}

std::shared_ptr<const LocalFolder> localPageFolder(const QString& host)
{
    auto [begin, end] = knownFolders().equal_range(host);
    for (auto it = end; it != begin;)
        if (std::shared_ptr<const LocalFolder> folder = (--it)->second.lock())
            return folder;
    return nullptr;
}

}  // namespace kvn
