// Browser input costs on the GUI thread: one grab of a 1920 x 1080 page
// (against copying a picture of that size, the floor of any hand-off), one
// audio chunk of the capture script (against decoding its base64 alone), and
// the processor time of a still and an animated page grabbed at 25 fps, with
// the memory the page's processes take. And on the worker that serves pages
// from files: opening a file of a page's folder step by step through the
// held folder (against one open() of its path).
#include "sources/browser/browser_audio_mixer.h"
#include "sources/browser/local_folder.h"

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
#include <sys/resource.h>
#include <unistd.h>

namespace {

void settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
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

// Processor seconds of this process and of the page's render process.
double cpuSeconds(qint64 pid)
{
    double total = 0;
    rusage self{};
    getrusage(RUSAGE_SELF, &self);
    total += self.ru_utime.tv_sec + self.ru_stime.tv_sec + 1e-6 * (self.ru_utime.tv_usec + self.ru_stime.tv_usec);
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid > 0 && stat.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> fields = stat.readAll().split(' ');
        if (fields.size() > 15)
            total += (fields[13].toDouble() + fields[14].toDouble()) / double(sysconf(_SC_CLK_TCK));
    }
    return total;
}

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
