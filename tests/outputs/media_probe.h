#pragma once
// Judging written media from outside the encoders: ffprobe facts and the
// samples and pixels ffmpeg decodes.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace kvn::test {

// ffprobe's value of one entry ("stream=codec_name") of a stream ("v:0", "a:1").
QString probeEntry(const QString& file, const QString& stream, const QString& entry);
// The number of streams of a kind ("v" or "a").
int streamCount(const QString& file, const QString& kind);
// The first channel of the first audio stream as 48 kHz floats.
std::vector<float> decodedSound(const QString& file);
// The mean luma (0-255) of every video frame; `asWritten`: of every picture
// the file holds, none repeated for the gaps between them.
std::vector<int> frameBrightness(const QString& file, bool asWritten = false);
// The presentation times of the first video stream's packets in its time
// base, in file order, and whether each is a keyframe.
struct PacketTime {
    std::int64_t pts = 0;
    bool key = false;
};
std::vector<PacketTime> videoPackets(const QString& file);

}  // namespace kvn::test
