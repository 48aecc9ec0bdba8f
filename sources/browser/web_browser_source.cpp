#include "sources/browser/web_browser_source.h"

#include "app/engine_host.h"
#include "app/log.h"
#include "model/input_source_fields.h"
#include "model/input_state.h"
#include "model/store.h"
#include "sources/browser/browser_page.h"
#include "sources/browser/browser_proxy_dialog.h"
#include "sources/browser/browser_rules.h"
#include "model/program_trust.h"
#include "sources/browser/browser_profiles.h"
#include "sources/browser/local_page_scheme.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QWebEngineHistory>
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
// How many folders of pages from files a page's history keeps open to go back to.
constexpr std::size_t kFoldersKept = 16;

QString resourceText(const QString& name)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QString captureScript(const QString& tag) { return resourceText(QStringLiteral(":/browser/audio_capture.js")).arg(tag); }

bool isLocalPage(const QUrl& address) { return isLocalPageAddress(address.toString().toStdString()); }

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
    consolePrefix_ = QStringLiteral("kvn-audio-%1:").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    const InputState* input = host_.store().inputByKey(id);
    const QUrl first(normaliseBrowserUrl(input ? inputAddress(input->source).value_or(std::string()) : std::string()));
    makePage(isLocalPage(first) ? localPagesProfile() : browserProfile());

    view_->setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
    view_->setAttribute(Qt::WA_DontShowOnScreen);
    view_->setAttribute(Qt::WA_TranslucentBackground);
    view_->setAttribute(Qt::WA_ContentsMarginsRespectsSafeArea, false);
    view_->setStyleSheet(QStringLiteral("background: transparent;"));

    grabTimer_ = new QTimer();
    connect(grabTimer_, &QTimer::timeout, this, &WebBrowserSource::grabFrame);

    if (input)
        apply(*input);

    view_->show();
    const double rate = host_.frameRate();
    grabTimer_->start(static_cast<int>(std::lround(1000.0 / (rate > 1 ? rate : 1.0))));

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
        addCssScript();
        if (!css.isEmpty())
            page_->runJavaScript(cssInjectionScript(QString::fromUtf8(css)), QWebEngineScript::ApplicationWorld);
    }

    const QString url = normaliseBrowserUrl(inputAddress(input.source).value_or(std::string()));
    if (url != url_) {
        url_ = url;
        load(QUrl(url_));
    }
}

void WebBrowserSource::makePage(QWebEngineProfile* profile)
{
    const bool dialogs = page_ && page_->dialogsEnabled;
    const double zoom = page_ ? page_->zoomFactor() : 1.0;
    BrowserPage* old = page_;
    if (old) {
        old->disconnect(this);
        old->consoleHandler = {};
    }
    folders_.clear();
    auto* page = new BrowserPage(profile, view_);
    endsWithPage(profile, page);
    page->consolePrefix = consolePrefix_;
    page->dialogsEnabled = dialogs;
    connect(page, &QWebEnginePage::proxyAuthenticationRequired, this,
            [](const QUrl& url, QAuthenticator* authenticator, const QString& proxyHost) {
                fillBrowserProxyCredentials(url, authenticator, proxyHost);
            });
    page->consoleHandler = [this](QStringView message) { onAudioMessage(message); };

    QWebEngineScript audio;
    audio.setName(QStringLiteral("kvn-audio"));
    audio.setInjectionPoint(QWebEngineScript::DocumentCreation);
    audio.setWorldId(QWebEngineScript::MainWorld);
    audio.setRunsOnSubFrames(true);
    audio.setSourceCode(captureScript(consolePrefix_));
    page->scripts().insert(audio);
    if (profile == localPagesProfile()) {
        // Documents the scheme's handler did not serve (a frame's own
        // document) get the guard its pages carry in their head.
        QWebEngineScript guard;
        guard.setName(QStringLiteral("kvn-guard"));
        guard.setInjectionPoint(QWebEngineScript::DocumentCreation);
        guard.setWorldId(QWebEngineScript::MainWorld);
        guard.setRunsOnSubFrames(true);
        guard.setSourceCode(resourceText(QStringLiteral(":/browser/page_guard.js")));
        page->scripts().insert(guard);
    }

    view_->setPage(page);
    page_ = page;
    if (old)
        old->deleteLater();  // its peer connections and their sockets go with it
    page_->setBackgroundColor(Qt::transparent);
    page_->setAudioMuted(true);
    page_->setZoomFactor(zoom);
    QWebEngineSettings* settings = page_->settings();
    settings->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    settings->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    // Pages from files load no file: and no remote address in any case
    // (their profile's own settings and interceptor); this reaches only
    // local content of the network pages' profile, which loads none.
    if (profile != localPagesProfile())
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    addCssScript();

    connect(page_, &QWebEnginePage::loadFinished, this, &WebBrowserSource::onLoadFinished);
    connect(page_, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                onRenderProcessEnded(static_cast<int>(status), exitCode);
            });
}

