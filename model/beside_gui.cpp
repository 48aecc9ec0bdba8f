#include "model/beside_gui.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <sys/resource.h>
#include <unistd.h>

namespace kvn {

namespace {

// Two readers: a large file read by one leaves the other to the rest.
constexpr int kReaders = 2;
// Readers yield to the program's other threads: a large file parsed on a
// busy machine must not take the GUI or the render thread's turn. Not
// much further: ten steps below them, beside one busy program a core, a
// reader got a fourteenth of a core and a 12 MB List took minutes to open.
constexpr int kReaderNiceness = 4;

void yieldToOthers()
{
    thread_local bool lowered = false;
    if (lowered)
        return;
    lowered = true;
    const int tid = int(::gettid());
    errno = 0;
    const int now = ::getpriority(PRIO_PROCESS, id_t(tid));
    if (errno == 0)
        ::setpriority(PRIO_PROCESS, id_t(tid), std::min(now + kReaderNiceness, 19));
}

struct Hold {
    std::mutex mutex;
    std::condition_variable released;
    bool held = false;
};

// Never destroyed, like the pool: a reader may still wait on it as the
// program ends.
Hold& hold()
{
    static Hold* instance = new Hold;
    return *instance;
}

void waitWhileHeld()
{
    Hold& h = hold();
    std::unique_lock lock(h.mutex);
    h.released.wait(lock, [&h] { return !h.held; });
}

QThreadPool& readers()
{
    static QThreadPool* pool = [] {
        auto* made = new QThreadPool;
        made->setMaxThreadCount(kReaders);
        // Kept once started: a reader made for an open would be made on
        // the GUI thread, whose thread creation waits for every other
        // thread's changes to the address space.
        made->setExpiryTimeout(-1);
        made->setObjectName(QStringLiteral("readers"));
        return made;
    }();
    return *pool;
}

std::atomic<bool> stopping{false};

}  // namespace

void besideGui(std::function<GuiStep()> work)
{
    readers().start([work = std::move(work)] {
        yieldToOthers();
        waitWhileHeld();
        GuiStep step = work();
        if (step && !stopping && QCoreApplication::instance())
            QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(step), Qt::QueuedConnection);
    });
}

void onReader(std::function<void()> work)
{
    readers().start([work = std::move(work)] {
        yieldToOthers();
        waitWhileHeld();
        work();
    });
}

void waitForReaders()
{
    holdReaders(false);  // a test's hold never keeps the program from quitting
    readers().waitForDone();
}

void stopReaders(int ms)
{
    stopping = true;
    holdReaders(false);
    readers().waitForDone(ms);
}

bool readersStopping() { return stopping; }

void holdReaders(bool held)
{
    Hold& h = hold();
    {
        std::lock_guard lock(h.mutex);
        h.held = held;
    }
    h.released.notify_all();
}

}  // namespace kvn
