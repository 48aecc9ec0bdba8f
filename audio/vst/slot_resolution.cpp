/*
 * Decides which scanned module a slot may load, or why the slot is held. resolveSlot refuses
 * relative paths, sends a path that exists here to byPath, and looks up anything else by class id
 * among the records. Both ways pass through Folders, which compares locations with links followed,
 * so a link cannot make a module count as inside the folders. A resolved path is always the one in
 * a scan record.
 */
#include "audio/vst/slot_resolution.h"

#include "audio/vst/vst3/module.h"
#include "model/audio_processing.h"
#include "model/text.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace kvn::vst {

namespace {

// The folders with every link followed; the ones that do not exist drop out.
class Folders {
public:
    // canonicalFilePath gives an empty text for a folder that does not exist. Leaving it out
    // matters: an empty entry plus a slash would be a prefix of every absolute path.
    explicit Folders(const std::vector<std::string>& folders)
    {
        for (const std::string& folder : folders)
            if (const QString real = QFileInfo(QString::fromStdString(folder)).canonicalFilePath(); !real.isEmpty())
                real_.push_back(real);
    }

    // Whether `path`, links followed, is inside one of them.
    bool holds(const std::string& path) const
    {
        const QString real = QFileInfo(QString::fromStdString(path)).canonicalFilePath();
        // The added slash keeps the match to whole folder names: "/a/vst" holds "/a/vst/x.vst3"
        // but not "/a/vst2/x.vst3".
        return !real.isEmpty() && std::any_of(real_.begin(), real_.end(), [&](const QString& folder) {
                   return real.startsWith(QString(folder + QLatin1Char('/')));
               });
    }

    // A scanned module inside them whose library stays inside them too.
    bool holdsModule(const ModuleRecord& record) const
    {
        if (!record.ok || !holds(record.path))
            return false;
        std::string error;
        // The module folder may lie inside while its library is a link to somewhere else, so the
        // library's own location is tested as well.
        const std::string library = vst3::Module::libraryOf(record.path, error);
        return !library.empty() && holds(library);
    }

private:
    std::vector<QString> real_;
};

// Expects `uid` in upper case already; only the record's side is converted here.
bool hasClass(const ModuleRecord& record, const std::string& uid)
{
    return std::any_of(record.classes.begin(), record.classes.end(),
                       [&](const ClassRecord& c) { return kvn::upper(c.uid) == uid; });
}

SlotResolution held(SlotHold why) { return {why, {}}; }

// A slot whose module path exists here: it must be a scanned module of the folders.
SlotResolution byPath(const std::string& path, const std::string& uid, const std::vector<ModuleRecord>& records,
                      const Folders& folders)
{
    // Searched from the end, so of several records with the same path the last one counts.
    const auto record = std::find_if(records.rbegin(), records.rend(), [&](const ModuleRecord& r) { return r.path == path; });
    if (record == records.rend()) {
        // With no record, a path that differs from its link-free form is reported as a link first,
        // even if it also lies outside the folders.
        if (QFileInfo(QString::fromStdString(path)).canonicalFilePath().toStdString() != path)
            return held(SlotHold::ThroughLink);
        return held(folders.holds(path) ? SlotHold::UnknownModule : SlotHold::OutsideFolders);
    }
    // A record that is ok can fail here only because its path or library is not inside the
    // folders; a failed scan is reported as an unknown module instead.
    if (!folders.holdsModule(*record))
        return held(record->ok ? SlotHold::ThroughLink : SlotHold::UnknownModule);
    // A slot without a class id accepts the module as it is.
    if (!uid.empty() && !hasClass(*record, uid))
        return held(SlotHold::UnknownClass);
    return {SlotHold::None, record->path};
}

}  // namespace

SlotResolution resolveSlot(const PluginSlot& slot, const std::vector<ModuleRecord>& records,
                           const std::vector<std::string>& folders)
{
    const QString given = QString::fromStdString(slot.path);
    if (!given.isEmpty() && QDir::isRelativePath(given))
        return held(SlotHold::RelativePath);
    const Folders inside(folders);
    const std::string uid = kvn::upper(slot.uid);
    const std::string path = QDir::cleanPath(given).toStdString();
    // An existing path is settled by byPath alone: if it is held there, no other module of the
    // same class is tried in its place.
    if (!given.isEmpty() && QFileInfo(given).exists())
        return byPath(path, uid, records, inside);
    if (uid.empty())
        return held(SlotHold::UnknownModule);
    // Moved, or made on another computer: the scanned module with the
    // class, the one of the same file name first, else the last found.
    const std::string name = QFileInfo(given).fileName().toStdString();
    const ModuleRecord* found = nullptr;
    for (const ModuleRecord& record : records) {
        if (!hasClass(record, uid) || !inside.holdsModule(record))
            continue;
        const bool sameName = !name.empty() && QFileInfo(QString::fromStdString(record.path)).fileName().toStdString() == name;
        const bool foundSameName = found && !name.empty() &&
                                   QFileInfo(QString::fromStdString(found->path)).fileName().toStdString() == name;
        // Example with the wanted name b.vst3 and records a, b, c that all have the class: a is
        // taken as the first, b replaces it by name, and c is passed over because b already
        // matches. Without b, c replaces a, so the last one stays. Of two modules with the wanted
        // name the later one wins.
        if (!found || sameName || !foundSameName)
            found = &record;
    }
    return found ? SlotResolution{SlotHold::None, found->path} : held(SlotHold::UnknownModule);
}

std::string holdText(SlotHold hold)
{
    switch (hold) {
    case SlotHold::None:
        break;
    case SlotHold::RelativePath:
        return "its module is named by a relative path";
    case SlotHold::OutsideFolders:
        return "its module is outside your VST folders";
    case SlotHold::ThroughLink:
        return "its module path leads into or out of your VST folders through a link";
    case SlotHold::UnknownModule:
        return "the scan of your VST folders found no such module";
    case SlotHold::UnknownClass:
        return "its module has no plug-in of that class id";
    }
    // Reached for None: a resolved slot has no reason to show.
    return {};
}

}  // namespace kvn::vst
