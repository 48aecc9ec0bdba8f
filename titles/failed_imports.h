#pragma once
// Title files that failed to import, with the modification time and size
// they had then: a title input asks for its template every frame, and only
// a changed file is worth reading (and logging) again. Any thread.
#include <QString>
#include <QtGlobal>

namespace kvn::titles {

struct FileStamp {
    qint64 modifiedMs = -1;
    qint64 size = -1;
    bool operator==(const FileStamp&) const = default;
};

// The file's stamp now; the stamp of no file when there is none.
FileStamp stampOf(const QString& absolutePath);
// Whether the file failed with that stamp.
bool failedUnchanged(const QString& absolutePath, const FileStamp& stamp);
// Notes the outcome of a read of the file that had `stamp`.
void noteImport(const QString& absolutePath, const FileStamp& stamp, bool ok);

}  // namespace kvn::titles
