#pragma once
// Presets: the show saved in a file (".kavr"), in a bundle with its media
// (".kavrz") or in a format a module registers; the recent list; the
// functions "OpenPreset", "SavePreset" and "LastPreset"; and the Last Preset
// (last.kavr in the data folder), autosaved so that a show survives a crash.
// Everything runs on the GUI thread except the autosave's writes, which a
// LastPresetWriter makes on its own.
#include "model/caller.h"
#include "model/function_call.h"
#include "model/preset_formats.h"
#include "model/production_state.h"
#include "model/program_trust.h"
#include "platform/held_folder.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QThreadPool;

namespace kvn {

class FunctionRegistry;
struct FunctionRegistration;
class LastPresetWriter;
struct LastWrite;
class PresetHost;
class Store;

// What opening a preset left for the user to know.
struct PresetOpened {
    HeldItems held;                        // what waits for the user's leave (model/program_trust.h)
    std::vector<std::string> lostSecrets;  // secrets sealed elsewhere, now empty (model/show_secrets.h)
    int callPasswords = 0;                 // Video Call inputs given a password (model/call_passwords.h)

    // The notice for the user: empty when there is nothing to tell.
    std::string notice() const;
};

class Presets : public QObject {
    Q_OBJECT

public:
    explicit Presets(Store& store);
    ~Presets() override;

    // The process-wide service on Store::instance(), created on first use.
    static Presets& instance();

    // The engine's side of opening a show (see preset_host.h); not owned.
    void setHost(PresetHost* host);

    // Start-up, after every module's init: registers the preset functions
    // in `functions` (the program's, from its module context) and starts the
    // Last Preset autosave. Without a registry the functions are not
    // reachable.
    void init(FunctionRegistry* functions);

    // Replaces the show with the file's; `isLast` for last.kavr. Throws a
    // std::exception with the message for the user; the show is then unchanged.
    // A file this user did not save on this computer, and did not allow
    // before, opens with what it would start, load or open held
    // (model/program_trust.h); a registered format's file never carries
    // the mark. A Last Preset that does not open is kept aside as
    // "last.kavr.bad" (model/bounded_file.h, setAsideAsBad) before anything
    // is written in its place, and the message says so.
    PresetOpened open(const QString& path, bool isLast);
    // open() with the file read and parsed beside the GUI thread and the
    // show installed back on it; `done` then gets the outcome: the error's
    // text (the show unchanged) or what the open left to know. An open
    // started later wins: an earlier one still reading installs nothing.
    // GUI thread. `opener` is who asked for it: what the show sets that
    // the program writes to is kept with it (model/write_setters.h), and
    // the pages of a show opened from elsewhere, or held as made
    // elsewhere, open off the record (model/page_caller.h). While the Last
    // Preset is read nothing is written to it.
    using Opened = std::function<void(const std::string* error, const PresetOpened& opened)>;
    void openBeside(const QString& path, bool isLast, Opened done, const Caller& opener = {});
    // openBeside for the function call under way, which answers later with
    // the outcome (model/later_reply.h), opened as its caller. GUI thread.
    void openAnswering(const QString& path, bool isLast = false);
    // Starts, loads and opens what the show holds and trusts the file it
    // came from from now on; what was released.
    HeldItems allowHeldPrograms();
    // Writes the show to `path` and makes it the show's preset; throws on
    // failure, leaving the path, name, unsaved mark and recent list as they were.
    void save(const QString& path);
    // save() written beside the GUI thread, one save after another, from the
    // show as it is now; `done` then gets the error's text, or null. The show
    // becomes the file's unless another replaced it meanwhile, and stays
    // unsaved when it changed. GUI thread.
    using Saved = std::function<void(const std::string* error)>;
    void saveBeside(const QString& path, Saved done);
    // The same into `file`, the folder of `path` held since it was judged,
    // for whom `secrets` says (a caller past this user: LeftOut).
    void saveBeside(const HeldFile& file, const QString& path, Saved done,
                    SecretsWritten secrets = SecretsWritten::Kept);
    // A bundle of the show written beside the GUI thread, in turn with the
    // saves; the show's preset stays as it is. GUI thread.
    void writeBundleBeside(const QString& path, Saved done);
    // Returns once every save handed beside is written and its outcome
    // delivered: the program's quit. GUI thread.
    void finishSaves();
    // Returns once every save handed beside is written; their outcomes stay
    // queued (the abrupt end, with no display left to tell them on).
    void waitForSaves();
    // The default show with the machine's streaming profile.
    void newPreset();
    // Installs `show`: stops recording and the running sources, keeps three
    // window choices of the current show, announces it and starts its sources.
    void replaceState(ProductionState show);

    // The preset document of `show` (indent 1, members sorted); "unsaved" only
    // when given (last.kavr).
    static std::string document(const ProductionState& show, std::optional<bool> unsaved = std::nullopt);
    // Reads a preset document or a bare show, migrated by its version and
    // repaired. Throws std::runtime_error with a text that quotes nothing of
    // the document.
    static ProductionState readDocument(std::string_view text);

