#pragma once
// The replay engine's state (private to replay/).
#include "platform/held_folder.h"
#include "render/view_kind.h"
#include "replay/clip_import.h"
#include "replay/replay_engine.h"
#include "replay/replay_events.h"
#include "replay/session_rules.h"

#include <QJsonObject>
#include <QString>

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace kvn {

// One camera the render thread takes after every frame. (Named apart from
// the outputs' CaptureRequest: two types of one name break the program's
// vector code, whose copies the linker merges.)
struct ReplayCaptureRequest {
    std::string name;  // "replay:" + the 0-based camera
    ViewKind view;
    int width = 0;
    int height = 0;
    std::shared_ptr<CameraRecorder> recorder;
};

constexpr int kReplayCameraSlots = 16;
constexpr int kClipsKey = 16;
constexpr int kMasterKey = -1;

struct ReplayEngine::Impl {
    explicit Impl(ReplayEngine& engine) : owner(engine) {}
    ReplayEngine& owner;
    Services services;

    // GUI thread.
    std::map<int, std::shared_ptr<CameraRecorder>> cameras;
    std::map<int, std::shared_ptr<AudioRecorder>> audio;
    std::string sessionKey;
    bool sessionBuilt = false;  // the first sync builds even an empty key
    std::string folderSetting;
    bool recording = false;
    double lastDiskCheck = 0;

    // Channels and events: runtime state, never saved.
    ReplayChannel channels[2];
    std::set<int> selection;
    int lastAddedId = 0;
    int pendingId = 0;
    bool pending = false;
    std::string previousActiveKey;
    int savedCamera[2] = {-1, -1};
    double lastTickMs = 0;
    std::uint64_t tickSerial = ~std::uint64_t(0);  // the store's serial the tick last synced at

    // Clip import: guarded by importMutex (GUI thread against the import
    // thread), but for the two flags.
    mutable std::mutex importMutex;
    std::deque<ImportJob> importQueue;
    std::string importFile;     // the file being imported, without folder
    std::string importMessage;  // the last failed user import's text
    double importProgress = 0;
    std::thread importThread;
    std::atomic<bool> importCancel{false};
    std::atomic<bool> importRunning{false};
    // The fly-through renders (GUI thread): each event's render generation
    // (raised by every render, clear and delete, never lowered), its last
    // progress 0..1, the renders waiting for their cameras, the renders of
    // deleted events whose files go when their results arrive, and the quit.
    std::map<int, int> flyGenerations;
    std::map<int, double> flyProgress;
    std::set<int> flyWaiting;
    std::set<std::pair<int, int>> flyDiscarded;
    double lastFlyPoll = 0;
    bool flyClosed = false;
    FlyWorker& flyWorker() const;
    // The generation of an event's render, 0 before its first.
    int flyGeneration(int id) const;
    // Whether a result of (id, generation) still belongs to its event: the
    // event exists with a fly-through and that is its newest render.
    bool flyCurrent(int id, int generation) const;
    // A result of (id, generation) no event takes: the files of a deleted
    // event's render are removed (those of a superseded render stay).
    // They lie beneath `fly`, the folder the render held.
    void dropFlyResult(int id, int generation, const HeldFolderPtr& fly);
    // Deleted events: their renders are superseded and their files marked to go.
    void forgetFly(const std::vector<int>& ids);
    // The export thread's result, on the GUI thread.
    // The folders a render holds from its export to its answer.
    struct FlyFiles {
        HeldFolderPtr fly;
        HeldFolderPtr work;  // null when it could not be made
    };
    void flyExported(int id, int generation, QJsonObject request, const QString& error, const FlyFiles& files);

    // Export threads, joined at the quit (GUI thread).
    std::vector<std::thread> exportThreads;
    std::atomic<bool> exportCancel{false};
    std::atomic<int> exportsRunning{0};
    // Starts an export thread over `work`, which runs there.
    void startExport(std::function<void()> work);

    // Guarded by captureMutex (GUI thread against render thread).
    std::mutex captureMutex;
    std::vector<ReplayCaptureRequest> captures;
    // Render thread only.
    std::set<std::string> captureNames;
    ReplayFrameClock clock;

    double now() const;
    // GUI thread: starts the import thread unless one runs (true when it did).
    bool startImports();
    void importDone(const ImportJob& job, const ImportResult& result);
    void flyImportDone(const ImportJob& job, const ImportResult& result);
    std::string sessionFolder(const ReplaySource& replay) const;
    // That folder held and judged as the kernel opened it (replay_session.cpp);
    // null, with the log's warning, when none can be.
    HeldFolderPtr holdSession(const ReplaySource& replay) const;
    HeldFolderPtr session;  // GUI thread: the folder the session's cameras record into
    mutable std::string refusedFolder;  // the last folder refused, warned about once
    std::optional<std::uint64_t> freeBytes(const std::string& path) const;
};

}  // namespace kvn
