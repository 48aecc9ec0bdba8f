/*
 * Turns typed text into a link in two tries: first as a link on a known host, then as a bare
 * meeting number. Both forms of normalizeLink share this path and differ only in where the hosts
 * and the origin come from.
 */
#include "meetings/telemost/meeting_link.h"

#include "meetings/telemost/endpoints.h"

#include <QRegularExpression>

namespace kvn::telemost {

namespace {

QRegularExpression linkPattern(const QStringList& hosts)
{
    QStringList escaped;
    // Escaping makes the dots in a host name match only dots.
    for (const QString& host : hosts)
        escaped << QRegularExpression::escape(host);
    // The lookahead stops a longer run from being cut to 20 digits: with 21 digits every shorter
    // match is still followed by a digit, so the link is refused.
    return QRegularExpression(QStringLiteral("^(?:https?://)?(") + escaped.join(QLatin1Char('|')) +
                                  QStringLiteral(")/j/([0-9]{6,20})(?![0-9A-Za-z_])"),
                              QRegularExpression::CaseInsensitiveOption);
}

const QRegularExpression& defaultLinkPattern()
{
    // Built once, on first use; the form that takes endpoints builds its pattern on each call.
    static const QRegularExpression pattern = linkPattern(defaultEndpoints().hosts);
    return pattern;
}

QString normalizeWith(const QString& text, const QRegularExpression& pattern, const QString& origin)
{
    static const QRegularExpression separators(QStringLiteral("[\\s\\-]"));
    static const QRegularExpression number(QStringLiteral("^[0-9]{6,20}$"));
    const QString trimmed = text.trimmed();
    const QRegularExpressionMatch link = pattern.match(trimmed);
    if (link.hasMatch())
        return QStringLiteral("https://") + link.captured(1).toLower() + QStringLiteral("/j/") + link.captured(2);
    // "123 456-7890" becomes "1234567890"; any other character left over makes the text fail.
    QString digits = trimmed;
    digits.remove(separators);
    if (number.match(digits).hasMatch())
        return origin + QStringLiteral("/j/") + digits;
    return {};
}

}  // namespace

QString normalizeLink(const QString& text)
{
    return normalizeWith(text, defaultLinkPattern(), defaultEndpoints().origin);
}

QString normalizeLink(const QString& text, const Endpoints& endpoints)
{
    return normalizeWith(text, linkPattern(endpoints.hosts), endpoints.origin);
}

QString meetingNumber(const QString& link)
{
    static const QRegularExpression pattern(QStringLiteral("/j/([0-9]+)"));
    const QRegularExpressionMatch match = pattern.match(link);
    return match.hasMatch() ? match.captured(1) : QString();
}

}  // namespace kvn::telemost
