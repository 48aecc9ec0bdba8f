/*
 * Shows a web page as an input by driving a page host, a separate process that draws it. Settings
 * come in through apply, which leads to load, show and, where the present host may not draw the
 * page, startHost; tick then fetches pictures and delivers them. A host keeps the history of its
 * own pages, while two lists of visits here carry Back and Forward from one host to another. Three
 * states mean no picture is taken: refused (the address may not be shown), held (stopped until a
 * reload) and no host. Nearly everything does nothing until start has run.
 */
#include "sources/browser/web_browser_source.h"

#include "app/engine_host.h"
#include "app/log.h"
#include "model/input_source_fields.h"
#include "model/input_state.h"
#include "model/program_trust.h"
#include "model/store.h"
#include "sources/browser/browser_rules.h"
#include "sources/browser/local_folder.h"
#include "sources/browser/local_page_scheme.h"
#include "sources/browser/page_host.h"

#include <QDialog>
#include <QFile>
#include <QRandomGenerator>
#include <QTimer>
#include <QWebEngineScript>
#include <algorithm>
#include <cmath>

namespace kvn {

namespace {
const char* const kCssScriptName = "kvn-css";
const char* const kAudioScriptName = "kvn-audio";
// How many folders of pages from files the history across hosts keeps
// held; past them a page is opened again, judged as its caller.
constexpr std::size_t kFoldersKept = 16;
// How many pages the history across hosts keeps each way.
constexpr std::size_t kVisitsKept = 64;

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

// Holds plain pointers: start enters a source under its id and the destructor takes it out, so do
// not keep a pointer from here beyond the source's life.
std::map<std::string, WebBrowserSource*>& browserSources()
{
    static std::map<std::string, WebBrowserSource*> sources;
    return sources;
}

// The reference is resolved to the input's key first. Null means no such input, or one whose
// source has not started.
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
    // Another source may have started under the same id and replaced the entry, which must then
    // stay.
    if (it != browserSources().end() && it->second == this)
        browserSources().erase(it);
    delete watchdog_;
    if (interact_)
        interact_->close();
    pageHost_.reset();  // its host ends with its last page
}

// Rounded to whole milliseconds: 60 frames a second give 17, 30 give 33. Rates of 1 or less count
// as 1, so the interval is at most 1000 and a rate of 0 divides nothing.
int WebBrowserSource::frameIntervalMs() const
{
    const double rate = host_.frameRate();
    return static_cast<int>(std::lround(1000.0 / (rate > 1 ? rate : 1.0)));
}

void WebBrowserSource::start()
{
    if (started_)
        return;
    // Set before apply, since apply and load return at once on a source that has not started.
    started_ = true;
    browserSources()[id] = this;
    // Must be made before apply, which may start a host at once and hand it this prefix. Eight
    // random hex digits tell the capture script's console messages from the page's own.
    consolePrefix_ = QStringLiteral("kvn-audio-%1:").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));

    if (const InputState* input = host_.store().inputByKey(id))
        apply(*input);

    watchdog_ = new QTimer();
    connect(watchdog_, &QTimer::timeout, this, &WebBrowserSource::checkAlive);
    watchdog_->start(3000);
    lastAlive_ = clock_.elapsed();
}

// Size and style are taken over before the address, because a new address may start a host, which
// is set up from width_, height_ and css_.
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
    // Compared with the last address set, not with the page shown, so changing another setting
    // does not pull a page back from where its links led.
    if (url != url_) {
        url_ = url;
        load(QUrl(url_), host_.caller());
    }
}

void WebBrowserSource::applyCss()
{
    if (!pageHost_)
        return;
    const QString css = QString::fromUtf8(css_);
    // The script registered under this name is for pages yet to load, so the old one has to go
    // before the new one is added; the page already there is styled by the direct run below.
    pageHost_->removeScript(QLatin1String(kCssScriptName));
    addCssScript();
    if (!css.isEmpty())
        pageHost_->runScript(cssInjectionScript(css), true);
}

