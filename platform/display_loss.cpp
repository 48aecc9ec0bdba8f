#include "platform/display_loss.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <unistd.h>

// Xlib's one function used here, declared as <X11/Xlib.h> does: that header's
// macros (Bool, None, Status) would leak into the unity build's other files.
extern "C" {
struct _XDisplay;
using XIOErrorHandler = int (*)(_XDisplay*);
XIOErrorHandler XSetIOErrorHandler(XIOErrorHandler handler);
}

namespace kvn {

namespace {

struct Guard {
    QtMessageHandler previousHandler = nullptr;
    QPointer<QObject> context;
    std::function<void(const char*)> onAbruptEnd;
    std::atomic<bool> orderly{false};
    std::atomic<bool> posted{false};
    std::atomic<bool> ending{false};
};

Guard& guard()
{
    static Guard* made = new Guard;  // never destroyed: exit handlers use it
    return *made;
}

bool onGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

[[noreturn]] void endNow(const char* reason)
{
    Guard& g = guard();
    if (!g.ending.exchange(true) && g.onAbruptEnd)
        g.onAbruptEnd(reason);
    std::fprintf(stderr, "Kavren: %s: ending\n", reason);
    std::fflush(nullptr);
    _exit(1);
}

// Any thread: the GUI thread ends the process; another hands it over and waits.
[[noreturn]] void abruptEnd(const char* reason)
{
    Guard& g = guard();
    if (onGuiThread())
        endNow(reason);
    if (!g.posted.exchange(true) && g.context)
        QMetaObject::invokeMethod(g.context, [reason] { endNow(reason); }, Qt::QueuedConnection);
    std::this_thread::sleep_for(std::chrono::seconds(10));
    std::fprintf(stderr, "Kavren: %s: the main thread did not answer, ending without saving\n", reason);
    std::fflush(nullptr);
    _exit(1);
}

// Xlib's handler must not return (Xlib would exit).
int onXlibIoError(_XDisplay*) { abruptEnd("The X display connection was lost"); }

// Qt's xcb layer says so just before it calls exit(1): the end starts
// here, before any exit handler has run.
void onMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (const QtMessageHandler previous = guard().previousHandler)
        previous(type, context, text);
    if (type == QtWarningMsg && text.startsWith(QLatin1String("The X11 connection broke")))
        abruptEnd("The X display connection was lost");
}

// Any other exit() outside the program's own end.
void onExit(int, void*)
{
    if (guard().orderly.load())
        return;
    abruptEnd("The program was ended outside its shutdown (the X display connection is gone?)");
}

}  // namespace

void installDisplayLossGuard(QObject* guiContext, std::function<void(const char*)> onAbruptEnd)
{
    Guard& g = guard();
    g.context = guiContext;
    g.onAbruptEnd = std::move(onAbruptEnd);
    XSetIOErrorHandler(onXlibIoError);
    g.previousHandler = qInstallMessageHandler(onMessage);
    on_exit(onExit, nullptr);
}

void markOrderlyEnd() { guard().orderly.store(true); }

}  // namespace kvn