    // Whether `path` names a bundle (".kavrz", any case).
    static bool isBundlePath(const QString& path);
    // A bundle of `show` and its media files as `file` (named `path`);
    // throws on failure. Any thread.
    static void writeBundleOf(const ProductionState& show, const HeldFile& file, const QString& path);
    // The preset document of `show` written as `file` (named `path`; atomic,
    // owner-only, its secrets sealed); throws "Unable to save <path>" on
    // failure. Any thread.
    static void writeDocumentFile(const ProductionState& show, const HeldFile& file, const QString& path);
    // The file of a registered format's `write`, written as `file` (named
    // `path`; owner-only); throws "Unable to save <path>: …". Any thread.
    static PresetFormatWritten writeFormatFile(const PresetFormatWriter& write, const HeldFile& file,
                                               const QString& path, const ProductionState& show);
    // Unpacks the bundle's media beside it ("<bundle>_media") and returns its
    // preset document with the media references pointing there; throws on
    // failure. `othersFile` as model/bounded_file.h gives it.
    static std::string readBundle(const QString& path, bool* othersFile = nullptr);

    static QString lastPath();  // data folder + "/last.kavr"
    // Writes the show to last.kavr (atomic, owner-only) before returning;
    // false when it could not, or while last.kavr is being read. A
    // background write still waiting is dropped.
    bool writeLast();
    // writeLast when the show changed structurally since last.kavr was written:
    // at shutdown and before a restart.
    void saveLastIfChanged();
    // The same on the writer's thread, for callers on the GUI thread while
    // the show runs (the autosave, a module that advanced the revision);
    // a failure is logged and retried on the next change.
    void writeLastInBackground();
    // While an input is being changed it stands as a placeholder in the show;
    // last.kavr keeps `asSaved` (the input as it was, found by its key) in
    // its place until released, so a crash meanwhile brings the input back.
    void holdSavedInput(const InputState& asSaved);
    void releaseSavedInput(const std::string& key);
    // Puts `path` first in the recent presets (at most 10, no duplicates).
    void addRecent(const QString& path);

    // The preset functions' registrations ("OpenPreset", "SavePreset",
    // "LastPreset"); their steps throw kvn::ApiError. Only preset file names
    // are accepted, since these functions are reachable from the network.
    std::vector<FunctionRegistration> functions();

    // 1500 ms and 60000 ms unless a test shortens them.
    void setAutosaveDelay(int ms);
    void setPeriodicInterval(int ms);

Q_SIGNALS:
    // After a preset, bundle, Last Preset or new show replaced the show.
    void loaded();
    // After an open that held programs or lost secrets: the notice for the user.
    void openedWithNotice(const QString& notice);

private:
    struct FileRead;
    // The reading half of open(): any thread. readWhole reads; readFile
    // also sets aside a Last Preset that does not open.
    static FileRead readFile(const QString& path, bool isLast, const PresetFormatReader& reader);
    static FileRead readWhole(const QString& path, bool isLast, const PresetFormatReader& reader);
    // The reader of a registered format, taken on the GUI thread; none for our own files.
    static PresetFormatReader readerFor(const QString& path, bool isLast);
    // The installing half of open().
    PresetOpened install(const QString& path, bool isLast, FileRead file, const Caller& opener);
    void armAutosave();
    // The GUI thread's half of a save: the show becomes the file's.
    void saved(const QString& path, std::uint64_t revision);
    // Copies the show and writes it with `write` on the saves' thread, then
    // runs the step it returned on the GUI thread; `adopt` makes the show the
    // file's afterwards.
    using Writer = std::function<GuiStep(const ProductionState& show)>;
    void writeBeside(const QString& path, bool adopt, Writer write, Saved done);
    // Queues the show for last.kavr unless a write of it is already waiting;
    // `evenIfWritten` for the periodic rewrite of values a revision misses.
    void queueLastWrite(bool evenIfWritten);
    void lastWritten(const LastWrite& result);
    // Tells the store's save reports how a write of last.kavr went (null: written).
    void reportLast(const QString* error);
    // The show as last.kavr keeps it: the held inputs in their places.
    ProductionState lastShow() const;
    void openFunction(const FunctionCall& call);
    void saveFunction(const FunctionCall& call);
    void lastPresetFunction(const FunctionCall& call);
    void allowFunction(const FunctionCall& call);
    // Tells the caller of the function under way, and the windows, what an open left to know.
    void tell(const PresetOpened& opened);

    Store& store_;
    PresetHost* host_ = nullptr;
    QTimer periodicTimer_;
    QTimer autosaveTimer_;
    std::uint64_t lastSavedRevision_ = 0;
    std::unique_ptr<LastPresetWriter> writer_;
    std::shared_ptr<QThreadPool> saves_;  // one thread: saves keep their order; opens wait for it
    std::uint64_t showGeneration_ = 0;    // one more at each show that replaces the show
    std::uint64_t queuedRevision_ = 0;  // of the newest show handed to the writer
    std::uint64_t queuedTicket_ = 0;    // its ticket; 0 when nothing is under way
    bool initialised_ = false;
    std::vector<InputState> heldInputs_;
    // The file the held programs came from, trusted once they are allowed.
    std::string heldFingerprint_;
    std::string heldFileName_;
    std::uint64_t openTicket_ = 0;  // of the newest openBeside
    int lastReads_ = 0;             // opens of last.kavr being read beside the GUI thread
};

}  // namespace kvn
