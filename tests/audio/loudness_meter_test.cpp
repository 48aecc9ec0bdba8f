// The loudness meter judged against ffmpeg's ebur128 filter: the same EBU
// Tech 3341 style signals (made by ffmpeg's lavfi sources) must read the same
// momentary, short-term and true peak, segment by segment, whatever chunk
// sizes the frames arrive in.
#include "audio/loudness_meter.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <limits>
#include <map>
#include <vector>

namespace {

using kvn::loud::Meter;

// What the meter reads when nothing has been measured. Compare it with EXPECT_EQ: EXPECT_NEAR
// would subtract two infinities and get NaN.
constexpr double kMinusInfinity = -std::numeric_limits<double>::infinity();

// One 100 ms step of 4800 frames, used for ffmpeg's values and for the meter's. A value ffmpeg did
// not report stays 0, which is far from the levels of these signals and so fails the comparison.
struct Segment {
    double momentary = 0, shortTerm = 0, peakL = 0, peakR = 0;
};

// ffmpeg's view of a file: per completed segment (1-based), its momentary
// and short-term loudness and the true peak of that segment per channel.
struct Reference {
    // Filled from two outputs of the same run, the peaks from the log and the loudness from the
    // metadata file. They meet only through the segment number, so both must round their times to
    // the same key.
    std::map<int, Segment> segments;
};

// False means ffmpeg did not start, ran over two minutes, crashed or returned a non-zero code. Its
// error output is handed over before the exit code is judged, so a failed run still fills it.
bool runFfmpeg(const QStringList& arguments, QString* errors = nullptr)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), arguments);
    if (!ffmpeg.waitForFinished(120000))
        return false;
    if (errors)
        *errors = QString::fromUtf8(ffmpeg.readAllStandardError());
    return ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}

// Renders a lavfi source to raw stereo float at 48 kHz.
std::vector<float> makeSignal(const QString& source, const QString& rawPath)
{
    // A failure gives an empty vector, which the size check in the test then reports.
    if (!runFfmpeg({"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", source, "-ac", "2", "-ar",
                    "48000", "-f", "f32le", rawPath}))
        return {};
    QFile file(rawPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    std::vector<float> samples(std::size_t(bytes.size()) / sizeof(float));
    // The f32le bytes are copied as they are, which relies on a little-endian host.
    std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(float));
    return samples;
}

// Runs the ebur128 filter once and parses what it leaves in the log and in the metadata file. If
// the run fails or the metadata cannot be opened, the result has no segments and the caller's
// count check stops the test.
Reference measureWithFfmpeg(const QString& rawPath, const QString& metaPath)
{
    QString log;
    Reference reference;
    if (!runFfmpeg({"-hide_banner", "-nostats", "-v", "verbose", "-f", "f32le", "-ar", "48000", "-ac", "2", "-i",
                    rawPath, "-af",
                    "ebur128=peak=true:framelog=verbose:metadata=1,ametadata=mode=print:file=" + metaPath, "-f",
                    "null", "-"},
                   &log))
        return reference;
    // Per-segment true peaks (one decimal) from the log: "t: 0.29998 ... FTPK: -23.0 -23.0 dBFS".
    static const QRegularExpression line(
        QStringLiteral(R"(t: *([0-9.]+) .*FTPK: *(-?[0-9.inf]+) +(-?[0-9.inf]+) dBFS)"));
    for (auto it = line.globalMatch(log); it.hasNext();) {
        const auto match = it.next();
        // Rounding matters, as the log's times fall slightly beside the tenth: 0.29998 becomes
        // 2.9998 and then segment 3, where truncation would give 2.
        const int segment = int(std::lround(match.captured(1).toDouble() * 10));
        Segment& s = reference.segments[segment];
        s.peakL = match.captured(2).toDouble();
        s.peakR = match.captured(3).toDouble();
    }
    // Momentary and short-term with three decimals from the frame metadata;
    // the frame at pts_time k/10 reports the state after k + 1 segments.
    QFile meta(metaPath);
    if (!meta.open(QIODevice::ReadOnly))
        return {};
    int segment = 0;
    for (const QByteArray& row : meta.readAll().split('\n')) {
        // A frame row sets the segment for the value rows that follow it, so the rows must be read
        // in file order. A pts_time of 0.3 gives segment 4, the first with a full 400 ms behind
        // it.
        if (row.startsWith("frame:")) {
            const int at = row.indexOf("pts_time:");
            segment = int(std::lround(row.mid(at + 9).trimmed().toDouble() * 10)) + 1;
        } else if (row.startsWith("lavfi.r128.M=")) {
            reference.segments[segment].momentary = row.mid(13).toDouble();
        } else if (row.startsWith("lavfi.r128.S=")) {
            reference.segments[segment].shortTerm = row.mid(13).toDouble();
        }
    }
    return reference;
}

