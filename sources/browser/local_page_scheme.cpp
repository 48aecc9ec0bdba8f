#include "sources/browser/local_page_scheme.h"

#include "model/media_path.h"
#include "sources/browser/local_folder.h"
#include "sources/browser/page_wire.h"

#include <QDir>
#include <QFileInfo>

namespace kvn {

namespace {

LocalPage refused(QString why)
{
    LocalPage page;
    page.refusal = std::move(why);
    return page;
}

}  // namespace

LocalPage openLocalPage(const QString& address, const Caller& caller)
{
    if (address.trimmed().startsWith(QLatin1String("view-source:"), Qt::CaseInsensitive))
        return refused(QStringLiteral("the source of a page from a file is not shown"));
    const std::string named = address.toStdString();
    if (const std::optional<std::string> refusal = privateFileRefusal(caller, named, named))
        return refused(QString::fromStdString(*refusal));
    const std::vector<QString> files = localFilesOf(named);
    if (files.empty())
        return refused(QStringLiteral("it names no file"));
    const QFileInfo file(QDir::cleanPath(files.front()));
    // What the program itself shows as a page; a page may go on to any file
    // of its folder, which its scripts read in any case.
    const QString suffix = file.suffix().toLower();
    if (suffix != QLatin1String("html") && suffix != QLatin1String("htm"))
        return refused(QStringLiteral("only an HTML file is shown as a page"));
    QString why;
    LocalPage page;
    page.folder = LocalFolder::open(file.absolutePath(), &why);
    if (!page.folder)
        return refused(QStringLiteral("its folder %1: %2").arg(file.absolutePath(), why));
    // Where the folder really is, as opened: a caller from elsewhere
    // reaches no hidden or private folder by any way to it.
    const std::string real = (page.folder->path() + u'/' + file.fileName()).toStdString();
    if (const std::optional<std::string> refusal = privateFileRefusal(caller, real, named))
        return refused(QString::fromStdString(*refusal));
    const QUrl given(address.trimmed());
    page.url.setScheme(QLatin1String(pagewire::kScheme));
    page.url.setHost(page.folder->host());
    page.url.setPath(QLatin1Char('/') + file.fileName(), QUrl::DecodedMode);
    if (given.hasQuery())
        page.url.setQuery(given.query(QUrl::FullyEncoded), QUrl::StrictMode);
    if (given.hasFragment())
        page.url.setFragment(given.fragment(QUrl::FullyEncoded), QUrl::StrictMode);
    return page;
}

}  // namespace kvn
