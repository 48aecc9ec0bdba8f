/*
 * Decides at each tick whether a title would look different and, when it would, hands the drawer
 * all it needs for one picture. tick() works out size, animation progress and ticker time,
 * follow() renews the shared state and bound texts after edits, and lookKey() sums up what else
 * can change the picture. renderFrame() then passes these to the drawer, whose finished frames
 * come back through deliver(). State and texts are shared as const and replaced, not altered, so a
 * drawing under way keeps the ones it began with.
 */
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

#include <QDateTime>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace kvn {

// Draws straight into the painter before returning, without a drawer thread. The state is copied
// because a TitleDrawing shares ownership of what it draws.
void renderTitle(QPainter& painter, int width, int height, const TitleState& state, double timeMs, double progress,
                 double seconds, const std::vector<DataSource>& sources)
{
    titles::TitleDrawing drawing{std::make_shared<const TitleState>(state), titles::findTemplate(state.templateId),
                                 std::make_shared<const std::vector<std::string>>(titles::boundTexts(state, sources)),
                                 QDateTime::currentDateTime(), QSize(width, height), timeMs, progress, seconds};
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
    env.showEdits = [&engine] { return engine.store().edits(); };
    return env;
}

const std::vector<DataSource>& TitleSource::dataSources() const
{
    // Static, so that the returned reference stays valid when the environment has no data sources
    // to give.
    static const std::vector<DataSource> none;
    return env_.dataSources ? env_.dataSources() : none;
}

TitleSource::TitleSource(const InputState& input, TitleSourceEnv env)
    : Source(input),
      env_(std::move(env)),
      drawer_(std::make_unique<titles::TitleDrawer>([this](FramePtr frame) { deliver(std::move(frame)); }))
{
    // start() gets no input, so the state is copied here for the first picture.
    if (input.gt)
        heldState_ = *input.gt;
}

TitleSource::~TitleSource() = default;

void TitleSource::finishDrawing() { drawer_->finish(); }

void TitleSource::restartIn(double t)
{
    // An inStart_ of 0 means that no animation has begun, so a start at clock time 0 is stored as
    // 1.
    inStart_ = std::max(t, 1.0);
    tickerSeconds_ = 0;
    dirty_ = true;
}

void TitleSource::play()
{
    // Before the first tick this does nothing, and the title stays fully in as start() drew it.
    // restart() has no such condition.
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
        // A missing template whose file is not being read goes on to the fallback picture.
        // follow() must come before renderFrame(), which takes the state and texts from shown_.
        if (tpl || !titles::gtTitleBeingRead(QString::fromStdString(heldState_->templateId))) {
            follow(*heldState_);
            renderFrame(tpl, now, 1);
        }
    }
    // The size is reported even when no picture was asked for.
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
    // Only the change to animating restarts, and not within 150 ms of the last start, so going on
    // air and animating together count once. After a start at 1000, a change at 1100 is ignored
    // and one at 1150 restarts.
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
    // The first tick takes the present tally and animating flag as already seen, so a title that
    // is on air by then does not animate in.
    if (!started_) {
        started_ = true;
        wasOnAir_ = onAir;
        wasAnimating_ = S.animating;
    }
    followAnimating(S, now);
    if (onAir && !wasOnAir_ && (inStart_ <= 0 || now - inStart_ >= 150))
        restartIn(now);
    wasOnAir_ = onAir;
    // The channel furthest out decides: two at progress 0.3 and 0.6 leave 0.4.
    double out = 1;
    for (const OverlayState& o : env_.overlays())
        if (o.input == id && o.phase == "out")
            out = std::min(out, 1 - o.progress);
    const titles::TplPtr tpl = titles::findTemplate(S.templateId);
    // A GT file still being read draws nothing yet, not the fallback.
    if (!tpl && titles::gtTitleBeingRead(QString::fromStdString(S.templateId)))
        return;
    const double inMs = tpl ? tpl->inMs : 600;
    // Without a start the title is fully in. With an in time of 600 ms, a tick 150 ms after the
    // start gives 0.25.
    double p = inStart_ <= 0 ? 1 : std::clamp((now - inStart_) / inMs, 0.0, 1.0);
    if (!tpl || !tpl->stinger)
        p = std::min(p, out);
    // Capped so that a long gap between ticks moves the ticker by 250 ms at most. lastTick_ is set
    // before the pause returns, so paused time is not made up afterwards.
    const double dt = lastTick_ == 0 ? 0 : std::clamp(now - lastTick_, 0.0, 250.0);
    lastTick_ = now;
    if (S.renderPaused)
        return;
    // Speed 5 runs at real time: 40 ms at speed 10 add 0.08 seconds. A negative speed counts as 0.
    tickerSeconds_ += dt / 1000 * (S.tickerSpeed > 0 ? S.tickerSpeed : 0) / 5;
    bool wanted = dirty_ || std::abs(p - lastProgress_) > 0.000001;
    // A moving ticker is drawn at every tick while on air or in preview, otherwise at most every
    // 100 ms.
    if (tpl && tpl->ticker && S.tickerSpeed > 0)
        wanted = wanted || onAir || env_.inPreview(id) || now - lastRender_ >= 100;
    // The fields and their texts are compared only once the show was
    // edited: a title of long texts at the layers' cap costs each tick no
    // more than one of a few words.
    const bool followed = follow(S);
    // Must follow follow(), which sets the state read here and the date rate that lookKey() uses.
    std::string look = lookKey(*shown_.state, now);
    const bool same = !followed && look == shown_.look;
    if (!wanted && same)
        return;
    shown_.look = std::move(look);
    renderFrame(tpl, now, p);
    lastProgress_ = p;
    dirty_ = false;
    lastRender_ = now;
}

