#include "sources/browser/web_browser_source.h"

#include "app/engine_host.h"
#include "app/log.h"
#include "model/folders.h"
#include "model/input_state.h"
#include "model/store.h"
#include "render/gpu.h"
#include "sources/browser/browser_page.h"
#include "sources/browser/browser_proxy_dialog.h"
#include "sources/browser/browser_rules.h"
#include "sources/browser/local_page_fence.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QLoggingCategory>
#include <QPixmap>
#include <QRandomGenerator>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unistd.h>

namespace kvn {

namespace {
const char* const kCssScriptName = "kvn-css";

// Chromium will not run its sandbox as root; only then is it switched off.
void allowRunningAsRoot()
{
    if (geteuid() != 0 || qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        return;
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    logInfo(QStringLiteral("Web Browser: running as root, the page sandbox is off"));
}

// On a software rasteriser Chromium's GPU compositing hands back empty
// pictures beside the program's own OpenGL, and its GPU thread drawing while
// a page is grabbed on the GUI thread crashed inside the rasteriser (both
// share one Mesa screen). Chromium then draws without OpenGL at all: on such
// a machine its "GPU" is the processor anyway.
void drawPagesWithoutGlOnSoftwareGl()
{
    const Gpu* gpu = Gpu::instance();
    if (!gpu)
        return;
    const QString renderer = QString::fromStdString(gpu->rendererName()).toLower();
    if (!renderer.contains(QLatin1String("llvmpipe")) && !renderer.contains(QLatin1String("softpipe")) &&
        !renderer.contains(QLatin1String("software")))
        return;
    const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (flags.contains("--disable-gpu"))
        return;
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.isEmpty() ? QByteArray("--disable-gpu") : flags + " --disable-gpu");
    // The view's own scene graph draws with QPainter too: its OpenGL grab on
    // the GUI thread beside the render thread's drawing crashed the rasteriser.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    logInfo(QStringLiteral("Web Browser: software OpenGL, pages are drawn on the processor"));
}

// The web engine reports its OpenGL set-up and every start parameter (some
// twenty lines) in the terminal when it starts: a developer's matter, shown
// again by QT_LOGGING_RULES="qt.webenginecontext.info=true".
void quietEngineReport()
{
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
}

QString captureScript(const QString& tag)
{
    QFile file(QStringLiteral(":/browser/audio_capture.js"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).arg(tag);
}

BrowserSettings browserSettingsOf(const InputState& input)
{
    return input.source.browser.value_or(BrowserSettings{});
}
}  // namespace

std::map<std::string, WebBrowserSource*>& browserSources()
{
    static std::map<std::string, WebBrowserSource*> sources;
    return sources;
}

QWebEngineProfile* browserProfile()
{
    static QPointer<QWebEngineProfile> profile;
    if (!profile) {
        allowRunningAsRoot();
        drawPagesWithoutGlOnSoftwareGl();
        quietEngineReport();
        profile = new QWebEngineProfile(QStringLiteral("Kavren"), QCoreApplication::instance());
        profile->setPersistentStoragePath(dataFolder() + QStringLiteral("/browser"));
        profile->setCachePath(dataFolder() + QStringLiteral("/browser/cache"));
        profile->setHttpUserAgent(profile->httpUserAgent() + QStringLiteral(" Kavren/1.0 vMix/29"));
    }
    return profile;
}

WebBrowserSource* browserSourceFor(Store& store, const std::string& reference)
{
    const InputState* input = store.findInput(reference);
    if (!input)
        return nullptr;
    const auto it = browserSources().find(input->key);
    return it == browserSources().end() ? nullptr : it->second;
}

WebBrowserSource::WebBrowserSource(const InputState& input, EngineHost& host) : Source(input), host_(host)
{
    ensureAudioRing(2, 48000);
    clock_.start();
}

WebBrowserSource::~WebBrowserSource()
{
    const auto it = browserSources().find(id);
    if (it != browserSources().end() && it->second == this)
        browserSources().erase(it);
    if (page_)
        page_->disconnect();
    delete grabTimer_;
    delete watchdog_;
    if (interact_)
        interact_->close();
    delete view_;
}

void WebBrowserSource::start()
{
    if (view_)
        return;
    browserSources()[id] = this;

    view_ = new QWebEngineView();
    page_ = new BrowserPage(browserProfile(), view_);
    page_->consolePrefix = QStringLiteral("kvn-audio-%1:")
                               .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    connect(page_, &QWebEnginePage::proxyAuthenticationRequired, this,
            [](const QUrl& url, QAuthenticator* authenticator, const QString& proxyHost) {
                fillBrowserProxyCredentials(url, authenticator, proxyHost);
            });
    page_->consoleHandler = [this](QStringView message) { onAudioMessage(message); };

    QWebEngineScript audio;
    audio.setName(QStringLiteral("kvn-audio"));
    audio.setInjectionPoint(QWebEngineScript::DocumentCreation);
    audio.setWorldId(QWebEngineScript::MainWorld);
    audio.setRunsOnSubFrames(true);
    audio.setSourceCode(captureScript(page_->consolePrefix));
    page_->scripts().insert(audio);

    view_->setPage(page_);
    page_->setBackgroundColor(Qt::transparent);
    page_->setAudioMuted(true);
    QWebEngineSettings* settings = page_->settings();
    settings->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    settings->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    // A page from a file reaches nothing off this computer and no file
    // outside its own folder (local_page_fence.h). Its own pictures, styles
    // and scripts beside it still load: with LocalContentCanAccessFileUrls
    // off the engine refuses those too, so the fence keeps that one on.
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    fence_ = new LocalPageFence(page_);
    page_->setUrlRequestInterceptor(fence_);

    view_->setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
    view_->setAttribute(Qt::WA_DontShowOnScreen);
    view_->setAttribute(Qt::WA_TranslucentBackground);
    view_->setAttribute(Qt::WA_ContentsMarginsRespectsSafeArea, false);
    view_->setStyleSheet(QStringLiteral("background: transparent;"));

    grabTimer_ = new QTimer();
    connect(grabTimer_, &QTimer::timeout, this, &WebBrowserSource::grabFrame);

    if (const InputState* input = host_.store().inputByKey(id))
        apply(*input);

    view_->show();
    const double rate = host_.frameRate();
    grabTimer_->start(static_cast<int>(std::lround(1000.0 / (rate > 1 ? rate : 1.0))));

    connect(page_, &QWebEnginePage::loadFinished, this, &WebBrowserSource::onLoadFinished);
    connect(page_, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                onRenderProcessEnded(static_cast<int>(status), exitCode);
            });

