/*
 * Checks the log file by itself and then as the process-wide target of Qt's messages. The first
 * group opens a LogFile in a new folder and covers its banner, line format, rotation, threads and
 * failed opens. The last test installs its own message handler before opening the log, to see that
 * messages reach both the file and the handler that was there before.
 */
#include "app/log.h"
#include "app/log_file.h"
#include "model/folders.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace kvn {

namespace {
// A file that cannot be opened reads as empty, so a missing log shows up as a wrong line count.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The newline that ends the last line leaves an empty piece after the split, which is dropped:
// "a\nb\n" counts as two lines, and an empty file as none.
QList<QByteArray> linesOf(const QString& path)
{
    QList<QByteArray> lines = readAll(path).split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Replaces the file with filler of exactly this size, in 64 KiB chunks that end in a newline; the
// last chunk is cut to what is left. A size of 10 gives ten x and no newline.
void writeFileOfSize(const QString& path, qint64 size)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QByteArray chunk(1 << 16, 'x');
    chunk[chunk.size() - 1] = '\n';
    for (qint64 left = size; left > 0; left -= chunk.size())
        file.write(chunk.constData(), std::min<qint64>(left, chunk.size()));
}

// The version is part of the pattern, so this has to change along with the program's version.
const QRegularExpression kBanner(
    QStringLiteral(R"(^---- \d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3} Kavren 1\.0\.39 started$)"));
const QRegularExpression kLine(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3} (\w+) (.*)$)"));

}  // namespace

// The paths are built from folder, which must therefore stay declared first.
struct LogFolder : ::testing::Test {
    QString folder = test::freshFolder(QStringLiteral("logs"));
    QString path = folder + QStringLiteral("/kavren.log");
    QString previous = folder + QStringLiteral("/kavren.1.log");
};

TEST_F(LogFolder, EachStartWritesABannerThenOneLinePerMessage)
{
    LogFile log;
    ASSERT_TRUE(log.open(path));
    log.write(QtInfoMsg, QStringLiteral("engine started"));
    log.write(QtDebugMsg, QStringLiteral("not in the file"));
    log.write(QtWarningMsg, QStringLiteral("100% %1 %s %n done"));
    log.write(QtCriticalMsg, QStringLiteral("bad"));
    log.write(static_cast<QtMsgType>(9), QStringLiteral("beyond the range"));
    ASSERT_TRUE(log.open(path));  // the next start appends
    const auto lines = linesOf(path);
    // Two banners and four messages: the debug line is left out, and the type 9, which Qt does not
    // have, is written as info.
    ASSERT_EQ(lines.size(), 6);
    EXPECT_TRUE(kBanner.match(QString::fromUtf8(lines[0])).hasMatch()) << lines[0].constData();
    const std::pair<const char*, const char*> expected[] = {
        {"info", "engine started"}, {"warning", "100% %1 %s %n done"}, {"critical", "bad"}, {"info", "beyond the range"}};
    for (int i = 0; i < 4; ++i) {
        const auto match = kLine.match(QString::fromUtf8(lines[i + 1]));
        ASSERT_TRUE(match.hasMatch()) << lines[i + 1].constData();
        EXPECT_EQ(match.captured(1), QLatin1String(expected[i].first));
        EXPECT_EQ(match.captured(2), QString::fromUtf8(expected[i].second));
    }
    EXPECT_TRUE(kBanner.match(QString::fromUtf8(lines[5])).hasMatch());
    EXPECT_EQ(test::fileMode(path), 0600);
    EXPECT_STREQ(LogFile::levelName(static_cast<QtMsgType>(-3)), "debug");
    EXPECT_STREQ(LogFile::levelName(QtFatalMsg), "fatal");
}

// A pipe nobody reads would hold an open that waits for good.
TEST_F(LogFolder, APipeNobodyReadsFailsTheOpenAtOnce)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    LogFile log;
    QString error;
    EXPECT_FALSE(log.open(path, &error));
    // This is the system's text for ENXIO, which a write-only open that does not wait returns for
    // a pipe without a reader.
    EXPECT_EQ(error, QStringLiteral("No such device or address"));
}

TEST_F(LogFolder, ALogAtTheLimitIsAppendedToOneByteOverIsRotatedBeforeTheBanner)
{
    // Exactly at the limit the log is kept, and the banner then takes it past the limit; the check
    // comes before the banner is written.
    writeFileOfSize(path, kLogRotateBytes);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    LogFile log;
    ASSERT_TRUE(log.open(path));
    EXPECT_EQ(test::fileMode(path), 0600);  // a wider log of an older version is narrowed
    EXPECT_FALSE(QFile::exists(previous));
    EXPECT_GT(QFileInfo(path).size(), kLogRotateBytes);

    writeFileOfSize(path, kLogRotateBytes + 1);
    writeFileOfSize(previous, 10);
    LogFile again;
    ASSERT_TRUE(again.open(path));
    EXPECT_EQ(QFileInfo(previous).size(), kLogRotateBytes + 1);  // the older generation is replaced
    const auto lines = linesOf(path);
    // Only the new banner is in the log, so the rotation came first.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(kBanner.match(QString::fromUtf8(lines[0])).hasMatch());
}

