#pragma once
// The M3U play list reader of the List page: one path a line, in order.
// Pure: the file's bytes in, its items out. Any thread.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kvn {

// The items of a play list read from `content`, whose relative lines lie in
// `folder`: lines trimmed (CR LF reads as LF), blank ones and "#" tags
// skipped, a leading byte-order mark ignored, an address with a scheme
// ("http://…") kept as it stands. A line that is not UTF-8 names no file
// this program could open and is skipped.
QStringList readPlayList(const QByteArray& content, const QString& folder);

// Whether `path` names a play list (".m3u" or ".m3u8", any case).
bool isPlayListPath(const QString& path);

}  // namespace kvn
