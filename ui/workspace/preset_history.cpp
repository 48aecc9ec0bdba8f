/*
 * Keeps timestamped copies of the show as preset files, one folder per preset name, and reads them
 * back for listing and restoring. The timer, a save of the preset or a direct call makes jobFor
 * copy the show on the GUI thread; writeVersion then writes it, on the single thread of writes_
 * or, in saveVersion, on the caller's once that thread is idle. finish logs failures back on the
 * GUI thread. last_, the fingerprint of the show last written or loaded, is shared between the
 * threads under writtenMutex_ and lets an unchanged show be skipped.
 */
#include "ui/workspace/preset_history.h"

#include "app/log.h"
#include "model/bounded_file.h"
#include "model/folders.h"
#include "model/input_state.h"
#include "model/json.h"
#include "model/preset_document.h"
#include "model/presets.h"
#include "model/production_state.h"
#include "model/settings_ext.h"
#include "model/store.h"
#include "platform/private_file.h"
#include "ui/windows/message_boxes.h"
#include "ui/workspace/workspace_clock.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace kvn::workspace {

// A version to write, taken on the GUI thread, and what writing it gave.
struct VersionJob {
    ProductionState show;
    QString note;
    QString folder;
    QDateTime time;
    bool force = false;
    int keep = 0;
};
struct VersionResult {
    SavedVersion saved;
    QByteArray fingerprint;
    QString warning;  // for the log, when not written
};

namespace {

constexpr char kHistoryKey[] = "history";
constexpr int kTickMs = 15000;
constexpr int kFolderCharacters = 80;
constexpr int kFolderBytes = 240;  // below the file system's 255 for any 80 characters
// Fixed-width fields from year down to millisecond make the order of names the order of time,
// which keepNewest relies on.
const QString kStampFormat = QStringLiteral("yyyyMMdd-hhmmss-zzz");

// Clamps as double before converting, so a number beyond int's range cannot overflow: for 1 to
// 120, 1e12 gives 120, 0 gives 1 and 7.9 gives 7. A missing or non-numeric member gives the
// fallback as it is.
int clampedNumber(const Json& object, const char* name, int fallback, int low, int high)
{
    const auto it = object.find(name);
    if (it == object.end() || !it->is_number())
        return fallback;
    return int(std::clamp(it->get<double>(), double(low), double(high)));
}

// The pointer leads into `object` and is good for as long as that stays alive and unchanged.
const Json* member(const Json& object, const char* name)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(name);
    return it == object.end() ? nullptr : &*it;
}

std::string textMember(const Json& object, const char* name)
{
    const Json* value = member(object, name);
    return value && value->is_string() ? value->get<std::string>() : std::string();
}

// The show as a fingerprint sees it: what only runs stands at rest.
ProductionState atRest(const ProductionState& show)
{
    // Without this, a playing clip or a moving T-bar would make each automatic version look like a
    // new show. An overlay in a transition counts as On, whichever way it is going.
    ProductionState copy = show;
    copy.tbar = 0;
    for (OverlayState& overlay : copy.overlays) {
        if (overlayPhase(overlay) != OverlayPhase::Off)
            setOverlayPhase(overlay, OverlayPhase::On);
        overlay.progress = 0;
    }
    for (InputState& input : copy.inputs) {
        setPlayState(input, PlayState::Paused);
        input.position = 0;
        input.error.reset();
        input.fps = 0;
        input.interlaced = false;
    }
    return copy;
}

// The next free "<stamp>.kavr" of `folder` from `time` on: two versions
// taken in one millisecond never overwrite each other.
QString freeVersionPath(const QString& folder, QDateTime time)
{
    // If the name ending in -250 is taken, -251 is tried next. Nothing reserves the name found, so
    // this counts on one version being written at a time.
    QString path;
    do {
        path = folder + QLatin1Char('/') + time.toString(kStampFormat) + QStringLiteral(".kavr");
        time = time.addMSecs(1);
    } while (QFileInfo::exists(path));
    return path;
}

}  // namespace

HistorySettings historySettingsFrom(const Json& value)
{
    HistorySettings settings;
    if (!value.is_object())
        return settings;
    if (const Json* enabled = member(value, "enabled"); enabled && enabled->is_boolean())
        settings.enabled = enabled->get<bool>();
    // The defaults of HistorySettings serve as fallbacks, so one bad member does not discard the
    // others.
    settings.minutes = clampedNumber(value, "minutes", settings.minutes, 1, 120);
    settings.keep = clampedNumber(value, "keep", settings.keep, 5, 1000);
    return settings;
}

