/*
 * Each public function first has folderOf split the path into a held folder and a name, then hands
 * the work to that folder.
 */
#include "platform/private_file.h"

#include "platform/held_folder.h"


namespace kvn {

namespace {

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// The folder of `path` held as it leads now, and the file's name in it.
HeldFolderPtr folderOf(const QString& path, QString* name, QString* error)
{
    HeldFile file = holdNow(path);
    *name = file.name;
    // The null folder is the failure sign the callers test.
    if (!file.folder)
        setError(error, "cannot create a temporary file beside " + path + ": " + file.why);
    return file.folder;
}

}  // namespace

bool writePrivateFile(const QString& path, const QByteArray& data, QString* error)
{
    QString name;
    const HeldFolderPtr folder = folderOf(path, &name, error);
    // The && ends the call on a null folder, whose reason folderOf has already put in `error`.
    return folder && folder->writeWhole(name, data, 0600, error);
}

bool createPrivateFile(const QString& path, const QByteArray& data, QString* error)
{
    QString name;
    const HeldFolderPtr folder = folderOf(path, &name, error);
    return folder && folder->createWhole(name, data, 0600, error);
}

void removeStaleTemporaries(const QString& path)
{
    QString name;
    // With no error pointer, a folder that cannot be held silently means no clean-up.
    if (const HeldFolderPtr folder = folderOf(path, &name, nullptr))
        folder->removeStaleTemporaries(name);
}

}  // namespace kvn