TEST_F(LogFolder, TheLineThatCrossesTheLimitEndsTheOldGeneration)
{
    LogFile log;
    ASSERT_TRUE(log.open(path));
    // The filler goes in behind the open log's back, so rotation must follow the file's real size
    // and not a count of the log's own writes. Ten bytes remain, fewer than the timestamp alone,
    // so the next line crosses the limit and is still written whole to the old file.
    writeFileOfSize(path, kLogRotateBytes - 10);  // as if many lines had been written
    log.write(QtInfoMsg, QStringLiteral("crosses the limit"));
    log.write(QtInfoMsg, QStringLiteral("first of the new log"));
    EXPECT_TRUE(readAll(previous).endsWith(" info crosses the limit\n"));
    const auto lines = linesOf(path);
    // A rotation while running adds no banner; that belongs to opening.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(" info first of the new log"));
}

TEST_F(LogFolder, LinesFromManyThreadsNeverInterleave)
{
    LogFile log;
    ASSERT_TRUE(log.open(path));
    constexpr int kThreads = 4;
    constexpr int kLines = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&log, t] {
            // t is captured by value because the loop goes on changing it while the threads run.
            for (int i = 0; i < kLines; ++i)
                log.write(QtInfoMsg, QStringLiteral("thread %1 line %2 ").arg(t).arg(i) + QString(100, QLatin1Char('y')));
        });
    for (auto& thread : threads)
        thread.join();
    const auto lines = linesOf(path);
    // One banner and 4 * 500 messages make 2001 lines. A lost line would break the count, and a
    // torn one the pattern below.
    ASSERT_EQ(lines.size(), 1 + kThreads * kLines);
    const QRegularExpression whole(QStringLiteral(R"( info thread \d line \d+ y{100}$)"));
    for (int i = 1; i < lines.size(); ++i)
        ASSERT_TRUE(whole.match(QString::fromUtf8(lines[i])).hasMatch()) << lines[i].constData();
}

TEST_F(LogFolder, AFolderThatCannotBeMadeLeavesTheProgramWithoutALog)
{
    // A plain file stands where the log's folder should be, so making the folder has to fail.
    writeFileOfSize(folder + QStringLiteral("/blocked"), 1);
    LogFile log;
    QString error;
    EXPECT_FALSE(log.open(folder + QStringLiteral("/blocked/kavren.log"), &error));
    EXPECT_FALSE(error.isEmpty());
    // Writing without an open log must do nothing rather than crash, since messages keep coming.
    log.write(QtWarningMsg, QStringLiteral("goes nowhere"));
    EXPECT_FALSE(log.isOpen());
}

namespace {
// Qt takes a plain function as handler, which can hold no state, so what it sees is kept here for
// the test to read.
QList<QPair<QtMsgType, QString>>& seenByPrevious()
{
    static QList<QPair<QtMsgType, QString>> seen;
    return seen;
}

void recordingHandler(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    seenByPrevious().append({type, text});
}
}  // namespace

TEST(ProcessLog, RoutesQtMessagesIntoTheDataFolderAndOnToThePreviousHandler)
{
    // The log's path comes from the data folder, so the override must be set before the log is
    // opened.
    setDataFolderOverride(test::freshFolder(QStringLiteral("data")));
    qInstallMessageHandler(recordingHandler);
    // A pipe in the log's place at the start is kept aside for a new log.
    const QString path = dataFolder() + QStringLiteral("/logs/kavren.log");
    ASSERT_TRUE(QDir().mkpath(dataFolder() + QStringLiteral("/logs")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    openLogFile();
    EXPECT_EQ(logFilePath(), path);
    struct stat aside {};
    EXPECT_TRUE(::stat(QFile::encodeName(path + ".bad").constData(), &aside) == 0 && S_ISFIFO(aside.st_mode));
    // The notice about the pipe is already passed on while the log is being opened.
    ASSERT_EQ(seenByPrevious().size(), 1);
    EXPECT_EQ(seenByPrevious()[0].second, "Log: " + path + " is not a file; kept as " + path + ".bad");
    // Emptied so that the count below covers only the four messages that follow.
    seenByPrevious().clear();

    qDebug("quiet %d", 1);
    qInfo("from Qt %d", 2);
    // The percent signs must come through untouched, so the text may not be used as a format.
    logWarning(QStringLiteral("outside text %s %n %1"));
    rotateLogFile();
    logCritical(QStringLiteral("after rotation"));
    flushLogFile();

    const auto before = linesOf(dataFolder() + QStringLiteral("/logs/kavren.1.log"));
    // Banner, pipe notice, info and warning; the debug message is missing from the file but did
    // reach the handler.
    ASSERT_EQ(before.size(), 4);
    EXPECT_TRUE(before[1].endsWith(" warning Log: " + QFile::encodeName(path) + " is not a file; kept as " +
                                   QFile::encodeName(path) + ".bad"));
    EXPECT_TRUE(before[2].endsWith(" info from Qt 2"));
    EXPECT_TRUE(before[3].endsWith(" warning outside text %s %n %1"));
    const auto after = linesOf(path);
    ASSERT_EQ(after.size(), 1);
    EXPECT_TRUE(after[0].endsWith(" critical after rotation"));

    ASSERT_EQ(seenByPrevious().size(), 4);  // debug included
    EXPECT_EQ(seenByPrevious()[0], qMakePair(QtDebugMsg, QStringLiteral("quiet 1")));
    EXPECT_EQ(seenByPrevious()[2].second, QStringLiteral("outside text %s %n %1"));
    // Gives Qt its default handler back, so messages of later tests do not go to this log.
    qInstallMessageHandler(nullptr);
}

}  // namespace kvn