void WebBrowserSource::addCssScript()
{
    if (css_.isEmpty() || !pageHost_)
        return;
    pageHost_->addScript(QLatin1String(kCssScriptName), cssInjectionScript(QString::fromUtf8(css_)),
                         QWebEngineScript::DocumentReady, true, false);
}

// The present page as a history entry. After a refusal the address is empty, which tells load not
// to record it. For pages from files the address stays the one that was asked for, and `hosted`
// remembers how far the page has moved since.
WebBrowserSource::Visit WebBrowserSource::here() const
{
    if (!pageHost_ && !hostDown_)
        return Visit{refused_ ? QUrl() : shown_};
    const QUrl hosted = pageHost_ && !pageHost_->url().isEmpty() ? pageHost_->url() : hostUrl_;
    // A page of the network's own address is where it went.
    const QUrl address = hostFolder_ ? shown_ : hosted;
    return Visit{address, hostFolder_, hosted, hostCaller_, hostOffTheRecord_};
}

// Whether the present host may draw the visit too. A host that is down still counts, as its folder
// and mode are kept for a restart.
bool WebBrowserSource::drawnHere(const Visit& visit) const
{
    if (!pageHost_ && !hostDown_)
        return false;
    if (visit.folder)
        return hostFolder_ && hostFolder_->samePages(*visit.folder) && hostOffTheRecord_ == visit.offTheRecord;
    // Every page off the record has a profile, so a page, of its own.
    return !hostFolder_ && !hostOffTheRecord_ && !visit.offTheRecord;
}

void WebBrowserSource::load(const QUrl& address, const Caller& caller)
{
    if (!started_)
        return;
    Visit next{address, nullptr, address, caller};
    const InputState* input = host_.store().inputByKey(id);
    const std::optional<std::string> named = input ? input->source.namedElsewhere : std::nullopt;
    // Off the record applies just to the address that was named elsewhere, not to others loaded
    // later in the same input.
    next.offTheRecord = named && QUrl(normaliseBrowserUrl(std::string_view(*named))) == address;
    QString refusal;
    if (isLocalPage(address)) {
        LocalPage page = openLocalPage(address.toString(), caller);
        if (page.folder) {
            next.folder = std::move(page.folder);
            next.hosted = page.url;
        } else {
            refusal = page.refusal;
        }
    }
    // The page shown so far stays behind, refused or not, for Back to bring again.
    const Visit now = here();
    // A page the same host draws next is left to that host's own history; recording it here as
    // well would make Back visit it twice.
    if ((!refusal.isEmpty() || !drawnHere(next)) && !now.address.isEmpty())
        backAcross_.push_back(now);
    forwardAcross_.clear();
    while (backAcross_.size() > kVisitsKept)
        backAcross_.pop_front();
    // Only the newest visits keep their folders held.
    std::size_t held = 0;
    // Counted from the newest, and visits without a folder do not count: of 20 that hold one, the
    // oldest 4 let go of it, and show opens those again when they are reached.
    for (auto it = backAcross_.rbegin(); it != backAcross_.rend(); ++it)
        if (it->folder && ++held > kFoldersKept)
            it->folder.reset();
    if (!refusal.isEmpty()) {
        // refuse does not set this itself, and step needs it to record the refused address.
        shown_ = address;
        refuse(address, refusal);
        return;
    }
    show(std::move(next));
}

void WebBrowserSource::show(Visit visit)
{
    shown_ = visit.address;
    const bool wasRefused = std::exchange(refused_, false);
    held_ = false;
    if (!visit.folder && isLocalPage(visit.address)) {
        // A visit whose folder is no longer held: opened again as the
        // caller who first named it.
        LocalPage page = openLocalPage(visit.address.toString(), visit.caller);
        if (!page.folder) {
            refuse(visit.address, page.refusal);
            return;
        }
        // The place reached inside the folder is kept if it still belongs to the host name of the
        // newly opened folder; otherwise the visit starts at the page first named.
        visit.folder = std::move(page.folder);
        if (visit.hosted.isEmpty() || visit.hosted.host() != visit.folder->host())
            visit.hosted = page.url;
    }
    if (!pageHost_ || !drawnHere(visit)) {
        // Comes before the assignments below, since it clears the folder and the mode that
        // startHost reads.
        stopHost();
        hostCaller_ = visit.caller;
        hostFolder_ = visit.folder;
        hostOffTheRecord_ = visit.offTheRecord;
        QString why;
        if (!startHost(&why)) {
            refuse(visit.address, why);
            return;
        }
    }
    hostUrl_ = visit.hosted;
    pageHost_->load(visit.hosted);
    // The page taken now is no longer refused, whether or not it loads.
    if (wasRefused) {
        SourceInfo info;
        info.clearError = true;
        report(info);
    }
}

