/*
 * Delivers pictures of a screen or a window, choosing the road by the prefix of the stored target.
 * A screen is resolved once at start and read by a WindowReader. A window goes through a Stream
 * that is created once and started again by a single-shot timer after a failed start or a reported
 * loss. Window frames arrive on the capture thread while losses are queued to the GUI thread; both
 * sides write the last picture size, which is why it is atomic.
 */
#include "sources/capture/desktop_source.h"

#include "model/input_kinds.h"
#include "model/input_state.h"
#include "platform/x11_capture.h"
#include "sources/capture/window_capture.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <cstring>

namespace kvn {

namespace {

constexpr double kScreenRate = 30.0;
constexpr int kRetryMs = 2500;

bool startsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// Registration happens during static initialisation, before any input can ask for the "Desktop"
// kind through main.
const bool makerSet = setSourceMaker("Desktop", [](const InputState& input) -> std::unique_ptr<Source> {
    return std::make_unique<DesktopSource>(input);
});

}  // namespace

std::vector<CaptureTarget> listScreensAndWindows(std::string* error)
{
    if (error)
        error->clear();
    std::vector<CaptureTarget> out;
    // The number appears only in the label. The id carries the screen's name, so a stored target
    // does not depend on the order of the screens.
    int number = 1;
    for (QScreen* screen : QGuiApplication::screens()) {
        const std::string name = screen->name().toStdString();
        out.push_back({"screen:" + name, "Display" + std::to_string(number++) + " (" + name + ")", false, 0});
    }
    for (const wincap::WindowInfo& window : wincap::listWindows())
        out.push_back({wincap::windowId(window), wincap::displayName(window), true, std::int32_t(window.hwnd)});
    return out;
}

DesktopSource::DesktopSource(const InputState& input)
    : Source(input), target_(input.source.desktopSourceId.value_or(std::string()))
{
}

DesktopSource::~DesktopSource()
{
    // The stream's callbacks use members of this object, so it is told to stop while they still
    // exist.
    if (stream_)
        stream_->stop();
    screen_.reset();
    stream_.reset();
}

void DesktopSource::start()
{
    if (startsWith(target_, "window:")) {
        startNative();
        return;
    }
    // substr(7) drops "screen:". A target with neither prefix gives an empty name, and startScreen
    // keeps the primary screen when no name matches.
    startScreen(startsWith(target_, "screen:") ? target_.substr(7) : std::string());
    SourceInfo info;
    info.clearError = true;
    report(info);
}

void DesktopSource::startScreen(const std::string& name)
{
    QScreen* chosen = QGuiApplication::primaryScreen();
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->name().toStdString() == name)
            chosen = screen;
    if (!chosen)
        return;
    // Qt gives the geometry in device-independent pixels, but the capture area is in physical
    // ones: at a ratio of 1.5, a width of 1280 becomes 1920.
    const qreal scale = chosen->devicePixelRatio();
    const QRect g = chosen->geometry();
    const x11::CaptureArea area{.window = 0,
                                .x = int(g.x() * scale),
                                .y = int(g.y() * scale),
                                .width = int(g.width() * scale),
                                .height = int(g.height() * scale)};
    std::string error;
    screen_ = x11::WindowReader::start(
        area, kScreenRate,
        [this](const std::uint8_t* bgrx, int w, int h, int stride) { deliver(wincap::frameFromBgrx(bgrx, w, h, stride)); },
        [](const std::string&) {}, &error);
}

void DesktopSource::startNative()
{
    if (!stream_) {
        stream_ = std::make_unique<wincap::Stream>();
        // Capture thread.
        stream_->onFrame = [this](FramePtr frame) {
            // A report goes out only when the size changes. waitForWindow zeroes the stored size,
            // so the first frame after a loss reports again and thereby clears the error.
            if (frame->width != lastWidth_.load() || frame->height != lastHeight_.load()) {
                lastWidth_ = frame->width;
                lastHeight_ = frame->height;
                SourceInfo info;
                info.width = frame->width;
                info.height = frame->height;
                info.fps = 60;
                info.clearError = true;
                report(info);
            }
            deliver(std::move(frame));
        };
        stream_->onError = [this](const std::string& text) {
            // With this object as context, Qt discards the queued call if the object is destroyed
            // before it runs.
            QMetaObject::invokeMethod(this, [this, text] { waitForWindow(text); }, Qt::QueuedConnection);
        };
        retry_ = new QTimer(this);
        retry_->setSingleShot(true);
        retry_->setInterval(kRetryMs);
        QObject::connect(retry_, &QTimer::timeout, this, [this] { startNative(); });
    }
    std::string error;
    // A failed start is not final: the error is shown and the timer calls this method again after
    // kRetryMs.
    if (!stream_->start(target_, 60, 0, &error, !waiting_)) {
        SourceInfo info;
        info.error = error;
        report(info);
        retry_->start();
    }
}

void DesktopSource::waitForWindow(const std::string& text)
{
    lastWidth_ = 0;
    lastHeight_ = 0;
    waiting_ = true;
    SourceInfo info;
    info.error = text + " — waiting for the window";
    report(info);
    retry_->start();
}

}  // namespace kvn
