#include "sources/browser/web_browser_source.h"

#include "app/engine_host.h"
#include "app/log.h"
#include "model/input_source_fields.h"
#include "model/input_state.h"
#include "model/program_trust.h"
#include "model/store.h"
#include "sources/browser/browser_page.h"
#include "sources/browser/browser_profiles.h"
#include "sources/browser/browser_proxy_dialog.h"
#include "sources/browser/browser_rules.h"
#include "sources/browser/local_folder.h"
#include "sources/browser/local_page_scheme.h"
#include "sources/browser/page_host_process.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QRandomGenerator>
#include <QTimer>
#include <QWebEngineHistory>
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
const char* const kAudioScriptName = "kvn-audio";
// How many folders of pages from files the history across engines keeps
// held; past them a page is opened again, judged as its caller.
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
    pageHost_.reset();
    delete view_;
}

int WebBrowserSource::frameIntervalMs() const
{
    const double rate = host_.frameRate();
    return static_cast<int>(std::lround(1000.0 / (rate > 1 ? rate : 1.0)));
}

void WebBrowserSource::start()
{
    if (started_)
        return;
    started_ = true;
    browserSources()[id] = this;
    consolePrefix_ = QStringLiteral("kvn-audio-%1:").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));

    grabTimer_ = new QTimer();
    connect(grabTimer_, &QTimer::timeout, this, &WebBrowserSource::grabFrame);
    if (const InputState* input = host_.store().inputByKey(id))
        apply(*input);
    grabTimer_->start(frameIntervalMs());

    watchdog_ = new QTimer();
    connect(watchdog_, &QTimer::timeout, this, &WebBrowserSource::checkAlive);
    watchdog_->start(3000);
    lastAlive_ = clock_.elapsed();
}

void WebBrowserSource::ensureView(QWebEngineProfile* profile)
{
    if (view_) {
        if (page_->profile() != profile)
            makePage(profile);
        return;
    }
    view_ = new QWebEngineView();
    makePage(profile);
    view_->setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
    view_->setAttribute(Qt::WA_DontShowOnScreen);
    view_->setAttribute(Qt::WA_TranslucentBackground);
    view_->setAttribute(Qt::WA_ContentsMarginsRespectsSafeArea, false);
    view_->setStyleSheet(QStringLiteral("background: transparent;"));
    fitView();
    view_->show();
}

void WebBrowserSource::apply(const InputState& input)
{
    if (!started_)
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
        applyCss();
    }

    const QString url = normaliseBrowserUrl(inputAddress(input.source).value_or(std::string()));
    if (url != url_) {
        url_ = url;
        load(QUrl(url_), host_.caller());
    }
}

void WebBrowserSource::applyCss()
{
    const QString css = QString::fromUtf8(css_);
    if (pageHost_) {
        pageHost_->removeScript(QLatin1String(kCssScriptName));
        if (!css.isEmpty()) {
            pageHost_->addScript(QLatin1String(kCssScriptName), cssInjectionScript(css), QWebEngineScript::DocumentReady,
                             true, false);
            pageHost_->runScript(cssInjectionScript(css), true);
        }
    }
    if (!page_)
        return;
    for (const QWebEngineScript& old : page_->scripts().find(QLatin1String(kCssScriptName)))
        page_->scripts().remove(old);
    addCssScript();
    if (!css.isEmpty())
        page_->runJavaScript(cssInjectionScript(css), QWebEngineScript::ApplicationWorld);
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
    audio.setName(QLatin1String(kAudioScriptName));
    audio.setInjectionPoint(QWebEngineScript::DocumentCreation);
    audio.setWorldId(QWebEngineScript::MainWorld);
    audio.setRunsOnSubFrames(true);
    audio.setSourceCode(captureScript(consolePrefix_));
    page->scripts().insert(audio);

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
    // Its profile's interceptor keeps a page of the network from files.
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
    if (css_.isEmpty() || !page_)
        return;
    QWebEngineScript style;
    style.setName(QLatin1String(kCssScriptName));
    style.setInjectionPoint(QWebEngineScript::DocumentReady);
    style.setWorldId(QWebEngineScript::ApplicationWorld);
    style.setRunsOnSubFrames(false);
    style.setSourceCode(cssInjectionScript(QString::fromUtf8(css_)));
    page_->scripts().insert(style);
}

