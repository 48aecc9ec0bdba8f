#pragma once
// The Scoreboard input's picture: a generated source that draws the
// scoreboard over transparency at the production's size, only when what it
// shows changed (a clock text, a score, the look) and on every frame for
// 1100 ms after a score change while the change animates. The clocks come
// from the input's ScoreRt, read under its mutex on the render worker.
#include "production/presenter/score_draw.h"
#include "sources/generated/gen_source.h"

#include <QImage>

#include <array>
#include <memory>
#include <string>

class QPainter;

namespace kvn {
class EngineHost;
struct InputState;
class Source;
}  // namespace kvn

namespace kvn::presenter {

class Scoreboards;
struct ScoreRt;

class ScoreboardSource : public gen::GenSource {
public:
    // GUI thread; `boards` outlives the source.
    ScoreboardSource(const InputState& input, EngineHost* host, Scoreboards& boards);
    ~ScoreboardSource() override;

    // GUI thread: the base's tick, then the clock's stop at its end.
    void tick(double nowMs, const InputState& input) override;

protected:
    bool needsRedraw(const gen::Params& params, double t, std::int64_t frameIndex, bool changed) override;
    bool render(QImage& picture, const gen::Params& params, double t, std::int64_t frameIndex, bool changed) override;
    void applyParams(const gen::Params& oldParams, const gen::Params& newParams) override;

private:
    Scoreboards& boards_;
    std::string key_;
    std::shared_ptr<ScoreRt> rt_;
    // Render worker only:
    JsonValue cachedParams_;
    bool parsed_ = false;
    ScoreParams params_;
    ScoreAnim anim_;
    std::string signature_;
    std::string drawnSignature_;
    bool seen_ = false;
    std::array<QString, 2> lastText_;
    std::array<double, 2> changedAt_{-1e9, -1e9};
};

std::unique_ptr<Source> makeScoreboardSource(const InputState& input, EngineHost* host, Scoreboards& boards);

// What a picture of `params` and `anim` shows, as text: a new picture is
// drawn when it changes.
std::string redrawSignature(const ScoreParams& params, const ScoreAnim& anim);
// Draws the scoreboard into a device of width x height pixels.
void paintScoreboard(QPainter& painter, int width, int height, const ScoreParams& params, const ScoreAnim& anim);
// A still picture with the record's own clock values and no animation.
QImage renderScoreboardImage(const ScoreParams& params, int width, int height);

}  // namespace kvn::presenter
