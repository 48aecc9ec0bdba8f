#pragma once
// The source of a Title input: draws the input's title state at the output
// size when something visible changed, animates it in when it goes on air or
// starts animating and out with the overlay channel that takes it out, and
// delivers premultiplied BGRA pictures. Decides on the GUI thread; draws on
// a thread of its own (title_drawer.h), so it ends off the GUI thread.
#include "model/title_state.h"
#include "model/transition_records.h"
#include "sources/source.h"
#include "titles/templates.h"

#include <QSize>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QPainter;

namespace kvn {

struct DataSource;
namespace titles {
class TitleDrawer;
}

// Draws one title state with its template (the fallback when the id names
// none); seconds below 0 means timeMs / 1000; bound fields show their cells
// among `sources`. A template that throws stops drawing for this call.
void renderTitle(QPainter& painter, int width, int height, const TitleState& state, double timeMs,
                 double progress, double seconds, const std::vector<DataSource>& sources);

class Engine;

// What a title source asks of the production: the titles module's over the
// engine its context hands it; tests give their own.
struct TitleSourceEnv {
    std::function<bool(const std::string& key)> onAir;      // in the programme tally
    std::function<bool(const std::string& key)> inPreview;  // in the preview tally
    std::function<std::vector<OverlayState>()> overlays;
    std::function<QSize()> outputSize;
    std::function<const std::vector<DataSource>&()> dataSources;  // the show's, which bound fields show
    // The show's edits (Store::edits): while they stand, the fields and the
    // data sources are as they were. None: compared at every tick.
    std::function<std::uint64_t()> showEdits;

    // The tally, overlays, output size and data sources of `engine`, which
    // outlives the sources.
    static TitleSourceEnv overEngine(Engine& engine);
};

namespace titles {
// The display settings' output size; 1920 x 1080 when it does not read or a
// side is below 16.
QSize outputSizeOf(const std::string& text);
}  // namespace titles

class TitleSource : public Source {
public:
    TitleSource(const InputState& input, TitleSourceEnv env);
    ~TitleSource() override;

    void play() override;
    void restart() override;
    void start() override;
    void tick(double nowMs, const InputState& input) override;
    void apply(const InputState& input) override;

    bool endsOffGuiThread() const override { return true; }

    void followAnimating(const TitleState& state, double timeMs);
    // Returns once every picture asked for so far is delivered (tests).
    void finishDrawing();

private:
    // The environment's data sources; none when it gives none.
    const std::vector<DataSource>& dataSources() const;
    void restartIn(double t);
    // Hands the picture of what shown_ holds to the drawer.
    void renderFrame(titles::TplPtr tpl, double timeMs, double progress);
    // Brings shown_ in line with `state` (its texts, shared while they stay
    // the same); true when either changed.
    bool follow(const TitleState& state);
    // The template, size, pictures' generation, countdown look and the
    // clock's part of the texts drawn.
    std::string lookKey(const TitleState& state, double timeMs) const;

    TitleSourceEnv env_;
    std::optional<TitleState> heldState_;
    QSize size_{1920, 1080};
    // What the last picture showed: when it is unchanged, nothing is drawn.
    // The state and texts are compared only after the show was edited.
    struct Shown {
        std::string look;
        std::shared_ptr<const TitleState> state;
        std::shared_ptr<const std::vector<std::string>> texts;
        int dateRate = 0;  // titles::datePlaceholderRate of the texts
        std::optional<std::uint64_t> edits;
    };
    Shown shown_;
    double inStart_ = 0;
    double lastProgress_ = -1;
    double lastTick_ = 0;
    double lastRender_ = 0;
    double tickerSeconds_ = 0;
    bool dirty_ = true;
    bool started_ = false;
    bool wasAnimating_ = false;
    bool wasOnAir_ = false;
    // Last: it ends (and its thread delivers) before anything else goes.
    std::unique_ptr<titles::TitleDrawer> drawer_;
};

}  // namespace kvn