// Feeds the samples in pieces of the given size and records one entry per update. The peaks are
// read inside the callback because they belong to the segment just finished; after the run only
// the last segment's would be left.
std::vector<Segment> measure(const std::vector<float>& samples, std::size_t chunk)
{
    Meter meter(2, 48000);
    std::vector<Segment> segments;
    meter.onUpdate = [&](double m, double s) {
        segments.push_back({m, s, meter.readings().truePeakL, meter.readings().truePeakR});
    };
    const std::size_t frames = samples.size() / 2;
    // The last piece may be shorter: 384000 frames in chunks of 7 leave a single frame.
    for (std::size_t at = 0; at < frames; at += chunk)
        meter.process(samples.data() + at * 2, std::min(chunk, frames - at));
    return segments;
}

struct Signal {
    const char* name;
    const char* lavfi;
};

// Amplitudes are 10^(dB / 20), so −23 dBFS is 0.0708. Commas within an expression are escaped
// because a bare one would end the filter in ffmpeg's graph syntax. Each signal lasts 8 seconds,
// and the sample and segment counts checked in the test depend on that.
const Signal kSignals[] = {
    {"1 kHz at -23 dBFS", "aevalsrc=exprs=0.0707945784*sin(2*PI*1000*t):s=48000:d=8"},
    {"1 kHz at -18 dBFS", "aevalsrc=exprs=0.1258925412*sin(2*PI*1000*t):s=48000:d=8"},
    {"pink noise", "anoisesrc=color=pink:amplitude=0.25:seed=7:sample_rate=48000:duration=8"},
    {"a level step -36 to -23 dBFS",
     "aevalsrc=exprs=if(lt(t\\,4)\\,0.0158489319\\,0.0707945784)*sin(2*PI*1000*t):s=48000:d=8"},
};

TEST(LoudnessMeter, ReadsAsFfmpegEbur128WhateverTheChunkSize)
{
    if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
        GTEST_SKIP() << "ffmpeg is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Signal& signal : kSignals) {
        SCOPED_TRACE(signal.name);
        const QString raw = dir.filePath(QStringLiteral("signal.f32"));
        const std::vector<float> samples = makeSignal(QString::fromLatin1(signal.lavfi), raw);
        ASSERT_EQ(samples.size(), std::size_t(8 * 48000 * 2));
        const Reference reference = measureWithFfmpeg(raw, dir.filePath(QStringLiteral("meta.txt")));
        ASSERT_GE(reference.segments.size(), 79u);
        // Sizes 1 and 7 spread a segment over many calls, and 7 does not divide 4800, so segment
        // ends fall inside a chunk. At 4800 each call is exactly one segment.
        for (const std::size_t chunk : {std::size_t(1), std::size_t(7), std::size_t(4800)}) {
            SCOPED_TRACE("chunks of " + std::to_string(chunk));
            const std::vector<Segment> ours = measure(samples, chunk);
            ASSERT_EQ(ours.size(), 80u);
            for (const auto& [n, theirs] : reference.segments) {
                // Momentary loudness needs 400 ms, so comparison starts at segment 4; short-term
                // needs 3 s, hence 30 below. The upper limit keeps the index inside our list if
                // ffmpeg reports a further segment.
                if (n < 4 || n > int(ours.size()))
                    continue;
                const Segment& mine = ours[std::size_t(n - 1)];
                EXPECT_NEAR(mine.momentary, theirs.momentary, 0.1) << "momentary after segment " << n;
                if (n >= 30)
                    EXPECT_NEAR(mine.shortTerm, theirs.shortTerm, 0.1) << "short-term after segment " << n;
                // Both meters lag by their interpolators; the first segments differ in what they saw.
                if (n > 1) {
                    EXPECT_NEAR(mine.peakL, theirs.peakL, 0.3) << "true peak L in segment " << n;
                    EXPECT_NEAR(mine.peakR, theirs.peakR, 0.3) << "true peak R in segment " << n;
                }
            }
        }
    }
}

