// Media files as a user or a download brings them: the first byte picks the
// name's extension (which guides FFmpeg's probe), the rest is the file. The
// media source opens it as a Video input does, on its own media thread,
// and the picture clock takes what it decodes until the source reports
// (opened or failed) and a little after; then the source is destroyed.
#include "model/input_state.h"
#include "sources/media_source.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <thread>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    static QTemporaryDir folder;
    static const char* const names[] = {"m.mp4", "m.ts", "m.mkv", "m.avi", "m.wav", "m.mov", "m.mp3", "m.bin"};
    const QString path = folder.path() + QLatin1Char('/') + QString::fromLatin1(names[data[0] % 8]);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            abort();
        file.write(reinterpret_cast<const char*>(data + 1), qint64(size - 1));
    }
    kvn::InputState input;
    input.type = "Video";
    kvn::MediaOptions options;
    options.path = path.toStdString();
    options.hwDecode = false;
    options.outWidth = 64;
    options.outHeight = 36;
    std::atomic<bool> reported{false};
    {
        kvn::MediaSource source(input, options);
        source.onInfo = [&](const kvn::SourceInfo&) { reported = true; };
        source.start();
        source.play();
        QElapsedTimer timer;
        timer.start();
        while (!reported && timer.elapsed() < 2000)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        for (int i = 0; i < 20; ++i) {
            source.pullPicture(source.playClock());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        source.duration();
    }
    return 0;
}