HistorySettings historySettings(const Store& store) { return historySettingsFrom(settingsExt(store, kHistoryKey)); }

void saveHistorySettings(Store& store, const HistorySettings& settings)
{
    setSettingsExt(store, kHistoryKey,
                   Json{{"enabled", settings.enabled}, {"minutes", settings.minutes}, {"keep", settings.keep}});
}

QByteArray productionFingerprint(const ProductionState& show)
{
    Json json;
    to_json(json, atRest(show));
    // Replacing what is not UTF-8 instead of throwing: this runs inside the
    // store's and the presets' signals.
    const std::string text = dumpJson(json);
    // The hash is used for comparing shows, and stands in for keeping the whole text of the last
    // one.
    return QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha1);
}

QString presetFolderName(const std::string& presetName)
{
    QString name;
    // Goes by code points, so that a letter outside the basic plane is not split into two
    // surrogates. "Show: A/B" becomes "Show_ A_B" and ".." becomes "__", so the name stays a
    // single path component. Different names can map to one folder and then share its limit; the
    // file's own "presetName" still tells them apart.
    for (const char32_t c : QString::fromStdString(presetName).toUcs4()) {
        const bool kept = QChar::isLetter(c) || QChar::isDigit(c) || c == U' ' || c == U'-' || c == U'_';
        if (kept)
            name += QString::fromUcs4(&c, 1);
        else
            name += QLatin1Char('_');
    }
    name = name.trimmed();
    if (name.isEmpty())
        return QStringLiteral("Untitled");
    QList<uint> characters = name.toUcs4();
    if (characters.size() > kFolderCharacters)
        characters.resize(kFolderCharacters);
    QString cut = QString::fromUcs4(reinterpret_cast<const char32_t*>(characters.constData()), characters.size());
    // Characters take up to four bytes in UTF-8: 80 of four bytes make 320, so 20 are dropped to
    // reach 240. Removing whole code points never leaves a broken character at the end.
    while (cut.toUtf8().size() > kFolderBytes) {
        characters.removeLast();
        cut = QString::fromUcs4(reinterpret_cast<const char32_t*>(characters.constData()), characters.size());
    }
    return cut;
}

QString historyRoot() { return dataFolder() + QStringLiteral("/history"); }

std::vector<Version> listVersions(const QString& root)
{
    std::vector<Version> versions;
    for (const QFileInfo& folder : QDir(root).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        for (const QFileInfo& file : QDir(folder.absoluteFilePath()).entryInfoList({QStringLiteral("*.kavr")}, QDir::Files)) {
            // A file whose name is not a stamp, such as a renamed one, is still listed, under its
            // modification time.
            QDateTime time = QDateTime::fromString(file.completeBaseName(), kStampFormat);
            if (!time.isValid())
                time = file.lastModified();
            // Note and input count stay blank here, since filling them means parsing the file;
            // readVersionInfo does that for one version.
            versions.push_back({file.absoluteFilePath(), folder.fileName(), {}, time, 0});
        }
    }
    // Newest first; the path decides between equal times, so the order does not depend on how the
    // folders were read.
    std::sort(versions.begin(), versions.end(), [](const Version& a, const Version& b) {
        return a.time != b.time ? a.time > b.time : a.path > b.path;
    });
    return versions;
}

// On false, `version` and `document` are unchanged: both failures return before anything is
// written to them.
bool readVersionInfo(Version& version, Json* document)
{
    const std::optional<QByteArray> bytes = tryReadBoundedFile(version.path, kMaxPresetBytes);
    if (!bytes)
        return false;
    Json parsed;
    try {
        parsed = parseJson(bytes->toStdString());
    } catch (const std::exception&) {
        return false;
    }
    if (const Json* history = member(parsed, "history"))
        version.note = QString::fromStdString(textMember(*history, "note"));
    const Json* state = member(parsed, "state");
    // The inputs are looked for inside "state" when the document has one, else at its top level.
    // Anything but an array counts as 0.
    const Json* inputs = member(state ? *state : parsed, "inputs");
    version.inputs = inputs && inputs->is_array() ? int(inputs->size()) : 0;
    // Has to come last: history, state and inputs point into `parsed`, which this empties.
    if (document)
        *document = std::move(parsed);
    return true;
}

