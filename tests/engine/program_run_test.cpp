// Kavren as `make run` starts it: the default show renders on the GPU until
// Ctrl+C, which shuts down in order and saves the settings and the show.
#include "model/presets.h"
#include "model/production_defaults.h"
#include "support/own_ports.h"
#include "support/signal_child.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>

namespace kvn::test {
namespace {

constexpr int kProgramWaitMs = 30000;

QByteArray fileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool waitUntil(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(kProgramWaitMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    return true;
}

class ProgramRun : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (kavren.state() != QProcess::NotRunning) {
            kavren.kill();
            kavren.waitForFinished(5000);
        }
    }

    void start(const QStringList& arguments = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("KVN_RENDER_THREAD"));  // as a user runs it
        kavren.setProcessEnvironment(environment);
        ASSERT_TRUE(writeOwnPortsSettings(data));
        kavren.start(QStringLiteral(KVN_KAVREN_BIN), QStringList{QStringLiteral("--user-data"), data} + arguments);
        ASSERT_TRUE(kavren.waitForStarted(kProgramWaitMs));
        ASSERT_TRUE(waitUntil([&] { return log().contains("info Engine started: 1920x1080"); })) << log().constData();
    }

    // Ctrl+C, and the exit code.
    int interrupt()
    {
        EXPECT_TRUE(signalChild(kavren, SIGINT)) << "the program has ended already";
        EXPECT_TRUE(kavren.waitForFinished(kProgramWaitMs));
        return kavren.exitStatus() == QProcess::NormalExit ? kavren.exitCode() : -1;
    }

    QByteArray log() const { return fileText(data + QStringLiteral("/logs/kavren.log")); }

    QString data = freshFolder(QStringLiteral("data"));
    QProcess kavren;
};

TEST_F(ProgramRun, DefaultShowRendersUntilCtrlC)
{
    start();
    EXPECT_TRUE(log().contains("render thread"));
    // The main window is built and first painted after the engine starts:
    // on a loaded machine with software OpenGL that can hold the first
    // second's ticks (on a two-core machine running other tests, seconds of
    // them), so the count below is taken over a longer run.
    QThread::msleep(5000 * kSlowBuildFactor);
    EXPECT_EQ(kavren.state(), QProcess::Running);
    EXPECT_EQ(interrupt(), 0) << kavren.readAllStandardError().constData();

    const QRegularExpressionMatch stopped =
        QRegularExpression(QStringLiteral("Engine stopped: (\\d+) ticks, (\\d+) of them drawn; (\\d+) frames drawn "
                                          "\\((\\d+) again between ticks, (\\d+) not redrawn as nothing changed, "
                                          "(\\d+) late\\)"))
            .match(QString::fromUtf8(log()));
    ASSERT_TRUE(stopped.hasMatch()) << log().constData();
    const auto count = [&](int n) { return stopped.captured(n).toLongLong(); };
    EXPECT_GT(count(1), 10);  // ticks at 50 a second
    EXPECT_GT(count(3), 0);   // software OpenGL under load may draw one 1080p frame a second
    EXPECT_LE(count(2), count(1)) << "ticks drawn are ticks";
    EXPECT_EQ(count(2) + count(4), count(3)) << "frames are the ticks' and those between ticks";
    EXPECT_LE(count(5), count(3)) << "unchanged frames are frames drawn";
    EXPECT_LE(count(6), count(3)) << "late frames are frames drawn";
    EXPECT_TRUE(QFile::exists(data + QStringLiteral("/settings.json")));
    EXPECT_FALSE(QFile::exists(data + QStringLiteral("/running")));
}

TEST_F(ProgramRun, ChangedShowIsKeptAsTheLastPresetAtCtrlC)
{
    ProductionState show = defaultProductionState();
    show.inputs.front().title = "Opening camera";
    const QString preset = data + QStringLiteral("/show.kavr");
    QFile file(preset);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(Presets::document(show)));
    file.close();

    start({preset});
    ASSERT_TRUE(waitUntil([&] { return log().contains("Opened preset"); })) << log().constData();
    EXPECT_EQ(interrupt(), 0);
    EXPECT_TRUE(fileText(data + QStringLiteral("/last.kavr")).contains("Opening camera"));
}

}  // namespace
}  // namespace kvn::test