// Reads hostFolder_ and hostOffTheRecord_, so callers set them first, and loads nothing itself:
// scripts, size and interval are in place before the caller gives the first address. On failure
// `why` has the reason and the folder is let go.
bool WebBrowserSource::startHost(QString* why)
{
    PageHost::Events events;
    events.loaded = [this](bool ok) { onLoadFinished(ok); };
    // Follows the page as it moves, so that a restart after the host has ended returns to the last
    // address and not the first.
    events.moved = [this] {
        if (pageHost_ && !pageHost_->url().isEmpty())
            hostUrl_ = pageHost_->url();
    };
    events.console = [this](QStringView message) { onAudioMessage(message); };
    events.answered = [this] {
        lastAlive_ = clock_.elapsed();
        answered_ = true;
        killedSilent_ = false;
    };
    events.ended = [this](PageHost::End end, const QString& why) { hostEnded(int(end), why); };
    pageHost_ = PageHost::start(PageHost::Source{hostFolder_, hostOffTheRecord_}, std::move(events), why);
    if (!pageHost_) {
        hostFolder_.reset();
        return false;
    }
    hostDown_ = false;
    pageHost_->setCapturePrefix(consolePrefix_);
    // The script gets the same prefix as the host was just told to look for, or its messages would
    // not be recognised. It is added at document creation to run before the page's own scripts.
    pageHost_->addScript(QLatin1String(kAudioScriptName), captureScript(consolePrefix_), QWebEngineScript::DocumentCreation,
                         false, true);
    addCssScript();
    pageHost_->resize(width_, height_);
    hostIntervalMs_ = frameIntervalMs();
    pageHost_->setInterval(hostIntervalMs_);
    const QString what = hostFolder_         ? hostFolder_->path()
                         : hostOffTheRecord_ ? QStringLiteral("a page of the network off the record")
                                             : QStringLiteral("pages of the network");
    logInfo(QStringLiteral("Web Browser %1: page host %2 (%3) for %4")
                .arg(QString::fromStdString(id), QString::number(pageHost_->pid()), pageHost_->fence(), what));
    return true;
}

// Keeps the folder, caller and mode, unlike stopHost, so the new host draws under the same
// conditions. With neither a folder nor an address there is nothing to bring back.
void WebBrowserSource::restartHost()
{
    const QUrl url = hostUrl_;
    PageHost::retire(std::move(pageHost_));
    if (!hostFolder_ && url.isEmpty())
        return;
    QString why;
    if (!startHost(&why)) {
        refuse(shown_, why);
        return;
    }
    held_ = false;
    hostUrl_ = url;
    // The input shows what it showed until the page is back.
    pageHost_->holdPicturesUntilLoaded();
    pageHost_->load(url);
}

// Forgets all that belongs to the host, after which here and drawnHere no longer count its page as
// present.
void WebBrowserSource::stopHost()
{
    PageHost::retire(std::move(pageHost_));
    hostFolder_.reset();
    hostOffTheRecord_ = false;
    hostUrl_.clear();
    hostDown_ = false;
    lastPicture_.reset();
}

