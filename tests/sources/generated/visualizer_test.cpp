// The Audio Visualizer: its analyser's bands, smoothing and meters, its
// functions and title, its tap life cycle and idle rule, and its pictures.
#include "audio/audio_tap.h"
#include "fake_host.h"
#include "model/api_error.h"
#include "model/function_call.h"
#include "sources/generated/visualizer.h"
#include "sources/generated/visualizer_source.h"

#include <nlohmann/json.hpp>

#include <QDir>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace kvn::gen {
namespace {

using nlohmann::json;

// Makes interleaved stereo at 48 kHz, starting at phase 0. A channel switched off holds exact
// zeros, so tests may compare its readings with 0 and need no tolerance.
std::vector<float> sine(double hz, double amplitude, std::size_t frames, bool left = true, bool right = true)
{
    std::vector<float> out(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        const float v = float(amplitude * std::sin(2 * std::numbers::pi * hz * double(i) / 48000));
        out[2 * i] = left ? v : 0.0f;
        out[2 * i + 1] = right ? v : 0.0f;
    }
    return out;
}

// The band of the analysis that reads highest.
std::size_t loudestBand(const VizAnalyser& a)
{
    // On a tie the lowest band wins, so an analysis of pure silence gives band 0.
    return std::size_t(std::max_element(a.bandLevels.begin(), a.bandLevels.end()) - a.bandLevels.begin());
}

TEST(VizAnalyser, AFullScaleSineReadsOneInItsBandAndMeters)
{
    VizAnalyser a;
    // Bins are 48000 / 4096 = 11.71875 Hz apart, and 46 * 11.71875 = 539.0625. A tone at a bin's
    // centre puts its full height into that bin, which is why the reading can be compared with 1.
    const auto tone = sine(539.0625, 1.0, 8192);  // the centre of bin 46
    a.push(tone.data(), 8192);
    a.analyse(json::object(), 1.0 / 30);
    EXPECT_NEAR(a.spectrum[46], 1.0, 0.01);
    EXPECT_NEAR(a.bandLevels[loudestBand(a)], 1.0, 0.001);
    EXPECT_NEAR(a.peakLeft, 1.0, 0.001) << "the fast peak jumps at once";
    EXPECT_NEAR(a.vuLeft, 0.5, 0.01) << "the VU closes half the gap per analysis";
    // The second analysis closes half of the remaining gap: 0.5 + 0.5 / 2 = 0.75.
    a.push(tone.data(), 4800);
    a.analyse(json::object(), 1.0 / 30);
    EXPECT_NEAR(a.vuLeft, 0.75, 0.01);

    // Silence: the hold stays 1.5 s, then falls 0.5 per second, never below the fast peak.
    const double held = a.holdLeft;
    std::vector<float> silence(480 * 2, 0.0f);
    // The hold is timed by the step passed to analyse, not by the amount of audio: 40 steps of
    // 0.03 s make 1.2 s although just 0.4 s of silence is pushed.
    for (int i = 0; i < 40; ++i) {
        a.push(silence.data(), 480);
        a.analyse(json::object(), 0.03);
    }
    EXPECT_EQ(a.holdLeft, held) << "1.2 s after the sound";
    // Twenty more steps bring the total to 1.8 s, 0.3 s past the hold, so the marker has fallen by
    // about 0.15. The tolerance of 0.02 leaves room for one step, 0.015.
    for (int i = 0; i < 20; ++i) {
        a.push(silence.data(), 480);
        a.analyse(json::object(), 0.03);
    }
    EXPECT_LT(a.holdLeft, held);
    EXPECT_GE(a.holdLeft, a.peakLeft);
    EXPECT_NEAR(held - a.holdLeft, 0.5 * (1.8 - 1.5), 0.02);
}

TEST(VizAnalyser, BandCountsAndEdges)
{
    // The bar count is held within 4 to 256 and a fraction is rounded, 12.6 to 13. The spectrogram
    // ignores the setting and uses 192 bands; without any setting there are 64.
    const struct {
        json params;
        std::size_t bands;
    } counts[] = {{{{"bars", 3}}, 4}, {{{"bars", 300}}, 256}, {{{"bars", 12.6}}, 13},
                  {{{"style", "Spectrogram"}, {"bars", 10}}, 192}, {json::object(), 64}};
    for (const auto& c : counts) {
        VizAnalyser a;
        // Nothing has been pushed yet: an analysis before the first audio must still set up its
        // bands.
        a.analyse(c.params, 0.03);
        EXPECT_EQ(a.bands.size(), c.bands) << c.params.dump();
    }
    // Linear 1000..1500 Hz is raised to 1000..2000: 1875 Hz lands in the last of four bands.
    VizAnalyser linear;
    const auto tone = sine(1875, 0.5, 4096);
    linear.push(tone.data(), 4096);
    // After the range is raised each band is 250 Hz wide, and 1875 falls in 1750..2000, index 3.
    // With the limit left at 1500 the tone would lie outside the range.
    linear.analyse(json{{"bars", 4}, {"log", false}, {"minFreq", 1000}, {"maxFreq", 1500}}, 0.03);
    EXPECT_EQ(loudestBand(linear), 3u);
    // Half amplitude reads above 0.8, so a band level is not proportional to the amplitude.
    EXPECT_GT(linear.bandLevels[3], 0.8);
    // Log scale 30 Hz..16 kHz in 64 bands: 1 kHz sits in band trunc(64·ln(1000/30)/ln(16000/30)).
    VizAnalyser log;
    const auto kilo = sine(1000, 0.5, 4096);
    log.push(kilo.data(), 4096);
    log.analyse(json::object(), 0.03);
    // 64 * 3.507 / 6.279 = 35.7, cut to band 35.
    EXPECT_EQ(loudestBand(log), std::size_t(64 * std::log(1000.0 / 30) / std::log(16000.0 / 30)));
}

TEST(VizAnalyser, SmoothingChannelsAndTimeSteps)
{
    const auto tone = sine(1000, 1.0, 4096);
    // As long as the analysed window, so pushing it once leaves nothing of the tone behind.
    const std::vector<float> silence(4096 * 2, 0.0f);
    {
        VizAnalyser a;  // smoothing 0 follows the measured level both ways
        const json params{{"smoothing", 0}};
        a.push(tone.data(), 4096);
        a.analyse(params, 0.03);
        const std::size_t b = loudestBand(a);
        // With no smoothing the shown band equals the measured level exactly, and one silent
        // analysis takes it straight to 0.
        EXPECT_EQ(a.bands[b], a.bandLevels[b]);
        a.push(silence.data(), 4096);
        a.analyse(params, 0.03);
        EXPECT_EQ(a.bands[b], 0.0f);
    }
    {
        VizAnalyser a;  // 0.95 rises 52.5 % of the gap, falls by 0.95 per 1/30 s
        const json params{{"smoothing", 0.95}};
        a.push(tone.data(), 4096);
        a.analyse(params, 1.0 / 30);
        const std::size_t b = loudestBand(a);
        // The rise starts from 0, so one step shows 52.5 % of the level. The factor fits 1 - 0.95
        // / 2; the same sum gives the full rise seen with smoothing 0.
        EXPECT_NEAR(a.bands[b], 0.525 * a.bandLevels[b], 1e-5);
        const float before = a.bands[b];
        a.push(silence.data(), 4096);
        a.analyse(params, 1.0 / 30);
        // The step is exactly 1/30 s, so the fall is one whole factor of 0.95.
        EXPECT_NEAR(a.bands[b], 0.95 * before, 1e-5);
        const float atRest = a.bands[b];
        // The fall depends on elapsed time: with no time passed the factor is 0.95^0 = 1, and
        // repeated analyses at one moment do not speed it up.
        a.analyse(params, 0);
        EXPECT_EQ(a.bands[b], atRest) << "a step of 0 leaves falls where they are";
    }
    {
        VizAnalyser a;  // Left analyses the left channel only; the meters see both
        const auto rightOnly = sine(1000, 1.0, 4096, false, true);
        a.push(rightOnly.data(), 4096);
        a.analyse(json{{"channel", "Left"}}, 0.03);
        // The highest band is 0, so all of them are: nothing of the right channel leaks into the
        // analysis.
        EXPECT_EQ(*std::max_element(a.bandLevels.begin(), a.bandLevels.end()), 0.0f);
        EXPECT_EQ(a.vuLeft, 0.0);
        // The right meter has closed half its gap after one analysis, about 0.5, although the
        // chosen channel is Left.
        EXPECT_GT(a.vuRight, 0.4);
    }
}

TEST(VizAnalyser, TheSpectrogramScrollsAndWraps)
{
    VizAnalyser a;
    const json params{{"style", "Spectrogram"}};
    for (int i = 0; i < 3; ++i)
        a.analyse(params, 0.03);
    ASSERT_FALSE(a.spectrogram.isNull());
    // The picture is a ring of 512 columns, with one row for each of the 192 bands.
    EXPECT_EQ(a.spectrogram.size(), QSize(512, 192));
    EXPECT_EQ(a.column, 3);
    // Each analysis writes one column, silent or not: 3 + 512 = 515, which wraps to column 3.
    for (int i = 0; i < 512; ++i)
        a.analyse(params, 0.03);
    EXPECT_EQ(a.column, 3) << "wrapped once";
    // An analysis in another style neither clears the picture nor moves the column, so the next
    // spectrogram step goes from 3 to 4.
    a.analyse(json{{"style", "Spectrum Bars"}}, 0.03);
    a.analyse(params, 0.03);
    EXPECT_EQ(a.spectrogram.size(), QSize(512, 192)) << "the old picture resumes";
    EXPECT_EQ(a.column, 4);
}

// needsRedraw is the base's hook; a probe opens it for the test.
struct VizProbe : VisualizerSource {
    using VisualizerSource::needsRedraw;
    using VisualizerSource::VisualizerSource;
};

TEST(VisualizerSource, TapsFollowTheSourceAndIdleStopsPictures)
{
    test::FakeHost host;
    // Empties the store so that the input added next is inputs[0].
    host.store().state.inputs.clear();
    json params{{"source", "BusB"}};
    host.addInput("AudioVisualizer", &params);
    {
        // The tap opens in the constructor; the source is not started in this test.
        VizProbe source(host.store().state.inputs[0], &host);
        ASSERT_EQ(host.taps.open.size(), 1u);
        EXPECT_EQ(host.taps.open[0]->source, "BusB");
        source.setSource("BusB");
        EXPECT_EQ(host.taps.added, 1) << "the same name keeps the tap";
        source.setSource("Master");
        // Changing the name must close the old tap as well as open the new one, so the count stays
        // at 1.
        ASSERT_EQ(host.taps.open.size(), 1u);
        EXPECT_EQ(host.taps.open[0]->source, "Master");

        const auto tone = sine(1000, 0.5, 4800);
        // The test takes the audio engine's place and writes straight into the tap's ring.
        host.taps.open[0]->ring.write(tone.data(), 4800);
        const json style = json::object();
        // This call does more than ask: it also empties the ring and moves the analysis on.
        // Calling it twice for one picture would therefore change what is seen.
        EXPECT_TRUE(source.needsRedraw(style, 0.0, 0, false)) << "sound draws";
        EXPECT_EQ(host.taps.open[0]->ring.available(), 0u) << "the tap is drained";
        const std::vector<float> silence(4800 * 2, 0.0f);
        host.taps.open[0]->ring.write(silence.data(), 4800);
        int pictures = 0;
        double t = 0;
        // 400 steps of 0.04 s cover 16 s of silence. The count must show both phases: pictures
        // while the bars and marks fall, and none once they rest.
        for (int i = 0; i < 400; ++i)
            pictures += source.needsRedraw(style, t += 0.04, 0, false) ? 1 : 0;
        EXPECT_GT(pictures, 5) << "the bars fall first";
        EXPECT_LT(pictures, 390) << "then pictures stop";
        EXPECT_FALSE(source.needsRedraw(style, t += 0.04, 0, false));
        EXPECT_TRUE(source.needsRedraw(style, t += 0.04, 0, true)) << "a change draws";
        EXPECT_TRUE(source.needsRedraw(json{{"style", "Spectrogram"}}, t += 0.04, 0, false)) << "a spectrogram scrolls";
    }
    EXPECT_TRUE(host.taps.open.empty()) << "the tap is removed with the source";
}

TEST(VisualizerFunctions, SourcesStylesAndFailures)
{
    test::FakeHost host;
    // With the store emptied, the inputs are numbered in the order added: the visualizer 1, the
    // clock 2, the audio input 3.
    host.store().state.inputs.clear();
    const std::string viz = host.addInput("AudioVisualizer");
    const std::string clock = host.addInput("Clock");
    const std::string mic = host.addInput("Audio");
    // Turns the outcome into text, empty for success and the error message otherwise, so both can
    // be checked in one comparison.
    const auto call = [&](const std::string& fn, const std::string& input, const std::string& value) -> std::string {
        try {
            test::callFunction(visualizerFunctions(host), makeFunctionCall(fn, input, value));
            return "";
        } catch (const ApiError& error) {
            return error.what();
        }
    };
    // Reads the store afresh at each call, so it shows what the last function really saved.
    const auto stored = [&](const char* key) { return paramText(paramsOf(host.store().state.inputs[0]), key, ""); };
    const struct {
        const char* value;
        std::string source;
    } sources[] = {{"b", "BusB"}, {"bus b", "BusB"}, {"BUS B", "BusB"}, {"Master", "Master"}, {"master", "Master"},
                   {"", "Master"}, {"g", "BusG"}, {"3", "ch:" + mic}};
    // Bus names match in either case, with or without "bus", and an empty value means Master. An
    // input given by number is stored as "ch:" plus its key, not as the number.
    for (const auto& s : sources) {
        EXPECT_EQ(call("AudioVisualizerSource", viz, s.value), "") << s.value;
        EXPECT_EQ(stored("source"), s.source) << s.value;
    }
    // Bus letters end at G, and "m" is not accepted as a short form of Master.
    EXPECT_EQ(call("AudioVisualizerSource", viz, "m"), "Unknown audio source: m (Master, A-G or an input)");
    // Input 1 is the visualizer itself. It is refused by number and by key alike.
    EXPECT_EQ(call("AudioVisualizerSource", viz, "1"), "An Audio Visualizer cannot show itself");
    EXPECT_EQ(call("AudioVisualizerSource", viz, viz), "An Audio Visualizer cannot show itself");
    // "3" was the last value accepted, so its result must still be there after three refusals.
    EXPECT_EQ(stored("source"), "ch:" + mic) << "failures store nothing";

    // Case and spaces are ignored when a style is looked up, but the listed spelling is what gets
    // stored.
    for (const char* value : {"vu meters", "VUMeters", " VU Meters "}) {
        EXPECT_EQ(call("AudioVisualizerStyle", viz, value), "") << value;
        EXPECT_EQ(stored("style"), "VU Meters");
    }
    // Part of a name does not match, even though two styles end in "Bars".
    EXPECT_EQ(call("AudioVisualizerStyle", viz, "Bars"),
              "Unknown style: Bars (Spectrum Bars, Mirrored Bars, Line Spectrum, Oscilloscope, Circular Spectrum, "
              "VU Meters, Spectrogram)");
    EXPECT_EQ(call("AudioVisualizerStyle", clock, "VU Meters"), "Input is not an Audio Visualizer");
    EXPECT_EQ(call("AudioVisualizerStyle", "nobody", "VU Meters"), "Input not found");
    // The function name is found in lower case too. An empty style returns false and does not
    // throw.
    EXPECT_FALSE(test::callFunction(visualizerFunctions(host), makeFunctionCall("audiovisualizerstyle", viz, "")));

    EXPECT_EQ(vizTitle(host.store(), json::object()), "Spectrum Bars - Master");
    EXPECT_EQ(vizTitle(host.store(), json{{"style", "VU Meters"}, {"source", "BusA"}}), "VU Meters - Bus A");
    EXPECT_EQ(vizTitle(host.store(), json{{"source", "ch:" + mic}}), "Spectrum Bars - Audio 3");
    // A source whose input is gone still gets a title, with the plain word "Input" in place of a
    // name.
    EXPECT_EQ(vizTitle(host.store(), json{{"source", "ch:gone"}}), "Spectrum Bars - Input");

    // Inputs without sound are not offered, so the clock and the visualizer stay out of the list:
    // 1 + 7 + 1 = 9 choices, with the input last.
    host.store().state.inputs[2].hasAudio = true;
    const auto choices = vizSources(host.store());
    ASSERT_EQ(choices.size(), 9u) << "Master, seven buses, the one input with sound";
    EXPECT_EQ(choices[1].first, QStringLiteral("Bus A"));
    EXPECT_EQ(choices[1].second, "BusA");
    EXPECT_EQ(choices[8].first, QStringLiteral("Input 3: Audio 3"));
}

// Paints on a transparent ground, so alpha 0 in a test means the visualizer left that pixel alone.
// Positions are laid out for 1920 x 1080 and scale with the size given.
QImage picture(const VizAnalyser& a, const json& params, int w = 1920, int h = 1080)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    drawVisualizer(a, painter, w, h, params);
    return image;
}

