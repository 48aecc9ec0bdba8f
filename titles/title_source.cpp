#include "titles/title_source.h"

#include "engine/engine.h"
#include "engine/tally.h"
#include "model/input_state.h"
#include "model/output_size.h"
#include "model/store.h"
#include "titles/field_text.h"
#include "titles/image_cache.h"
#include "titles/title_files.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>

namespace kvn {

void renderTitle(QPainter& painter, int width, int height, const TitleState& state, double timeMs, double progress,
                 double seconds, const std::vector<DataSource>& sources)
{
    titles::TplPtr tpl = titles::findTemplate(state.templateId);
    const titles::Tpl& t = tpl ? *tpl : titles::fallbackTemplate();
    titles::DrawCtx ctx = titles::DrawCtx::begin(painter, width, height, timeMs, progress, seconds);
    ctx.state = &state;
    ctx.dir = t.dir;
    const auto countdownField =
        std::find_if(state.fields.begin(), state.fields.end(), [](const TitleField& f) { return f.type == "Text"; });
    const titles::CountdownLook look = titles::countdownLook(state.countdown, timeMs);
    std::optional<TitleField> coloured;
    if (countdownField != state.fields.end() && !look.colour.empty()) {
        coloured = *countdownField;
        coloured->colour = look.colour;
    }
    ctx.field = [&](const std::string& name) -> const TitleField* {
        for (const TitleField& f : state.fields)
            if (f.name == name)
                return coloured && &f == &*countdownField ? &*coloured : &f;
        return nullptr;
    };
    std::map<std::string, std::string> texts;
    ctx.text = [&](const std::string& name) -> std::string {
        if (const auto it = texts.find(name); it != texts.end())
            return it->second;
        std::string value;
        for (const TitleField& f : state.fields)
            if (f.name == name) {
                value = &f == &*countdownField && look.hidden ? std::string() : titles::fieldText(state, f, timeMs, sources);
                break;
            }
        texts.emplace(name, value);
        return value;
    };
    if (t.draw)
        titles::drawGuarded(painter, [&] { t.draw(ctx); });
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

TitleSource::TitleSource(const InputState& input, TitleSourceEnv env) : Source(input), env_(std::move(env))
{
    if (input.gt)
        heldState_ = *input.gt;
}

TitleSource::~TitleSource() = default;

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
    if (heldState_)
        renderFrame(*heldState_, titles::clockMs(), 1);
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
    const std::string key = renderKey(S, now);
    if (!wanted && key == lastKey_)
        return;
    renderFrame(S, now, p);
    lastKey_ = key;
    lastProgress_ = p;
    dirty_ = false;
    lastRender_ = now;
}

std::string TitleSource::renderKey(const TitleState& S, double t) const
{
    const titles::CountdownLook look = titles::countdownLook(S.countdown, t);
    std::string key = S.templateId + "|" + std::to_string(size_.width()) + "x" + std::to_string(size_.height()) + "|" +
                      std::to_string(titles::imageGeneration()) + "|" + look.colour + (look.hidden ? "-" : "+");
    for (const TitleField& f : S.fields) {
        key += '\x1E';
        key += Json(f).dump();
        key += '\x1F';
        key += titles::fieldText(S, f, t, dataSources());
    }
    return key;
}

std::shared_ptr<QImage> TitleSource::acquireImage()
{
    for (const auto& image : pool_)
        if (image.use_count() == 1 && image->size() == size_)
            return image;
    auto image = std::make_shared<QImage>(size_, QImage::Format_ARGB32_Premultiplied);
    if (pool_.size() < 3) {
        pool_.push_back(image);
    } else {
        for (auto& slot : pool_)
            if (slot.use_count() == 1) {
                slot = image;
                break;
            }
    }
    return image;
}

void TitleSource::renderFrame(const TitleState& state, double t, double progress)
{
    std::shared_ptr<QImage> image = acquireImage();
    if (image->isNull())
        return;
    image->fill(Qt::transparent);
    {
        QPainter painter(image.get());
        renderTitle(painter, size_.width(), size_.height(), state, t, progress, tickerSeconds_, dataSources());
    }
    auto frame = VideoFrame::create();
    frame->format = BgraPremul;
    frame->width = image->width();
    frame->height = image->height();
    frame->planes[0] = image->bits();
    frame->strides[0] = int(image->bytesPerLine());
    frame->owner = image;
    deliver(std::move(frame));
}

}  // namespace kvn
