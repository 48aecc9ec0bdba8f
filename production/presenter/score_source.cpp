// The Scoreboard input's source: the redraw check, the layout choice and
// the picture space (1080 reference units high).
#include "production/presenter/score_source.h"

#include "model/input_state.h"
#include "production/presenter/score_clocks.h"

#include <QPainter>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace kvn::presenter {

namespace {

// Milliseconds after a score change during which needsRedraw asks for a picture on each check: at
// 1099 it still does, at 1100 no longer.
constexpr double kAnimationMs = 1100;

}  // namespace

ScoreboardSource::ScoreboardSource(const InputState& input, EngineHost* host, Scoreboards& boards)
    : GenSource(input, host), boards_(boards), key_(input.key), rt_(boards.scoreRtFor(input.key))
{
    // Brings the shared clocks in line with the record now, before the first redraw check reads
    // them.
    boards_.syncScoreRt(key_, readScoreParams(input));
}

// The worker calls this class's overrides and uses its members, so it must stop here. In the
// base's destructor they would already be gone.
ScoreboardSource::~ScoreboardSource() { stopWorker(); }

void ScoreboardSource::tick(double nowMs, const InputState& input)
{
    GenSource::tick(nowMs, input);
    boards_.autoStop(key_);
}

void ScoreboardSource::applyParams(const gen::Params&, const gen::Params& newParams)
{
    // Updates the clocks alone. params_ belongs to the render worker, which parses the new values
    // itself in needsRedraw.
    boards_.syncScoreRt(key_, readScoreParams(newParams));
}

// Gathers what the next picture would show into params_, anim_ and signature_, then tells whether
// it differs from the last one drawn. render paints from these members, so this has to run first.
bool ScoreboardSource::needsRedraw(const gen::Params& params, double, std::int64_t, bool changed)
{
    // The record is parsed again only when it differs from the cached one; parsed_ covers the
    // first call.
    if (!parsed_ || params != cachedParams_.get()) {
        cachedParams_ = params;
        params_ = readScoreParams(params);
        parsed_ = true;
    }
    // One time serves both clocks and the change stamps, so a picture does not mix two moments.
    const double now = nowMs();
    {
        std::lock_guard lock(rt_->mutex);
        anim_.clockMs = rt_->clockAt(now);
        anim_.shotMs = rt_->shotAt(now);
    }
    const std::array<QString, 2> texts{pointsText(params_, true), pointsText(params_, false)};
    std::array<ScoreAnim::Side*, 2> sides{&anim_.home, &anim_.away};
    for (std::size_t i = 0; i < 2; ++i) {
        // On the first call there is no earlier text, and seen_ keeps the initial score from
        // counting as a change.
        if (seen_ && texts[i] != lastText_[i]) {
            sides[i]->previousText = lastText_[i];
            changedAt_[i] = now;
        }
    }
    seen_ = true;
    lastText_ = texts;
    for (std::size_t i = 0; i < 2; ++i)
        sides[i]->sinceChangeMs = now - changedAt_[i];
    // The side that changed last decides: 300 ms for home and 5000 ms for away gives 300, so
    // drawing goes on.
    const bool animating = params_.anim != "None" &&
                           std::min(anim_.home.sinceChangeMs, anim_.away.sinceChangeMs) < kAnimationMs;
    signature_ = redrawSignature(params_, anim_);
    // Compared with the last painted signature, not the last checked one, so a picture that was
    // due but not painted stays due.
    return changed || animating || signature_ != drawnSignature_;
}

bool ScoreboardSource::render(QImage& picture, const gen::Params&, double, std::int64_t, bool)
{
    QPainter painter(&picture);
    paintScoreboard(painter, picture.width(), picture.height(), params_, anim_);
    painter.end();
    drawnSignature_ = signature_;
    return true;
}

std::unique_ptr<Source> makeScoreboardSource(const InputState& input, EngineHost* host, Scoreboards& boards)
{
    return std::make_unique<ScoreboardSource>(input, host, boards);
}

std::string redrawSignature(const ScoreParams& params, const ScoreAnim& anim)
{
    Json json = scoreParamsJson(params);
    // The raw clock values would differ on nearly every frame. The clock texts added below stand
    // in for them, so a running clock asks for a picture when its text changes.
    json.erase("clockMs");
    json.erase("shotMs");
    json.erase("clockRev");
    const SportPreset& preset = sportPreset(params);
    std::string signature = json.dump();
    signature += '|';
    signature += clockText(anim.clockMs, params.countDown, preset.tenths).toStdString();
    signature += '|';
    signature += shotClockText(anim.shotMs).toStdString();
    signature += '|';
    // The texts can read the same just before and at zero. These flags make reaching zero a change
    // of its own: 40 ms gives 0, and 0 ms gives 1.
    signature += anim.clockMs <= 0 ? '1' : '0';
    signature += anim.shotMs <= 0 ? '1' : '0';
    return signature;
}

void paintScoreboard(QPainter& painter, int width, int height, const ScoreParams& params, const ScoreAnim& anim)
{
    if (width <= 0 || height <= 0)
        return;
    Look look(params, anim);
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    // A picture of 3840 x 2160 gives a factor of 2 and a reference width of 1920.
    const double f = height / 1080.0;
    painter.scale(f, f);
    const double referenceWidth = width / f;
    const double s = std::clamp(params.scale, 0.2, 4.0);
    const std::string& layout = params.layout;
    if (layout == "Full")
        painter.translate(params.x + referenceWidth / 2, params.y + 540);
    else if (layout == "Bar")
        painter.translate(params.x + referenceWidth / 2, params.y + 1024);
    else
        painter.translate(params.x + 64, params.y + 64);
    // Scaling after the move makes the board grow from its anchor and leaves the offsets unscaled.
    painter.scale(s, s);
    // The picture's edges in the layout's own units. For "Full" at 1920 x 1080 with scale 2 and no
    // offset, this is 960 x 540 starting at (-480, -270). The clamp keeps s above zero, so the
    // transform can be inverted.
    look.visible = painter.worldTransform().inverted().mapRect(QRectF(0, 0, width, height));
    if (layout == "Full")
        drawFull(painter, look);
    else if (layout == "Bar")
        drawBar(painter, look);
    else if (look.preset.tennis || look.preset.volley)
        drawSetsBug(painter, look);
    else
        drawBug(painter, look);
    painter.restore();
}

QImage renderScoreboardImage(const ScoreParams& params, int width, int height)
{
    // At least one pixel each way, because a QImage with a zero side is null and cannot be painted
    // on.
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    ScoreAnim anim;
    anim.clockMs = params.clockMs;
    anim.shotMs = params.shotMs;
    QPainter painter(&image);
    paintScoreboard(painter, image.width(), image.height(), params, anim);
    return image;
}

}  // namespace kvn::presenter
