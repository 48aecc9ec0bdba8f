// The worker of a custom input against a stand-in host (data/fake_host.py,
// which misbehaves as KVN_FAKE_HOST says) under the real /usr/bin/python3,
// with short waits and a clock the test moves: what reaches the Status,
// the log and the placeholder, and when a new child starts.
#include "sources/custom/custom_hub.h"
#include "sources/custom/custom_shared.h"
#include "sources/custom/custom_worker.h"
#include "sources/custom/worker_reaper.h"
#include "support/test_env.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>
#include <mutex>
#include <nlohmann/json.hpp>

namespace kvn::custom {
namespace {

const QString kPython = QStringLiteral("/usr/bin/python3");

class WorkerRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = test::freshFolder(QStringLiteral("custom-worker"));
        script = folder + "/script.py";
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("# read by the stand-in host only\n");
        f.close();
        key = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : key)
            if (c == '/')
                c = '-';
        Hub::instance().forget(key);
        placeholders.clear();
        received.clear();
        lastFrame.reset();
        frames = 0;
        shared = std::make_shared<Shared>();
        shared->width = 32;
        shared->height = 16;
        shared->scriptPath = script;
        shared->python = kPython;
        shared->videoFeeds.emplace_back().name = "cam";
        hooks.hostScript = QStringLiteral(KVN_TEST_DATA "/fake_host.py");
        hooks.now = [this] { return clock.load(); };
        hooks.placeholder = [this](const QString& text) {
            std::lock_guard lock(mutex);
            placeholders << text;
        };
        hooks.deliver = [this](FramePtr frame) {
            std::lock_guard lock(mutex);
            lastFrame = std::move(frame);
            ++frames;
        };
        hooks.received = [this](const Json& message) {
            std::lock_guard lock(mutex);
            received.push_back(message.value("t", ""));
        };
        times.startMs = 3000;
        times.greetingMs = 1500;
        times.loadMs = 1500;
        times.configMs = 1500;
        times.frameMs = 1500;
        times.idleWaitMs = 10;
    }
    void TearDown() override
    {
        worker.reset();
        joinRetiredWorkers();
        qunsetenv("KVN_FAKE_HOST");
        qunsetenv("KVN_FAKE_HANG_ONCE");
        Hub::instance().forget(key);
    }

    void run(const char* mode)
    {
        qputenv("KVN_FAKE_HOST", mode);
        worker = std::make_unique<Worker>(key, shared, hooks, times);
        worker->start();
    }
    // What the GUI thread does every engine frame: a frame is due, and the
    // settings are taken as applied after a load. The worker's clock moves
    // 10 ms a tick.
    void tick()
    {
        clock = clock + 0.01;
        {
            std::lock_guard lock(shared->mutex);
            shared->frameDue = true;
            shared->loadsAcknowledged = shared->loadsDone;
        }
        shared->wake.notify_all();
    }
    // Ticks every 10 ms until `done` holds; false after `ms`.
    template <class Condition>
    bool until(Condition done, int ms = 8000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done()) {
            if (timer.elapsed() > ms)
                return false;
            tick();
            QThread::msleep(10);
        }
        return true;
    }
    int count(const std::string& kind)
    {
        std::lock_guard lock(mutex);
        return int(std::count(received.begin(), received.end(), kind));
    }
    bool placeholderShown(const QString& text)
    {
        std::lock_guard lock(mutex);
        return placeholders.contains(text);
    }
    Status status() { return Hub::instance().status(key); }
    QString logText() { return Hub::instance().log(key).join('\n'); }

    QString folder;
    QString script;
    std::string key;
    std::shared_ptr<Shared> shared;
    WorkerHooks hooks;
    WorkerTimes times;
    std::atomic<double> clock{100.0};
    std::unique_ptr<Worker> worker;
    std::mutex mutex;
    QStringList placeholders;
    std::vector<std::string> received;
    FramePtr lastFrame;
    int frames = 0;
};

