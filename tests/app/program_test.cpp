// The program as a user starts it: real processes, each with its own data
// folder, talking through the data folder, the log and the instance socket.
#include "app/log.h"
#include "model/presets.h"
#include "model/production_defaults.h"
#include "support/own_ports.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace kvn {

namespace {
// The upper limit of one wait, in milliseconds. Waits end as soon as their condition holds, so
// only a failing test takes this long.
constexpr int kWaitMs = 20000;

// Tests the condition before the deadline, so a change during the last sleep still counts. Events
// are processed between the tests because QProcess learns of its child's output and end through
// them.
bool waitUntil(const std::function<bool()>& done, int ms = kWaitMs)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    return true;
}

// A missing or unreadable file gives empty bytes, so a caller can poll for a file that does not
// exist yet.
QByteArray fileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE needs that. A failure leaves only this function, and the
// calling test goes on. The file is closed on return, so a process started afterwards reads the
// whole content.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// A preset document of the default show, the first input renamed.
QByteArray presetNamed(const std::string& title)
{
    ProductionState show = defaultProductionState();
    show.inputs.front().title = title;
    return QByteArray::fromStdString(Presets::document(show));
}

// The nice level of a process's main thread, from /proc.
int niceOf(qint64 pid)
{
    const QByteArray stat = fileText(QStringLiteral("/proc/%1/stat").arg(pid));
    // The process name stands in parentheses and may itself hold spaces or a ')', so the split
    // begins two characters after the last ')'. The first piece is then field 3 of the line, and
    // index 16 is field 19. If the file could not be read there are too few pieces and the result
    // is 0.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 16 ? fields[16].toInt() : 0;  // field 19 of the whole line
}
}  // namespace

// Gives each test a data folder and owns the processes started on it. The folder is looked up at
// every call, so a test that assigns `data` moves later starts and the marker and log lookups to
// the new folder, while running processes keep theirs.
class Program : public ::testing::Test {
protected:
    QString data = test::freshFolder(QStringLiteral("data"));

    // A fatal failure here keeps GoogleTest from running the test body, so no process starts
    // without these settings.
    void SetUp() override { ASSERT_TRUE(test::writeOwnPortsSettings(data)); }

    void TearDown() override
    {
        // Covers processes that a test left running or that hang after a failed check. For those
        // that have already ended, the kill does nothing.
        for (auto& process : processes_) {
            process->kill();
            process->waitForFinished(5000);
        }
    }

    // Starts the program on the test's data folder and waits until it runs
    // (its marker names it).
    QProcess* start(const QStringList& arguments = {}, const QString& program = QStringLiteral(KVN_KAVREN_BIN))
    {
        QProcess* process = launch(arguments, program);
        const QByteArray pid = QByteArray::number(process->processId());
        // Compares the pid, since a killed instance leaves its marker behind and the mere presence
        // of the file says nothing. Only the start has to match, because " recovered" may follow
        // the pid. A process that never writes its pid uses up the whole wait and fails the test.
        EXPECT_TRUE(waitUntil([&] { return marker().startsWith(pid); })) << "marker: " << marker().constData();
        return process;
    }

    // Runs the program to its end; returns the exit code.
    int run(const QStringList& arguments, QByteArray* errors = nullptr,
            const QString& program = QStringLiteral(KVN_KAVREN_BIN))
    {
        QProcess* process = launch(arguments, program);
        EXPECT_TRUE(process->waitForFinished(kWaitMs));
        if (errors)
            *errors = process->readAllStandardError();
        // An end by a signal has no meaningful exit code, so it becomes -1, which no expected code
        // equals.
        return process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
    }

    // SIGTERM, as Ctrl+C or a service manager would.
    int quit(QProcess* process)
    {
        process->terminate();
        EXPECT_TRUE(process->waitForFinished(kWaitMs));
        // Standard error is read only after a failure, as reading empties it. After a clean quit
        // the text is still there for the test to check.
        if (process->exitCode() != 0)
            ADD_FAILURE() << "stderr: " << process->readAllStandardError().constData();
        return process->exitCode();
    }

