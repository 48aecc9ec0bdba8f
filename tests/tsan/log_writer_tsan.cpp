// Threads log through the program's log while another rotates and flushes
// it and the writer is stopped with lines still coming, a small queue cap
// making some lines counted rather than kept. Built with ThreadSanitizer:
// any race fails the run; the program itself checks that every line in the
// two generations is whole.
#include "app/log_writer.h"

#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

constexpr int kThreads = 4;
constexpr int kLines = 3000;

// Lines that are neither a whole line of a writer, the banner nor the
// warning of missing lines.
int brokenLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    int broken = 0;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.isEmpty() || line.startsWith("---- ") || line.contains(" log lines are missing here: "))
            continue;
        if (!line.contains(" info thread ") || !line.endsWith(" end"))
            ++broken;
    }
    return broken;
}

}  // namespace

int main()
{
    QTemporaryDir folder;
    const QString path = folder.path() + QStringLiteral("/kavren.log");
    kvn::LogWriter log(4096);
    if (!log.open(path)) {
        std::printf("cannot open %s\n", qPrintable(path));
        return 1;
    }
    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&log, &finished, t] {
            for (int i = 0; i < kLines; ++i)
                log.write(QtInfoMsg, QStringLiteral("thread %1 line %2 end").arg(t).arg(i));
            finished.fetch_add(1);
        });
    std::thread keeper([&] {
        while (finished.load() < kThreads / 2) {
            log.rotate();
            log.flush();
            std::this_thread::yield();
        }
        log.stop();  // the others still log: after it, they write themselves
    });
    for (std::thread& thread : threads)
        thread.join();
    keeper.join();

    const int broken = brokenLines(path) + brokenLines(folder.path() + QStringLiteral("/kavren.1.log"));
    std::printf("%d broken lines\n", broken);
    return broken == 0 ? 0 : 1;
}