// Garbage lines, answers of other kinds and a flood of standard error
// without a line feed change nothing of the exchange.
TEST_F(WorkerRun, PlaysTheProtocolThroughNoise)
{
    for (const char* mode : {"", "garbage", "stderr"}) {
        SCOPED_TRACE(mode);
        TearDown();
        SetUp();
        run(mode);
        ASSERT_TRUE(until([&] { return count("done") >= 3; })) << logText().toStdString();
        const Status s = status();
        EXPECT_EQ(s.state, "running");
        EXPECT_EQ(s.python, "3.0.fake, numpy 0.fake");
        ASSERT_EQ(s.ports.size(), 1u);  // the nameless port and the non-object are dropped
        EXPECT_EQ(s.ports[0].name, "cam");
        EXPECT_EQ(s.ports[0].kind, "video");
        EXPECT_EQ(s.ports[0].label, "cam");
        ASSERT_EQ(s.controls.size(), 1u);
        EXPECT_EQ(s.controls[0].name, "level");
        EXPECT_EQ(s.width, 32);
        EXPECT_EQ(count("hello"), 1);
        EXPECT_TRUE(logText().contains("Python 3.0.fake (/usr/bin/python3)"));
        EXPECT_TRUE(logText().contains("Loaded " + script));
        std::lock_guard lock(mutex);
        ASSERT_TRUE(lastFrame);
        EXPECT_EQ(lastFrame->width, 32);
        EXPECT_EQ(lastFrame->format, Rgba);
        const std::uint8_t* p = lastFrame->planes[0] + 15 * lastFrame->strides[0] + 31 * 4;
        EXPECT_EQ(std::vector<int>(p, p + 4), (std::vector<int>{10, 20, 30, 255}));
        if (std::string(mode) == "stderr") {
            qsizetype flood = 0;  // logged in pieces, none lost
            for (const QString& line : Hub::instance().log(key))
                if (!line.isEmpty() && line.count('x') == line.size())
                    flood += line.size();
            EXPECT_EQ(flood, 100000);
        }
    }
}

