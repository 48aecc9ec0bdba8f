// Replay index files as a session folder holds them (one a crash cut short,
// one another program wrote): read as video and as audio index records,
// each record looked up by time as playback does.
#include "replay/replay_files.h"

#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir folder;
    static const kvn::HeldFolderPtr held = kvn::HeldFolder::open(folder.path());
    const std::string path = folder.filePath("cam1.idx").toStdString();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    const auto video = kvn::readVideoIndex(*held, "cam1.idx");
    const auto audio = kvn::readAudioIndex(*held, "cam1.idx");
    if (video.size() != size / sizeof(kvn::VideoIndexRecord) || audio.size() != size / sizeof(kvn::AudioIndexRecord))
        std::abort();  // a torn last record is dropped, every whole one kept
    // Playback's lookup: the last record not after a time.
    for (const kvn::VideoIndexRecord& record : video) {
        const auto at = std::upper_bound(video.begin(), video.end(), record.time,
                                         [](double t, const kvn::VideoIndexRecord& r) { return t < r.time; });
        (void)at;
    }
    kvn::truncateIndex(*held, "cam1.idx", std::int64_t(video.size() / 2), sizeof(kvn::VideoIndexRecord));
    return 0;
}
