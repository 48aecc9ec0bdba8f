#include "app/opengl_setup.h"

#include "platform/gl_probe.h"

#include <QCoreApplication>
#include <QSurfaceFormat>

namespace kvn {

namespace {
bool hasDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}
}  // namespace

bool wantSoftwareOpenGl(const QByteArray& qtOpenGl, const std::function<bool()>& probe)
{
    return qtOpenGl.isEmpty() && !probe();
}

void prepareOpenGl()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !hasDisplay())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (wantSoftwareOpenGl(qgetenv("QT_OPENGL"), probeDesktopOpenGl)) {
        QCoreApplication::setAttribute(Qt::AA_UseSoftwareOpenGL);
        // The attribute only acts on Windows; Mesa's switch is this one.
        qputenv("LIBGL_ALWAYS_SOFTWARE", "1");
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setSwapInterval(0);
    format.setDepthBufferSize(0);
    QSurfaceFormat::setDefaultFormat(format);
}

int swapIntervalFor(const std::string& displayMethod)
{
    return displayMethod == "Smooth" ? 1 : 0;
}

void applySwapInterval(const std::string& displayMethod)
{
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    // Qt warns about every change once the shared context exists: change
    // nothing that is already so.
    if (format.swapInterval() == swapIntervalFor(displayMethod))
        return;
    format.setSwapInterval(swapIntervalFor(displayMethod));
    QSurfaceFormat::setDefaultFormat(format);
}

}  // namespace kvn
