// The fly-through worker against fake workers: small python3 programs named
// as the interpreter ("freezefly"."python"), each playing one behaviour of
// a worker (ready, missing packages, crashing, silent, garbage, dying in a
// request, flooding), with the states, status texts and failure replies
// they must give.
#include "app/python_hooks.h"
#include "model/store.h"
#include "replay/fly_worker.h"
#include "replay_test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QPointer>
#include <QProcess>

#include <nlohmann/json.hpp>
#include <signal.h>

namespace kvn {
namespace {

// A worker that says hello, answers warmup with ready on "cpu", and a
// "render" with one progress event and done.
constexpr char kGood[] = R"(
import json, sys
print(json.dumps({"event": "hello"}))
for line in sys.stdin:
    c = json.loads(line)
    if c["cmd"] == "warmup":
        print(json.dumps({"event": "ready", "device": "cpu"}))
    elif c["cmd"] == "render":
        print(json.dumps({"event": "progress", "id": c["id"], "pct": 50}))
        print(json.dumps({"event": "done", "id": c["id"], "out": c.get("out", "")}))
    elif c["cmd"] == "echo":
        print(json.dumps({"event": "done", "id": c["id"], "line": line.strip()}))
    elif c["cmd"] == "fail":
        print(json.dumps({"event": "error", "id": c["id"], "message": "no", "trace": "Traceback: here"}))
    elif c["cmd"] == "quit":
        break
)";

// Each test runs a real child process: useWorker() writes the program and names it in the store's
// settings, send() or start() launches it, and until() or runEvents() turns the event loop so that
// its output is read. Without the event loop no reply arrives, except those stop() gives directly.
class FlyWorkerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The running test's name picks the folder, so tests do not overwrite each other's script
        // and fake interpreter.
        folder = test::freshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        worker.attach(&store);
        worker.setScript(QString::fromStdString(folder) + "/kvn_fly.py");
        // Opening for writing creates the script as an empty file. The fake programs carry their
        // behaviour themselves and never open it, so it only has to exist.
        QFile script(worker.script());
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        connect();
    }
    // The hook is set through a free function and not through the worker, so it would outlive the
    // fixture and choose the interpreter of the next test.
    void TearDown() override { setCustomPythonExecutable({}); }
    void connect()
    {
        QObject::connect(&worker, &FlyWorker::stateChanged, [this] { states.push_back(worker.state()); });
    }
    // Makes `program` the interpreter.
    void useWorker(const char* program)
    {
        // A second call in one test writes the same path again: WriteOnly empties the file first,
        // so the next launch runs the new program.
        const QString path = QString::fromStdString(folder) + "/fake-python";
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The first line lets the system run the file directly as a program, which is what an
        // interpreter path must allow.
        file.write(QByteArray("#!/usr/bin/env python3\n") + program);
        // Closed before any launch: the text has to be on disk, and Linux refuses to execute a
        // file that is still open for writing.
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        store.settings.ext.editObject()["freezefly"] = {{"python", path.toStdString()}};
    }
    // The event loop for `ms`: what a worker does meanwhile is seen.
    void runEvents(int ms)
    {
        // The condition is never met, so the loop runs for the whole time. It suits checks that
        // something does not happen, where there is nothing to wait for.
        test::eventsUntil([] { return false; }, ms);
    }
    bool until(const std::function<bool()>& condition, int ms = 10000) { return test::eventsUntil(condition, ms); }

    Store store;
    FlyWorker worker;
    std::string folder;
    std::vector<FlyWorker::State> states;
    std::vector<QJsonObject> replies;
    // Appends in order of arrival, so replies[n] is the n-th answer of any request, whichever
    // launch of the worker it came from.
    FlyWorker::Reply keep = [this](const QJsonObject& reply) { replies.push_back(reply); };
};

