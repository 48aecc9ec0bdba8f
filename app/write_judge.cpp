/*
 * Decides whether those who chose a path may write there, and opens the folder the write then goes
 * through. The entry points look up who set each value, or take one caller, and refusal judges
 * them in order. hold and holdFolder first open the nearest existing folder, so that its held path
 * is judged along with the named one. writeRefusal returns a refusal as text; the others throw it
 * as an ApiError.
 */
#include "app/write_judge.h"

#include "app/call_gate.h"
#include "model/api_error.h"
#include "model/chosen_folders.h"
#include "model/function_registry.h"
#include "model/store.h"
#include "model/write_setters.h"

#include <QDir>
#include <QFileInfo>
#include <vector>

namespace kvn {

namespace {

enum class Written : std::uint8_t { File, Folder };

// Private outranks Elsewhere, which outranks the rest. On a tie `a` is returned, so the place of
// the named path is kept.
WritePlace worse(WritePlace a, WritePlace b)
{
    const auto rank = [](WritePlace place) {
        return place == WritePlace::Private ? 2 : place == WritePlace::Elsewhere ? 1 : 0;
    };
    return rank(a) >= rank(b) ? a : b;
}

// One setter for each value, in the same order and with repeats kept; the order decides whose
// refusal is reported.
std::vector<Caller> settersOf(const Store& store, std::initializer_list<std::string> values)
{
    std::vector<Caller> setters;
    for (const std::string& value : values)
        setters.push_back(store.writeSetters.setterOf(value));
    return setters;
}

// The refusal of the first of `setters` that may not write at `named` (the
// path as named and shown) or at `held` (the same place as the kernel names
// its held folder; empty: none held).
std::optional<std::string> refusal(const Store& store, const std::vector<Caller>& setters, const std::string& named,
                                   const QString& held, Written written, const std::string& ownFolder = {})
{
    // Worked out at most once, and only when a setter has to be judged. `place` dereferences it,
    // so it must not be called before it is filled.
    std::optional<WriteFolders> folders;
    const QString own = QString::fromStdString(ownFolder);
    const auto place = [&](const QString& path) {
        return written == Written::File ? filePlaceFromElsewhere(*folders, path, own)
                                        : writePlaceFromElsewhere(*folders, path, own);
    };
    for (const Caller& setter : setters) {
        // A setter whose writes are not judged passes here, whatever the place.
        if (!writesJudged(setter))
            continue;
        if (!folders)
            folders = writeFolders(store.settings, store.writeSetters);
        // The two paths can differ, for example through a symbolic link: /a/link/x may be held as
        // /b/x. The worse place decides, while the refusal shows the path as it was named.
        WritePlace at = place(QString::fromStdString(named));
        if (!held.isEmpty())
            at = worse(at, place(held));
        if (std::optional<std::string> refused = writePlaceRefusal(setter, at, named, ownFolder))
            return refused;
    }
    return std::nullopt;
}

QString below(const HeldFolder& folder, const QString& name)
{
    // The root already ends in a slash; joining it like the others would give "//name".
    return folder.path() == QStringLiteral("/") ? u'/' + name : folder.path() + u'/' + name;
}

HeldFile hold(const Store& store, const std::vector<Caller>& setters, const std::string& file,
                 const std::string& ownFolder)
{
    // Cleaned as text first, so "." and ".." are gone before the path is split into folder and
    // file name.
    const QFileInfo info(QDir::cleanPath(QString::fromStdString(file)));
    // Stands when openNearest is not called, for an empty path or one without a file name such as
    // "/".
    QString why = QStringLiteral("no file is named");
    HeldFolder::Nearest nearest;
    if (!file.empty() && !info.fileName().isEmpty())
        nearest = HeldFolder::openNearest(info.path(), &why);
    if (nearest.folder && nearest.folder->path().isEmpty())
        why = QStringLiteral("its folder was removed");
    if (!nearest.folder || nearest.folder->path().isEmpty())
        throw ApiError("Unable to write " + file + ": " + why.toStdString());
    // The part of the path below the held folder stays in the name. For /out/a/b/c.mp4 with only
    // /out present, the folder is /out and the name "a/b/c.mp4"; nothing is created here.
    const QString name = nearest.rest.isEmpty() ? info.fileName() : nearest.rest + u'/' + info.fileName();
    if (std::optional<std::string> refused =
            refusal(store, setters, file, below(*nearest.folder, name), Written::File, ownFolder))
        throw ApiError(*refused);
    return {nearest.folder, name};
}

}  // namespace

std::optional<std::string> writeRefusal(const Store& store, std::initializer_list<std::string> values,
                                        const std::string& file)
{
    // Judges the path as named only, since no folder is opened.
    return refusal(store, settersOf(store, values), file, {}, Written::File);
}

HeldFile holdFile(const Store& store, std::initializer_list<std::string> values, const std::string& file)
{
    return hold(store, settersOf(store, values), file, {});
}

HeldFile holdCallFile(const Store& store, const Caller& caller, const FileUse& use)
{
    // The caller is judged directly, with no look-up of setters, and its own folder takes part in
    // the judging.
    return hold(store, {caller}, use.path, use.ownFolder);
}

HeldFolderPtr holdFolder(const Store& store, std::initializer_list<std::string> values, const std::string& folder,
                         const std::string& failed)
{
    const QString named = QDir::cleanPath(QString::fromStdString(folder));
    const std::vector<Caller> setters = settersOf(store, values);
    QString why;
    const HeldFolder::Nearest nearest =
        folder.empty() ? HeldFolder::Nearest{} : HeldFolder::openNearest(named, &why);
    if (!nearest.folder || nearest.folder->path().isEmpty()) {
        // Judged on its path alone: a refusal says so before the failure does.
        if (std::optional<std::string> refused = refusal(store, setters, folder, {}, Written::Folder))
            throw ApiError(*refused);
        // An empty `folder` leaves `why` empty, so the message is then `failed` alone.
        throw ApiError(failed + (why.isEmpty() ? std::string() : ": " + why.toStdString()));
    }
    // With nothing left over, the named folder itself exists and is judged by its own held path.
    const QString held = nearest.rest.isEmpty() ? nearest.folder->path() : below(*nearest.folder, nearest.rest);
    // Judged before anything is made.
    if (std::optional<std::string> refused = refusal(store, setters, folder, held, Written::Folder))
        throw ApiError(*refused);
    // Missing folders are made relative to the held folder that was just judged, instead of
    // looking up the named path again.
    HeldFolderPtr made = nearest.rest.isEmpty() ? nearest.folder : nearest.folder->folder(nearest.rest, true);
    if (!made)
        throw ApiError(failed);
    return made;
}

// For a file in a folder that is already held: `shown` is judged as the named path and appears in
// the refusal, while `folder` and `name` together give the held path.
void requireWritableIn(const Store& store, std::initializer_list<std::string> values, const HeldFolder& folder,
                       const QString& name, const std::string& shown)
{
    if (std::optional<std::string> refused =
            refusal(store, settersOf(store, values), shown, below(folder, name), Written::File))
        throw ApiError(*refused);
}

}  // namespace kvn