    watchdog_ = new QTimer();
    connect(watchdog_, &QTimer::timeout, this, &WebBrowserSource::checkAlive);
    watchdog_->start(3000);
    lastAlive_ = clock_.elapsed();
}

void WebBrowserSource::apply(const InputState& input)
{
    if (!view_)
        return;
    const BrowserSettings settings = browserSettingsOf(input);

    const int width = std::clamp(settings.width, kMinPageSide, kMaxPageWidth);
    const int height = std::clamp(settings.height, kMinPageSide, kMaxPageHeight);
    if (width != width_ || height != height_) {
        width_ = width;
        height_ = height;
        fitView();
        if (interact_)
            interact_->resize(std::min(width_, 1600), std::min(height_, 900) + 4);
    }

    const QByteArray css = QByteArray::fromStdString(settings.css);
    if (css != css_) {
        css_ = css;
        for (const QWebEngineScript& old : page_->scripts().find(QLatin1String(kCssScriptName)))
            page_->scripts().remove(old);
        if (!css.isEmpty()) {
            const QString script = cssInjectionScript(QString::fromUtf8(css));
            QWebEngineScript style;
            style.setName(QLatin1String(kCssScriptName));
            style.setInjectionPoint(QWebEngineScript::DocumentReady);
            style.setWorldId(QWebEngineScript::ApplicationWorld);
            style.setRunsOnSubFrames(false);
            style.setSourceCode(script);
            page_->scripts().insert(style);
            page_->runJavaScript(script, QWebEngineScript::ApplicationWorld);
        }
    }

    const QString url = normaliseBrowserUrl(std::string_view(input.source.path.value_or(std::string())));
    if (url != url_) {
        url_ = url;
        load(QUrl(url_));
    }
}

void WebBrowserSource::load(const QUrl& address)
{
    if (!view_)
        return;
    fence_->setPage(address);
    view_->load(address);
}

void WebBrowserSource::fitView()
{
    if (!view_ || interact_)
        return;
    const double ratio = std::max(1.0, view_->devicePixelRatioF());
    pixelRatio_ = ratio;
    view_->resize(static_cast<int>(std::lround(width_ / ratio)), static_cast<int>(std::lround(height_ / ratio)));
    page_->setZoomFactor(1.0 / ratio);
}

void WebBrowserSource::grabFrame()
{
    if (!view_ || view_->width() <= 0)
        return;
    if (!interact_ && std::abs(view_->devicePixelRatioF() - pixelRatio_) > 0.01)
        fitView();
    QImage image = view_->grab().toImage();
    if (image.isNull())
        return;
    if (qEnvironmentVariableIsSet("KVN_BROWSER_DEBUG")) {
        static int grabs = 0;
        if (grabs++ % 60 == 0) {
            const QWidget* proxy = view_->focusProxy();
            std::fprintf(stderr, "[browser-grab] view %dx%d img %dx%d dpr %.2f proxy %dx%d at %d,%d\n", view_->width(),
                         view_->height(), image.width(), image.height(), image.devicePixelRatio(),
                         proxy ? proxy->width() : -1, proxy ? proxy->height() : -1, proxy ? proxy->x() : -1,
                         proxy ? proxy->y() : -1);
        }
    }
    image.setDevicePixelRatio(1.0);
    if (image.width() != width_ || image.height() != height_)
        image = image.scaled(width_, height_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    deliverImage(image);
}

}  // namespace kvn
