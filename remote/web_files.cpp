/*
 * Turns requested names into replies holding a whole file, from the web folder or the LiveLAN
 * folder. For the web folder, page names are mapped first, then the cleaned path and the path with
 * its links resolved must both lie under the root before anything is read. LiveLAN names are
 * instead reduced to a small set of characters, which leaves no separator. Both ways end in the
 * same whole-file read and the same extension table.
 */
#include "remote/web_files.h"

#include "model/text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <array>
#include <map>

namespace kvn::net {

namespace {

const std::map<std::string, std::string, std::less<>>& contentTypes()
{
    // Built once on first use and only read afterwards, so worker threads can share it without a
    // lock.
    static const std::map<std::string, std::string, std::less<>> table{
        {".html", "text/html; charset=utf-8"},
        {".htm", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".gif", "image/gif"},
        {".svg", "image/svg+xml"},
        {".json", "application/json"},
        {".map", "application/json"},
        {".ico", "image/x-icon"},
        {".woff", "font/woff"},
        {".woff2", "font/woff2"},
        {".ttf", "font/ttf"},
        {".txt", "text/plain; charset=utf-8"},
        {".m3u8", "application/vnd.apple.mpegurl"},
        {".ts", "video/mp2t"},
        {".mp4", "video/mp4"},
        {".m4s", "video/iso.segment"},
        {".webmanifest", "application/manifest+json"},
    };
    return table;
}

// Lower case, because the lower-cased request is compared with them. A new page needs an entry
// here, a larger count and an ".html" file of the same name.
constexpr std::array<std::string_view, 6> kPagePaths{"/controller", "/shortcuts", "/titles",
                                                      "/tally",      "/livelan",   "/telestrator"};

// Bytes no file name of the web folder holds: a NUL would cut the name short,
// a backslash is another system's separator. ".." parts are judged by the
// cleaned path, which must stay inside the folder.
bool unusableName(std::string_view path)
{
    return path.find('\0') != std::string_view::npos || path.find('\\') != std::string_view::npos;
}

// The added slash keeps neighbours out: with root "/srv/web", "/srv/web2/a" is not inside. The
// root must therefore come without a trailing slash; the root itself does not count as inside.
bool inside(const QString& path, const QString& root) { return path.startsWith(root + QLatin1Char('/')); }

// The whole file, or nothing when it is not a readable regular file.
std::optional<std::string> readWhole(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray data = file.readAll();
    // A failure midway drops the part already read, so no cut-off file is sent as whole.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return data.toStdString();
}

}  // namespace

std::string contentTypeFor(std::string_view path)
{
    // The last dot of the whole path counts, folders included: "/a.b/c" looks up ".b/c" and gets
    // the default type, while "/app.min.JS" finds ".js".
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos)
        return "application/octet-stream";
    const auto& table = contentTypes();
    const auto it = table.find(lower(path.substr(dot)));
    return it == table.end() ? std::string("application/octet-stream") : it->second;
}

HttpReply staticFile(const QString& webRoot, std::string_view requested)
{
    std::string path = requested == "/" ? std::string("/index.html") : std::string(requested);
    // The lower-cased copy replaces the path for the listed pages only: "/Tally" becomes
    // "/tally.html", but other files keep their case for the disk lookup.
    const std::string lowered = lower(path);
    for (std::string_view page : kPagePaths)
        if (lowered == page)
            path = lowered + ".html";
    if (webRoot.isEmpty() || unusableName(path))
        return textReply(403, "Forbidden");
    // Cleaning folds ".." before the check: "/js/../a.css" stays inside, while "/../x" climbs out
    // and is refused. A request without its leading slash would fuse with the folder's name and is
    // refused too.
    const QString full = QDir::cleanPath(webRoot + QString::fromUtf8(path.data(), qsizetype(path.size())));
    if (!inside(full, webRoot))
        return textReply(403, "Forbidden");
    // A link inside the folder may point anywhere: what it resolves to
    // must lie inside the folder too.
    const QString resolved = QFileInfo(full).canonicalFilePath();
    // The root is resolved as well, since it may itself be reached through a link and the two
    // paths must be comparable.
    const QString resolvedRoot = QFileInfo(webRoot).canonicalFilePath();
    // A file that does not exist resolves to an empty path; it skips this test and ends as 404
    // below.
    if (!resolved.isEmpty() && !resolvedRoot.isEmpty() && !inside(resolved, resolvedRoot))
        return textReply(403, "Forbidden");
    std::optional<std::string> body = readWhole(full);
    if (!body)
        return textReply(404, "Not found");
    // The mapped path gives the type, so "/tally" is sent as HTML.
    return {.status = 200, .contentType = contentTypeFor(path), .body = std::move(*body)};
}

HttpReply liveLanFile(const QString& liveLanRoot, std::string_view name)
{
    std::string kept;
    // Other characters are dropped, not refused: "seg 1.ts" is looked up as "seg1.ts".
    for (const char c : name) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                             c == '_' || c == '-' || c == '.';
        if (allowed)
            kept += c;
    }
    // Tested after the filter, because dropping characters can join dots: "./." becomes "..".
    if (kept.empty() || kept.find("..") != std::string::npos || liveLanRoot.isEmpty())
        return textReply(404, {});
    std::optional<std::string> body = readWhole(liveLanRoot + QLatin1Char('/') + QString::fromLatin1(kept));
    if (!body)
        return textReply(404, {});
    return {.status = 200, .contentType = contentTypeFor(kept), .body = std::move(*body)};
}

}  // namespace kvn::net
