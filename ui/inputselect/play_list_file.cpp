/*
 * Turns the bytes of a play list into file paths and addresses, one line at a time. A line is
 * decoded and trimmed first, then dropped, kept as it stands, or joined to the list's folder.
 * hasScheme() settles which lines are addresses; isPlayListPath() looks at the name alone and
 * opens nothing.
 */
#include "ui/inputselect/play_list_file.h"

#include <QDir>
#include <QStringDecoder>

namespace kvn {

namespace {

// "scheme://": a letter, then letters, digits, "+", "-" or "."; at least two
// characters, so a drive letter ("C:/") is not taken for one.
bool hasScheme(const QString& line)
{
    const qsizetype colon = line.indexOf(QStringLiteral("://"));
    if (colon < 2 || !line.at(0).isLetter())
        return false;
    for (qsizetype i = 1; i < colon; ++i) {
        const QChar c = line.at(i);
        if (!(c.isLetterOrNumber() || c == u'+' || c == u'-' || c == u'.'))
            return false;
    }
    return true;
}

}  // namespace

QStringList readPlayList(const QByteArray& content, const QString& folder)
{
    QByteArray bytes = content;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const QDir base(folder);
    QStringList items;
    for (const QByteArray& raw : bytes.split('\n')) {
        // A new decoder for each line, so that the error flag raised by one bad line does not drop
        // the lines after it.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString line = QString(utf8.decode(raw)).trimmed();
        if (utf8.hasError() || line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (hasScheme(line) || QDir::isAbsolutePath(line))
            items << line;
        else
            items << QDir::cleanPath(base.filePath(line));
    }
    return items;
}

bool isPlayListPath(const QString& path)
{
    return path.endsWith(QStringLiteral(".m3u"), Qt::CaseInsensitive) ||
           path.endsWith(QStringLiteral(".m3u8"), Qt::CaseInsensitive);
}

}  // namespace kvn
