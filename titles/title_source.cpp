#include "titles/title_source.h"

#include "engine/engine.h"
#include "engine/tally.h"
#include "model/input_state.h"
#include "model/output_size.h"
#include "model/store.h"
#include "titles/field_text.h"
#include "titles/gt_reads.h"
#include "titles/image_cache.h"
#include "titles/title_drawer.h"
#include "titles/title_files.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace kvn {

void renderTitle(QPainter& painter, int width, int height, const TitleState& state, double timeMs, double progress,
                 double seconds, const std::vector<DataSource>& sources)
{
    titles::TitleDrawing drawing{state, titles::findTemplate(state.templateId),
                                 titles::fieldTexts(state, timeMs, sources), QSize(width, height), timeMs, progress,
                                 seconds};
    titles::drawTitle(painter, drawing);
}

namespace titles {

QSize outputSizeOf(const std::string& text)
{
    const OutputSize size = outputSizeOrDefault(text);
    return {size.width, size.height};
}

}  // namespace titles

TitleSourceEnv TitleSourceEnv::overEngine(Engine& engine)
{
    TitleSourceEnv env;
    env.onAir = [&engine](const std::string& key) { return engine.tally().programmeSet().contains(key); };
    env.inPreview = [&engine](const std::string& key) { return engine.tally().previewSet().contains(key); };
    env.overlays = [&engine] { return engine.store().state.overlays; };
    env.outputSize = [&engine] { return titles::outputSizeOf(engine.store().settings.display.outputSize); };
    env.dataSources = [&engine]() -> const std::vector<DataSource>& { return engine.store().state.dataSources; };
    return env;
}

const std::vector<DataSource>& TitleSource::dataSources() const
{
    static const std::vector<DataSource> none;
    return env_.dataSources ? env_.dataSources() : none;
}

TitleSource::TitleSource(const InputState& input, TitleSourceEnv env)
    : Source(input),
      env_(std::move(env)),
      drawer_(std::make_unique<titles::TitleDrawer>([this](FramePtr frame) { deliver(std::move(frame)); }))
{
    if (input.gt)
        heldState_ = *input.gt;
}

TitleSource::~TitleSource() = default;

void TitleSource::finishDrawing() { drawer_->finish(); }

void TitleSource::restartIn(double t)
{
    inStart_ = std::max(t, 1.0);
    tickerSeconds_ = 0;
    dirty_ = true;
}

void TitleSource::play()
{
    if (started_)
        restartIn(titles::clockMs());
}

void TitleSource::restart() { restartIn(titles::clockMs()); }

void TitleSource::start()
{
    size_ = env_.outputSize();
    if (heldState_) {
        const double now = titles::clockMs();
        const titles::TplPtr tpl = titles::findTemplate(heldState_->templateId);
        if (tpl || !titles::gtTitleBeingRead(QString::fromStdString(heldState_->templateId)))
            renderFrame(*heldState_, tpl, titles::fieldTexts(*heldState_, now, dataSources()), now, 1);
    }
    SourceInfo info;
    info.width = size_.width();
    info.height = size_.height();
    info.clearError = true;
    report(info);
}

void TitleSource::apply(const InputState& input)
{
    if (input.gt)
        followAnimating(*input.gt, titles::clockMs());
}

void TitleSource::followAnimating(const TitleState& state, double t)
{
    if (state.animating && !wasAnimating_ && (inStart_ <= 0 || t - inStart_ >= 150))
        restartIn(t);
    wasAnimating_ = state.animating;
}

void TitleSource::tick(double now, const InputState& input)
{
    titles::setClockMs(now);
    if (!input.gt)
        return;
    const TitleState& S = *input.gt;
    if (const QSize size = env_.outputSize(); size != size_) {
        size_ = size;
        dirty_ = true;
        SourceInfo info;
        info.width = size.width();
        info.height = size.height();
        report(info);
    }
    const bool onAir = env_.onAir(id);
    if (!started_) {
        started_ = true;
        wasOnAir_ = onAir;
        wasAnimating_ = S.animating;
    }
    followAnimating(S, now);
    if (onAir && !wasOnAir_ && (inStart_ <= 0 || now - inStart_ >= 150))
        restartIn(now);
    wasOnAir_ = onAir;
    double out = 1;
    for (const OverlayState& o : env_.overlays())
        if (o.input == id && o.phase == "out")
            out = std::min(out, 1 - o.progress);
    const titles::TplPtr tpl = titles::findTemplate(S.templateId);
    // A GT file still being read draws nothing yet, not the fallback.
    if (!tpl && titles::gtTitleBeingRead(QString::fromStdString(S.templateId)))
        return;
    const double inMs = tpl ? tpl->inMs : 600;
    double p = inStart_ <= 0 ? 1 : std::clamp((now - inStart_) / inMs, 0.0, 1.0);
    if (!tpl || !tpl->stinger)
        p = std::min(p, out);
    const double dt = lastTick_ == 0 ? 0 : std::clamp(now - lastTick_, 0.0, 250.0);
    lastTick_ = now;
    if (S.renderPaused)
        return;
    tickerSeconds_ += dt / 1000 * (S.tickerSpeed > 0 ? S.tickerSpeed : 0) / 5;
    bool wanted = dirty_ || std::abs(p - lastProgress_) > 0.000001;
    if (tpl && tpl->ticker && S.tickerSpeed > 0)
        wanted = wanted || onAir || env_.inPreview(id) || now - lastRender_ >= 100;
    std::vector<std::string> texts = titles::fieldTexts(S, now, dataSources());
    std::string look = lookKey(S, now);
    // Compared, not written out as a key: a title at the layers' cap is
    // compared at every tick.
    const bool same = look == shown_.look && S.fields == shown_.fields && texts == shown_.texts;
    if (!wanted && same)
        return;
    if (!same)
        shown_ = {std::move(look), S.fields, texts};
    renderFrame(S, tpl, std::move(texts), now, p);
    lastProgress_ = p;
    dirty_ = false;
    lastRender_ = now;
}

std::string TitleSource::lookKey(const TitleState& S, double t) const
{
    const titles::CountdownLook look = titles::countdownLook(S.countdown, t);
    return S.templateId + "|" + std::to_string(size_.width()) + "x" + std::to_string(size_.height()) + "|" +
           std::to_string(titles::imageGeneration()) + "|" + look.colour + (look.hidden ? "-" : "+");
}

// The drawing happens on the drawer's thread, from copies.
void TitleSource::renderFrame(const TitleState& state, titles::TplPtr tpl, std::vector<std::string> texts, double t,
                              double progress)
{
    drawer_->draw({state, std::move(tpl), std::move(texts), size_, t, progress, tickerSeconds_});
}

}  // namespace kvn
