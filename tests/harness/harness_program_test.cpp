// The program driven as a test driver drives it: a data folder of its own,
// a script, the tagged lines on standard output and the exit code.
#include "script_fixture.h"
#include "support/own_ports.h"
#include "support/test_env.h"

#include <QImage>
#include <QProcess>
#include <gtest/gtest.h>

namespace kvn::test {
namespace {

constexpr int kWaitMs = 60000;

struct Outcome {
    int exitCode = -1;  // -1: crashed or did not end
    QStringList lines;  // standard output
    QString errors;     // standard error
};

class HarnessProgram : public ::testing::Test {
protected:
    QString data = freshFolder(QStringLiteral("data"));

    void writeScript(const QByteArray& code) { writeFile(data + QStringLiteral("/t.js"), code); }

    // Runs the program in the data folder with these harness options.
    Outcome run(const QStringList& arguments)
    {
        QProcess kavren;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));  // the real program on X
        kavren.setProcessEnvironment(environment);
        kavren.setWorkingDirectory(data);
        EXPECT_TRUE(writeOwnPortsSettings(data));
        kavren.start(QStringLiteral(KVN_KAVREN_BIN), QStringList{QStringLiteral("--user-data"), data} + arguments);
        Outcome outcome;
        if (!kavren.waitForFinished(kWaitMs)) {
            kavren.kill();
            kavren.waitForFinished();
        } else if (kavren.exitStatus() == QProcess::NormalExit) {
            outcome.exitCode = kavren.exitCode();
        }
        outcome.lines = QString::fromUtf8(kavren.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        // The as-run log prints every event it logs; these tests judge the harness's own lines.
        outcome.lines.removeIf([](const QString& line) { return line.startsWith(QStringLiteral("[asrun] ")); });
        outcome.errors = QString::fromUtf8(kavren.readAllStandardError());
        return outcome;
    }
};

TEST_F(HarnessProgram, EvaluatesTheScriptSavesTheSnapshotAndQuits)
{
    writeScript("1+1");
    const Outcome outcome = run({"--eval", "t.js", "--eval-wait", "0", "--snapshot", "out.png",
                                 "--quit-after-snapshot"});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors.toStdString();
    EXPECT_EQ(outcome.lines, (QStringList{"[eval] 2", "[snapshot] out.png ok"}));
    const QImage snapshot(data + QStringLiteral("/out.png"), "PNG");
    EXPECT_FALSE(snapshot.isNull());
    EXPECT_GT(snapshot.width(), 0);
}

TEST_F(HarnessProgram, AMissingScriptIsAnErrorNeverASilentPass)
{
    const Outcome outcome = run({"--eval", "missing.js", "--eval-wait", "abc", "--snapshot", "out.png",
                                 "--quit-after-snapshot"});
    EXPECT_EQ(outcome.lines, QStringList{"[snapshot] out.png ok"});  // no "[eval]" line; the snapshot still follows
    EXPECT_TRUE(outcome.errors.contains("Unable to open the test script missing.js")) << outcome.errors.toStdString();
    EXPECT_EQ(outcome.exitCode, 2);
}

TEST_F(HarnessProgram, ASnapshotThatCannotBeSavedFailsTheRun)
{
    writeScript("kvn.log('before the snapshot')");
    const Outcome outcome = run({"--eval", "t.js", "--eval-wait", "-20", "--snapshot", "no/such/folder/out.png",
                                 "--quit-after-snapshot"});
    EXPECT_EQ(outcome.lines, (QStringList{"[log] before the snapshot", "[eval] undefined",
                                          "[snapshot] no/such/folder/out.png failed"}));
    EXPECT_EQ(outcome.exitCode, 2);
}

}  // namespace
}  // namespace kvn::test