bool TitleSource::follow(const TitleState& S)
{
    const std::optional<std::uint64_t> edits =
        env_.showEdits ? std::optional<std::uint64_t>(env_.showEdits()) : std::nullopt;
    // Without an edit counter both sides are empty and would compare equal, so a present count is
    // required before the comparison is skipped.
    if (shown_.state && edits && edits == shown_.edits)
        return false;
    shown_.edits = edits;
    bool changed = false;
    if (!shown_.state || !(S == *shown_.state)) {
        shown_.state = std::make_shared<const TitleState>(S);
        changed = true;
    }
    // The same fields bound to no cell give the same texts.
    const bool bound = std::any_of(S.fields.begin(), S.fields.end(), [](const TitleField& f) {
        return f.dataSource && !f.dataSource->id.empty();
    });
    if (!changed && !bound && shown_.texts)
        return false;
    // Texts can change while the state does not, when a bound cell was edited.
    std::vector<std::string> texts = titles::boundTexts(S, dataSources());
    if (!shown_.texts || texts != *shown_.texts) {
        shown_.dateRate = titles::datePlaceholderRate(S, texts);
        shown_.texts = std::make_shared<const std::vector<std::string>>(std::move(texts));
        changed = true;
    }
    return changed;
}

std::string TitleSource::lookKey(const TitleState& S, double t) const
{
    const titles::CountdownLook look = titles::countdownLook(S.countdown, t);
    std::string key = S.templateId + "|" + std::to_string(size_.width()) + "x" + std::to_string(size_.height()) + "|" +
                      std::to_string(titles::imageGeneration()) + "|" + look.colour + (look.hidden ? "-" : "+");
    // The countdown's text, and the wall clock as finely as the date
    // placeholders show it.
    if (const std::optional<std::string> count = titles::countdownText(S.countdown, t))
        key += "|" + *count;
    if (shown_.dateRate > 0) {
        const qint64 ms = QDateTime::currentMSecsSinceEpoch();
        // At rate 1000 the key changes with each millisecond. At any other rate above 0 it changes
        // once a second, 12345 ms giving 12.
        key += "|" + std::to_string(shown_.dateRate == 1000 ? ms : ms / 1000);
    }
    return key;
}

// The drawing happens on the drawer's thread, from what shown_ shares.
void TitleSource::renderFrame(titles::TplPtr tpl, double t, double progress)
{
    drawer_->draw({shown_.state, std::move(tpl), shown_.texts, QDateTime::currentDateTime(), size_, t, progress,
                   tickerSeconds_});
}

}  // namespace kvn
