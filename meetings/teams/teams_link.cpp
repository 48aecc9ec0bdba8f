#include "meetings/teams/teams_link.h"

#include "meetings/common/normal_link.h"
#include "meetings/teams/teams_hosts.h"
#include "model/qt_json.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QUrlQuery>

namespace kvn::teams {

namespace {

bool teamsHost(const QString& host)
{
    const TeamsHosts& hosts = teamsHosts();
    const QString enterprise = hostOnly(hosts.enterprise);
    return host == hostOnly(hosts.consumer) || host == enterprise ||
           host.endsWith(QLatin1Char('.') + enterprise) || host == hostOnly(hosts.enterpriseAlt);
}

// A part of a url as it was read, with what would end it or change it when
// the url is read again escaped: "%" itself, the characters of `ends`, and
// white space and control characters (a link is trimmed when it is read).
QString escapedPart(const QString& text, QLatin1StringView ends)
{
    QString out;
    for (const QChar c : text) {
        if (c == QLatin1Char('%') || ends.contains(c) || c.isSpace() || c.category() == QChar::Other_Control)
            out += QString::fromLatin1(QUrl::toPercentEncoding(QString(c)));  // its UTF-8 bytes
        else
            out += c;
    }
    return out;
}

}  // namespace

bool parseLink(const QString& text, Link& link)
{
    const QUrl url(text.trimmed());
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString host = url.host().toLower();
    if (!teamsHost(host))
        return false;
    Link read;
    read.host = host;
    read.consumer = host == hostOnly(teamsHosts().consumer);
    link = read;  // a Teams host: what follows fails with only these two kept

    const QStringList parts = url.path(QUrl::FullyEncoded).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QUrlQuery query(url);
    if (parts.size() >= 2 && parts[parts.size() - 2] == QLatin1String("meet")) {
        read.meetingId = QUrl::fromPercentEncoding(parts.back().toUtf8());
        read.passcode = query.queryItemValue(QStringLiteral("p"), QUrl::FullyDecoded);
        if (read.meetingId.isEmpty())
            return false;
        // The url reads again as this link: a "#", "&", "%" or white space in
        // the passcode, or a "/", "?" or "#" in the id, would cut it or change it.
        read.url =
            QStringLiteral("https://%1/meet/%2").arg(host, escapedPart(read.meetingId, QLatin1StringView("/?#")));
        if (!read.passcode.isEmpty())
            read.url += QStringLiteral("?p=") + escapedPart(read.passcode, QLatin1StringView("#&"));
        link = read;
        return true;
    }
    if (parts.size() < 3 || parts[0] != QLatin1String("l") || parts[1] != QLatin1String("meetup-join"))
        return false;
    read.threadId = QUrl::fromPercentEncoding(parts[2].toUtf8());
    read.messageId = parts.size() >= 4 ? QUrl::fromPercentEncoding(parts[3].toUtf8()) : QStringLiteral("0");
    const QJsonDocument context =
        readQtJson(query.queryItemValue(QStringLiteral("context"), QUrl::FullyDecoded).toUtf8());
    if (context.isObject()) {
        read.tenantId = context.object().value(QLatin1String("Tid")).toString();
        read.organizerId = context.object().value(QLatin1String("Oid")).toString();
    }
    if (read.threadId.isEmpty())
        return false;
    QUrl normal = url;
    normal.setHost(host);
    read.url = normal.toString(QUrl::FullyEncoded);
    link = read;
    return true;
}

QString normalizeLink(const QString& text)
{
    return meeting::normalFormOf<Link>(parseLink, text);
}

QString linkForms()
{
    return QStringLiteral("https://%1/meet/<id>?p=<passcode> or https://%2/…")
        .arg(hostOnly(teamsHosts().consumer), hostOnly(teamsHosts().enterprise));
}

}  // namespace kvn::teams
