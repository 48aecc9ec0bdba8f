#include "meetings/mtslink/mtslink_link.h"

#include "meetings/common/normal_link.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

namespace kvn::mtslink {

const char kWebHost[] = "my.mts-link.ru";
const char kWebOrigin[] = "https://my.mts-link.ru";
const char kApiBase[] = "https://my.mts-link.ru/api/";
const char kMediaHost[] = "rtc.mts-link.ru";
const char kCurrentDomain[] = "mts-link.ru";
const char kOlderDomain[] = "webinar.ru";

namespace {

bool digits(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^\\d+$"));
    return number.match(text).hasMatch();
}

}  // namespace

bool ownHost(const QString& host)
{
    // On a label boundary: "evilmts-link.ru" is somebody else's host.
    const auto under = [&host](const char* domain) {
        const QString name = QString::fromLatin1(domain);
        return host == name || host.endsWith(QLatin1Char('.') + name);
    };
    return under(kCurrentDomain) || under(kOlderDomain);
}

bool parseLink(const QString& text, Link& link)
{
    const QUrl url(text.trimmed(), QUrl::TolerantMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString host = url.host(QUrl::FullyDecoded).toLower();
    const bool own = ownHost(host);
    // Split before decoding: an encoded "/" stays inside its segment.
    QStringList parts;
    for (const QString& part : url.path(QUrl::FullyEncoded).split(QLatin1Char('/'), Qt::SkipEmptyParts))
        parts.append(QUrl::fromPercentEncoding(part.toUtf8()));
    if (!own && (parts.isEmpty() || parts[0] != QLatin1String("j")))
        return false;
    if (!parts.isEmpty() && parts[0] == QLatin1String("j"))
        parts.removeFirst();
    if (parts.size() < 2 || !digits(parts[1]))
        return false;
    Link read;
    read.host = host;
    read.eventId = parts[1];
    if (parts.size() >= 4 && digits(parts[3]))
        read.sessionId = parts[3];
    QString where = own ? QString::fromLatin1(kWebHost) : host;
    if (!own && url.port() > 0) {
        read.port = url.port();
        where += QLatin1Char(':') + QString::number(read.port);
    }
    const QString organizer = QString::fromLatin1(QUrl::toPercentEncoding(parts[0]));
    read.url = QStringLiteral("https://%1/j/%2/%3").arg(where, organizer, read.eventId);
    if (!read.sessionId.isEmpty())
        read.url += QStringLiteral("/session/") + read.sessionId;
    link = read;
    return true;
}

QString canonicalLink(const QString& text)
{
    return meeting::normalFormOf<Link>(parseLink, text);
}

QString linkForm()
{
    return QStringLiteral("https://%1/j/<organizer>/<event>/session/<session>").arg(QLatin1String(kWebHost));
}

}  // namespace kvn::mtslink