void WebBrowserSource::addCssScript()
{
    if (css_.isEmpty())
        return;
    QWebEngineScript style;
    style.setName(QLatin1String(kCssScriptName));
    style.setInjectionPoint(QWebEngineScript::DocumentReady);
    style.setWorldId(QWebEngineScript::ApplicationWorld);
    style.setRunsOnSubFrames(false);
    style.setSourceCode(cssInjectionScript(QString::fromUtf8(css_)));
    page_->scripts().insert(style);
}

WebBrowserSource::Load WebBrowserSource::here() const
{
    const bool offTheRecord = page_->profile()->isOffTheRecord();
    if (page_->profile() == localPagesProfile() || page_->url().isEmpty())
        return {shown_.address, offTheRecord};
    return {page_->url(), offTheRecord};
}

bool WebBrowserSource::movesPage(const Load& load) const
{
    const QWebEngineProfile* profile = page_->profile();
    return load.offTheRecord || profile->isOffTheRecord() ||
           isLocalPage(load.address) != (profile == localPagesProfile());
}

void WebBrowserSource::load(const QUrl& address)
{
    if (!view_)
        return;
    const InputState* input = host_.store().inputByKey(id);
    const std::optional<std::string> named = input ? input->source.namedElsewhere : std::nullopt;
    const Load next{address, !isLocalPage(address) && named &&
                                 QUrl(normaliseBrowserUrl(std::string_view(*named))) == address};
    if (movesPage(next) && !here().address.isEmpty())
        backAcross_.push_back(here());
    forwardAcross_.clear();
    show(next);
}

void WebBrowserSource::show(const Load& load)
{
    const QUrl& address = load.address;
    shown_ = load;
    if (isLocalPage(address)) {
        if (page_->profile() != localPagesProfile())
            makePage(localPagesProfile());
    } else {
        if (load.offTheRecord)
            makePage(offTheRecordProfile());
        else if (page_->profile() != browserProfile())
            makePage(browserProfile());
        view_->load(address);
        return;
    }
    const LocalPage local = openLocalPage(address.toString());
    if (!local.folder) {
        logWarning(QStringLiteral("Web Browser %1: %2 is not shown: %3")
                       .arg(QString::fromStdString(id), address.toDisplayString(QUrl::RemoveUserInfo), local.refusal));
        // A host no folder stands for: the load fails and is reported as any failed load.
        view_->load(QUrl(QStringLiteral("%1://refused/").arg(QLatin1String(kLocalPageScheme))));
        return;
    }
    folders_.push_back(local.folder);
    if (folders_.size() > kFoldersKept)
        folders_.pop_front();
    view_->load(local.url);
}

void WebBrowserSource::goBack() { step(Step::Back); }

void WebBrowserSource::goForward() { step(Step::Forward); }

void WebBrowserSource::step(Step way)
{
    if (!view_)
        return;
    const bool back = way == Step::Back;
    std::vector<Load>& ahead = back ? backAcross_ : forwardAcross_;
    std::vector<Load>& behind = back ? forwardAcross_ : backAcross_;
    const bool inView = back ? page_->history()->canGoBack() : page_->history()->canGoForward();
    if (inView || ahead.empty()) {
        back ? view_->back() : view_->forward();
        return;
    }
    behind.push_back(here());
    const Load next = ahead.back();
    ahead.pop_back();
    show(next);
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