TEST_F(WorkerRun, ReportsEachFailureInStatusLogAndPlaceholder)
{
    struct Case {
        const char* mode;
        QString text;
    };
    const Case cases[] = {
        {"silent", "Python (/usr/bin/python3) did not start the Kavren host."},
        {"fatal", "numpy is missing\nInput Settings > Custom > Set up Python... installs numpy into Kavren's own "
                  "Python environment."},
        {"never_ready", "The script did not finish loading (60 s): " + script},
        {"huge", "Python stopped."},
        {"hang", "The script did not answer for 8 seconds; restarting it."},
        {"exit", "Python stopped while the script ran (see the log)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        TearDown();
        SetUp();
        if (std::string(c.mode) == "huge") {
            // 64 MB through a pipe takes a while: on a loaded machine past the
            // "did not start" notice, which is not the failure this case shows.
            times.loadMs = 30000;
            times.loadNoticeMs = times.loadMs;
        }
        run(c.mode);
        ASSERT_TRUE(until([&] { return status().state == "error"; }, 30000)) << logText().toStdString();
        EXPECT_EQ(QString::fromStdString(status().error), c.text);
        EXPECT_TRUE(logText().contains(c.text)) << logText().toStdString();
        EXPECT_TRUE(placeholderShown(c.text));
        if (std::string(c.mode) == "exit") {
            EXPECT_TRUE(logText().contains("leaving now"));  // the child's last words come first
        }
    }
}

// The next child starts 3 s after a failure (4 s after "fatal") on the
// worker's clock, and a restarted hang keeps its notice until a clean frame.
TEST_F(WorkerRun, AScriptStillLoadingSaysSoAndRunsOnceReady)
{
    times.loadNoticeMs = 300;
    times.loadMs = 10000;
    run("slow_ready");
    const QString notice = "The script did not start within 0.3 seconds: " + script;
    ASSERT_TRUE(until([&] { return status().state == "error"; })) << logText().toStdString();
    EXPECT_EQ(QString::fromStdString(status().error), notice);
    EXPECT_TRUE(placeholderShown(notice));
    EXPECT_TRUE(logText().contains(notice));
    ASSERT_TRUE(until([&] { return status().state == "running"; })) << logText().toStdString();
    EXPECT_TRUE(status().error.empty());
}

TEST_F(WorkerRun, EverythingTheScriptStartedEndsWithIt)
{
    const QString pids = folder + "/pids.txt";
    qputenv("KVN_FAKE_PIDS", pids.toLocal8Bit());
    run("forks");
    ASSERT_TRUE(until([&] { return QFileInfo(pids).size() > 0 && status().state == "running"; }))
        << logText().toStdString();
    QFile file(pids);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> started = file.readAll().split(' ');
    ASSERT_EQ(started.size(), 7) << "five children, one more and its grandchild of another session";
    const auto alive = [](const QByteArray& pid) {
        QFile status("/proc/" + pid + "/stat");
        return status.open(QIODevice::ReadOnly) && !status.readAll().contains(") Z ");
    };
    for (const QByteArray& pid : started)
        EXPECT_TRUE(alive(pid)) << pid.toStdString();
    worker.reset();  // as RemoveInput retires it: the child and what it started
    qunsetenv("KVN_FAKE_PIDS");
    for (const QByteArray& pid : started) {
        QElapsedTimer waited;
        waited.start();
        while (alive(pid) && waited.elapsed() < 3000)
            QThread::msleep(10);
        EXPECT_FALSE(alive(pid)) << pid.toStdString() << " outlived its input";
    }
}

TEST_F(WorkerRun, RestartsAfterTheDelayOnItsClock)
{
    run("fatal");
    ASSERT_TRUE(until([&] { return count("fatal") == 1; }));
    QThread::msleep(300);
    clock = clock + 3.5;
    QThread::msleep(300);
    EXPECT_EQ(count("fatal"), 1);
    clock = clock + 1.0;
    EXPECT_TRUE(until([&] { return count("fatal") == 2; }));

    TearDown();
    SetUp();
    qputenv("KVN_FAKE_HANG_ONCE", (folder + "/hung").toUtf8());
    std::vector<std::string> errors;  // every announced error, in order
    const QMetaObject::Connection seen = QObject::connect(
        &Hub::instance(), &Hub::changed, &Hub::instance(),
        [&](const QString& k) {
            if (k.toStdString() != key)
                return;
            std::lock_guard lock(mutex);
            const std::string error = Hub::instance().status(key).error;
            if (errors.empty() || errors.back() != error)
                errors.push_back(error);
        },
        Qt::DirectConnection);
    run("hang");
    ASSERT_TRUE(until([&] { return status().state == "error"; }));
    clock = clock + 3.1;
    ASSERT_TRUE(until([&] { return count("ready") == 2 && status().state == "running"; }))
        << logText().toStdString() << " / " << status().error;
    QObject::disconnect(seen);
    std::lock_guard lock(mutex);
    const std::vector<std::string> expected{
        "", "The script did not answer for 8 seconds; restarting it.",
        "The script did not answer for 8 seconds (an endless loop?); it was restarted.", ""};
    EXPECT_EQ(errors, expected);
}

TEST_F(WorkerRun, FailsBeforeAChildRuns)
{
    const QString noPython =
        "Python was not found on this computer.\nInput Settings > Custom > Set up Python... installs what the "
        "script needs,\nor choose the interpreter there.";
    struct Case {
        QString python;
        QString host;
        QString text;
    };
    const QString missingHost = folder + "/none/kvn_host.py";
    const Case cases[] = {
        {"", hooks.hostScript, noPython},
        {kPython, missingHost, "Missing file: " + missingHost},
        {folder + "/no-python", hooks.hostScript, "Cannot start Python (" + folder + "/no-python): "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        TearDown();
        SetUp();
        shared->python = c.python;
        hooks.hostScript = c.host;
        run("");
        ASSERT_TRUE(until([&] { return status().state == "error"; }));
        EXPECT_TRUE(QString::fromStdString(status().error).startsWith(c.text)) << status().error;
        EXPECT_TRUE(logText().startsWith(c.text));
    }
}

// An empty path is reported but not logged; a path chosen later loads in
// the same child, and a saved script is loaded again in it.
TEST_F(WorkerRun, LoadsNewPathsAndChangedFilesInTheSameChild)
{
    shared->scriptPath.clear();
    run("");
    ASSERT_TRUE(until([&] { return status().error == "No script chosen"; }));
    EXPECT_TRUE(placeholderShown("No script chosen.\nInput Settings > Custom > Script"));
    EXPECT_FALSE(logText().contains("No script"));
    {
        std::lock_guard lock(shared->mutex);
        shared->scriptPath = script;
        ++shared->scriptGeneration;
    }
    ASSERT_TRUE(until([&] { return count("done") >= 1; }));
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("# saved again\n");
    f.close();
    f.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
    ASSERT_TRUE(until([&] { return count("ready") == 2; }));
    EXPECT_TRUE(logText().contains("Script changed, reloading"));
    EXPECT_EQ(count("hello"), 1);
}

// Deleting an input whose script hangs ends its child within about a second.
TEST_F(WorkerRun, StopsAHungChildQuickly)
{
    times.frameMs = 60000;
    run("hang");
    ASSERT_TRUE(until([&] { return count("configured") == 1; }));
    tick();
    QThread::msleep(200);
    QElapsedTimer timer;
    timer.start();
    worker->stop();
    EXPECT_LT(timer.elapsed(), 2500);
    EXPECT_NE(status().error, "The script did not answer for 8 seconds; restarting it.");
}

bool processGone(qint64 pid) { return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH; }

// A removed input hands its worker to the reaper: the caller is back at
// once while a child that ignores the quit line still runs, nothing more
// reaches the input or its Hub entry, a new worker with the same key runs
// beside the stopping one, and the join ends the stubborn child.
TEST_F(WorkerRun, RetiresAStubbornChildWithoutWaiting)
{
    times.frameMs = 60000;
    run("hang");  // asleep in its frame: the quit line is never read
    ASSERT_TRUE(until([&] { return count("configured") == 1; }));
    tick();
    QThread::msleep(200);
    const qint64 pid = worker->childPid();
    ASSERT_GT(pid, 0);
    const int placeholdersBefore = [&] {
        std::lock_guard lock(mutex);
        return int(placeholders.size());
    }();
    QElapsedTimer timer;
    timer.start();
    retireWorker(std::move(worker));
    const qint64 took = timer.elapsed();
    EXPECT_LT(took, 100) << "the hand-over waited";
    EXPECT_FALSE(processGone(pid)) << "the child had no grace";
    EXPECT_EQ(retiredWorkers(), 1);
    Hub::instance().forget(key);

    qunsetenv("KVN_FAKE_HOST");
    WorkerHooks fresh;
    fresh.hostScript = hooks.hostScript;
    fresh.now = hooks.now;
    std::atomic<int> freshFrames{0};
    fresh.deliver = [&](FramePtr) { ++freshFrames; };
    shared = std::make_shared<Shared>();  // the new input's, which tick() feeds
    shared->width = 32;
    shared->height = 16;
    shared->scriptPath = script;
    shared->python = kPython;
    Worker second(key, shared, fresh, times);
    second.start();
    ASSERT_TRUE(until([&] { return freshFrames >= 3; })) << logText().toStdString();
    EXPECT_FALSE(logText().contains("Cannot create shared memory")) << "the two took one file name";

    timer.restart();
    joinRetiredWorkers();
    EXPECT_TRUE(processGone(pid));
    EXPECT_EQ(retiredWorkers(), 0);
    EXPECT_LT(timer.elapsed(), 2500);
    EXPECT_EQ(status().state, "running");  // the retired worker reported nothing over it
    EXPECT_FALSE(logText().contains("Python stopped"));
    std::lock_guard lock(mutex);
    EXPECT_EQ(int(placeholders.size()), placeholdersBefore);
}

}  // namespace
}  // namespace kvn::custom
