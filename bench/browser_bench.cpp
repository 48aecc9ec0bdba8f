// Browser input costs on the GUI thread: one grab of a 1920 x 1080 page
// (against copying a picture of that size, the floor of any hand-off), one
// audio chunk of the capture script (against decoding its base64 alone), and
// the processor time of a still and an animated page grabbed at 25 fps, with
// the memory the page's processes take. And on the worker that serves pages
// from files: opening a file of a page's folder step by step through the
// held folder (against one open() of its path). And a 1080p page from a
// file drawn through its page host against the same page in the program's
// own engine, in the same run: the processor time of the whole process
// tree at 25 pictures a second, and the latency from a change the page is
// told to make to the first picture that shows it.
#include "platform/process_group.h"
#include "sources/browser/browser_audio_mixer.h"
#include "sources/browser/local_folder.h"
#include "sources/browser/page_host_process.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstring>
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

const char* kStill = "data:text/html,<body style='margin:0;background:%23336699'><h1>Still</h1></body>";
const char* kAnimated =
    "data:text/html,<body style='margin:0;background:%23000'><canvas id=c width=1920 height=1080></canvas><script>"
    "var g=document.getElementById('c').getContext('2d'),t=0;function f(){t++;g.fillStyle='%23000';"
    "g.fillRect(0,0,1920,1080);g.fillStyle='%23fff';g.fillRect((t*8)%251920,400,200,200);requestAnimationFrame(f);}f();"
    "</script></body>";

struct Page {
    QWebEngineView view;
    explicit Page(const char* url)
    {
        view.setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
        view.setAttribute(Qt::WA_DontShowOnScreen);
        view.setAttribute(Qt::WA_TranslucentBackground);
        view.page()->setBackgroundColor(Qt::transparent);
        view.resize(1920, 1080);
        view.load(QUrl(QString::fromLatin1(url)));
        view.show();
        settle(2500);
    }
};

void BM_Grab1080(benchmark::State& state)
{
    Page page(kStill);
    for (auto _ : state) {
        QImage image = page.view.grab().toImage().convertToFormat(QImage::Format_RGBA8888_Premultiplied);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_Grab1080)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_CopyPicture1080(benchmark::State& state)
{
    QImage source(1920, 1080, QImage::Format_RGBA8888_Premultiplied);
    source.fill(Qt::red);
    for (auto _ : state) {
        QImage copy = source.copy();
        benchmark::DoNotOptimize(copy.bits());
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

// Processor seconds of this process and of the page's render process.
double cpuSeconds(qint64 pid) { return processCpuSeconds(getpid()) + processCpuSeconds(pid); }

double rssMiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (pid <= 0 || !status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// A page grabbed at 25 fps for the benchmark's time: processor share in
// percent of one core (this process and the render process) and the render
// process's memory.
void pageAt25(benchmark::State& state, const char* url)
{
    Page page(url);
    const qint64 pid = page.view.page()->renderProcessPid();
    for (auto _ : state) {
        const double before = cpuSeconds(pid);
        QElapsedTimer wall;
        wall.start();
        QTimer grab;
        QObject::connect(&grab, &QTimer::timeout, [&] { benchmark::DoNotOptimize(page.view.grab().toImage()); });
        grab.start(40);
        settle(3000);
        grab.stop();
        state.counters["cpu_percent"] = 100.0 * (cpuSeconds(pid) - before) / (wall.elapsed() / 1000.0);
        state.counters["render_rss_MiB"] = rssMiB(pid);
    }
}
void BM_StillPageAt25(benchmark::State& state) { pageAt25(state, kStill); }
void BM_AnimatedPageAt25(benchmark::State& state) { pageAt25(state, kAnimated); }
BENCHMARK(BM_StillPageAt25)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_AnimatedPageAt25)->Iterations(1)->Unit(benchmark::kSecond);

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

bool showsShade(const QImage& picture, int n)
{
    return !picture.isNull() && (picture.pixel(100, 100) & 0xFFFFFF) == (kShades[n % 2] & 0xFFFFFF);
}

// At 25 pictures a second for three seconds, then twenty changes: the
// tree's processor share of one core and the latency of a change in ms.
// `picture` gives the newest picture taken (null when none is new),
// `tell` has the page run a script.
void measure(benchmark::State& state, qint64 tree, const std::function<std::optional<QImage>()>& picture,
             const std::function<void(const QString&)>& tell)
{
    QImage last;
    int taken = 0;
    QTimer grab;
    QObject::connect(&grab, &QTimer::timeout, [&] {
        if (std::optional<QImage> newest = picture()) {
            last = *newest;
            ++taken;
        }
    });
    grab.start(40);
    for (auto _ : state) {
        const double before = treeCpuSeconds(tree);
        QElapsedTimer wall;
        wall.start();
        taken = 0;
        settle(3000);
        state.counters["cpu_percent"] = 100.0 * (treeCpuSeconds(tree) - before) / (wall.elapsed() / 1000.0);
        state.counters["new_pictures_per_s"] = taken / (wall.elapsed() / 1000.0);
        double total = 0, worst = 0;
        constexpr int kChanges = 20;
        for (int n = 0; n < kChanges; ++n) {
            QElapsedTimer shown;
            shown.start();
            tell(paintScript(n));
            while (!showsShade(last, n) && shown.elapsed() < 5000)
                QApplication::processEvents(QEventLoop::WaitForMoreEvents);
            total += double(shown.elapsed());
            worst = std::max(worst, double(shown.elapsed()));
        }
        state.counters["latency_ms"] = total / kChanges;
        state.counters["latency_worst_ms"] = worst;
    }
}

void pageInProgram(benchmark::State& state, const char* html)
{
    QWebEngineView view;
    view.setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.resize(1920, 1080);
    view.page()->setHtml(QString::fromLatin1(html));
    view.show();
    settle(2500);
    measure(
        state, getpid(),
        [&]() -> std::optional<QImage> { return view.grab().toImage(); },
        [&](const QString& script) { view.page()->runJavaScript(script); });
}

void pageThroughHost(benchmark::State& state, const char* html)
{
    QFile file(pageFolder() + QStringLiteral("/animated.html"));
    file.open(QIODevice::WriteOnly);
    file.write(html);
    file.close();
    QString why;
    std::shared_ptr<const kvn::LocalFolder> folder = kvn::LocalFolder::open(pageFolder(), &why);
    std::unique_ptr<kvn::PageHost> host = folder ? kvn::PageHost::start(folder, {}, &why) : nullptr;
    if (!host) {
        state.SkipWithError(why.toStdString().c_str());
        return;
    }
    host->resize(1920, 1080);
    host->setInterval(40);
    host->load(QUrl(QStringLiteral("kvn-page://%1/animated.html").arg(folder->host())));
    settle(2500);
    measure(
        state, getpid(), [&] { return host->newPicture(); },
        [&](const QString& script) { host->runScript(script, false); });
}

void BM_AnimatedPageInProgram1080(benchmark::State& state) { pageInProgram(state, kAnimatedPainted); }
void BM_AnimatedPageThroughHost1080(benchmark::State& state) { pageThroughHost(state, kAnimatedPainted); }
void BM_StillPageInProgram1080(benchmark::State& state) { pageInProgram(state, kStillPainted); }
void BM_StillPageThroughHost1080(benchmark::State& state) { pageThroughHost(state, kStillPainted); }
BENCHMARK(BM_AnimatedPageInProgram1080)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_AnimatedPageThroughHost1080)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_StillPageInProgram1080)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_StillPageThroughHost1080)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv)
{
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // As the program does on a software rasteriser (this machine's llvmpipe).
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
