/*
 * Swaps long plug-in state texts in a show's JSON for the names of files that hold them, and swaps
 * them back on reading. Both directions walk the same slots through one visitor, so whatever is
 * moved out can be found again. A file is named by the hash of its content, so equal states share
 * one file. The set of names from the write is what the clean-up keeps; Presets::writeLast runs
 * that clean-up only after the new document is written, so a failed write leaves the old
 * document's states in place.
 */
#include "model/preset_states.h"

#include "model/audio_processing.h"
#include "model/bounded_file.h"
#include "model/json_fields.h"
#include "platform/private_file.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <functional>
#include <stdexcept>

namespace kvn {

namespace {
constexpr const char* kStateFile = "stateFile";
const QString kSuffix = QStringLiteral(".state");

// Every plug-in slot of a show's JSON: the inputs' chains, then the fx map's.
void forEachSlot(Json& show, const std::function<void(Json& slot)>& visit)
{
    // Takes the pointer as the lookup gives it: a list that is absent or no array is skipped.
    const auto chain = [&](Json* plugins) {
        if (plugins && plugins->is_array())
            for (Json& slot : *plugins)
                if (slot.is_object())
                    visit(slot);
    };
    if (Json* inputs = fields::member(show, "inputs"); inputs && inputs->is_array())
        for (Json& input : *inputs)
            if (Json* audio = fields::member(input, "audio"))
                chain(fields::member(*audio, "plugins"));
    if (Json* audio = fields::member(show, "audio"))
        if (Json* fx = fields::member(*audio, "fx"); fx && fx->is_object())
            for (auto it = fx->begin(); it != fx->end(); ++it)
                chain(fields::member(it.value(), "plugins"));
}

// 64 hexadecimal digits and the suffix: never a path elsewhere.
bool isStateName(const QString& name)
{
    // The length, 64 + 6 = 70, is checked first, so the loop below can index 64 characters.
    if (name.size() != 64 + kSuffix.size() || !name.endsWith(kSuffix))
        return false;
    for (int i = 0; i < 64; ++i)
        if (!QStringLiteral("0123456789abcdef").contains(name[i]))
            return false;
    return true;
}
}  // namespace

QString statesFolderBeside(const QString& lastPath)
{
    return QFileInfo(lastPath).absolutePath() + QStringLiteral("/last-states");
}

std::set<std::string> putStatesBeside(Json& show, const QString& folder)
{
    std::set<std::string> names;
    forEachSlot(show, [&](Json& slot) {
        const Json* state = fields::member(slot, "state");
        // A text of exactly 65536 bytes stays inline; 65537 moves out.
        if (!state || !state->is_string() || state->get_ref<const std::string&>().size() <= kStateBesideBytes)
            return;
        const std::string& text = state->get_ref<const std::string&>();
        // Borrows the slot's own text without copying, so hashing and writing must come before
        // "state" is emptied below.
        const QByteArray bytes = QByteArray::fromRawData(text.data(), qsizetype(text.size()));
        const QString name = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()) + kSuffix;
        const QString path = folder + QLatin1Char('/') + name;
        QString error;
        if (!QFileInfo::exists(path) && (!QDir().mkpath(folder) || !writePrivateFile(path, bytes, &error)))
            throw std::runtime_error("a plug-in state could not be written beside it: " + error.toStdString());
        names.insert(name.toStdString());
        slot["state"] = "";
        slot[kStateFile] = name.toStdString();
    });
    return names;
}

void takeStatesBack(Json& show, const QString& folder)
{
    forEachSlot(show, [&](Json& slot) {
        const Json* file = fields::member(slot, kStateFile);
        if (!file || !file->is_string())
            return;
        const QString name = QString::fromStdString(file->get<std::string>());
        QString error = QStringLiteral("no state file's name");
        std::optional<QByteArray> text;
        // The name comes from the document, so it is checked before it becomes part of a path.
        if (isStateName(name))
            text = tryReadBoundedFile(folder + QLatin1Char('/') + name, std::int64_t(kMostPluginStateText), &error);
        if (text)
            slot["state"] = text->toStdString();
        else
            qWarning("last.kavr: a plug-in state is missing (%s)", qPrintable(error));
        // Dropped even when the read failed, so the loaded show doesn't carry the name on.
        slot.erase(kStateFile);
    });
}

void dropStatesBut(const std::set<std::string>& kept, const QString& folder)
{
    QDir dir(folder);
    if (!dir.exists())
        return;
    // Other files ending in the suffix stay; an empty `kept` removes every state file.
    for (const QString& name : dir.entryList({QStringLiteral("*") + kSuffix}, QDir::Files))
        if (isStateName(name) && !kept.count(name.toStdString()))
            dir.remove(name);
}

}  // namespace kvn
