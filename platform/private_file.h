#pragma once
// Files only their owner may read, written so that readers see either the old
// or the whole new content: the file's folder is held once (its path
// followed as it leads at the call) and the temporary, its rename and the
// clean-up all happen in that one folder (platform/held_folder.h).
#include <QByteArray>
#include <QString>

namespace kvn {

// Writes `data` to `path` through a temporary file in the same folder (mode
// 0600, flushed to disk) that is then renamed over `path`. The folder must
// exist. On failure `path` is untouched and `error` says why (a failed write
// by the system's reason alone: "No space left on device").
bool writePrivateFile(const QString& path, const QByteArray& data, QString* error = nullptr);

// Creates `path` with `data` and mode 0600 only when no file is there yet;
// false with `error` empty when one already existed.
bool createPrivateFile(const QString& path, const QByteArray& data, QString* error = nullptr);

// A write cut short (the process killed) leaves "<name>.tmp-XXXXXX" beside
// `path`; removes exactly those.
void removeStaleTemporaries(const QString& path);

}  // namespace kvn