// Values that only a sound meter gets right, with no outside program.
TEST(LoudnessMeter, EdgesOfTheMeasurement)
{
    // With the same sine on both channels, adding their powers makes up the 3.01 dB between a
    // sine's peak and its RMS level, so a −23 dBFS peak also reads as −23 loudness.
    const double amplitude = std::pow(10.0, -23.0 / 20);
    std::vector<float> sine(48000 * 2 * 4);
    for (std::size_t i = 0; i < sine.size() / 2; ++i)
        sine[2 * i] = sine[2 * i + 1] = float(amplitude * std::sin(2 * M_PI * 1000 * double(i) / 48000));

    Meter meter(2, 48000);
    int updates = 0;
    meter.onUpdate = [&](double, double) { ++updates; };
    meter.process(sine.data(), 4800 * 3);
    EXPECT_EQ(updates, 3);
    EXPECT_EQ(meter.readings().momentary, kMinusInfinity) << "under 400 ms";
    EXPECT_EQ(meter.readings().integrated, kMinusInfinity);
    EXPECT_NEAR(meter.readings().shortTerm, -23.0, 0.1) << "short-term averages what exists";
    // Brings the total to exactly 2 s. Starting again at the front of the buffer causes no jump,
    // because the 14400 frames already sent are 300 whole periods of 48 samples.
    meter.process(sine.data(), 48000 * 2 - 4800 * 3);
    EXPECT_NEAR(meter.readings().integrated, -23.0, 0.1);
    EXPECT_EQ(meter.readings().range, 0.0) << "no full 3 s block yet";
    EXPECT_EQ(meter.readings().maxShortTerm, kMinusInfinity);
    // Another 4 s makes 6 s in all, enough for a full 3 s block and so for a maximum short-term
    // value.
    meter.process(sine.data(), 48000 * 4);
    EXPECT_NEAR(meter.readings().maxShortTerm, -23.0, 0.1);
    EXPECT_NEAR(meter.readings().truePeakMax, -23.0, 0.05);
    EXPECT_NEAR(meter.readings().seconds, 6.0, 1e-9);

    // A single channel reads 3.01 LU below the same signal on two channels.
    std::vector<float> mono(48000 * 4);
    for (std::size_t i = 0; i < mono.size(); ++i)
        mono[i] = sine[2 * i];
    Meter single(1, 48000);
    single.process(mono.data(), mono.size());
    EXPECT_NEAR(single.readings().momentary, -23.0 - 3.01, 0.1);
    EXPECT_EQ(single.readings().truePeakR, kMinusInfinity);

    // Inter-sample peaks: a quarter-rate sine at 45° phase, samples at 0 dBFS
    // (judged in the last segment, clear of the onset's ringing).
    std::vector<float> quarter(4800 * 2 * 2);
    // The samples run 1, 1, −1, −1, while the wave between them reaches √2, which is 3.01 dB
    // higher. Only an interpolating peak measurement can see that.
    for (std::size_t i = 0; i < quarter.size() / 2; ++i)
        quarter[2 * i] = quarter[2 * i + 1] = float(std::sqrt(2.0) * std::sin(M_PI / 2 * double(i) + M_PI / 4));
    Meter peaks(2, 48000);
    peaks.process(quarter.data(), quarter.size() / 2);
    EXPECT_NEAR(peaks.readings().samplePeakMax, 0.0, 0.01);
    EXPECT_NEAR(peaks.readings().truePeakL, 3.01, 0.1);

    // Digital silence measures nothing; reset forgets everything.
    std::vector<float> silence(48000 * 2 * 4, 0.0f);
    // The same meter is used again, so any loudness, maximum or peak left from the sine would show
    // up in the readings below.
    meter.reset();
    meter.process(silence.data(), silence.size() / 2);
    const kvn::loud::Readings& r = meter.readings();
    for (double value : {r.momentary, r.shortTerm, r.integrated, r.maxMomentary, r.truePeakMax, r.samplePeakMax})
        EXPECT_EQ(value, kMinusInfinity);
    EXPECT_EQ(r.range, 0.0);
}

TEST(LoudnessMeter, ANonFiniteSampleDoesNotPoisonTheShow)
{
    const double amplitude = std::pow(10.0, -23.0 / 20);
    std::vector<float> sine(48000 * 2 * 6);
    for (std::size_t i = 0; i < sine.size() / 2; ++i)
        sine[2 * i] = sine[2 * i + 1] = float(amplitude * std::sin(2 * M_PI * 1000 * double(i) / 48000));
    for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        // A fresh meter for each bad value, since the integrated loudness and the maxima would
        // otherwise carry over from the previous round.
        Meter meter(2, 48000);
        int updates = 0;
        meter.onUpdate = [&](double, double) { ++updates; };
        meter.process(sine.data(), 48000 * 2);
        std::vector<float> spoiled(sine.begin(), sine.begin() + 4800 * 2);
        // Index 100 is the left sample of frame 50, so a single bad value in one channel spoils
        // the segment.
        spoiled[100] = bad;
        meter.process(spoiled.data(), 4800);
        EXPECT_EQ(updates, 21) << "the dropped segment still reports";
        // Four seconds push the spoiled segment out of the 400 ms and 3 s windows. The integrated
        // loudness and the maxima still cover the whole run, so they show that the segment was
        // left out and not merely forgotten.
        meter.process(sine.data(), 48000 * 4);
        const kvn::loud::Readings& r = meter.readings();
        EXPECT_NEAR(r.momentary, -23.0, 0.1);
        EXPECT_NEAR(r.shortTerm, -23.0, 0.1);
        EXPECT_NEAR(r.integrated, -23.0, 0.1);
        EXPECT_NEAR(r.truePeakL, -23.0, 0.1);
        EXPECT_NEAR(r.truePeakMax, -23.0, 0.1);
        EXPECT_NEAR(r.samplePeakMax, -23.0, 0.1);
    }
}

}  // namespace
