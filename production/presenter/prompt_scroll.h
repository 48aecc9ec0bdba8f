#pragma once
// The teleprompters' scrolling. The position is never advanced by a timer:
// a PromptRt holds a position at an anchor instant plus the speed, and the
// position at any moment is computed from them. Pausing, jumps and the end
// of the script write the position back into the parameters (`pos`, with
// `posRev` raised) without marking the show unsaved; the store's revision
// moves, so the Last Preset's autosave writes it (once for a burst of
// jumps) and a restart goes on from there.
//
// Threads: Prompters and everything it does run on the GUI thread. A
// PromptRt is also read by its input's render worker, always under its own
// mutex; no mutex is held across a store patch.
#include "production/presenter/prompt_layout.h"
#include "production/presenter/prompt_model.h"

#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kvn {
class Store;
}

namespace kvn::presenter {

// The caller holds `mutex` for every member.
struct PromptRt {
    std::mutex mutex;
    int appliedRev = 0;  // the posRev whose pos this record took over
    bool playing = false;  // also while counting down
    double pos = 0;        // lines at `anchor`
    double anchor = 0;     // a nowMs instant
    double speed = 60;     // lines per minute
    double countdownEnd = 0;  // nowMs; 0: none
    double maxLines = 1e9;    // the layout's maxLine once known
    std::string layoutKey;
    std::vector<ParagraphSpan> paragraphs;  // of the layout of layoutKey

    double positionAt(double t) const;
};

// A moment of one teleprompter, read under its record's mutex.
struct PromptNow {
    double pos = 0;
    bool playing = false;
    double speed = 0;
    double countdownMs = 0;  // left; 0 when none runs
};

class Prompters : public QObject {
public:
    explicit Prompters(Store& store, QObject* parent = nullptr);
    ~Prompters() override;

    Store& store() const { return store_; }

    // The record of a key, made from its parameters on first use; kept
    // until the program ends.
    std::shared_ptr<PromptRt> promptRtFor(const std::string& key);
    // Takes over a position written elsewhere (posRev not the record's),
    // carries the position over to a new layout and follows the speed.
    void syncPromptRt(const std::string& key, const PrompterParams& params);

    PromptNow now(const std::string& key);
    double position(const std::string& key);

    // Starts scrolling (from the top again when at the end), with the
    // countdown when starting from line 0 at a positive speed.
    void play(const std::string& key);
    void pause(const std::string& key);
    void top(const std::string& key);
    // Moves to `line`; playing goes on from there, a countdown is cancelled.
    void goTo(const std::string& key, double line);
    // The next (direction > 0) or previous section's first line.
    void section(const std::string& key, int direction);
    // Clamped to -600 .. 600 and stored as `speed`.
    void speed(const std::string& key, double linesPerMinute);
    // Writes the position now into the parameters (non-structural).
    void persistPos(const std::string& key);
    // Pauses on the next turn when the scroll reached its end; the input's
    // source calls it on every engine tick.
    void stopAtEnd(const std::string& key);

    // The key's parameters and their layout at the production's size.
    PrompterParams paramsFor(const std::string& key) const;
    std::shared_ptr<const PLayout> layoutFor(const std::string& key) const;

    // Runs `edit` on the input's record through one store patch and merges
    // the record into its `params` (other keys stay). An exception from
    // `edit` passes with the show unchanged.
    void editPrompter(const std::string& key, const std::function<void(PrompterParams&)>& edit, bool structural);

private:
    Store& store_;
    std::map<std::string, std::shared_ptr<PromptRt>> records_;
};

}  // namespace kvn::presenter
