// Keeping an unattended page alive: load reports, a render process or a
// page host that ended, a page that stopped answering, and reloads after a
// back-off that grows with the recoveries of the last minute. A host held
// for breaking the wire or going past its share is not started again but
// by the operator.
#include "app/engine_host.h"
#include "app/log.h"
#include "sources/browser/browser_rules.h"
#include "sources/browser/page_host.h"
#include "sources/browser/page_budget.h"
#include "sources/browser/web_browser_source.h"

#include <QTimer>

namespace kvn {

namespace {
// What the input says of a page ended for its memory budget.
QByteArray budgetPassed()
{
    return QStringLiteral("The page used more than %1 GiB and was restarted")
        .arg(double(kPageProcessRestartBytes) / double(std::int64_t(1) << 30), 0, 'g', 3)
        .toUtf8();
}

// A page that answered once (or finished loading) and then fell silent this
// long is hung. Until then the page is starting (its host, the first load),
// which a loaded machine may take much longer over.
constexpr std::int64_t kSilentLimitMs = 15000;
constexpr std::int64_t kStartLimitMs = 60000;
}  // namespace

void WebBrowserSource::sendLoadReport(bool ok)
{
    SourceInfo info;
    info.width = width_;
    info.height = height_;
    info.fps = host_.frameRate();
    info.hasAudio = true;
    if (ok)
        info.clearError = true;
    else
        info.error = ("Unable to load " + url_).toStdString();
    report(info);
}

void WebBrowserSource::onLoadFinished(bool ok)
{
    // A finished load is the page's first answer: its process is up and its
    // scripts have run, so from here on silence counts as a hang.
    if (ok && !answered_) {
        answered_ = true;
        lastAlive_ = clock_.elapsed();
    }
    sendLoadReport(ok);
}

void WebBrowserSource::hostEnded(int end, const QString& why)
{
    switch (PageHost::End(end)) {
    case PageHost::End::Renderer:
        // One arg() for all: an address holds "%2F" and the like, which a later arg() would fill.
        logWarning(QStringLiteral("Web Browser %1 %2 - %3 - reloading").arg(QString::fromStdString(id), url_, why));
        // What the crashed page draws meanwhile is not shown: the input keeps its picture.
        if (pageHost_)
            pageHost_->holdPicturesUntilLoaded();
        recoverPage("The page crashed");
        return;
    case PageHost::End::Budget:
        logWarning(QStringLiteral("Web Browser %1 %2 - %3 - reloading").arg(QString::fromStdString(id), url_, why));
        recoverPage(budgetPassed());
        return;
    case PageHost::End::Host:
        logWarning(QStringLiteral("Web Browser %1 %2 - %3 - reloading").arg(QString::fromStdString(id), url_, why));
        hostDown_ = true;
        recoverPage("The page crashed");
        return;
    case PageHost::End::Held:
        hold(why);
        return;
    case PageHost::End::Confinement: {
        // Refused its namespaces, a host of a folder may still be held by
        // the socket filter; else the page is not shown.
        const Visit now = here();
        refuse(shown_, why);
        if (why.contains(QLatin1String("making its namespaces")) && now.folder) {
            QPointer<WebBrowserSource> self(this);
            QTimer::singleShot(0, this, [self, now] {
                if (self && self->refused_ && self->shown_ == now.address)
                    self->show(now);
            });
        }
        return;
    }
    }
}

void WebBrowserSource::checkAlive()
{
    if (!started_ || reloadPending_ || refused_ || held_ || !pageHost_)
        return;
    const std::int64_t now = clock_.elapsed();
    const std::int64_t limit = answered_ ? kSilentLimitMs : kStartLimitMs;
    if (now - lastAlive_ <= limit) {
        pageHost_->ping();
        return;
    }
    logWarning(QStringLiteral("Web Browser %1 %2 - page not responding for %3 s, restarting its process %4")
                   .arg(QString::fromStdString(id), url_, QString::number(limit / 1000),
                        QString::number(pageHost_->rendererPid())));
    lastAlive_ = now;
    answered_ = false;
    if (!killedSilent_) {
        // Its render process: its end comes back as the crash it is.
        killedSilent_ = true;
        pageHost_->killRenderer();
        return;
    }
    // Silent again after that: the page's host is asked anew for it.
    killedSilent_ = false;
    hostDown_ = true;
    recoverPage("The page stopped responding");
}

void WebBrowserSource::recoverPage(const QByteArray& cause)
{
    if (!started_ || reloadPending_ || held_)
        return;
    const int recent = noteRecovery(crashTimes_, clock_.elapsed());
    reloadPending_ = true;
    SourceInfo info;
    info.width = width_;
    info.height = height_;
    info.error = (cause + " - reloading").toStdString();
    report(info);
    QTimer::singleShot(recoveryDelayMs(recent), this, [this] {
        reloadPending_ = false;
        lastAlive_ = clock_.elapsed();
        answered_ = false;
        if (refused_ || held_)
            return;
        if (hostDown_ || !pageHost_) {
            restartHost();
            return;
        }
        // The engine's own error or crash pages are left for the page's address.
        const QUrl current = pageHost_->url();
        if (current.isEmpty() || current.scheme() == QLatin1String("chrome"))
            pageHost_->load(hostUrl_);
        else
            pageHost_->reload();
    });
}

}  // namespace kvn