TEST(VisualizerDrawing, RestingBarsCapsAndScale)
{
    VizAnalyser silent;
    silent.analyse(json::object(), 0.03);
    // The gradient is off so that a bar has one flat colour that can be compared exactly.
    const QImage bars = picture(silent, json{{"gradient", false}, {"colour1", "#FF0000"}});
    // Bar 0 of 64 in the default area: slot 25 wide from x 160, 2 units high on y 790.
    EXPECT_EQ(bars.pixel(172, 789), qRgb(255, 0, 0)) << "a silent bar stands 2 high";
    // The bar covers rows 788 and 789; 786 lies just above it and must be empty.
    EXPECT_EQ(qAlpha(bars.pixel(172, 786)), 0);
    EXPECT_EQ(qAlpha(bars.pixel(172, 700)), 0) << "no cap for a peak of 0";

    VizAnalyser loud;
    const auto tone = sine(1000, 1.0, 4096);
    loud.push(tone.data(), 4096);
    // Without smoothing the bar reaches its full height in a single analysis.
    loud.analyse(json{{"smoothing", 0}}, 0.03);
    const std::size_t b = loudestBand(loud);
    // Peak caps are off, since a cap near the top would disturb the check just above the bar.
    const QImage half = picture(loud, json{{"smoothing", 0}, {"gradient", false}, {"colour1", "#FF0000"}, {"peaks", false}}, 960, 540);
    // The middle of slot b, halved for the 960 wide picture: band 35 gives (160 + 875 + 12.5) / 2
    // = 523.
    const int x = int((160 + 25 * b + 12.5) / 2);
    EXPECT_EQ(half.pixel(x, 150), qRgb(255, 0, 0)) << "the full bar at half scale";
    EXPECT_EQ(qAlpha(half.pixel(x, 140)), 0) << "the area's top is y 145 at half scale";

    // A centre image that does not exist: no picture, the ring still drawn.
    const QImage circle = picture(silent, json{{"style", "Circular Spectrum"}, {"image", "/nonexistent/logo.png"},
                                               {"colour1", "#00FF00"}, {"gradient", false}});
    const double ring = 0.95 * 0.46 * 250;  // around (960, 540), R = 250
    // The ring's radius is 0.95 * 0.46 * 250 = 109.25, so the point straight above the centre is
    // row 430.
    EXPECT_EQ(circle.pixel(960, int(540 - ring)), qRgb(0, 255, 0));
    EXPECT_EQ(qAlpha(circle.pixel(960, 540)), 0);

    const QImage background = picture(silent, json{{"background", "#336699"}, {"style", "None"}});
    EXPECT_EQ(background.pixel(5, 5), qRgb(0x33, 0x66, 0x99)) << "an unknown style draws only the background";
}

