#include "titles/title_drawer.h"

#include "titles/draw_ctx.h"
#include "titles/field_text.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace kvn::titles {

std::vector<std::string> fieldTexts(const TitleState& state, double timeMs, const std::vector<DataSource>& sources)
{
    const CountdownLook look = countdownLook(state.countdown, timeMs);
    std::vector<std::string> texts;
    texts.reserve(state.fields.size());
    bool countdownSeen = false;
    for (const TitleField& f : state.fields) {
        const bool countdown = !countdownSeen && f.type == "Text";
        countdownSeen = countdownSeen || countdown;
        texts.push_back(countdown && look.hidden ? std::string() : fieldText(state, f, timeMs, sources));
    }
    return texts;
}

void drawTitle(QPainter& painter, const TitleDrawing& d)
{
    const TitleState& state = d.state;
    const Tpl& t = d.tpl ? *d.tpl : fallbackTemplate();
    DrawCtx ctx = DrawCtx::begin(painter, d.size.width(), d.size.height(), d.timeMs, d.progress, d.seconds);
    ctx.state = &state;
    ctx.dir = t.dir;
    const auto countdownField =
        std::find_if(state.fields.begin(), state.fields.end(), [](const TitleField& f) { return f.type == "Text"; });
    const CountdownLook look = countdownLook(state.countdown, d.timeMs);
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
    ctx.text = [&](const std::string& name) -> std::string {
        for (std::size_t i = 0; i < state.fields.size(); ++i)
            if (state.fields[i].name == name)
                return i < d.texts.size() ? d.texts[i] : std::string();
        return {};
    };
    if (t.draw)
        drawGuarded(painter, [&] { t.draw(ctx); });
}

struct TitleDrawer::Impl {
    Deliver deliver;
    std::mutex mutex;
    std::condition_variable wake;  // a request, the end
    std::condition_variable idle;  // a request drawn
    std::optional<TitleDrawing> next;
    bool busy = false;
    bool ending = false;
    std::atomic<std::int64_t> drawn{0};
    // Drawer's thread only: images the feed may still hold are not drawn over.
    std::vector<std::shared_ptr<QImage>> pool;
    std::thread thread;

    std::shared_ptr<QImage> image(const QSize& size);
    void run();
    void drawOne(const TitleDrawing& drawing);
};

std::shared_ptr<QImage> TitleDrawer::Impl::image(const QSize& size)
{
    for (const auto& image : pool)
        if (image.use_count() == 1 && image->size() == size)
            return image;
    auto image = std::make_shared<QImage>(size, QImage::Format_ARGB32_Premultiplied);
    if (pool.size() < 3) {
        pool.push_back(image);
    } else {
        for (auto& slot : pool)
            if (slot.use_count() == 1) {
                slot = image;
                break;
            }
    }
    return image;
}

void TitleDrawer::Impl::drawOne(const TitleDrawing& drawing)
{
    std::shared_ptr<QImage> picture = image(drawing.size);
    if (picture->isNull())
        return;
    picture->fill(Qt::transparent);
    {
        QPainter painter(picture.get());
        drawTitle(painter, drawing);
    }
    deliver(sharedImageFrame(std::move(picture)));
}

void TitleDrawer::Impl::run()
{
    std::unique_lock lock(mutex);
    for (;;) {
        wake.wait(lock, [this] { return ending || next; });
        if (ending)
            return;
        const TitleDrawing drawing = std::move(*next);
        next.reset();
        busy = true;
        lock.unlock();
        drawOne(drawing);
        drawn.fetch_add(1);
        lock.lock();
        busy = false;
        idle.notify_all();
    }
}

TitleDrawer::TitleDrawer(Deliver deliver) : impl_(std::make_unique<Impl>())
{
    impl_->deliver = std::move(deliver);
    impl_->thread = std::thread([impl = impl_.get()] { impl->run(); });
}

TitleDrawer::~TitleDrawer()
{
    {
        std::lock_guard lock(impl_->mutex);
        impl_->ending = true;
    }
    impl_->wake.notify_all();
    impl_->thread.join();
}

void TitleDrawer::draw(TitleDrawing drawing)
{
    {
        std::lock_guard lock(impl_->mutex);
        impl_->next = std::move(drawing);
    }
    impl_->wake.notify_one();
}

void TitleDrawer::finish()
{
    std::unique_lock lock(impl_->mutex);
    impl_->idle.wait(lock, [this] { return !impl_->busy && !impl_->next; });
}

std::int64_t TitleDrawer::drawn() const { return impl_->drawn.load(); }

}  // namespace kvn::titles
