// Browser input costs: one audio chunk of the capture script on the GUI
// thread (against decoding its base64 alone); on the worker that serves
// pages from files, opening a file of a page's folder step by step through
// the held folder (against one open() of its path); and a 1080p page drawn
// through its page host, a still and an animated one, from a file and from
// the network (a "data:" page in the host of the network's pages), beside
// the floor of any picture hand-off (copying a picture of that size): the
// processor time of the whole process tree at 25 pictures a second, the
// program's GUI thread's share of it, the pictures taken, and the latency
// from a change the page is told to make to the first picture that shows it.
#include "platform/process_group.h"
#include "sources/browser/browser_audio_mixer.h"
#include "sources/browser/local_folder.h"
#include "sources/browser/page_host.h"
#include "sources/video_frame.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QTimer>
#include <QUrl>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Serves events for `ms` without spinning: a processor share measured
// meanwhile is the pages', not a loop's.
void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The floor of any picture's hand-off: one copy of a 1080p picture into a frame.
void BM_CopyPicture1080(benchmark::State& state)
{
    QImage source(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    source.fill(Qt::red);
    for (auto _ : state) {
        std::shared_ptr<kvn::VideoFrame> frame = kvn::VideoFrame::allocate(kvn::PixFmt::BgraPremul, 1920, 1080);
        for (int y = 0; y < 1080; ++y)
            std::memcpy(frame->planes[0] + std::size_t(y) * std::size_t(frame->strides[0]), source.constScanLine(y),
                        1920 * 4);
        benchmark::DoNotOptimize(frame->planes[0]);
    }
}
BENCHMARK(BM_CopyPicture1080)->Unit(benchmark::kMillisecond);

QString chunkText()
{
    std::vector<float> samples(2048);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.3f * std::sin(0.13f * static_cast<float>(i / 2));
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(samples.data()), int(samples.size() * sizeof(float))).toBase64());
}

void BM_AudioChunk(benchmark::State& state)
{
    const QString text = chunkText();
    kvn::BrowserAudioMixer mixer;
    std::vector<float> mix;
    std::int64_t now = 0;
    for (auto _ : state) {
        const std::vector<float> samples = kvn::decodeAudioChunk(text);
        benchmark::DoNotOptimize(mixer.push(QStringLiteral("top"), samples.data(), samples.size() / 2, now += 21, mix));
    }
}
BENCHMARK(BM_AudioChunk)->Unit(benchmark::kMicrosecond);

void BM_Base64Only(benchmark::State& state)
{
    const QString text = chunkText();
    for (auto _ : state)
        benchmark::DoNotOptimize(QByteArray::fromBase64(text.toLatin1()));
}
BENCHMARK(BM_Base64Only)->Unit(benchmark::kMicrosecond);

// A page's folder with a picture two folders down.
QString pageFolder()
{
    static const QString folder = [] {
        const QString root = QDir::tempPath() + QStringLiteral("/kvn-browser-bench-%1").arg(getpid());
        QDir().mkpath(root + QStringLiteral("/show/assets/logos"));
        QFile file(root + QStringLiteral("/show/assets/logos/logo.png"));
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(4096, 'x'));
        return root + QStringLiteral("/show");
    }();
    return folder;
}

void BM_FolderFileOpen(benchmark::State& state)
{
    QString why;
    const std::shared_ptr<const kvn::LocalFolder> folder = kvn::LocalFolder::open(pageFolder(), &why);
    for (auto _ : state) {
        const int fd = folder->openFile(QStringLiteral("assets/logos/logo.png"), &why);
        benchmark::DoNotOptimize(fd);
        ::close(fd);
    }
}
BENCHMARK(BM_FolderFileOpen)->Unit(benchmark::kMicrosecond);

void BM_PlainFileOpen(benchmark::State& state)
{
    const QByteArray path = (pageFolder() + QStringLiteral("/assets/logos/logo.png")).toLocal8Bit();
    for (auto _ : state) {
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        benchmark::DoNotOptimize(fd);
        ::close(fd);
    }
}
BENCHMARK(BM_PlainFileOpen)->Unit(benchmark::kMicrosecond);

// Processor seconds a process has taken, by /proc.
double processCpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // fields[0] is field 3 (state): utime and stime are fields 14 and 15.
    return fields.size() > 12 ? (fields[11].toDouble() + fields[12].toDouble()) / double(sysconf(_SC_CLK_TCK)) : 0;
}

// The processor seconds of `pid` and every process below it.
double treeCpuSeconds(qint64 pid)
{
    double total = processCpuSeconds(pid);
    for (const kvn::ProcessMark& below : kvn::processesBelow(pid))
        total += processCpuSeconds(below.pid);
    return total;
}

// The animated page with a square whose colour a script sets (paint('#rrggbb')).
const char* kAnimatedPainted =
    "<body style='margin:0;background:#000'><canvas id=c width=1920 height=1080></canvas>"
    "<div id=s style='position:absolute;left:0;top:0;width:200px;height:200px'></div><script>"
    "var g=document.getElementById('c').getContext('2d'),t=0;function f(){t++;g.fillStyle='#000';"
    "g.fillRect(0,0,1920,1080);g.fillStyle='#fff';g.fillRect((t*8)%1920,400,200,200);requestAnimationFrame(f);}f();"
    "function paint(c){document.getElementById('s').style.background=c;}</script></body>";