// The address is shown without user name and password, as it goes into the log and the input's
// error. A reason starting with "Pages from" stands as it is; others get the address put before
// them.
void WebBrowserSource::refuse(const QUrl& address, const QString& why)
{
    const QString shown = address.toDisplayString(QUrl::RemoveUserInfo);
    logWarning(QStringLiteral("Web Browser %1: %2 is not shown: %3").arg(QString::fromStdString(id), shown, why));
    stopHost();
    refused_ = true;
    SourceInfo info;
    info.width = width_;
    info.height = height_;
    info.error = (why.startsWith(QLatin1String("Pages from")) ? why
                                                              : QStringLiteral("Unable to load %1: %2").arg(shown, why))
                     .toStdString();
    report(info);
    deliver(nullptr);
}

// Differs from refuse in keeping the address, folder and mode, so that reload can start the same
// page again. With the host gone, Back and Forward use the history kept here.
void WebBrowserSource::hold(const QString& why)
{
    logWarning(QStringLiteral("Web Browser %1 %2 - held: %3").arg(QString::fromStdString(id), url_, why));
    PageHost::retire(std::move(pageHost_));
    hostDown_ = true;
    held_ = true;
    lastPicture_.reset();
    SourceInfo info;
    info.width = width_;
    info.height = height_;
    info.error = QStringLiteral("The page is held: %1 - BrowserReload starts it again").arg(why).toStdString();
    report(info);
    deliver(nullptr);
}

void WebBrowserSource::goBack() { step(Step::Back); }

void WebBrowserSource::goForward() { step(Step::Forward); }

// The host's own history is used up first. After page A in one host and B in another, Back moves B
// to the forward list and shows A; Forward then takes B from there.
void WebBrowserSource::step(Step way)
{
    if (!started_)
        return;
    const bool back = way == Step::Back;
    std::deque<Visit>& ahead = back ? backAcross_ : forwardAcross_;
    std::deque<Visit>& behind = back ? forwardAcross_ : backAcross_;
    if (pageHost_ && !held_ && (back ? pageHost_->canGoBack() : pageHost_->canGoForward())) {
        back ? pageHost_->back() : pageHost_->forward();
        return;
    }
    if (ahead.empty())
        return;
    Visit now = here();
    // here gives no address for a refused page, so the entry is built from the one asked for. It
    // holds no folder, so a page from files is opened and judged anew when it is reached again.
    if (refused_ || (held_ && now.address.isEmpty()))
        now = Visit{shown_, nullptr, shown_, host_.caller()};
    behind.push_back(std::move(now));
    Visit next = std::move(ahead.back());
    ahead.pop_back();
    show(std::move(next));
}

void WebBrowserSource::reload()
{
    // A host that is held or down cannot reload, so a new one is started at the last address.
    // After a refusal there is neither, and nothing happens.
    if (held_ || hostDown_)
        restartHost();
    else if (pageHost_)
        pageHost_->reload();
}

void WebBrowserSource::runScript(const QString& script)
{
    if (pageHost_)
        pageHost_->runScript(script, false);
}

void WebBrowserSource::fitView()
{
    if (pageHost_)
        pageHost_->resize(width_, height_);
}

void WebBrowserSource::tick(double, const InputState&)
{
    // The program's frame rate can change while it runs; the host is told when the rounded
    // interval differs, not at each tick.
    if (pageHost_ && frameIntervalMs() != hostIntervalMs_) {
        hostIntervalMs_ = frameIntervalMs();
        pageHost_->setInterval(hostIntervalMs_);
    }
    grabFrame();
}

void WebBrowserSource::grabFrame()
{
    if (!started_ || refused_ || held_ || !pageHost_)
        return;
    pageHost_->pickUpPicture([self = QPointer<WebBrowserSource>(this),
                              from = pageHost_.get()](std::shared_ptr<VideoFrame> picture) {
        // By the time the picture comes, the source may be gone, or its host replaced, held or
        // refused; a late picture would then cover the newer state. `from` is compared and never
        // followed, as its host may no longer exist.
        if (!self || self->pageHost_.get() != from || self->held_ || self->refused_)
            return;
        self->lastPicture_ = picture;
        self->deliver(std::move(picture));
        if (self->interactPicture_)
            self->interactPicture_->update();
    });
}

}  // namespace kvn
