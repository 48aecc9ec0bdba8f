/*
 * Keeps the list of held plug-ins in memory and in a JSON file. open sets the path and loads the
 * list, add and releaseAll change it and save when something changed, and holds answers whether a
 * slot is held. Ids are brought to upper case on the way in and when asked for, so letter case
 * does not matter.
 */
#include "audio/vst/plugin_holds.h"

#include "audio/vst/crash_journal.h"

#include "model/beside_gui.h"
#include "model/bounded_file.h"
#include "model/json.h"
#include "model/text.h"
#include "platform/private_file.h"

#include <QFile>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <nlohmann/json.hpp>

namespace kvn::vst {

namespace {
constexpr qint64 kMostHoldsBytes = 1 << 20;

// A missing member and one of another type both read as empty text, so one odd member does not
// spoil the list.
std::string textAt(const nlohmann::json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}
}  // namespace

// Text that is no JSON object, or has no "held" array, gives an empty list.
std::vector<PluginHold> readHolds(const QByteArray& text)
{
    const nlohmann::json doc = kvn::tryParseJson(std::string_view(text.constData(), std::size_t(text.size())));
    std::vector<PluginHold> holds;
    if (!doc.is_object())
        return holds;
    const auto list = doc.find("held");
    if (list == doc.end() || !list->is_array())
        return holds;
    for (const nlohmann::json& item : *list) {
        if (!item.is_object())
            continue;
        PluginHold hold{textAt(item, "owner"), textAt(item, "slot"), upper(textAt(item, "uid")), textAt(item, "name")};
        // An entry with neither slot nor id could not name a plug-in, so it is dropped.
        if (!hold.slotId.empty() || !hold.uid.empty())
            holds.push_back(std::move(hold));
    }
    return holds;
}

QByteArray holdsText(const std::vector<PluginHold>& holds)
{
    nlohmann::json list = nlohmann::json::array();
    for (const PluginHold& hold : holds)
        list.push_back({{"owner", hold.owner}, {"slot", hold.slotId}, {"uid", hold.uid}, {"name", hold.name}});
    const nlohmann::json doc = {{"held", std::move(list)}};
    return QByteArray::fromStdString(dumpJson(doc, 1));
}

// Must come before the changes that are to be kept: without a path save does nothing. An
// unreadable file leaves the list empty.
void PluginHolds::open(const QString& path)
{
    path_ = path;
    holds_.clear();
    if (QFile::exists(path))
        if (const std::optional<QByteArray> text = tryReadBoundedFile(path, kMostHoldsBytes))
            holds_ = readHolds(*text);
}

void PluginHolds::add(const std::vector<CrashNote>& notes)
{
    bool added = false;
    for (const CrashNote& note : notes) {
        PluginHold hold{note.owner, note.slotId, upper(note.uid), note.name};
        if (std::find(holds_.begin(), holds_.end(), hold) == holds_.end()) {
            holds_.push_back(std::move(hold));
            added = true;
        }
    }
    if (added)
        save();
}

void PluginHolds::releaseAll()
{
    if (holds_.empty())
        return;
    holds_.clear();
    // Writes the empty list, so the next open does not bring the old holds back.
    save();
}

// A hold matches by its exact place, or by plug-in id in any slot, so another copy of a held
// plug-in is held too. The pointer lasts until the list changes.
const PluginHold* PluginHolds::holds(const std::string& owner, const std::string& slotId,
                                     const std::string& uid) const
{
    const std::string wanted = upper(uid);
    const auto held = std::find_if(holds_.begin(), holds_.end(), [&](const PluginHold& hold) {
        // Without the empty check a hold that has no id would match every slot whose id is empty.
        return (hold.owner == owner && hold.slotId == slotId) || (!hold.uid.empty() && hold.uid == wanted);
    });
    return held == holds_.end() ? nullptr : &*held;
}

void PluginHolds::save() const
{
    if (path_.isEmpty())
        return;
    // Writes may run on several readers: only the newest is written.
    static std::atomic<std::uint64_t> newest{0};
    static std::mutex writing;
    // The number and the text are both taken here, before the job is handed over, so the job works
    // on copies and never touches this object.
    const std::uint64_t mine = ++newest;
    onReader([path = path_, text = holdsText(holds_), mine] {
        const std::lock_guard lock(writing);
        // Checked under the lock: if saves 1 and 2 are queued and 2 writes first, 1 then finds the
        // newest is 2 and leaves the file alone.
        if (mine != newest.load())
            return;
        QString error;
        if (!writePrivateFile(path, text, &error))
            qWarning("VST3: the held plug-ins could not be kept (%s)", qPrintable(error));
    });
}

}  // namespace kvn::vst