TEST_F(FlyWorkerTest, ARequestBeforeHelloWaitsThenItsProgressAndDoneArrive)
{
    useWorker(kGood);
    EXPECT_EQ(worker.statusText(), "Not running (starts with the first fly-through or calibration)");
    std::vector<int> progress;
    // The test never calls start(): sending is enough to launch the process. The status below is
    // read before the event loop has turned, so it must already say Starting.
    const int id = worker.send({{"cmd", "render"}, {"out", "fly.avi"}}, keep,
                               [&](const QJsonObject& p) { progress.push_back(p.value("pct").toInt()); });
    EXPECT_EQ(id, 1);
    EXPECT_EQ(worker.statusText(), "Starting (loading the models)\u2026");
    // Waits for the reply and the state together, since the checks that follow need both. The
    // program answers warmup although the test sends none: that command comes from FlyWorker
    // itself.
    ASSERT_TRUE(until([&] { return !replies.empty() && worker.state() == FlyWorker::State::Ready; }));
    EXPECT_EQ(progress, std::vector<int>{50});
    EXPECT_EQ(replies[0].value("event").toString(), "done");
    EXPECT_EQ(replies[0].value("id").toInt(), 1);
    EXPECT_EQ(replies[0].value("out").toString(), "fly.avi");
    EXPECT_EQ(worker.statusText(), "Ready (cpu)");

    // Compact, members in name order, UTF-8 as it stands; an error reply's trace goes to the log.
    worker.send({{"cmd", "echo"}, {"b", "\u00e9"}, {"a", 1}}, keep);
    worker.send({{"cmd", "fail"}}, keep);
    ASSERT_TRUE(until([&] { return replies.size() == 3; }));
    EXPECT_EQ(replies[1].value("line").toString(), "{\"a\":1,\"b\":\"\u00e9\",\"cmd\":\"echo\",\"id\":2}");
    EXPECT_EQ(replies[2].value("message").toString(), "no");
    EXPECT_TRUE(worker.log().contains("Traceback: here"));

    // Stop answers what is pending with "worker stopped"; ids go on after a relaunch.
    worker.stop();
    EXPECT_EQ(worker.state(), FlyWorker::State::Idle);
    // Ids 1 to 3 went to the render, the echo and the failing request, so this one is 4. The
    // stop() that follows comes before any event is handled, so the echo cannot be answered by the
    // program, and the reply must be there as soon as stop() returns.
    EXPECT_EQ(worker.send({{"cmd", "echo"}}, keep), 4);
    worker.stop();
    ASSERT_EQ(replies.size(), 4u);
    EXPECT_EQ(replies[3].value("message").toString(), "worker stopped");
    EXPECT_EQ(replies[3].value("id").toInt(), 4);
    worker.stop();  // no process: nothing changes
    EXPECT_EQ(worker.state(), FlyWorker::State::Idle);
}

TEST_F(FlyWorkerTest, FailuresAnswerEveryPendingRequest)
{
    // The message column is checked twice: as the text of the error reply and, after "Not working:
    // ", as the status text.
    const struct {
        const char* what;
        const char* program;  // null: no interpreter at all
        std::string message;
    } cases[] = {
        {"no interpreter", nullptr, "no Python found (Replay \u25b8 Fly-throughs \u25b8 Install)"},
        {"crashing at start", "import sys\nsys.stderr.write('Traceback\\n  one\\n  two\\nValueError: boom\\n')\nsys.exit(1)\n",
         "the worker stopped (exit 1):   one\n  two\nValueError: boom"},
        {"dying in a request",
         "import json, sys\nprint(json.dumps({'event': 'hello'}))\nfor line in sys.stdin:\n"
         "    if json.loads(line)['cmd'] == 'render': sys.exit(3)\n",
         "the worker stopped (exit 3)"},
        {"flooding without line feeds", "import sys\nwhile True: sys.stdout.write('x' * 65536); sys.stdout.flush()\n",
         "the worker sent a line of more than 1048576 bytes"},
    };
    // One worker goes through all the cases, so from the second on each send() also has to
    // relaunch from the Failed state the case before left behind.
    for (const auto& c : cases) {
        replies.clear();
        if (c.program) {
            useWorker(c.program);
        } else {
            // Both sources of an interpreter are shut off: the setting names a file that does not
            // exist, and the hook gives an empty path. With either left working, a process could
            // start and the case would test something else.
            store.settings.ext.editObject()["freezefly"] = {{"python", folder + "/no-such-python"}};
            setCustomPythonExecutable([] { return QString(); });
        }
        const int id = worker.send({{"cmd", "render"}}, keep);
        ASSERT_TRUE(until([&] { return !replies.empty(); })) << c.what;
        EXPECT_EQ(replies[0].value("event").toString(), "error") << c.what;
        EXPECT_EQ(replies[0].value("id").toInt(), id) << c.what;
        // The crashing program writes four lines to stderr and the message keeps the last three,
        // so "Traceback" is gone and "ValueError: boom" ends it. The one that exits with 3 writes
        // nothing there, so its message stops after the exit code.
        EXPECT_EQ(replies[0].value("message").toString().toStdString(), c.message) << c.what;
        EXPECT_EQ(worker.state(), FlyWorker::State::Failed) << c.what;
        EXPECT_EQ(worker.statusText().toStdString(), "Not working: " + c.message) << c.what;
        // The flooding program writes 65536 bytes at a time, so it takes more than 16 writes to
        // pass the limit of 1048576. The log must stay within 20000 characters despite that.
        EXPECT_LE(worker.log().size(), 20000) << c.what;
        setCustomPythonExecutable({});
    }
}