RestorePoint readRestorePoint(const Version& version)
{
    const std::string path = version.path.toStdString();
    // Read outside the try block, so an error from here reaches the caller without the "Unable to
    // open" prefix added below.
    const QByteArray bytes = readBoundedFile(version.path, kMaxPresetBytes);
    const std::string text = bytes.toStdString();
    RestorePoint point;
    point.time = version.time;
    try {
        point.show = readPresetDocument(text).show;
    } catch (const std::runtime_error& error) {
        throw std::runtime_error("Unable to open " + path + ": " + error.what());
    }
    const Json document = parseJson(text);  // read once already: no throw
    const Json* history = member(document, "history");
    const Json* name = history ? member(*history, "presetName") : nullptr;
    // A file without a "history" block gets the name "Restored" and an empty path, which restore
    // turns into no path.
    point.presetName = name && name->is_string() ? name->get<std::string>() : "Restored";
    point.presetPath = history ? textMember(*history, "presetPath") : std::string();
    return point;
}

void keepNewest(const QString& folder, int keep)
{
    const QDir dir(folder);
    const QStringList names = dir.entryList({QStringLiteral("*.kavr")}, QDir::Files, QDir::Name | QDir::Reversed);
    // The names run newest first, so the first `keep` are passed over: with 7 files and keep = 5,
    // the ones at 5 and 6, the two oldest, go. A limit of 0 or less removes every .kavr file in
    // the folder.
    for (qsizetype i = std::max(keep, 0); i < names.size(); ++i)
        QFile::remove(dir.filePath(names[i]));
}

// lastAutoAttempt_ starts at the present time, so the first automatic version comes a full
// interval after the start and not on the first tick.
PresetHistory::PresetHistory(Store& store, Presets& presets, WorkspaceClock& clock, QObject* parent)
    : QObject(parent), store_(store), presets_(presets), clock_(clock), lastAutoAttempt_(clock.nowMs())
{
    writes_.setMaxThreadCount(1);  // versions in the order they were asked for
    timer_.setInterval(kTickMs);
    connect(&timer_, &QTimer::timeout, this, [this] { automaticTick(); });
    timer_.start();
    connect(&store, &Store::changed, this, [this] { storeChanged(); });
    connect(&presets, &Presets::loaded, this, [this] { presetLoaded(); });
}

// A QThreadPool waits for its jobs when destroyed, and these jobs use writtenMutex_ and last_,
// which therefore have to outlive writes_.
PresetHistory::~PresetHistory() = default;

void PresetHistory::setTickInterval(int ms) { timer_.setInterval(std::max(ms, 1)); }

VersionJob PresetHistory::jobFor(const QString& note, bool force) const
{
    const ProductionState& show = store_.state;
    return {.show = show,
            .note = note,
            .folder = historyRoot() + QLatin1Char('/') + presetFolderName(show.presetName),
            .time = clock_.now(),
            .force = force,
            .keep = historySettings(store_).keep};
}

VersionResult PresetHistory::writeVersion(const VersionJob& job)
{
    // The outcome starts as Failed, so the error returns below need not set it, and the path is
    // chosen early so that their warnings can name it.
    VersionResult result{.saved = {VersionSave::Failed, freeVersionPath(job.folder, job.time)}};
    try {
        result.fingerprint = productionFingerprint(job.show);
        {
            // The lock covers the comparison alone, not the slow work after it. Only the latest
            // fingerprint is known: a show changed from A to B and back to A is written again.
            std::lock_guard lock(writtenMutex_);
            if (!job.force && result.fingerprint == last_)
                return {.saved = {VersionSave::Unchanged, {}}};
        }
        Json document = presetDocument(job.show, std::nullopt);
        // This block sits beside the show in an otherwise normal preset document, which is why
        // readRestorePoint can hand the same text to readPresetDocument.
        document["history"] = Json{{"note", job.note.toStdString()},
                                   {"presetName", job.show.presetName},
                                   {"presetPath", job.show.presetPath.value_or("")}};
        const std::string text = dumpJson(document, 1);
        QDir().mkpath(job.folder);
        // A version is a preset: this user's alone, as the show's own files are.
        QString error;
        if (!writePrivateFile(result.saved.path, QByteArray::fromStdString(text), &error)) {
            result.warning = QStringLiteral("Preset history: unable to save %1: %2").arg(result.saved.path, error);
            return result;
        }
    } catch (const std::exception& error) {  // a text of the show that is not UTF-8
        result.warning = QStringLiteral("Preset history: unable to save %1: %2").arg(result.saved.path, error.what());
        return result;
    }
    {
        // Set only after the file is written, so that a failed version does not make the next
        // attempt look unchanged.
        std::lock_guard lock(writtenMutex_);
        last_ = result.fingerprint;
    }
    // Pruning follows the write, so the new file counts towards the limit and a failed write costs
    // no older version.
    keepNewest(job.folder, job.keep);
    result.saved.outcome = VersionSave::Written;
    return result;
}

