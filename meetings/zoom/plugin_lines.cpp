/*
 * Gathers output chunks in a buffer and hands back the finished lines, trimmed and masked; the
 * unfinished rest waits for the next chunk or for the end of the process.
 */
#include "meetings/zoom/plugin_lines.h"

#include "sources/url_redaction.h"

namespace kvn::zoom {

namespace {

void addLine(QStringList& lines, const QByteArray& bytes)
{
    const QString line = QString::fromUtf8(bytes).trimmed();
    if (!line.isEmpty())
        lines << QString::fromStdString(maskSecrets(line.toStdString()));
}

}  // namespace

QStringList PluginLines::take(const QByteArray& bytes)
{
    pending_ += bytes;
    QStringList lines;
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = pending_.indexOf('\n', start);
        // 10000 bytes without LF give two pieces of 4096 and leave 1808 waiting; a line of exactly
        // 4096 stays whole.
        if (end < 0 || end - start > kMaxLineBytes) {
            if (pending_.size() - start <= kMaxLineBytes)
                break;
            addLine(lines, pending_.mid(start, kMaxLineBytes));
            start += kMaxLineBytes;
            continue;
        }
        addLine(lines, pending_.mid(start, end - start));
        start = end + 1;
    }
    pending_.remove(0, start);
    return lines;
}

QStringList PluginLines::finish()
{
    QStringList lines;
    addLine(lines, pending_);
    pending_.clear();
    return lines;
}

}  // namespace kvn::zoom