TEST_F(FlyWorkerTest, MissingPackagesAnswerWithTheStatusAndTheNextSendRelaunches)
{
    // The program waits for one line of input before it reports, then runs off its end, so a
    // normal exit comes right after the missing event.
    useWorker("import json, sys\nprint(json.dumps({'event': 'hello'}))\nsys.stdin.readline()\n"
              "print(json.dumps({'event': 'missing', 'packages': ['torch', 'transformers']}))\n");
    worker.send({{"cmd", "render"}}, keep);
    ASSERT_TRUE(until([&] { return !replies.empty(); }));
    const QString status = "Python packages missing: torch transformers";
    EXPECT_EQ(worker.statusText(), status);
    EXPECT_EQ(replies[0].value("message").toString(), status);
    // Without this wait the state would be checked before the exit had been noticed, and the check
    // would pass even if the exit turned Missing into Failed.
    runEvents(300);  // the worker's own exit follows
    EXPECT_EQ(worker.state(), FlyWorker::State::Missing) << "its exit does not make it fail";

    useWorker(kGood);
    worker.send({{"cmd", "render"}}, keep);
    ASSERT_TRUE(until([&] { return replies.size() == 2; }));
    EXPECT_EQ(replies[1].value("event").toString(), "done");
}

TEST_F(FlyWorkerTest, GarbageGoesToTheLogAndASilentWorkerKeepsCommandsQueued)
{
    // Five lines come before hello: plain text, JSON that is no object, an empty line, progress
    // for an id nobody sent, and done without an id. None of them may keep the worker from
    // reaching Ready.
    useWorker("import json, sys\nprint('not json')\nprint('[1, 2]')\nprint()\n"
              "print(json.dumps({'event': 'progress', 'id': 99}))\nprint(json.dumps({'event': 'done'}))\n"
              "print(json.dumps({'event': 'hello'}))\nsys.stdin.readline()\n"
              "print(json.dumps({'event': 'ready'}))\nfor line in sys.stdin: pass\n");
    worker.start();
    ASSERT_TRUE(until([&] { return worker.state() == FlyWorker::State::Ready; }));
    // This ready event names no device, so the status has no brackets after it.
    EXPECT_EQ(worker.statusText(), "Ready");
    EXPECT_TRUE(worker.log().contains("not json\n[1, 2]\n"));
    worker.stop();

    useWorker("import sys, time\ntime.sleep(30)\n");  // never says hello
    worker.send({{"cmd", "render"}}, keep);
    worker.send({{"cmd", "render"}}, keep);
    // Far shorter than the program's 30 seconds of sleep, so the process is still alive and silent
    // when the state is checked.
    runEvents(300);
    EXPECT_TRUE(replies.empty());
    EXPECT_EQ(worker.state(), FlyWorker::State::Starting);
    worker.stop();
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0].value("message").toString(), "worker stopped");
    EXPECT_LT(replies[0].value("id").toInt(), replies[1].value("id").toInt()) << "answered in id order";
}

