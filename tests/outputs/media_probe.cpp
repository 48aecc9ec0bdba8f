/*
 * Runs ffprobe and ffmpeg as child processes and turns what they write to standard output into
 * values a test can compare. Each probe builds an argument list, passes it to one blocking helper
 * and parses the returned bytes as text, floats or grey levels. Nothing is kept between calls.
 * Exit codes and error output are not read, so a tool that does not start shows up as an empty
 * string, zero or an empty vector.
 */
#include "media_probe.h"

#include <QProcess>
#include <cstring>

namespace kvn::test {

namespace {

QByteArray run(const QString& program, const QStringList& arguments)
{
    // Waits up to 60 seconds; a tool still running then is killed when `process` is destroyed,
    // after its output so far was read.
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return process.readAllStandardOutput();
}

}  // namespace

QString probeEntry(const QString& file, const QString& stream, const QString& entry)
{
    return QString::fromUtf8(run("ffprobe", {"-v", "error", "-select_streams", stream, "-show_entries", entry, "-of",
                                             "default=nw=1:nk=1", file}))
        .section('\n', 0, 0)  // MPEG-TS lists a stream under its program too
        .trimmed();
}

int streamCount(const QString& file, const QString& kind)
{
    const QString out = QString::fromUtf8(
        run("ffprobe", {"-v", "error", "-select_streams", kind, "-show_entries", "stream=index", "-of", "csv=p=0", file}));
    // The newline after the last index would otherwise count as one more stream.
    return int(out.split('\n', Qt::SkipEmptyParts).size());
}

std::vector<float> decodedSound(const QString& file)
{
    // The pan filter picks channel 0 instead of mixing the channels down.
    const QByteArray bytes =
        run("ffmpeg", {"-v", "error", "-i", file, "-map", "0:a:0", "-af", "pan=mono|c0=c0", "-ar", "48000", "-f", "f32le", "-"});
    // Whole samples only: the division drops a cut-off last float.
    std::vector<float> samples(std::size_t(bytes.size()) / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}

std::vector<int> frameBrightness(const QString& file, bool asWritten)
{
    // Area scaling to 1x1 averages a picture into one pixel, so the grey output is one byte per
    // frame.
    QStringList arguments = {"-v", "error", "-i", file, "-map", "0:v:0", "-vf", "scale=1:1:flags=area"};
    if (asWritten)
        arguments << "-fps_mode" << "passthrough";
    const QByteArray bytes = run("ffmpeg", arguments + QStringList{"-f", "rawvideo", "-pix_fmt", "gray", "-"});
    std::vector<int> values;
    // Plain char may be signed: a level of 200 would arrive as -56.
    for (const char byte : bytes)
        values.push_back(static_cast<unsigned char>(byte));
    return values;
}

std::vector<PacketTime> videoPackets(const QString& file)
{
    const QString out = QString::fromUtf8(run("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                                          "packet=pts,flags", "-of", "csv=p=0", file}));
    std::vector<PacketTime> packets;
    // "3600,K__" becomes pts 3600 and a keyframe; a pts that is no number becomes 0.
    for (const QString& line : out.split('\n', Qt::SkipEmptyParts))
        packets.push_back({line.section(',', 0, 0).toLongLong(), line.section(',', 1, 1).contains('K')});
    return packets;
}

}  // namespace kvn::test