WebBrowserSource::Visit WebBrowserSource::here() const
{
    if (pageHost_ || hostDown_)
        return Visit{shown_, hostFolder_, pageHost_ && !pageHost_->url().isEmpty() ? pageHost_->url() : hostUrl_, hostCaller_};
    const bool offTheRecord = page_ && page_->profile()->isOffTheRecord();
    if (page_ && !page_->url().isEmpty())
        return Visit{page_->url(), nullptr, {}, {}, offTheRecord};
    return Visit{shown_, nullptr, {}, {}, offTheRecord};
}

void WebBrowserSource::load(const QUrl& address, const Caller& caller)
{
    if (!started_)
        return;
    Visit next{address, nullptr, {}, caller};
    const InputState* input = host_.store().inputByKey(id);
    const std::optional<std::string> named = input ? input->source.namedElsewhere : std::nullopt;
    next.offTheRecord = !isLocalPage(address) && named && QUrl(normaliseBrowserUrl(std::string_view(*named))) == address;
    if (isLocalPage(address)) {
        LocalPage page = openLocalPage(address.toString(), caller);
        if (!page.folder) {
            refuse(address, page.refusal);
            return;
        }
        next.folder = std::move(page.folder);
        next.hosted = page.url;
    }
    // Every page off the record has a profile, so an engine, of its own.
    const bool sameEngine = next.folder ? hostFolder_ && hostFolder_->sameFolder(*next.folder)
                                        : !pageHost_ && !hostDown_ && !refused_ && !next.offTheRecord &&
                                              !(page_ && page_->profile()->isOffTheRecord());
    const Visit now = here();
    if (!sameEngine && !now.address.isEmpty())
        backAcross_.push_back(now);
    forwardAcross_.clear();
    // Only the newest visits keep their folders held.
    std::size_t held = 0;
    for (auto it = backAcross_.rbegin(); it != backAcross_.rend(); ++it)
        if (it->folder && ++held > kFoldersKept)
            it->folder.reset();
    show(std::move(next));
}

void WebBrowserSource::show(Visit visit)
{
    shown_ = visit.address;
    refused_ = false;
    if (!visit.folder) {
        if (isLocalPage(visit.address)) {
            // A visit whose folder is no longer held: opened again as the
            // caller who first named it.
            LocalPage page = openLocalPage(visit.address.toString(), visit.caller);
            if (!page.folder) {
                refuse(visit.address, page.refusal);
                return;
            }
            visit.folder = std::move(page.folder);
            if (visit.hosted.isEmpty() || visit.hosted.host() != visit.folder->host())
                visit.hosted = page.url;
        } else {
            stopHost();
            // A page off the record gets a new profile, so a new page, of its own.
            ensureView(visit.offTheRecord ? offTheRecordProfile() : browserProfile());
            view_->load(visit.address);
            return;
        }
    }
    dropView();  // a page of the network ends when a file's takes its place
    if (!pageHost_ || !hostFolder_ || !hostFolder_->sameFolder(*visit.folder)) {
        stopHost();
        hostCaller_ = visit.caller;
        QString why;
        if (!startHost(visit.folder, &why)) {
            refuse(visit.address, why);
            return;
        }
    }
    hostUrl_ = visit.hosted;
    pageHost_->load(visit.hosted);
}

bool WebBrowserSource::startHost(std::shared_ptr<const LocalFolder> folder, QString* why)
{
    PageHost::Events events;
    events.loaded = [this](bool ok) { onLoadFinished(ok); };
    events.moved = [this] {
        if (pageHost_ && !pageHost_->url().isEmpty())
            hostUrl_ = pageHost_->url();
    };
    events.console = [this](QStringView message) { onAudioMessage(message); };
    events.answered = [this] {
        lastAlive_ = clock_.elapsed();
        answered_ = true;
    };
    events.ended = [this](PageHost::End end, const QString& why) { hostEnded(int(end), why); };
    hostFolder_ = folder;
    pageHost_ = PageHost::start(std::move(folder), std::move(events), why);
    if (!pageHost_) {
        hostFolder_.reset();
        return false;
    }
    hostDown_ = false;
    pageHost_->setCapturePrefix(consolePrefix_);
    pageHost_->addScript(QLatin1String(kAudioScriptName), captureScript(consolePrefix_), QWebEngineScript::DocumentCreation,
                     false, true);
    if (!css_.isEmpty())
        pageHost_->addScript(QLatin1String(kCssScriptName), cssInjectionScript(QString::fromUtf8(css_)),
                         QWebEngineScript::DocumentReady, true, false);
    pageHost_->resize(width_, height_);
    pageHost_->setInterval(frameIntervalMs());
    logInfo(QStringLiteral("Web Browser %1: page host %2 (%3) for %4")
                .arg(QString::fromStdString(id), QString::number(pageHost_->pid()), pageHost_->fence(), hostFolder_->path()));
    return true;
}

