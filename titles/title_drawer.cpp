#include "titles/title_drawer.h"

#include "titles/draw_ctx.h"
#include "titles/field_text.h"

#include "platform/thread_qos.h"

#include <QImage>
#include <QDateTime>
#include <QPainter>

#include <algorithm>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <semaphore>
#include <string_view>
#include <thread>
#include <unordered_map>

namespace kvn::titles {

std::vector<std::string> fieldTexts(const TitleState& state, double timeMs, const std::vector<DataSource>& sources)
{
    const CountdownLook look = countdownLook(state.countdown, timeMs);
    const QDateTime wallClock = QDateTime::currentDateTime();
    std::vector<std::string> texts;
    texts.reserve(state.fields.size());
    bool countdownSeen = false;
    for (const TitleField& f : state.fields) {
        const bool countdown = !countdownSeen && f.type == "Text";
        countdownSeen = countdownSeen || countdown;
        texts.push_back(countdown && look.hidden ? std::string()
                                                 : fieldText(state, f, countdown, timeMs, wallClock, sources));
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
    // Each layer asks for its field by name: found once each, not through
    // the list for every layer. The first field of a name.
    std::unordered_map<std::string_view, std::size_t> byName;
    byName.reserve(state.fields.size());
    for (std::size_t i = 0; i < state.fields.size(); ++i)
        byName.try_emplace(state.fields[i].name, i);
    const auto indexOf = [&](const std::string& name) {
        const auto it = byName.find(name);
        return it == byName.end() ? state.fields.size() : it->second;
    };
    ctx.field = [&](const std::string& name) -> const TitleField* {
        const std::size_t i = indexOf(name);
        if (i == state.fields.size())
            return nullptr;
        const TitleField& f = state.fields[i];
        return coloured && &f == &*countdownField ? &*coloured : &f;
    };
    ctx.text = [&](const std::string& name) -> std::string {
        const std::size_t i = indexOf(name);
        return i < d.texts.size() ? d.texts[i] : std::string();
    };
    if (t.draw)
        drawGuarded(painter, [&] { t.draw(ctx); });
}

struct TitleDrawer::Impl {
    Deliver deliver;
    std::mutex mutex;
    std::condition_variable idle;  // a request drawn, or none waiting
    std::optional<TitleDrawing> next;
    bool queued = false;  // waits for a drawing thread
    bool busy = false;    // a drawing thread draws it
    bool ending = false;
    std::atomic<std::int64_t> drawn{0};
    // One drawing thread at a time: images the feed may still hold are not drawn over.
    std::vector<std::shared_ptr<QImage>> pool;

    std::shared_ptr<QImage> image(const QSize& size);
    void drawOne(const TitleDrawing& drawing);
    // A drawing thread: draws what waits, then queues the drawer again
    // when a newer request came meanwhile.
    static void serve(const std::shared_ptr<Impl>& self);
};

namespace {

// The drawing threads every title shares, kept for the program's life:
// each keeps the fonts it loaded (Qt keeps a font cache a thread), so that
// a title made by an open draws with fonts already loaded instead of
// loading them under the lock of Qt's font database, which the GUI thread
// takes for every text it lays out; and no open makes a thread on the
// GUI thread for each title.
class DrawingThreads {
public:
    static DrawingThreads& instance()
    {
        static DrawingThreads* threads = new DrawingThreads;  // never destroyed: a drawing may run at exit
        return *threads;
    }

    void queue(std::shared_ptr<TitleDrawer::Impl> drawer)
    {
        {
            std::lock_guard lock(mutex_);
            waiting_.push_back(std::move(drawer));
            if (threads_ < kMost && idle_ == 0) {
                ++threads_;
                std::thread([this] { run(); }).detach();
            }
        }
        // A semaphore, not a condition variable: glibc's signal of one
        // waits while an earlier waiter that was woken has not left it yet,
        // and the GUI thread asks for drawings.
        ready_.release();
    }

private:
    // Titles draw side by side up to this many at once.
    static constexpr int kMost = 4;

    void run()
    {
        setThreadQos(ThreadWorker);  // whichever thread asked for the first drawing
        for (;;) {
            std::shared_ptr<TitleDrawer::Impl> drawer;
            {
                std::lock_guard lock(mutex_);
                ++idle_;
            }
            ready_.acquire();  // one release a queued drawer
            {
                std::lock_guard lock(mutex_);
                --idle_;
                drawer = std::move(waiting_.front());
                waiting_.pop_front();
            }
            TitleDrawer::Impl::serve(drawer);
        }
    }

    std::mutex mutex_;
    std::counting_semaphore<> ready_{0};
    std::deque<std::shared_ptr<TitleDrawer::Impl>> waiting_;
    int threads_ = 0;
    int idle_ = 0;
};

}  // namespace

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

void TitleDrawer::Impl::serve(const std::shared_ptr<Impl>& self)
{
    Impl& d = *self;
    std::unique_lock lock(d.mutex);
    d.queued = false;
    if (d.ending || !d.next) {
        d.idle.notify_all();
        return;
    }
    const TitleDrawing drawing = std::move(*d.next);
    d.next.reset();
    d.busy = true;
    lock.unlock();
    d.drawOne(drawing);
    d.drawn.fetch_add(1);
    lock.lock();
    d.busy = false;
    if (d.next && !d.ending) {
        d.queued = true;
        lock.unlock();
        DrawingThreads::instance().queue(self);
        return;
    }
    d.idle.notify_all();
}

TitleDrawer::TitleDrawer(Deliver deliver) : impl_(std::make_shared<Impl>())
{
    impl_->deliver = std::move(deliver);
}

TitleDrawer::~TitleDrawer()
{
    // The drawing in progress ends first: nothing is delivered after this.
    std::unique_lock lock(impl_->mutex);
    impl_->ending = true;
    impl_->next.reset();
    impl_->idle.wait(lock, [this] { return !impl_->busy; });
}

void TitleDrawer::draw(TitleDrawing drawing)
{
    std::unique_lock lock(impl_->mutex);
    impl_->next = std::move(drawing);
    if (impl_->queued || impl_->busy || impl_->ending)
        return;
    impl_->queued = true;
    lock.unlock();
    DrawingThreads::instance().queue(impl_);
}

void TitleDrawer::finish()
{
    std::unique_lock lock(impl_->mutex);
    impl_->idle.wait(lock, [this] { return !impl_->busy && !impl_->next; });
}

std::int64_t TitleDrawer::drawn() const { return impl_->drawn.load(); }

}  // namespace kvn::titles
