// What a PowerPoint deck carries besides its pictures, as a Presentation
// input reads it from any file: the first byte chooses the whole deck (a
// ZIP package, through readDeckInfo with a media folder of its own) or one
// of its XML parts alone (a part's relationships, a notes slide). Every
// slide has its hidden flag, its notes and its video list; every video is a
// regular file, and one copied out of the package lies in the media folder.
#include "fuzz_check.h"
#include "fuzz_files.h"
#include "sources/presentation/deck_info.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cmath>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using kvn::fuzz::check;
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    switch (data[0] % 3) {
    case 1:
        (void)kvn::readRelationships(bytes);
        return 0;
    case 2:
        kvn::readNotesText(bytes);
        return 0;
    default:
        break;
    }
    const QString deck = kvn::fuzz::inputFile(QStringLiteral("deck.pptx"), data + 1, size - 1);
    QTemporaryDir media;
    if (deck.isEmpty() || !media.isValid())
        return 0;
    const kvn::DeckInfo info = kvn::readDeckInfo(deck, media.path());
    check(info.videos.size() == info.hidden.size() && qsizetype(info.hidden.size()) == info.notes.size());
    const QString folder = QDir(media.path()).canonicalPath() + QLatin1Char('/');
    for (const std::vector<kvn::SlideVideo>& slide : info.videos)
        for (const kvn::SlideVideo& video : slide) {
            check(QFileInfo(video.path).isFile());
            check(std::isfinite(video.rect.x()) && std::isfinite(video.rect.width()));
            const QString real = QFileInfo(video.path).canonicalFilePath();
            // A video copied out of the package is in the media folder, really (no link leads out).
            check(!video.path.startsWith(media.path()) || real.startsWith(folder));
        }
    return 0;
}
