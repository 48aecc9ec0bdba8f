#pragma once
// The Teleprompter input's picture: a generated source that draws the
// script scrolling past the reading line at the position of the input's
// PromptRt, sampled for the moment the frame is shown. Text is rasterised
// once per tile of about 512 pixels (at most 11 kept) and afterwards only
// moved, so a playing frame paints the backdrop, band and overlay afresh
// and copies the tiles. The source also keeps the PromptRt in line with the
// parameters and pauses the scroll at the end of the script, checked on
// every engine tick.
//
// Threads: construction, tick, applyParams and the destructor on the GUI
// thread; needsRedraw and render on the render worker, which reads the
// PromptRt only under its mutex. The tiles belong to the worker.
#include "production/presenter/prompt_model.h"
#include "sources/generated/gen_source.h"

#include <QImage>

#include <map>
#include <memory>
#include <string>

namespace kvn {
class EngineHost;
struct InputState;
class Source;
}  // namespace kvn

namespace kvn::presenter {

class Prompters;
struct PLayout;
struct PromptRt;

class PrompterSource : public gen::GenSource {
public:
    // `prompters` outlives the source.
    PrompterSource(const InputState& input, EngineHost* host, Prompters& prompters);
    ~PrompterSource() override;

    void tick(double nowMs, const InputState& input) override;

    // Worker (or a test driving the hooks itself): text tiles held now.
    std::size_t cachedTiles() const { return tiles_.size(); }

protected:
    bool needsRedraw(const gen::Params& params, double t, std::int64_t frameIndex, bool changed) override;
    bool render(QImage& picture, const gen::Params& params, double t, std::int64_t frameIndex, bool changed) override;
    void applyParams(const gen::Params& oldParams, const gen::Params& newParams) override;

private:
    const QImage& tile(int index, const PLayout& layout, int width);

    Prompters& prompters_;
    std::string key_;
    std::shared_ptr<PromptRt> rt_;
    // Render worker only:
    JsonValue lastParams_;
    bool haveParams_ = false;
    PrompterParams params_;
    double pos_ = 0;
    double countdown_ = 0;
    double lastPos_ = -1;
    double lastCountdown_ = 0;
    std::map<int, QImage> tiles_;
    std::string tileKey_;
    int linesPerTile_ = 4;
};

std::unique_ptr<Source> makePrompterSource(const InputState& input, EngineHost* host, Prompters& prompters);

}  // namespace kvn::presenter