    // SIGKILL cannot be caught, so the program gets no chance to remove its marker. The wait makes
    // sure that the next start does not meet a live instance.
    void crash(QProcess* process)
    {
        process->kill();
        process->waitForFinished(kWaitMs);
    }

    QByteArray marker() const { return fileText(data + QStringLiteral("/running")); }
    QString logPath() const { return data + QStringLiteral("/logs/kavren.log"); }
    QByteArray log() const { return fileText(logPath()); }
    // Searches the whole file, including lines of earlier starts on the same folder. A text that
    // was logged before matches at once, so tests that start more than once wait for texts new to
    // the log or count them.
    bool waitForLog(const QByteArray& text) const
    {
        return waitUntil([&] { return log().contains(text); });
    }

    // Returns once the process exists, without waiting for a marker, which suits programs that are
    // meant to fail. The vector holds pointers, so the returned one stays valid when more
    // processes are added.
    QProcess* launch(const QStringList& arguments, const QString& program)
    {
        auto process = std::make_unique<QProcess>();
        process->setProgram(program);
        process->setArguments(QStringList{QStringLiteral("--user-data"), data} + arguments);
        process->start();
        EXPECT_TRUE(process->waitForStarted(kWaitMs));
        processes_.push_back(std::move(process));
        return processes_.back().get();
    }

private:
    std::vector<std::unique_ptr<QProcess>> processes_;
};

TEST_F(Program, StartsWithABannerAndAMarkerThatACleanQuitRemoves)
{
    QProcess* kavren = start({QStringLiteral("--eval-wait"), QStringLiteral("abc")});
    // Equal, not just a matching start: after a clean start nothing follows the pid.
    EXPECT_EQ(marker(), QByteArray::number(kavren->processId()));
    EXPECT_TRUE(log().startsWith("---- ")) << log().constData();
    EXPECT_TRUE(log().contains(" Kavren 1.0.39 started\n"));
    EXPECT_EQ(test::fileMode(data + QStringLiteral("/running")), 0600);  // owner-only, as the whole data folder
    EXPECT_EQ(test::fileMode(logPath()), 0600);
    EXPECT_EQ(quit(kavren), 0);
    EXPECT_FALSE(QFile::exists(data + QStringLiteral("/running")));
}

TEST_F(Program, ASecondStartHandsItsFilesToTheFirstAndEnds)
{
    QProcess* first = start();
    EXPECT_EQ(run({QStringLiteral("a.kavr"), QStringLiteral("b.kavr")}), 0);
    // Waits for the file named last, so the line for a.kavr must already be in the log at the next
    // check.
    ASSERT_TRUE(waitForLog("info Second start forwarded: b.kavr"));
    EXPECT_TRUE(log().contains("info Second start forwarded: a.kavr\n"));
    EXPECT_EQ(log().count("Kavren 1.0.39 started"), 2);  // the second one logged its banner too

    EXPECT_EQ(run({QStringLiteral("--preset"), QStringLiteral("../p.kavr"), QStringLiteral("c.kavr")}), 0);
    ASSERT_TRUE(waitForLog("forwarded: c.kavr"));
    EXPECT_LT(log().indexOf("forwarded: ../p.kavr"), log().indexOf("forwarded: c.kavr"));
    EXPECT_EQ(first->state(), QProcess::Running);
}

TEST_F(Program, DifferentDataFoldersRunSideBySide)
{
    QProcess* first = start();
    const QString firstData = data;
    // From here on the marker and the log are looked up in the second folder. The first process
    // goes on in its own.
    data = test::freshFolder(QStringLiteral("other"));
    QProcess* second = start();
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_EQ(quit(second), 0);
    data = firstData;
    EXPECT_EQ(quit(first), 0);
}

