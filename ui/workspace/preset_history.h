#pragma once
// The preset history of module "workspace_history": versions of the show,
// whole preset documents with a "history" member {note, presetName,
// presetPath}, in the data folder's "history" folder, one folder per
// preset, named by the time they were taken ("yyyyMMdd-hhmmss-zzz.kavr").
// They are written every few minutes while the show changes, whenever the
// preset is saved, before a restore and on demand; each preset keeps its
// newest ones. GUI thread.
#include "model/json.h"
#include "model/production_state.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace kvn {
class Presets;
class Store;
}

namespace kvn::workspace {

class WorkspaceClock;

// The machine's setting, the settings' ext member "history"; read afresh
// each time, clamped when read (stored as given).
struct HistorySettings {
    bool enabled = true;  // automatic versions
    int minutes = 5;      // 1 to 120: the least time between two automatic versions
    int keep = 60;        // 5 to 1000: versions kept per preset

    bool operator==(const HistorySettings&) const = default;
};
// The settings a "history" member holds: defaults for a missing or wrongly
// typed one, numbers clamped.
HistorySettings historySettingsFrom(const Json& member);
HistorySettings historySettings(const Store& store);
void saveHistorySettings(Store& store, const HistorySettings& settings);

// One version file as the history lists it.
struct Version {
    QString path;    // absolute
    QString preset;  // the name of the folder that holds it
    QString note;    // empty until read
    QDateTime time;  // when it was taken: its name, else the file's modification time
    int inputs = 0;  // inputs of the stored show; 0 until read
};

// SHA-1 of the show's compact JSON, with what only runs (play state and
// position, errors, the T-bar, measured rates, overlay animations) at rest:
// playing a clip never makes the show count as changed.
QByteArray productionFingerprint(const ProductionState& show);

// The folder of a preset's versions: every character but letters, digits,
// spaces, "-" and "_" becomes "_", ends trimmed, "Untitled" when nothing is
// left, at most 80 characters and 240 bytes.
QString presetFolderName(const std::string& presetName);

// The data folder's "history" (not created).
QString historyRoot();

// Every "*.kavr" file of every folder of `root`, newest first.
std::vector<Version> listVersions(const QString& root);

// Completes `version`'s note and input count from its file; a file that
// does not open or parse leaves it as it was and gives false. The parsed
// document goes to `document` when given.
bool readVersionInfo(Version& version, Json* document = nullptr);

// A version's show as a restore brings it back, with the preset it was
// taken of (its "history" member; "Restored" when it names none).
struct RestorePoint {
    ProductionState show;
    std::string presetName;
    std::string presetPath;  // empty: none
    QDateTime time;          // the version's
};
// Reads and parses `version`'s file; any thread. Throws a std::exception
// with the message for the user ("Unable to open ...").
RestorePoint readRestorePoint(const Version& version);

// Deletes all but the newest `keep` "*.kavr" files of `folder` (by name).
void keepNewest(const QString& folder, int keep);

enum class VersionSave {
    Written,
    Unchanged,  // not forced, and the show is as the last version took it
    Failed,     // nothing was written to `path`
};
struct SavedVersion {
    VersionSave outcome = VersionSave::Unchanged;
    QString path;
};

// A version to write, taken on the GUI thread, and what writing it gave.
struct VersionJob;
struct VersionResult;

class PresetHistory : public QObject {
public:
    // Runs the automatic trigger every 15 s and follows the store's changes
    // and the presets' loads.
    PresetHistory(Store& store, Presets& presets, WorkspaceClock& clock, QObject* parent);
    ~PresetHistory() override;

    // Writes a version with `note` unless, without `force`, the show has
    // not changed since the last version (or since it was opened or
    // restored). Only a committed file counts as the last version, so a
    // failed write is tried again.
    SavedVersion saveVersion(const QString& note, bool force);
    // The same on a thread of the history's own, for the automatic and the
    // on-save versions and the window's: the fingerprint, document and file
    // of a large show take tens of milliseconds the GUI thread cannot spare.
    // `done` gets the outcome on the GUI thread while `context` stands.
    void saveVersionInBackground(const QString& note, bool force = false, QObject* context = nullptr,
                                 std::function<void(const SavedVersion&)> done = {});
    // Returns once the versions asked for in the background are written
    // and their outcome taken (tests, and anything about to read them).
    void flush();
    // Replaces the show with the version's, given back its preset's name
    // and path and marked unsaved.
    void restore(RestorePoint point);

    // The timer's step: a version "Auto" when automatic versions are on,
    // `minutes` have passed since the last attempt and the show has inputs.
    void automaticTick();
    // 15000 ms unless a test hurries it.
    void setTickInterval(int ms);

private:
    void storeChanged();
    void presetLoaded();
    VersionJob jobFor(const QString& note, bool force) const;
    VersionResult writeVersion(const VersionJob& job);  // any thread
    SavedVersion finish(const VersionResult& result);   // GUI thread

    Store& store_;
    Presets& presets_;
    WorkspaceClock& clock_;
    QTimer timer_;
    std::int64_t lastAutoAttempt_ = 0;
    bool wasUnsaved_ = false;
    std::mutex writtenMutex_;
    // The fingerprint of the show as the last version took it, or as it was
    // opened or restored since; set on the writes' thread, in turn with
    // the versions.
    QByteArray last_;
    QThreadPool writes_;  // last: its threads finish before the rest goes
};

}  // namespace kvn::workspace
