#include "app/log_writer.h"
#include "support/test_env.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <optional>
#include <poll.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace kvn {

// A log on a named pipe is a disk that takes nothing until the test reads it.
struct StalledDisk : ::testing::Test {
    QString path = test::freshFolder(QStringLiteral("log_writer")) + QStringLiteral("/kavren.log");
    int reader = -1;
    std::optional<LogWriter> log;

    void SetUp() override
    {
        ASSERT_EQ(::mkfifo(path.toLocal8Bit().constData(), 0600), 0);
        reader = ::open(path.toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
    }
    // The writer is ended while the pipe is read to its end, so that a
    // failed check does not leave it blocked.
    void TearDown() override
    {
        std::thread drain([this] {
            char chunk[65536];
            for (;;) {
                pollfd p{reader, POLLIN, 0};
                if (::poll(&p, 1, 30000) <= 0 || ::read(reader, chunk, sizeof chunk) == 0)
                    return;
            }
        });
        log.reset();
        drain.join();
        ::close(reader);
    }

    // Opens the log on the pipe and fills the pipe, so that the writer's next
    // write blocks.
    LogWriter& openStalled(qint64 cap = kLogPendingBytes)
    {
        log.emplace(cap);
        EXPECT_TRUE(log->open(path));
        const int filler = ::open(path.toLocal8Bit().constData(), O_WRONLY | O_NONBLOCK);
        EXPECT_GE(filler, 0);
        QByteArray fill(4096, '#');
        fill.back() = '\n';
        while (::write(filler, fill.constData(), fill.size()) > 0) {
        }
        while (::write(filler, "\n", 1) > 0) {
        }
        ::close(filler);
        return *log;
    }

    // Reads lines until one ends with `last`; the filler's bytes are left out.
    QList<QByteArray> readUntil(const QByteArray& last)
    {
        QByteArray all;
        while (!all.contains(last + '\n')) {
            pollfd p{reader, POLLIN, 0};
            if (::poll(&p, 1, 30000) <= 0)
                break;
            char chunk[65536];
            const ssize_t n = ::read(reader, chunk, sizeof chunk);
            if (n <= 0)
                break;
            all.append(chunk, n);
        }
        QList<QByteArray> lines;
        for (const QByteArray& line : all.split('\n'))
            if (!line.isEmpty() && !line.startsWith('#'))
                lines.append(line);
        return lines;
    }
};

namespace {
QByteArray lineText(const QByteArray& line)
{
    return line.mid(line.indexOf(' ') + 1);  // after the time stamp
}
}  // namespace

TEST_F(StalledDisk, ACallerNeverWaitsAndEveryLineArrivesInOrder)
{
    LogWriter& log = openStalled();
    constexpr int kLines = 2000;
    auto writing = std::async(std::launch::async, [&log] {
        for (int i = 0; i < kLines; ++i)
            log.write(QtInfoMsg, QStringLiteral("line %1 ").arg(i) + QString(150, QLatin1Char('y')));
    });
    // Were a caller held by the disk, the lines would wait for this read.
    ASSERT_EQ(writing.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    const QList<QByteArray> lines = readUntil(QByteArray(150, 'y').prepend(QByteArray("line 1999 ")));
    ASSERT_EQ(lines.size(), 1 + kLines);
    EXPECT_TRUE(lines[0].startsWith("---- "));
    for (int i = 0; i < kLines; ++i)
        ASSERT_TRUE(lineText(lines[i + 1]).startsWith(QStringLiteral("info line %1 ").arg(i).toUtf8())) << i;

    log.stop();  // after the writer, the caller writes
    log.write(QtWarningMsg, QStringLiteral("after the stop"));
    EXPECT_EQ(lineText(readUntil("after the stop").value(0)), "warning after the stop");
}

TEST_F(StalledDisk, LinesPastTheCapAreCountedAndALineSaysHowManyWhereTheyAreMissing)
{
    LogWriter& log = openStalled(2000);
    // The disk holds at most one batch in writing and one queued, each under
    // the cap: of these 7,600 bytes some are counted, not kept.
    constexpr int kLines = 200;
    for (int i = 0; i < kLines; ++i)
        log.write(QtInfoMsg, QStringLiteral("line %1").arg(i));
    auto reading = std::async(std::launch::async, [this] { return readUntil("taken again"); });
    log.flush();
    log.write(QtInfoMsg, QStringLiteral("taken again"));  // room once the disk took the queue
    const QList<QByteArray> lines = reading.get();
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lineText(lines.last()), "info taken again");

    const QRegularExpression kept(QStringLiteral(R"(^info line (\d+)$)"));
    const QRegularExpression missing(QStringLiteral(R"(^warning (\d+) log lines are missing here: )"));
    int next = 0;
    int warnings = 0;
    for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
        const QString text = QString::fromUtf8(lineText(lines[i]));
        if (const auto m = missing.match(text); m.hasMatch()) {
            next += m.captured(1).toInt();
            ++warnings;
            continue;
        }
        const auto m = kept.match(text);
        ASSERT_TRUE(m.hasMatch()) << text.toStdString();
        ASSERT_EQ(m.captured(1).toInt(), next) << "a line out of order, or a count that is wrong";
        ++next;
    }
    EXPECT_EQ(next, kLines);
    EXPECT_GE(warnings, 1);
}

TEST_F(StalledDisk, AFatalLineIsInTheFileBeforeItsCallerGoesOn)
{
    LogWriter& log = openStalled();
    log.write(QtInfoMsg, QStringLiteral("before"));
    auto fatal = std::async(std::launch::async, [&log] { log.write(QtFatalMsg, QStringLiteral("the end")); });
    EXPECT_EQ(fatal.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);  // the disk holds it
    const QList<QByteArray> lines = readUntil("the end");
    ASSERT_EQ(fatal.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lineText(lines[1]), "info before");
    EXPECT_EQ(lineText(lines[2]), "fatal the end");
}

}  // namespace kvn
