/*
 * Makes still pictures of the outputs, multiviews and inputs and encodes them as JPEG. A source
 * name becomes a view, the wanted width becomes a capture size, and the picture comes from a
 * polled capture or, failing that, from a direct read-back; encodeJpeg then scales it to the final
 * width. freshSnapshot is for threads other than the GUI thread: it hops there twice and does its
 * waiting in between and afterwards on its own thread. The timers that keep captures and the
 * multiview alive belong to the GUI thread and are renewed by each snapshot.
 */
#include "remote/snapshot.h"

#include "model/text.h"
#include "remote/api_backend.h"
#include "remote/gui_handoff.h"
#include "remote/snapshot_captures.h"
#include "render/capture_format.h"
#include "render/compositor.h"
#include "render/view_kind.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImageWriter>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <future>
#include <vector>

namespace kvn::net {

namespace {

constexpr int kMinWidth = 16;
constexpr int kMaxWidth = 3840;
constexpr int kMultiviewKeepMs = 5000;
// How often idle captures are looked for; one may outlive its idle limit by up to about this long.
constexpr int kCaptureSweepMs = 1000;

// The fixed names are compared without regard to case and come before the inputs, so an input
// called "Preview" cannot be reached by that name. Other names go to the lookup in their original
// spelling. Multiview numbers count from 0, so "multiview2" is number 1.
std::optional<ViewKind> viewFor(const std::string& source)
{
    const std::string name = lower(source);
    if (name.empty() || name == "output" || name == "program" || name == "active")
        return ViewKind{.kind = ViewKind::Output};
    if (name == "preview")
        return ViewKind{.kind = ViewKind::Preview};
    if (name == "multiview" || name == "multiview1")
        return ViewKind{.kind = ViewKind::Multiview, .number = 0};
    if (name == "multiview2")
        return ViewKind{.kind = ViewKind::Multiview, .number = 1};
    const auto& inputKey = apiBackend().inputKey;
    if (!inputKey)
        return std::nullopt;
    const std::optional<std::string> key = inputKey(source);
    if (!key)
        return std::nullopt;
    return ViewKind{.kind = ViewKind::Input, .name = *key};
}

// Keeps the multiview drawn from the first multiview snapshot until 5 s
// after the last one, counting as one reader meanwhile.
void keepMultiviewDrawn()
{
    static QTimer* timer = [] {
        auto* t = new QTimer(QCoreApplication::instance());
        t->setSingleShot(true);
        t->setInterval(kMultiviewKeepMs);
        // The hook is fetched again when the timer fires, not captured, so the one installed at
        // that moment is called.
        QObject::connect(t, &QTimer::timeout, [] {
            if (const auto& users = apiBackend().multiviewUsers)
                users(-1);
        });
        return t;
    }();
    // A running timer means this reader is already counted. Ten snapshots in quick succession give
    // one +1 and, after the last, one -1; testing after the start below would never count anyone.
    if (!timer->isActive())
        if (const auto& users = apiBackend().multiviewUsers)
            users(+1);
    // Starting a running timer begins its five seconds anew.
    timer->start();
}

// The captures snapshots asked for, released when idle or too many. Lives
// with the application object.
class SnapshotCaptures : public QObject {
public:
    static SnapshotCaptures& instance()
    {
        // The application object owns the instance; the QPointer turns null when it is deleted, so
        // a later call makes a new one instead of using a dangling pointer.
        static QPointer<SnapshotCaptures> captures;
        if (!captures)
            captures = new SnapshotCaptures(QCoreApplication::instance());
        return *captures;
    }

    void use(Compositor& compositor, const std::string& name)
    {
        compositor_ = &compositor;
        // Using one name may push others out of the set; their captures are dropped at once.
        for (const std::string& old : set_.use(name, double(clock_.elapsed())))
            compositor.dropCapture(old);
        if (!sweep_.isActive())
            sweep_.start();
    }

private:
    explicit SnapshotCaptures(QObject* parent) : QObject(parent), set_({})
    {
        clock_.start();
        sweep_.setInterval(kCaptureSweepMs);
        connect(&sweep_, &QTimer::timeout, this, [this] {
            const auto& current = apiBackend().compositor;
            Compositor* compositor = current ? current() : nullptr;
            // Names are expired even when there is no compositor to drop them from, so the set
            // still empties and the sweep can end.
            const std::vector<std::string> idle = set_.expire(double(clock_.elapsed()));
            // A compositor that was replaced has taken its captures with it.
            if (compositor && compositor == compositor_)
                for (const std::string& name : idle)
                    compositor->dropCapture(name);
            // The timer runs only while there are captures to watch; use starts it again.
            if (set_.size() == 0)
                sweep_.stop();
        });
    }