TEST(VisualizerDrawing, ReviewPicturesOfEveryStyle)
{
    // The preview's demo signal in every style, saved for a person to look at.
    const QString folder = QDir::current().filePath(QStringLiteral("review-pictures"));
    QDir().mkpath(folder);
    // Runs on across the styles and is not reset, so the preview sees time that always moves
    // forward.
    double seconds = 0;
    for (const QString& style : vizStyles()) {
        QImage image;
        // Thirty steps of 0.066 s give each style about two seconds to build up; the last picture
        // is the one counted and saved.
        for (int i = 0; i < 30; ++i)
            image = vizPreview(json{{"style", style.toStdString()}, {"background", "#101418"}}, QSize(960, 540),
                               seconds += 0.066);
        // Every fourth pixel both ways is sampled. The background #101418 has a grey value of 19,
        // far below 60, so what counts is drawn by the style itself.
        int lit = 0;
        for (int y = 0; y < image.height(); y += 4)
            for (int x = 0; x < image.width(); x += 4)
                lit += qGray(image.pixel(x, y)) > 60 ? 1 : 0;
        EXPECT_GT(lit, 20) << style.toStdString();
        // Spaces become hyphens in the file name: "VU Meters" is saved as
        // visualizer-VU-Meters.png. The copy is needed because replace() changes the string it is
        // called on.
        image.save(folder + QStringLiteral("/visualizer-") + QString(style).replace(QLatin1Char(' '), QLatin1Char('-')) +
                   QStringLiteral(".png"));
    }
}

}  // namespace
}  // namespace kvn::gen
