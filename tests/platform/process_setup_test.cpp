/*
 * Tries the process-wide pieces of start-up against the real system: an OpenGL probe, quitting on
 * a signal, and nice levels for the process and its threads. The signal test raises SIGTERM at
 * itself and then runs the Qt event loop to see the callback arrive. The priority tests read
 * levels back from the kernel thread by thread. Signal handling and nice levels belong to the
 * whole process, so what one test changes can reach the tests that run after it.
 */
#include "platform/gl_probe.h"
#include "platform/process_priority.h"
#include "platform/quit_signals.h"
#include "platform/thread_qos.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTimer>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace kvn {

TEST(GlProbe, FindsACoreContextOnTheXServer)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X display (make test runs under Xvfb)";
    EXPECT_TRUE(probeDesktopOpenGl());
}

TEST(QuitSignals, ASignalQuitsThroughTheEventLoopOnce)
{
    int quits = 0;
    QObject context;
    installQuitSignals(&context, [&] { ++quits; });
    std::raise(SIGTERM);
    EXPECT_EQ(quits, 0);  // not inside the signal handler
    // A fallback that ends the loop after two seconds, so a callback that never comes fails the
    // count below instead of hanging the run.
    QTimer::singleShot(2000, QCoreApplication::instance(), &QCoreApplication::quit);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (quits)
            QCoreApplication::quit();
    });
    // The callback here just counts and does not end the loop, so a poll every 10 ms does that
    // once the count has moved.
    poll.start(10);
    QCoreApplication::exec();
    EXPECT_EQ(quits, 1);
    struct sigaction current {};
    sigaction(SIGTERM, nullptr, &current);
    EXPECT_EQ(current.sa_handler, SIG_DFL);  // a second Ctrl+C ends a hanging shutdown
}

TEST(ProcessPriority, ClassesMoveEveryThreadByTheirDifference)
{
    // A higher nice value means a lower priority, so the values fall from Idle to High, with
    // Normal at zero in between.
    EXPECT_GT(processPriorityNice(ProcessPriority::Idle), processPriorityNice(ProcessPriority::BelowNormal));
    EXPECT_GT(processPriorityNice(ProcessPriority::BelowNormal), processPriorityNice(ProcessPriority::Normal));
    EXPECT_EQ(processPriorityNice(ProcessPriority::Normal), 0);
    EXPECT_GT(processPriorityNice(ProcessPriority::Normal), processPriorityNice(ProcessPriority::AboveNormal));
    EXPECT_GT(processPriorityNice(ProcessPriority::AboveNormal), processPriorityNice(ProcessPriority::High));
    // Lowering the class is always allowed; raising it back may be refused
    // without privilege, and is then a no-op rather than a drift.
    std::atomic<pid_t> workerId{0};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        // On Linux, who 0 means the calling thread, not the whole process. The level is set before
        // the id is published, so the main thread cannot read it too early.
        setpriority(PRIO_PROCESS, 0, 3);  // a thread with its own level keeps its distance
        workerId = static_cast<pid_t>(syscall(SYS_gettid));
        while (!done)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    while (!workerId)
        std::this_thread::yield();
    const int before = getpriority(PRIO_PROCESS, 0);
    const int shift = processPriorityNice(ProcessPriority::BelowNormal);
    setProcessPriority(ProcessPriority::BelowNormal);
    // Linux caps nice at 19: a start of 15 with a shift of 10 would give 19, not 25.
    EXPECT_EQ(getpriority(PRIO_PROCESS, 0), std::min(19, before + shift));
    // The class change is added to each thread's own level. A worker at 3 ends at 3 plus the
    // shift, not at the main thread's level.
    EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(workerId.load())), 3 + shift);
    // The worker is held until here because its level can be read only while the thread exists.
    done = true;
    worker.join();
    setProcessPriority(ProcessPriority::Normal);
    const int after = getpriority(PRIO_PROCESS, 0);
    EXPECT_TRUE(after == before || after == before + processPriorityNice(ProcessPriority::BelowNormal));
}

TEST(ProcessPriority, ThreadClassesStayWithinTheProcessClass)
{
    setProcessPriority(ProcessPriority::BelowNormal);
    setThreadQos(ThreadGui);  // above normal within a below-normal process
    // The thread's step is taken from the class level and not from zero: with a class at nice 10,
    // this thread would stand at 8.
    EXPECT_EQ(getpriority(PRIO_PROCESS, 0), processPriorityNice(ProcessPriority::BelowNormal) - 2);
    setProcessPriority(ProcessPriority::Normal);
}

}  // namespace kvn