SavedVersion PresetHistory::finish(const VersionResult& result)
{
    if (!result.warning.isEmpty())
        logWarning(result.warning);
    return result.saved;
}

// Blocks the caller until queued jobs and this write are done. The wait also lets a fingerprint
// queued by presetLoaded arrive before the comparison.
SavedVersion PresetHistory::saveVersion(const QString& note, bool force)
{
    writes_.waitForDone();  // a version in the background may be choosing the same file name
    return finish(writeVersion(jobFor(note, force)));
}

void PresetHistory::flush()
{
    // The jobs post their finish calls to this object, so they must end first; sending the posted
    // events then runs those calls, and their callbacks, before flush returns.
    writes_.waitForDone();
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void PresetHistory::saveVersionInBackground(const QString& note, bool force, QObject* context,
                                            std::function<void(const SavedVersion&)> done)
{
    // jobFor runs here, as the lambda is built, and so copies the show on the calling thread; the
    // pool thread never reads the store.
    writes_.start([this, job = jobFor(note, force), receiver = QPointer<QObject>(context), done = std::move(done)] {
        VersionResult result = writeVersion(job);
        QMetaObject::invokeMethod(
            this,
            [this, result, receiver, done] {
                // Logging happens even if the context object has gone; the callback is then
                // dropped, as it is for a null context.
                const SavedVersion saved = finish(result);
                if (done && receiver)
                    done(saved);
            },
            Qt::QueuedConnection);
    });
}

void PresetHistory::restore(RestorePoint point)
{
    ProductionState& restored = point.show;
    // Name and path come from the version's "history" block and overrule what the stored show
    // holds.
    restored.presetName = point.presetName;
    if (point.presetPath.empty())
        restored.presetPath.reset();
    else
        restored.presetPath = point.presetPath;
    restored.unsaved = true;
    // The load's signal takes the restored show's fingerprint (presetLoaded).
    presets_.replaceState(std::move(restored));
    // An edit after the load: a new revision, which the Last Preset's
    // autosave takes as a change to write.
    store_.patch([](ProductionState&) {}, true);
    showToast(QStringLiteral("Restored the version of %1 \u2014 save the preset to keep it")
                  .arg(point.time.toString(QStringLiteral("dd MMM hh:mm:ss"))),
              2500);
}

void PresetHistory::automaticTick()
{
    const HistorySettings settings = historySettings(store_);
    if (!settings.enabled)
        return;
    const std::int64_t now = clock_.nowMs();
    if (now - lastAutoAttempt_ < std::int64_t(settings.minutes) * 60000)
        return;
    // Counts attempts, not files: an empty show or an unchanged one also waits the full interval
    // again. With 10 minutes the threshold is 600000 ms, noticed at the next tick, normally within
    // 15 seconds.
    lastAutoAttempt_ = now;
    if (!store_.state.inputs.empty())
        saveVersionInBackground(QStringLiteral("Auto"));
}

void PresetHistory::storeChanged()
{
    const ProductionState& show = store_.state;
    // Acts on the step from unsaved to saved, not on the saved state itself, so further changes to
    // a saved show do not each ask for a version. A show without a path is passed over.
    if (wasUnsaved_ && !show.unsaved && show.presetPath && !show.presetPath->empty())
        saveVersionInBackground(QStringLiteral("Saved"));
    wasUnsaved_ = store_.state.unsaved;
}

void PresetHistory::presetLoaded()
{
    // The fingerprint grows with the show: it is taken on the writes'
    // thread, before any version asked for after the load.
    writes_.start([this, show = store_.state] {
        try {
            QByteArray fingerprint = productionFingerprint(show);
            // Taken after the hashing, so the lock is held for the move alone. With this
            // fingerprint in last_, a loaded show that nobody has edited is not written again
            // unless forced.
            std::lock_guard lock(writtenMutex_);
            last_ = std::move(fingerprint);
        } catch (const std::exception& error) {  // out of memory: the next version is written
            logWarning(QStringLiteral("Preset history: %1").arg(QString::fromUtf8(error.what())));
        }
    });
    // Makes the next change compare with the loaded show, not with unsaved edits of the one it
    // replaced, which would pass for a save.
    wasUnsaved_ = false;
}

}  // namespace kvn::workspace
