#pragma once
// The one owner of the show and the machine settings. Everything reads both
// records here, on the GUI thread, and changes them only through patch and
// patchSettings, so that every change is counted and announced once per
// event-loop turn, or, for the values the frame tick moves, through
// patchRunState, which the tick announces itself.
#include "model/app_settings.h"
#include "model/production_state.h"
#include "model/save_reports.h"
#include "model/settings_file.h"
#include "model/write_setters.h"

#include <QObject>
#include <QTimer>
#include <memory>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QThreadPool;

namespace kvn {

class Store : public QObject {
    Q_OBJECT

public:
    // The default show and the first-start settings. Saves nothing when destroyed.
    Store();
    ~Store() override;

    // The process-wide store, created on first use; lives until exit.
    static Store& instance();

    // Read freely on the GUI thread; never keep a pointer or reference into
    // them across event-loop turns, and change them only through the patches.
    ProductionState state;
    AppSettings settings;
    // The saves of both (and of the presets) that failed and stand.
    SaveReports saveReports;
    // Who set the places the program writes to, while it runs.
    WriteSetters writeSetters;

    // Runs `edit` on the show. A structural edit (one a preset saves) adds one
    // to the revision and marks the show unsaved; a value edit (run state:
    // playback, transitions in progress) does neither. `changed` follows on
    // the next turn. An exception from `edit` reaches the caller with the
    // counters, mark and signals untouched.
    void patch(const std::function<void(ProductionState&)>& edit, bool structural);
    // Runs `edit` on the show's run state, the values the frame tick keeps
    // moving (transition and overlay progress, playback positions, levels of
    // a timed change, render statistics): neither the revision nor the
    // unsaved mark moves and nothing is announced. The tick announces what
    // it changed with touch, a few times a second, so that listeners of
    // `changed` do not run every frame. Inline: the tick calls it per input.
    template <class Edit>
    void patchRunState(Edit&& edit)
    {
        edit(state);
    }
    // Runs `edit` on the settings, emits settingsChanged before returning and
    // saves settings.json once, the save delay after the first of a burst,
    // on the store's writer thread (a copy of the settings as they are then).
    // Asked by the caller of the innermost Asking that stands (none: this
    // user's window): a caller from elsewhere changes none of the settings
    // that decide who may call or where files go (model/settings_judge.h),
    // which stay as they were, named in the log.
    // Returns the guarded settings it left as they were, by name.
    std::vector<std::string> patchSettings(const std::function<void(AppSettings&)>& edit);
    // The same asked by `asker`.
    std::vector<std::string> patchSettings(const std::function<void(AppSettings&)>& edit, const Caller& asker);
    // While one stands, the settings patches on this store are asked by
    // `asker` (Engine::execute around a call from outside, an open around
    // the settings a preset carries). Scopes nest.
    class Asking {
    public:
        Asking(Store& store, const Caller& asker);
        ~Asking();
        Asking(const Asking&) = delete;
        Asking& operator=(const Asking&) = delete;

    private:
        Store& store_;
        Caller outer_;
    };
    // The caller of the innermost Asking that stands (a default Caller,
    // this user's window, when none does): who is changing what changes
    // now, for what keeps its changer (model/stored_by.h).
    const Caller& asker() const { return asker_; }
    // Announces a change made outside the two records.
    void touch();

    // Start-up, before the engine: settings.json into the settings (its good
    // copy or the defaults when it is missing or unusable, see
    // readSettingsFile; normalised in every case), then the selected
    // streaming profile into the show.
    SettingsRead load();
    // What load repaired in settings.json or set aside, for the operator;
    // empty when the file was used as it was.
    const QString& settingsNotice() const { return settingsNotice_; }
    // Writes settings.json now, after any write the writer still has
    // (atomic, 0600); failures are logged and reported (saveReports) and the
    // settings stay in memory for the next save.
    bool save();
    // The data folder + "/settings.json" (the folder is created).
    static QString settingsPath();

    // Resolves a reference a user or a peer gives, by findInputReference
    // (model/input_reference.h): a number, a key, a title or the beginning
    // of one. Pointers are valid until the input list next changes.
    InputState* findInput(std::string_view reference);
    const InputState* findInput(std::string_view reference) const;
    InputState* inputByKey(std::string_view key);
    const InputState* inputByKey(std::string_view key) const;
    int inputIndex(std::string_view key) const;  // -1 when no input has the key
    // Numbers the inputs 1, 2, 3 … in list order; for patches that change the list.
    void renumberInputs();

    // Count of structural changes of the show (and of preset replacements).
    std::uint64_t revision() const { return revision_; }
    // Advanced on every change notification; a cheap "anything new?" stamp.
    std::uint64_t serial() const { return serial_; }
    // Advanced by every patch of the show (one that throws too) and every
    // replacement of it (advanceRevision), not by its run state nor a
    // touch: while it holds,
    // the show's records are as they were (a title's fields, the data
    // sources' tables), for what the frame clock would otherwise compare
    // at each tick.
    std::uint64_t edits() const { return edits_; }
    // For a show replaced outside patch, or a module about to ask for the
    // Last Preset to be written.
    void advanceRevision()
    {
        ++revision_;
        ++edits_;
    }

    // 400 ms unless a test shortens it.
    void setSettingsSaveDelay(int ms);

Q_SIGNALS:
    // Queued: at most once per event-loop turn, however many changes ran.
    void changed();
    // Synchronous, inside patchSettings.
    void settingsChanged();

private:
    void scheduleChanged();
    // The delayed save: sealing, the JSON text and the write to the disk
    // grow with the settings (a vendor settings file is kept whole in them).
    void saveBeside();

    QString settingsNotice_;
    Caller asker_;  // of the innermost Asking
    bool changedPending_ = false;
    std::uint64_t revision_ = 0;
    std::uint64_t serial_ = 0;
    std::uint64_t edits_ = 0;
    QTimer saveTimer_;
    std::unique_ptr<QThreadPool> writer_;  // one thread: writes land in order
};

}  // namespace kvn