    SnapshotCaptureSet set_;
    QElapsedTimer clock_;
    QTimer sweep_;
    // The compositor last used. It may be gone by the time of a sweep, so it is only compared with
    // the current one, never dereferenced.
    Compositor* compositor_ = nullptr;
};

long long roundedHalfAway(double v) { return static_cast<long long>(std::llround(v)); }

}  // namespace

int snapshotWidth(std::string_view source, const std::optional<std::string>& w, std::string_view quality)
{
    int width = 640;
    if (lower(source) == "telestrator") {
        const auto has = [&](std::string_view rate) { return quality.find(rate) != std::string_view::npos; };
        // The first rate found in the quality text decides, and with none of the four the width is
        // 1920.
        width = has("1mbps") ? 640 : has("2mbps") ? 960 : has("4mbps") ? 1280 : has("6mbps") ? 1600 : 1920;
    }
    if (w) {
        int value = 0;
        // Leading digits are enough: "320px" gives 320. Text without a number, or one too large
        // for an int, keeps the default; "0" is read and then raised to 16 by the clamp.
        const auto [end, error] = std::from_chars(w->data(), w->data() + w->size(), value);
        if (error == std::errc() && end != w->data())
            width = value;
    }
    return std::clamp(width, kMinWidth, kMaxWidth);
}

// Chooses the size to capture for a picture `width` wide, at the programme's aspect ratio. For a
// 1920x1080 programme, 640 gives 640x360, which fits twice, so 1280x720 is captured and scaled
// down later; 1280 does not fit twice and is captured as it is; 2560 exceeds the programme and
// gives no size.
std::optional<QSize> snapshotCaptureSize(int programmeWidth, int programmeHeight, int width)
{
    // At least 1, so the division below cannot be by zero.
    const long long W = std::max(programmeWidth, 1);
    const long long H = std::max(programmeHeight, 1);
    const long long w = std::clamp(width, kMinWidth, kMaxWidth);
    const long long h = std::max(1LL, roundedHalfAway(double(w) * double(H) / double(W)));
    long long cw = w;
    long long ch = h;
    if (2 * w <= W && 2 * h <= H) {
        cw = 2 * w;
        ch = 2 * h;
    } else if (w > W || h > H) {
        return std::nullopt;
    }
    // Even sizes; a 1-pixel side stays 1 rather than vanishing.
    return QSize(int(std::max(cw & ~1LL, 1LL)), int(std::max(ch & ~1LL, 1LL)));
}

namespace {

// What a snapshot of `source` reads: its view on the compositor and, when
// the programme is large enough, the capture it polls (else the view is read
// whole at once). None without a view or a compositor. Keeps a multiview
// drawn. GUI thread.
struct SnapshotSource {
    ViewKind view;
    Compositor* compositor = nullptr;
    std::optional<QSize> size;
    // Name of the capture on the compositor; empty when size is not set.
    std::string capture;
};

std::optional<SnapshotSource> snapshotSource(const std::string& source, int width)
{
    const std::optional<ViewKind> view = viewFor(source);
    if (!view)
        return std::nullopt;
    // This comes before the compositor is looked up, so the multiview's reader is counted even if
    // no picture can be made yet.
    if (view->kind == ViewKind::Multiview)
        keepMultiviewDrawn();
    const auto& current = apiBackend().compositor;
    Compositor* compositor = current ? current() : nullptr;
    if (!compositor)
        return std::nullopt;
    SnapshotSource out{*view, compositor, snapshotCaptureSize(compositor->requestedWidth(),
                                                              compositor->requestedHeight(), width), {}};
    if (out.size) {
        // The name carries the capture's width, not the requested one, so on a 1920x1080 programme
        // requests for 640 and 1280 share "api:preview:1280". Different names for the same view,
        // such as "output" and "program", get separate captures.
        out.capture = "api:" + lower(source) + ":" + std::to_string(out.size->width());
        SnapshotCaptures::instance().use(*compositor, out.capture);
    }
    return out;
}

}  // namespace

std::function<bool(int ms)> askSnapshot(const std::string& source, int width)
{
    const std::optional<SnapshotSource> s = snapshotSource(source, width);
    // An empty function tells the caller there is no capture to wait for.
    if (!s || !s->size)
        return {};
    // A poll has the capture record the next frames.
    std::vector<std::uint8_t> pixels;
    // The pixels are thrown away; the call is made only for its effect on the capture.
    s->compositor->pollCapture(s->capture, s->view, s->size->width(), s->size->height(), CaptureFormat::Rgba, pixels);
    return s->compositor->captureWait(s->capture);
}

namespace {

// The view's read-back, as a capture's picture when it has one; else made
// on the GUI thread, which waits for the render thread's frame, or, when
// `later` is given and a render thread draws, queued there for `later`.
QImage snapshotRead(const std::string& source, int width, std::shared_future<QImage>* later)
{
    const std::optional<SnapshotSource> s = snapshotSource(source, width);
    if (!s)
        return {};
    Compositor* compositor = s->compositor;
    std::function<QImage()> readBack;
    // Without a capture size the view is read whole, and scaling is left to encodeJpeg.
    if (!s->size) {
        readBack = [compositor, view = s->view] { return compositor->readImage(view); };
    } else {
        const int cw = s->size->width();
        const int ch = s->size->height();
        std::vector<std::uint8_t> pixels;
        // The length is checked before the copy, which would otherwise read past the end: 1280x720
        // needs 3,686,400 bytes.
        if (compositor->pollCapture(s->capture, s->view, cw, ch, CaptureFormat::Rgba, pixels) &&
            pixels.size() >= std::size_t(cw) * ch * 4) {
            // The image owns its memory, as the pixel vector ends with this function.
            QImage image(cw, ch, QImage::Format_RGBA8888_Premultiplied);
            for (int y = 0; y < ch; ++y)
                std::copy_n(pixels.data() + std::size_t(y) * cw * 4, std::size_t(cw) * 4, image.scanLine(y));
            return image;
        }
        // Reached while the capture has no complete picture yet, for example on its first use.
        readBack = [compositor, view = s->view, cw, ch] { return compositor->readSmall(view, cw, ch); };
    }
    if (!later || !compositor->renderThreadRunning())
        return readBack();
    // A std::promise cannot be copied, so the task holds it through a shared pointer, which also
    // keeps it alive until the render thread has filled it.
    auto promise = std::make_shared<std::promise<QImage>>();
    *later = promise->get_future().share();
    compositor->runLater([promise, readBack] { promise->set_value(readBack()); }, Compositor::Turn::AfterNewestPlan);
    return {};
}

}  // namespace

// No value means a step did not finish in time or was cancelled; a null image means the source has
// no view or could not be read. The time limit applies to each of the steps separately, not to the
// whole call.
std::optional<QImage> freshSnapshot(const std::string& source, int width, const std::atomic<bool>* cancel,
                                    int timeoutMs)
{
    const auto wait = runOnGui([source, width] { return askSnapshot(source, width); }, cancel, timeoutMs);
    if (!wait)
        return std::nullopt;
    // The outcome of the wait is ignored: if no new frame arrived, the next step takes what the
    // capture has or reads the view back.
    if (*wait)
        (*wait)(kFreshSnapshotMs);
    // A read-back is awaited here, not on the GUI thread.
    const auto read = runOnGui(
        [source, width] {
            std::shared_future<QImage> later;
            QImage picture = snapshotRead(source, width, &later);
            return std::make_pair(std::move(picture), later);
        },
        cancel, timeoutMs);
    if (!read)
        return std::nullopt;
    const std::shared_future<QImage>& later = read->second;
    // Without a future the picture was finished on the GUI thread, or is null because there was
    // nothing to read.
    if (!later.valid())
        return read->first;
    if (later.wait_for(std::chrono::milliseconds(timeoutMs)) != std::future_status::ready)
        return std::nullopt;
    return later.get();
}

// Passing no future makes any read-back happen within this call, so the result is complete on
// return.
QImage snapshotImage(const std::string& source, int width) { return snapshotRead(source, width, nullptr); }

QByteArray encodeJpeg(const QImage& image, int width, int quality)
{
    if (image.isNull())
        return {};
    const int tw = width < 2 ? 1 : width;
    const int sourceWidth = image.width() < 2 ? 1 : image.width();
    // Height follows the image's own proportions, so 1280x720 at width 640 becomes 640x360; a very
    // flat image keeps at least one row.
    const int th = int(std::max(1LL, roundedHalfAway(double(image.height()) * tw / sourceWidth)));
    const QImage scaled =
        image.width() == tw ? image : image.scaled(tw, th, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // JPEG has no alpha channel, so the picture is reduced to plain RGB first.
    const QImage rgb = scaled.convertToFormat(QImage::Format_RGB888);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    // A failed encoding gives an empty array, just as a null image does.
    if (!writer.write(rgb))
        return {};
    return bytes;
}

}  // namespace kvn::net
