#pragma once
// The play lists: the runner that puts the selected play list's entries on
// air one after another (a transition each, a dwell timer, a loop or a
// manual step), and the module "playlist" with its six functions. GUI
// thread only.
#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kvn {
class Store;
struct FunctionRegistration;
struct InputState;
struct PlayList;
struct PlayListItem;
struct ProductionState;
struct TransitionSetting;
}  // namespace kvn

namespace kvn::automation {

// The selected play list (selectedPlayList clamped into the list), none
// when the show has no play list; and that clamped index (0 when none).
const PlayList* currentPlayList(const ProductionState& show);
int currentPlayListIndex(const ProductionState& show);

// How long an entry stays on air, in ms: its own duration when above 0,
// else the input's length from markIn to markOut (5000 without a length),
// at least 1000.
double dwellMs(const PlayListItem& item, const InputState& input);

// The effect and duration between entries: Transition 1 ("Fade", 500 without
// one), its effect replaced by the play list's own when set, and its
// duration too when the list's is above 0.
struct PlayListTransition {
    std::string effect;
    double durationMs = 0;
};
PlayListTransition playListTransition(const PlayList& list, const std::vector<TransitionSetting>& transitions);

// What the runner uses of the engine.
struct PlayListEnv {
    Store* store = nullptr;
    std::function<const InputState*(const std::string& reference)> resolveInput;
    std::function<void(const std::string& key)> restart;
    // A transition of the main mix to `key`; may throw (ignored).
    std::function<void(const std::string& effect, double durationMs, const std::string& key)> transition;
    std::function<void()> overlaysOut;
};

class PlayListRunner : public QObject {
    Q_OBJECT

public:
    explicit PlayListRunner(PlayListEnv env, QObject* parent = nullptr);

    // The process runner, made by the module's init (install).
    static PlayListRunner& instance();
    static PlayListRunner& install(PlayListEnv env);

    // Starts the selected play list at its start entry; nothing without entries.
    void start();
    void stop();
    // Puts entry `index` on air; past the end stops (or wraps with loop),
    // before the first plays the first (or the last with loop).
    void go(int index);

    bool running() const;
    // The input an entry names, as the runner finds it; null when none.
    const InputState* resolve(const std::string& reference) const;
    int currentEntry() const { return currentEntry_; }
    // The entry the PlayList window selects; -1 for none.
    int selectedEntry = -1;

private:
    void setRunning(bool running, std::optional<int> entry);

    PlayListEnv env_;
    QTimer timer_;
    int currentEntry_ = -1;
    int missingInARow_ = 0;  // entries skipped since one last played
};

// "StartPlayList", "StopPlayList", "StartStopPlayList", "NextPlayListEntry",
// "PreviousPlayListEntry" and "SelectPlayList", run on `runner`.
std::vector<FunctionRegistration> playListFunctions(PlayListRunner& runner, Store& store);

}  // namespace kvn::automation
