/*
 * Expands a file-name pattern for one given moment: a plain replacement first, then a single pass
 * over the time groups that copies the text between them unchanged.
 */
#include "ui/settings/recording_example.h"

#include <QLocale>
#include <QRegularExpression>

namespace kvn {

QString fileNameExample(const QString& pattern, const QDateTime& at)
{
    static const QRegularExpression group(QStringLiteral("\\{1:([^}]+)\\}"));
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    QString named = pattern;
    named.replace(QStringLiteral("{0}"), QStringLiteral("Example"));
    QString out;
    qsizetype copied = 0;
    for (QRegularExpressionMatchIterator it = group.globalMatch(named); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        QString letters = match.captured(1);
        // Qt writes the AM / PM marker as AP and reads t as a time zone, so "hh:mm tt" must become
        // "hh:mm AP" before formatting.
        letters.replace(QStringLiteral("tt"), QStringLiteral("AP"));
        out += named.mid(copied, match.capturedStart() - copied);
        out += english.toString(at, letters);
        copied = match.capturedEnd();
    }
    // Adds the text after the last group; a pattern without groups comes back whole.
    return out + named.mid(copied);
}

}  // namespace kvn
