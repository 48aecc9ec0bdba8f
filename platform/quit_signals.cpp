/*
 * Turns quit signals into one `onQuit` call from the Qt event loop: the handler only writes a byte
 * to a socket pair, and a notifier on the other end does the rest outside signal context.
 */
#include "platform/quit_signals.h"

#include <QObject>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kvn {

namespace {
const int kQuitSignals[] = {SIGINT, SIGTERM, SIGHUP};
int signalPipe[2] = {-1, -1};

extern "C" void onQuitSignal(int)
{
    const char byte = 1;
    // The interrupted code may be about to read errno, which write can change.
    const int saved = errno;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[0], &byte, 1);
    errno = saved;
}

void restoreDefaultActions()
{
    for (int sig : kQuitSignals)
        std::signal(sig, SIG_DFL);
}
}  // namespace

void installQuitSignals(QObject* context, std::function<void()> onQuit)
{
    if (signalPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    // A full buffer must not block the handler.
    fcntl(signalPipe[0], F_SETFL, O_NONBLOCK);
    auto* notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [notifier, onQuit = std::move(onQuit)] {
        char byte = 0;
        [[maybe_unused]] const ssize_t n = ::read(signalPipe[1], &byte, 1);
        notifier->setEnabled(false);
        // Done before onQuit, so a second signal ends the process even if onQuit hangs.
        restoreDefaultActions();
        onQuit();
    });
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // Installed last, once the handler has a socket to write to.
    for (int sig : kQuitSignals)
        sigaction(sig, &action, nullptr);
}

void ignoreBrokenPipes() { std::signal(SIGPIPE, SIG_IGN); }

}  // namespace kvn