// The same with nothing moving.
const char* kStillPainted =
    "<body style='margin:0;background:#336699'><h1>Still</h1>"
    "<div id=s style='position:absolute;left:0;top:0;width:200px;height:200px'></div><script>"
    "function paint(c){document.getElementById('s').style.background=c;}</script></body>";

const QRgb kShades[] = {qRgb(255, 0, 0), qRgb(0, 0, 255)};

QString paintScript(int n)
{
    return QStringLiteral("paint('#%1')").arg(kShades[n % 2] & 0xFFFFFF, 6, 16, QLatin1Char('0'));
}


// The GUI thread's own processor seconds.
double threadCpuSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// A page through its host, its pictures taken at 25 a second as the
// program takes them (the picture copied off the GUI thread, handed back
// on it) for three seconds, then twenty changes: the tree's processor share
// of one core, the GUI thread's, the new pictures a second and the latency
// of a change in ms.
void measure(benchmark::State& state, kvn::PageHost& host)
{
    std::shared_ptr<kvn::VideoFrame> last;
    int taken = 0;
    QTimer grab;
    QObject::connect(&grab, &QTimer::timeout, [&] {
        host.pickUpPicture([&](std::shared_ptr<kvn::VideoFrame> picture) {
            last = std::move(picture);
            ++taken;
        });
    });
    grab.start(40);
    const auto shows = [&](int n) {
        if (!last)
            return false;
        const QImage picture(last->planes[0], last->width, last->height, last->strides[0],
                             QImage::Format_ARGB32_Premultiplied);
        return (picture.pixel(100, 100) & 0xFFFFFF) == (kShades[n % 2] & 0xFFFFFF);
    };
    const qint64 tree = getpid();
    for (auto _ : state) {
        const double before = treeCpuSeconds(tree);
        const double gui = threadCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        taken = 0;
        settle(3000);
        const double seconds = wall.elapsed() / 1000.0;
        state.counters["cpu_percent"] = 100.0 * (treeCpuSeconds(tree) - before) / seconds;
        state.counters["gui_thread_percent"] = 100.0 * (threadCpuSeconds() - gui) / seconds;
        state.counters["new_pictures_per_s"] = taken / seconds;
        double total = 0, worst = 0;
        constexpr int kChanges = 20;
        for (int n = 0; n < kChanges; ++n) {
            QElapsedTimer shown;
            shown.start();
            host.runScript(paintScript(n), false);
            while (!shows(n) && shown.elapsed() < 5000)
                QApplication::processEvents(QEventLoop::WaitForMoreEvents);
            total += double(shown.elapsed());
            worst = std::max(worst, double(shown.elapsed()));
        }
        state.counters["latency_ms"] = total / kChanges;
        state.counters["latency_worst_ms"] = worst;
    }
}

void throughHost(benchmark::State& state, kvn::PageHost::Source source, const QUrl& address)
{
    QString why;
    std::unique_ptr<kvn::PageHost> host = kvn::PageHost::start(std::move(source), {}, &why);
    if (!host) {
        state.SkipWithError(why.toStdString().c_str());
        return;
    }
    host->resize(1920, 1080);
    host->setInterval(40);
    host->load(address);
    settle(2500);
    measure(state, *host);
}

void pageFromFile(benchmark::State& state, const char* html)
{
    QFile file(pageFolder() + QStringLiteral("/page.html"));
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(html);
    file.close();
    QString why;
    std::shared_ptr<const kvn::LocalFolder> folder = kvn::LocalFolder::open(pageFolder(), &why);
    if (!folder) {
        state.SkipWithError(why.toStdString().c_str());
        return;
    }
    const QUrl address(QStringLiteral("kvn-page://%1/page.html").arg(folder->host()));
    throughHost(state, kvn::PageHost::Source{folder, false}, address);
}

void pageFromNetwork(benchmark::State& state, const char* html)
{
    throughHost(state, kvn::PageHost::Source{nullptr, true},
                QUrl(QStringLiteral("data:text/html,") + QString::fromLatin1(QUrl::toPercentEncoding(html))));
}

void BM_AnimatedPageFromFile1080(benchmark::State& state) { pageFromFile(state, kAnimatedPainted); }
void BM_AnimatedPageFromNetwork1080(benchmark::State& state) { pageFromNetwork(state, kAnimatedPainted); }
void BM_StillPageFromFile1080(benchmark::State& state) { pageFromFile(state, kStillPainted); }
void BM_StillPageFromNetwork1080(benchmark::State& state) { pageFromNetwork(state, kStillPainted); }
BENCHMARK(BM_AnimatedPageFromFile1080)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_AnimatedPageFromNetwork1080)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_StillPageFromFile1080)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_StillPageFromNetwork1080)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