// The marker takes three forms here: the plain pid after a clean start, the pid with " recovered"
// after the first crash, and the plain pid again after the second, when the preset stays closed.
TEST_F(Program, AfterACrashTheLastPresetReopensOnceThenTheStartIsEmpty)
{
    writeFile(data + QStringLiteral("/last.kavr"), presetNamed("Camera before the crash"));

    QProcess* first = start();
    EXPECT_FALSE(log().contains("Opened preset"));  // a clean start opens nothing
    crash(first);
    QProcess* recovering = start();
    EXPECT_EQ(marker(), QByteArray::number(recovering->processId()) + " recovered");
    ASSERT_TRUE(waitForLog("warning Kavren did not quit normally last time: opening the Last Preset"));
    ASSERT_TRUE(waitForLog("info Opened preset " + (data + QStringLiteral("/last.kavr")).toUtf8()));

    crash(recovering);  // again within the minute
    QProcess* empty = start();
    EXPECT_EQ(marker(), QByteArray::number(empty->processId()));
    ASSERT_TRUE(waitForLog("warning Kavren did not quit normally twice: the Last Preset is not opened by itself"));

    // The killed instances left their socket behind; the new one serves anyway.
    EXPECT_EQ(run({QStringLiteral("after.kavr")}), 0);
    EXPECT_TRUE(waitForLog("forwarded: after.kavr"));
    EXPECT_EQ(quit(empty), 0);
}

TEST_F(Program, APresetOnTheCommandLineOpensAndABrokenOneIsReported)
{
    const QString good = data + QStringLiteral("/good.kavr");
    const QString broken = data + QStringLiteral("/broken.kavr");
    writeFile(good, presetNamed("Opening title"));
    writeFile(broken, "{\"format\": \"Kavren-preset\", \"state\": ");
    QProcess* kavren = start({good});
    ASSERT_TRUE(waitForLog("info Opened preset " + good.toUtf8()));
    EXPECT_EQ(quit(kavren), 0);

    kavren = start({QStringLiteral("--preset"), broken, good});
    ASSERT_TRUE(waitForLog("warning Unable to open preset: "));
    // The log spans both starts, and the one match comes from the first. The good preset given
    // after the broken one was therefore not opened.
    EXPECT_EQ(log().count("Opened preset"), 1);
    EXPECT_EQ(quit(kavren), 0);
}

TEST_F(Program, ShutdownSavesTheSettingsAndABrokenSettingsFileIsKeptAside)
{
    // Cut off in the middle, so it cannot be parsed. It overwrites the settings written in
    // SetUp().
    writeFile(data + QStringLiteral("/settings.json"), "{\"options\": {");
    QProcess* kavren = start();
    EXPECT_EQ(quit(kavren), 0);
    // The broken text must survive byte for byte, because the quit writes a new settings.json
    // under the old name.
    EXPECT_EQ(fileText(data + QStringLiteral("/settings.json.bad")), QByteArray("{\"options\": {"));
    EXPECT_TRUE(fileText(data + QStringLiteral("/settings.json")).contains("\"options\""));
}

TEST_F(Program, MultipleInstancesMayShareADataFolderWhenTheSettingsAllowIt)
{
    ASSERT_TRUE(test::writeOwnPortsSettings(data, R"({"options": {"multipleInstances": true}})"));
    QProcess* first = start();
    QProcess* second = start();  // not handed over: its own marker replaces the first one's
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_FALSE(log().contains("Second start forwarded"));
    EXPECT_EQ(quit(second), 0);
    // The marker named the second instance, which removed it. The first is still running without
    // one and must quit cleanly all the same.
    EXPECT_FALSE(QFile::exists(data + QStringLiteral("/running")));
    EXPECT_EQ(quit(first), 0);
}

TEST_F(Program, ThePriorityClassOfTheSettingsLowersTheProcess)
{
    // Below normal rather than idle: beside a busy machine a program at nice
    // 15 got so little time that its start and quit ran past the waits.
    ASSERT_TRUE(test::writeOwnPortsSettings(data, R"({"performance": {"priority": "BelowNormal"}})"));
    QProcess* kavren = start();
    EXPECT_GT(niceOf(kavren->processId()), 0);  // 5 less the GUI thread's small lead
    EXPECT_EQ(quit(kavren), 0);
}

