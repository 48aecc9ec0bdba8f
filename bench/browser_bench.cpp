// Browser input costs: one audio chunk of the capture script on the GUI
// thread (against decoding its base64 alone); on the worker that serves
// pages from files, opening a file of a page's folder step by step through
// the held folder (against one open() of its path); and a 1080p page drawn
// through its page host, a still and an animated one, from a file and from
// the network (of a real http server on loopback, in the host of the
// operator's pages), beside the floor of any picture hand-off (copying a
// picture of that size): the processor time of the whole process tree at
// 25 pictures a second, the program's GUI thread's share of it, the
// pictures taken, and the latency from a change the page is told to make
// to the first picture that shows it; eight moving pages of the http
// server in the one host of pages from the network, their motion beside
// one page's; and (browser_on_air.cpp) a page on air beside a clip.
#include "model/folders.h"
#include "page_server.h"
#include "platform/process_group.h"
#include "sources/browser/browser_audio_mixer.h"
#include "sources/browser/local_folder.h"
#include "sources/browser/page_host.h"
#include "sources/video_frame.h"

#include <QApplication>
#include <QDateTime>
#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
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

// The page's file in the benchmarks' folder.
void writePage(const char* html)
{
    QFile file(pageFolder() + QStringLiteral("/page.html"));
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(html);
}

void pageFromFile(benchmark::State& state, const char* html)
{
    writePage(html);
    QString why;
    std::shared_ptr<const kvn::LocalFolder> folder = kvn::LocalFolder::open(pageFolder(), &why);
    if (!folder) {
        state.SkipWithError(why.toStdString().c_str());
        return;
    }
    const QUrl address(QStringLiteral("kvn-page://%1/page.html").arg(folder->host()));
    throughHost(state, kvn::PageHost::Source{folder, false}, address);
}

// The same page from a real http server, in the operator's profile.
void pageFromNetwork(benchmark::State& state, const char* html)
{
    writePage(html);
    kvn::bench::PageServer server(pageFolder());
    if (!server.serving()) {
        state.SkipWithError("no http server (python3)");
        return;
    }
    throughHost(state, kvn::PageHost::Source{nullptr, false}, server.page(QStringLiteral("page.html")));
}

void BM_AnimatedPageFromFile1080(benchmark::State& state) { pageFromFile(state, kAnimatedPainted); }
void BM_AnimatedPageFromNetwork1080(benchmark::State& state) { pageFromNetwork(state, kAnimatedPainted); }
void BM_StillPageFromFile1080(benchmark::State& state) { pageFromFile(state, kStillPainted); }
void BM_StillPageFromNetwork1080(benchmark::State& state) { pageFromNetwork(state, kStillPainted); }