void WebBrowserSource::restartHost()
{
    std::shared_ptr<const LocalFolder> folder = hostFolder_;
    const QUrl url = hostUrl_;
    PageHost::retire(std::move(pageHost_));
    if (!folder)
        return;
    QString why;
    if (!startHost(folder, &why)) {
        refuse(shown_, why);
        return;
    }
    hostUrl_ = url;
    pageHost_->load(url);
}

void WebBrowserSource::stopHost()
{
    PageHost::retire(std::move(pageHost_));
    hostFolder_.reset();
    hostUrl_.clear();
    hostDown_ = false;
}

void WebBrowserSource::dropView()
{
    if (!view_)
        return;
    if (interact_ && view_->parent() == interact_)
        interact_->close();
    page_->disconnect(this);
    page_->consoleHandler = {};
    view_->deleteLater();  // its page, peer connections and sockets with it
    view_ = nullptr;
    page_ = nullptr;
}

void WebBrowserSource::refuse(const QUrl& address, const QString& why)
{
    const QString shown = address.toDisplayString(QUrl::RemoveUserInfo);
    logWarning(QStringLiteral("Web Browser %1: %2 is not shown: %3").arg(QString::fromStdString(id), shown, why));
    stopHost();
    dropView();
    refused_ = true;
    SourceInfo info;
    info.width = width_;
    info.height = height_;
    info.error = (why.startsWith(QLatin1String("Pages from files need")) ? why
                                                                          : QStringLiteral("Unable to load %1: %2").arg(shown, why))
                     .toStdString();
    report(info);
    QImage nothing(std::max(width_, 1), std::max(height_, 1), QImage::Format_ARGB32_Premultiplied);
    nothing.fill(Qt::transparent);
    deliverImage(nothing);
}

void WebBrowserSource::goBack() { step(Step::Back); }

void WebBrowserSource::goForward() { step(Step::Forward); }

void WebBrowserSource::step(Step way)
{
    if (!started_)
        return;
    const bool back = way == Step::Back;
    std::vector<Visit>& ahead = back ? backAcross_ : forwardAcross_;
    std::vector<Visit>& behind = back ? forwardAcross_ : backAcross_;
    if (pageHost_) {
        if (back ? pageHost_->canGoBack() : pageHost_->canGoForward()) {
            back ? pageHost_->back() : pageHost_->forward();
            return;
        }
    } else if (page_ && !refused_ && (back ? page_->history()->canGoBack() : page_->history()->canGoForward())) {
        back ? view_->back() : view_->forward();
        return;
    }
    if (ahead.empty())
        return;
    behind.push_back(here());
    Visit next = std::move(ahead.back());
    ahead.pop_back();
    show(std::move(next));
}

void WebBrowserSource::reload()
{
    if (pageHost_)
        pageHost_->reload();
    else if (hostDown_)
        restartHost();
    else if (view_ && !refused_)
        view_->reload();
}

void WebBrowserSource::runScript(const QString& script)
{
    if (pageHost_)
        pageHost_->runScript(script, false);
    else if (page_)
        page_->runJavaScript(script, QWebEngineScript::MainWorld);
}

void WebBrowserSource::fitView()
{
    if (pageHost_)
        pageHost_->resize(width_, height_);
    if (!view_ || interact_)
        return;
    const double ratio = std::max(1.0, view_->devicePixelRatioF());
    pixelRatio_ = ratio;
    view_->resize(static_cast<int>(std::lround(width_ / ratio)), static_cast<int>(std::lround(height_ / ratio)));
    page_->setZoomFactor(1.0 / ratio);
}

void WebBrowserSource::grabFrame()
{
    if (!started_ || refused_)
        return;
    if (pageHost_) {
        std::optional<QImage> picture = pageHost_->newPicture();
        if (!picture)
            return;
        hostedPicture_ = *picture;
        deliverImage(hostedPicture_);
        if (interactPicture_)
            interactPicture_->update();
        return;
    }
    if (hostDown_ || !view_ || view_->width() <= 0)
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
