/*
 * Pulls the meeting ID and the passcode out of pasted text with four regular expressions, each
 * built on first use and shared by later calls. parseInviteLink gathers both values in locals and
 * assigns its outputs last. Text without an ID therefore changes neither of them, even if a
 * passcode was found.
 */
#include "meetings/zoom/windows/invite_link.h"

#include "meetings/zoom/permission_texts.h"

#include <QRegularExpression>

namespace kvn::zoom {

namespace {

const QRegularExpression& linkId()
{
    // The host's dots are escaped, since a bare dot matches any character. The pattern has no
    // anchors, so a subdomain before the host or text around the link does no harm.
    static const QRegularExpression pattern(
        QString::fromUtf8(kZoomHost.data(), qsizetype(kZoomHost.size())).replace(QLatin1String("."), QLatin1String("\\.")) +
        QStringLiteral("/(?:j|w|s|wc/join)/(\\d{9,11})"));
    return pattern;
}

const QRegularExpression& textId()
{
    static const QRegularExpression pattern(QStringLiteral("Meeting ID[:\\s]*([\\d ]{9,15})"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

const QRegularExpression& textPasscode()
{
    static const QRegularExpression pattern(QStringLiteral("(?:Passcode|Password)[:\\s]*(\\S+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

const QRegularExpression& linkPasscode()
{
    static const QRegularExpression pattern(QStringLiteral("[?&]pwd=([A-Za-z0-9._-]+)"));
    return pattern;
}

}  // namespace

bool parseInviteLink(const QString& text, QString& meetingId, QString& passcode)
{
    QString id;
    if (const QRegularExpressionMatch m = linkId().match(text); m.hasMatch())
        id = m.captured(1);
    // "Meeting ID: 123 4567 8901" is captured with its spaces and becomes 12345678901.
    if (id.isEmpty())
        if (const QRegularExpressionMatch m = textId().match(text); m.hasMatch())
            id = m.captured(1).remove(QLatin1Char(' '));
    QString code;
    if (const QRegularExpressionMatch m = textPasscode().match(text); m.hasMatch())
        code = m.captured(1);
    else if (const QRegularExpressionMatch l = linkPasscode().match(text); l.hasMatch())
        code = l.captured(1);
    if (id.isEmpty())
        return false;
    meetingId = id;
    if (!code.isEmpty())
        passcode = code;
    return true;
}

}  // namespace kvn::zoom
