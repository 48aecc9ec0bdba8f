// The scan child's process runner, driven by shell children: how each
// kind of end is told apart, and the bounds on time and output.
#include "audio/vst/child_process.h"

#include "support/test_env.h"

#include <QFile>
#include <csignal>
#include <gtest/gtest.h>

namespace kvn::vst {

namespace {
ChildRun shell(const char* script, int timeoutMs = 30000, qsizetype mostOutput = 1 << 20)
{
    ChildLimits limits;
    limits.timeoutMs = timeoutMs;
    limits.mostOutput = mostOutput;
    return runChild(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromUtf8(script)},
                    {{QStringLiteral("KVN_CHILD_WORD"), QStringLiteral("hello")}}, limits);
}
}  // namespace

TEST(ChildProcess, TellsExitsCrashesTimeOutsAndFloods)
{
    const ChildRun exited = shell("printf 'out %s' \"$KVN_CHILD_WORD\"; echo err >&2; exit 3");
    EXPECT_EQ(exited.end, ChildEnd::Exited);
    EXPECT_EQ(exited.exitCode, 3);
    EXPECT_EQ(exited.output, "out hello") << "standard output only, with the added variable";

    EXPECT_EQ(shell("kill -SEGV $$").end, ChildEnd::Crashed);
    EXPECT_EQ(shell("exec sleep 30", 300).end, ChildEnd::TimedOut);

    const ChildRun flood = shell("yes 0123456789", 20000, 100000);
    EXPECT_EQ(flood.end, ChildEnd::TooMuchOutput);
    EXPECT_EQ(flood.output.size(), 100000);

    // Much output on both channels at the child's pace is read whole.
    const ChildRun chatty = shell("i=0; while [ $i -lt 3000 ]; do echo line $i; echo noise >&2; i=$((i+1)); done");
    EXPECT_EQ(chatty.end, ChildEnd::Exited);
    EXPECT_TRUE(chatty.output.endsWith("line 2999\n"));
}

TEST(ChildProcess, ANeverStartedProgramAndALeftBehindGrandchild)
{
    EXPECT_EQ(runChild(QStringLiteral("/nonexistent/program"), {}, {}, {}).end, ChildEnd::NotStarted);
    // A daemon of the child keeps the pipe open: the child's end still ends
    // the run (waiting for the pipe would time out).
    const QString pidFile = kvn::test::freshFolder("daemon") + "/pid";
    const ChildRun run =
        shell(("sleep 30 & echo $! > '" + pidFile + "'; echo done").toUtf8().constData(), 20000);
    EXPECT_EQ(run.end, ChildEnd::Exited);
    EXPECT_EQ(run.output, "done\n");
    QFile pid(pidFile);
    ASSERT_TRUE(pid.open(QIODevice::ReadOnly));
    ::kill(pid_t(pid.readAll().trimmed().toInt()), SIGKILL);
}

}  // namespace kvn::vst
