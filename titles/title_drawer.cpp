#include "titles/title_drawer.h"

#include "titles/draw_ctx.h"
#include "titles/field_text.h"

#include "model/data_source.h"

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

std::vector<std::string> boundTexts(const TitleState& state, const std::vector<DataSource>& sources)
{
    std::vector<std::string> texts;
    texts.reserve(state.fields.size());
    for (const TitleField& f : state.fields) {
        std::optional<std::string> bound;
        if (f.visible && f.dataSource && !f.dataSource->id.empty())
            bound = resolveBinding(sources, *f.dataSource);
        texts.push_back(!f.visible ? std::string() : bound ? std::move(*bound) : f.value);
    }
    return texts;
}

namespace {

const TitleState& stateOf(const TitleDrawing& d)
{
    static const TitleState none;
    return d.state ? *d.state : none;
}

// The first text field, which shows the countdown.
std::size_t countdownField(const TitleState& state)
{
    const auto it = std::find_if(state.fields.begin(), state.fields.end(), [](const TitleField& f) { return f.type == "Text"; });
    return std::size_t(it - state.fields.begin());
}

}  // namespace

namespace {

// The text of the field at `index`, the countdown's field and whether it
// blinks off found once for the drawing.
std::string textAt(const TitleDrawing& d, std::size_t index, std::size_t countdown, bool countdownHidden)
{
    const TitleState& state = stateOf(d);
    if (index >= state.fields.size() || !d.texts || index >= d.texts->size())
        return {};
    const TitleField& f = state.fields[index];
    const std::string& text = (*d.texts)[index];
    if (!f.visible)
        return {};
    if (index == countdown) {
        if (countdownHidden)
            return {};
        if (auto shown = countdownText(state.countdown, d.timeMs))
            return *shown;
    }
    return f.type == "Text" ? expandDateTokens(text, d.wallClock) : text;
}

}  // namespace

std::string shownText(const TitleDrawing& d, std::size_t index)
{
    const TitleState& state = stateOf(d);
    return textAt(d, index, countdownField(state), countdownLook(state.countdown, d.timeMs).hidden);
}

int datePlaceholderRate(const TitleState& state, const std::vector<std::string>& texts)
{
    int rate = 0;
    for (std::size_t i = 0; i < state.fields.size() && i < texts.size(); ++i) {
        if (state.fields[i].type != "Text")
            continue;
        const std::string& text = texts[i];
        for (std::size_t open = text.find("{0:"); open != std::string::npos; open = text.find("{0:", open + 3)) {
            const std::size_t close = text.find('}', open + 3);
            if (close == std::string::npos)
                break;
            rate = std::max(rate, text.find('f', open + 3) < close ? 1000 : 1);
            if (rate == 1000)
                return rate;
        }
    }
    return rate;
}

void drawTitle(QPainter& painter, const TitleDrawing& d, const std::atomic<bool>* stop)
{
    const TitleState& state = stateOf(d);
    const Tpl& t = d.tpl ? *d.tpl : fallbackTemplate();
    DrawCtx ctx = DrawCtx::begin(painter, d.size.width(), d.size.height(), d.timeMs, d.progress, d.seconds);
    ctx.state = &state;
    ctx.dir = t.dir;
    ctx.stop = stop;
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
    const std::size_t countdown = std::size_t(countdownField - state.fields.begin());
    ctx.text = [&](const std::string& name) -> std::string { return textAt(d, indexOf(name), countdown, look.hidden); };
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
    std::atomic<bool> stop{false};  // the drawer ends: a drawing in progress ends at its next layer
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

    void queue(std::function<void()> work)
    {
        {
            std::lock_guard lock(mutex_);
            waiting_.push_back(std::move(work));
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
            std::function<void()> work;
            {
                std::lock_guard lock(mutex_);
                ++idle_;
            }
            ready_.acquire();  // one release a queued drawing
            {
                std::lock_guard lock(mutex_);
                --idle_;
                work = std::move(waiting_.front());
                waiting_.pop_front();
            }
            work();
        }
    }

    std::mutex mutex_;
    std::counting_semaphore<> ready_{0};
    std::deque<std::function<void()>> waiting_;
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
        drawTitle(painter, drawing, &stop);
    }
    if (!stop.load())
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
        DrawingThreads::instance().queue([self] { serve(self); });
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
    impl_->stop = true;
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
    DrawingThreads::instance().queue([impl = impl_] { Impl::serve(impl); });
}

void drawBeside(std::function<void()> work) { DrawingThreads::instance().queue(std::move(work)); }

void TitleDrawer::finish()
{
    std::unique_lock lock(impl_->mutex);
    impl_->idle.wait(lock, [this] { return !impl_->busy && !impl_->next; });
}

std::int64_t TitleDrawer::drawn() const { return impl_->drawn.load(); }

}  // namespace kvn::titles
