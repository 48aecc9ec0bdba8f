#include "sources/browser/browser_profiles.h"

#include "app/log.h"
#include "model/folders.h"
#include "render/gpu.h"
#include "sources/browser/page_requests.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <unistd.h>

namespace kvn {

namespace {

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

// Once, before the engine starts with the first profile.
void prepareEngine()
{
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    allowRunningAsRoot();
    drawPagesWithoutGlOnSoftwareGl();
    quietEngineReport();
}

std::function<std::vector<int>()>& ownServerPorts()
{
    static std::function<std::vector<int>()> ports;
    return ports;
}

void addUserAgent(QWebEngineProfile* profile)
{
    profile->setHttpUserAgent(profile->httpUserAgent() + QStringLiteral(" Kavren/1.0 vMix/29"));
}

QWebEngineProfile* makeProfile(const QString& name, const QString& folder)
{
    prepareEngine();
    auto* profile = new QWebEngineProfile(name, QCoreApplication::instance());
    profile->setPersistentStoragePath(folder);
    profile->setCachePath(folder + QStringLiteral("/cache"));
    addUserAgent(profile);
    return profile;
}

void interceptRemotePages(QWebEngineProfile* profile)
{
    profile->setUrlRequestInterceptor(new RemotePagesInterceptor(
        [] { return ownServerPorts() ? ownServerPorts()() : std::vector<int>(); }, profile));
}

}  // namespace

void setOwnServerPortsSource(std::function<std::vector<int>()> ports) { ownServerPorts() = std::move(ports); }

QWebEngineProfile* browserProfile()
{
    static QPointer<QWebEngineProfile> profile;
    if (!profile) {
        profile = makeProfile(QStringLiteral("Kavren"), dataFolder() + QStringLiteral("/browser"));
        interceptRemotePages(profile);
    }
    return profile;
}

QWebEngineProfile* offTheRecordProfile()
{
    prepareEngine();
    // No storage name: cookies, storage and cache live in memory, and go with it.
    auto* profile = new QWebEngineProfile(QCoreApplication::instance());
    profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    addUserAgent(profile);
    interceptRemotePages(profile);
    return profile;
}

void endsWithPage(QWebEngineProfile* profile, QObject* page)
{
    if (profile && profile->isOffTheRecord())
        QObject::connect(page, &QObject::destroyed, profile, &QObject::deleteLater);
}

}  // namespace kvn