TEST_F(Program, CommandLineErrorsEndBeforeTheLogOpens)
{
    // The last case is a known option without its value; the others are not options of this
    // program.
    const QStringList cases[] = {{QStringLiteral("--help")},
                                 {QStringLiteral("--version")},
                                 {QStringLiteral("--no-such-option")},
                                 {QStringLiteral("--preset")}};
    for (const QStringList& arguments : cases) {
        QByteArray errors;
        EXPECT_EQ(run(arguments, &errors), 1) << arguments.join(' ').toStdString();
        EXPECT_FALSE(errors.isEmpty());
    }
    QByteArray errors;
    run({QStringLiteral("--help")}, &errors);
    EXPECT_TRUE(errors.contains("Unknown option 'help'")) << errors.constData();
    // Checked after all five runs on this folder: none of them may have created the log folder.
    EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("/logs")));
}

TEST_F(Program, ALogOverTheLimitAtStartIsRotatedBeforeTheBanner)
{
    QDir().mkpath(data + QStringLiteral("/logs"));
    QFile big(logPath());
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // Sets the size without writing any content, one byte past the limit.
    ASSERT_TRUE(big.resize(kLogRotateBytes + 1));
    big.close();
    quit(start());
    // The exact size shows that the old log was moved whole and that the banner was not appended
    // to it first.
    EXPECT_EQ(QFileInfo(data + QStringLiteral("/logs/kavren.1.log")).size(), kLogRotateBytes + 1);
    EXPECT_TRUE(log().startsWith("---- "));
    // One start and quit: a few dozen lines, nothing of the rotated file.
    EXPECT_LT(log().size(), 16384);
}

TEST_F(Program, AnUnusableLogFolderWarnsOnStderrAndStartsAnyway)
{
    writeFile(data + QStringLiteral("/logs"), {});  // a file where the folder should be
    QProcess* kavren = start();
    EXPECT_EQ(quit(kavren), 0);
    EXPECT_TRUE(kavren->readAllStandardError().contains("Kavren runs without a log"));
}

TEST_F(Program, WhenTheEngineCannotStartNothingElseHappens)
{
    writeFile(data + QStringLiteral("/last.kavr"), "{\"kept\":true}");
    writeFile(data + QStringLiteral("/running"), "1");

    // Uses run() because this program ends by itself and start() would wait for a marker that
    // never names it.
    EXPECT_EQ(run({}, nullptr, QStringLiteral(KVN_FAILING_ENGINE_BIN)), 1);
    EXPECT_TRUE(log().contains("critical Unable to start the video engine: No GPU device\n")) << log().constData();
    EXPECT_EQ(marker(), QByteArray("1"));  // no marker of its own
    EXPECT_EQ(fileText(data + QStringLiteral("/last.kavr")), QByteArray("{\"kept\":true}"));
}

// Headless, nobody sees the error box: Ctrl+C or SIGTERM must still end it.
TEST_F(Program, AQuitSignalEndsTheEngineErrorBoxThatNobodyCloses)
{
    // The child inherits the environment when it is started, and launch() returns after that, so
    // the variable can be removed at once and does not reach later processes.
    qputenv("KVN_KEEP_BOXES", "1");
    QProcess* kavren = launch({}, QStringLiteral(KVN_FAILING_ENGINE_BIN));
    qunsetenv("KVN_KEEP_BOXES");
    ASSERT_TRUE(waitForLog("critical Unable to start the video engine: No GPU device\n"));
    // Sent only after the log shows the engine error, so the signal does not arrive during an
    // earlier stage of the start.
    kavren->terminate();
    ASSERT_TRUE(kavren->waitForFinished(kWaitMs)) << "the box ignored SIGTERM";
    // The code still reports the failed engine, not a clean quit. For that reason quit() is not
    // used here: it adds a failure for any code but 0.
    EXPECT_EQ(kavren->exitCode(), 1);
}

}  // namespace kvn