// The processor seconds of one thread of a process, by /proc.
double threadOfCpuSeconds(qint64 pid, qint64 tid)
{
    QFile stat(QStringLiteral("/proc/%1/task/%2/stat").arg(pid).arg(tid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? (fields[11].toDouble() + fields[12].toDouble()) / double(sysconf(_SC_CLK_TCK)) : 0;
}

// An animated 1080p page that stamps each frame it draws with the time it
// drew it, a bit a 16-pixel square along its top (24 bits of the ms of
// the clock), on a ground of its own colour with a square moving across.
constexpr int kStampBits = 24;
const char* const kMotionColours[] = {"f00", "0c0", "00f", "ff0", "f0f", "0ff", "f80", "80f"};

QString motionPage(int n)
{
    const QString colour = QLatin1String(kMotionColours[n % 8]);
    return QStringLiteral("<!doctype html><body style='margin:0;background:#") + colour +
           QStringLiteral("'><canvas id=c width=1920 height=1080></canvas><script>"
                          "var g=document.getElementById('c').getContext('2d'),t=0;function f(){t++;g.fillStyle='#") +
           colour +
           QStringLiteral("';g.fillRect(0,0,1920,1080);g.fillStyle='#fff';g.fillRect((t*8)%1720,400,200,200);"
                          "var now=Date.now()%16777216;for(var i=0;i<24;i++){g.fillStyle=(now>>i)&1?'#fff':'#000';"
                          "g.fillRect(i*16,0,16,16);}requestAnimationFrame(f);}f();</script></body>");
}

// The ms of the clock, as the pages stamp them.
std::int64_t stampNow() { return QDateTime::currentMSecsSinceEpoch() % (1 << kStampBits); }

// How long ago the picture's page drew it (-1: no stamp on it).
std::int64_t motionLag(const kvn::VideoFrame& picture)
{
    if (picture.width < kStampBits * 16 || picture.height < 16)
        return -1;
    std::int64_t stamp = 0;
    for (int bit = 0; bit < kStampBits; ++bit) {
        const std::uint8_t* pixel = picture.planes[0] + 8 * std::size_t(picture.strides[0]) + std::size_t(bit * 16 + 8) * 4;
        if (pixel[0] > 128 && pixel[1] > 128 && pixel[2] > 128)
            stamp |= std::int64_t(1) << bit;
    }
    const std::int64_t lag = (stampNow() - stamp + (1 << kStampBits)) % (1 << kStampBits);
    return lag < 60000 ? lag : -1;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(values.size() / 2), values.end());
    return values[values.size() / 2];
}

// Eight animated 1080p pages of a real http server in the one host of
// pages from the network, taken at 50 pictures a second as a 50p show
// takes them. First one page alone for five seconds: its motion (how long
// ago its page drew the picture the program got, p50). Then the other
// seven added one by one while those before them move, as the operator
// adds them: how long each waits from its load to its first picture (the
// mean and the worst of the later four, pages 5 to 8). Then five seconds
// with all eight: each page's motion p50 (and the best and the worst page),
// the host's processor share (its whole tree) and its GUI thread's, the
// pictures a second of all pages and of the page with the fewest. Then the
// first page alone again for five seconds: the worst page's motion past
// the one page's (the mean of its two figures, before and after).
void BM_EightAnimatedPagesOneHost1080(benchmark::State& state)
{
    constexpr int kPages = 8;
    constexpr int kIntervalMs = 20;
    constexpr int kMeasureMs = 5000;
    const QString folder = pageFolder() + QStringLiteral("/motion");
    QDir().mkpath(folder);
    for (int n = 0; n < kPages; ++n) {
        QFile file(folder + QStringLiteral("/page%1.html").arg(n));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(motionPage(n).toUtf8());
    }
    kvn::bench::PageServer server(folder);
    if (!server.serving()) {
        state.SkipWithError("no http server (python3)");
        return;
    }
    struct Shown {
        std::unique_ptr<kvn::PageHost> host;
        std::shared_ptr<kvn::VideoFrame> last;
        std::vector<double> lags;
        int taken = 0;
    };
    std::vector<Shown> pages(kPages);
    const auto pixelOf = [](const Shown& page, int x, int y) -> QRgb {
        if (!page.last)
            return 0;
        const QImage picture(page.last->planes[0], page.last->width, page.last->height, page.last->strides[0],
                             QImage::Format_ARGB32_Premultiplied);
        return picture.pixel(x, y) & 0xFFFFFF;
    };
    QTimer grab;
    QObject::connect(&grab, &QTimer::timeout, [&] {
        for (Shown& page : pages)
            if (page.host)
                page.host->pickUpPicture([&page](std::shared_ptr<kvn::VideoFrame> picture) {
                    if (const std::int64_t lag = motionLag(*picture); lag >= 0)
                        page.lags.push_back(double(lag));
                    page.last = std::move(picture);
                    ++page.taken;
                });
    });
    grab.start(kIntervalMs);
    const qint64 tree = getpid();
    for (auto _ : state) {
        double later = 0, laterWorst = 0;
        for (int n = 0; n < kPages; ++n) {
            QString why;
            pages[n].host = kvn::PageHost::start(kvn::PageHost::Source{nullptr, false}, {}, &why);
            if (!pages[n].host) {
                state.SkipWithError(why.toStdString().c_str());
                return;
            }
            pages[n].host->resize(1920, 1080);
            pages[n].host->setInterval(kIntervalMs);
            QElapsedTimer shown;
            shown.start();
            pages[n].host->load(server.page(QStringLiteral("page%1.html").arg(n)));
            const QRgb colour = QColor(QStringLiteral("#") + QLatin1String(kMotionColours[n])).rgb() & 0xFFFFFF;
            while (pixelOf(pages[n], 960, 800) != colour && shown.elapsed() < 60000)
                QApplication::processEvents(QEventLoop::WaitForMoreEvents);
            if (n >= kPages / 2) {
                later += double(shown.elapsed()) / (kPages / 2);
                laterWorst = std::max(laterWorst, double(shown.elapsed()));
            }
            if (n == 0) {
                settle(1000);
                pages[0].lags.clear();
                settle(kMeasureMs);
                state.counters["one_page_motion_p50_ms_before"] = median(pages[0].lags);
            }
        }
        state.counters["first_picture_ms_later4"] = later;
        state.counters["first_picture_ms_worst"] = laterWorst;
        settle(1000);
        const qint64 hostPid = pages[0].host->pid();
        const double before = treeCpuSeconds(tree);
        const double hostBefore = treeCpuSeconds(hostPid);
        const double hostGui = threadOfCpuSeconds(hostPid, hostPid);
        for (Shown& page : pages) {
            page.taken = 0;
            page.lags.clear();
        }
        QElapsedTimer wall;
        wall.start();
        settle(kMeasureMs);
        const double seconds = wall.elapsed() / 1000.0;
        state.counters["cpu_percent"] = 100.0 * (treeCpuSeconds(tree) - before) / seconds;
        state.counters["host_cpu_percent"] = 100.0 * (treeCpuSeconds(hostPid) - hostBefore) / seconds;
        state.counters["host_gui_thread_percent"] = 100.0 * (threadOfCpuSeconds(hostPid, hostPid) - hostGui) / seconds;
        int fewest = pages[0].taken, all = 0;
        double best = 1e9, worst = 0;
        for (std::size_t n = 0; n < pages.size(); ++n) {
            fewest = std::min(fewest, pages[n].taken);
            all += pages[n].taken;
            const double p50 = median(pages[n].lags);
            state.counters["page" + std::to_string(n + 1) + "_motion_p50_ms"] = p50;
            best = std::min(best, p50);
            worst = std::max(worst, p50);
        }
        state.counters["motion_p50_ms_best"] = best;
        state.counters["motion_p50_ms_worst"] = worst;
        state.counters["fewest_pictures_per_s"] = fewest / seconds;
        state.counters["pictures_per_s"] = all / seconds;
        // The first page alone again: the one page's motion, before and after.
        for (int n = 1; n < kPages; ++n)
            pages[n].host.reset();
        settle(1000);
        pages[0].lags.clear();
        settle(kMeasureMs);
        state.counters["one_page_motion_p50_ms_after"] = median(pages[0].lags);
        const double one =
            (state.counters["one_page_motion_p50_ms_before"] + state.counters["one_page_motion_p50_ms_after"]) / 2;
        state.counters["motion_p50_ms_past_one"] = worst - one;
    }
}

BENCHMARK(BM_AnimatedPageFromFile1080)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_AnimatedPageFromNetwork1080)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_StillPageFromFile1080)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_StillPageFromNetwork1080)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_EightAnimatedPagesOneHost1080)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The operator's profile of pages from the network, and all else of the
    // data folder, in a folder of the run's own.
    QTemporaryDir data;
    kvn::setDataFolderOverride(data.path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