// Stop is asked for on the GUI thread: it does not wait for a worker that
// ignores the quit line; the worker is killed after its grace and its object
// goes. What its request was handed stays held until then.
TEST_F(FlyWorkerTest, StopLetsADeafWorkerGoWithoutWaitingThenKillsIt)
{
    // Closing its own stdin makes the program unable to read a quit line, and it would sleep for a
    // minute if nothing ended it.
    useWorker("import json, sys, time\nprint(json.dumps({'event': 'hello'}))\nsys.stdin.close()\ntime.sleep(60)\n");
    // The only owner is moved into send(), and the weak pointer watches without keeping the object
    // alive. So held.expired() tells exactly whether the worker has let go of it.
    auto folders = std::make_shared<int>(0);
    const std::weak_ptr<int> held = folders;
    worker.send({{"cmd", "render"}}, keep, {}, std::move(folders));
    // The process is a child object of the worker. QPointer turns null when that object is
    // deleted, which the test later uses as the sign that everything is over.
    QPointer<QProcess> process = worker.findChild<QProcess*>();
    ASSERT_TRUE(process);
    ASSERT_TRUE(until([&] { return process->state() == QProcess::Running; }));
    // Taken while the process runs, because QProcess reports 0 as its id once it has ended.
    const pid_t pid = pid_t(process->processId());

    worker.stop();
    EXPECT_EQ(worker.state(), FlyWorker::State::Idle);
    ASSERT_EQ(replies.size(), 1u);
    // Signal 0 delivers nothing and only asks whether the process exists. An ended child counts as
    // existing until it has been reaped, so the second such check below also shows that it was.
    EXPECT_EQ(::kill(pid, 0), 0) << "stop waited for the worker to end";
    EXPECT_FALSE(held.expired()) << "let go while the answered worker may still use it";
    ASSERT_TRUE(until([&] { return process.isNull(); }));
    EXPECT_NE(::kill(pid, 0), 0) << "the deaf worker still runs";
    EXPECT_TRUE(held.expired()) << "kept after the worker ended";
}

TEST_F(FlyWorkerTest, TheWorkerProgramComesUpReadyOnDebiansPython)
{
    QProcess probe;
    probe.start("/usr/bin/python3", {"-c", "import numpy, cv2"});
    if (!probe.waitForFinished(30000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        GTEST_SKIP() << "Debian's python3 with numpy and OpenCV (python3-opencv) is not installed";
    store.settings.ext.editObject()["freezefly"] = {{"python", "/usr/bin/python3"}};
    // An empty path brings back the worker's own choice of script in place of the empty file from
    // SetUp().
    worker.setScript({});
    EXPECT_TRUE(worker.script().endsWith("/freezefly/kvn_fly.py"));
    worker.send({{"cmd", "calibrate"}, {"points", QJsonArray{}}, {"size", QJsonArray{1280, 720}}}, keep);
    // A real interpreter has to import numpy and OpenCV first, so the wait is a minute and not the
    // usual ten seconds.
    ASSERT_TRUE(until([&] { return !replies.empty(); }, 60000));
    EXPECT_TRUE(worker.statusText().startsWith("Ready (CPU, OpenCV")) << worker.statusText().toStdString();
    EXPECT_EQ(replies[0].value("event").toString(), "error");
    EXPECT_EQ(replies[0].value("message").toString(), "a calibration needs at least 6 points, got 0");
    worker.stop();
}

TEST_F(FlyWorkerTest, InterpreterChoice)
{
    setCustomPythonExecutable([] { return QString("/custom/python"); });
    EXPECT_EQ(worker.pythonPath(), "/custom/python") << "no setting";
    // The folder exists, so a mere test for existence would accept it. Only a file may win over
    // the hook, as the fake interpreter does further down.
    store.settings.ext.editObject()["freezefly"] = {{"python", folder}};
    EXPECT_EQ(worker.pythonPath(), "/custom/python") << "a folder is no interpreter";
    useWorker(kGood);
    EXPECT_EQ(worker.pythonPath(), QString::fromStdString(folder) + "/fake-python");
    EXPECT_EQ(flyPackages(), (QStringList{"numpy", "opencv-python-headless", "scipy", "moderngl", "torch",
                                          "torchvision", "transformers"}));
}

}  // namespace
}  // namespace kvn
