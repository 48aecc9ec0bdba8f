// The Test Signal input's source: the pattern list as its items, a picture
// per change (or per frame while something moves) and the tone written one
// frame plus 40 ms ahead of the present into its ring.
#include "app/engine_host.h"
#include "app/module_context.h"
#include "audio/audio_ring.h"
#include "model/input_state.h"
#include "model/store.h"
#include "sources/generated/test_signal.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace kvn::gen {
namespace {

// Feeds one input's picture and sound from its parameters. Choosing an item writes the pattern to
// the store instead of a member, so the parameters stay the one record of what is shown. Pictures
// are timed by frame index, sound by a running sample index that renderAudio keeps in line with
// both the clock and the ring's fill. The sample index, tone state and block buffer carry over
// between renderAudio calls and have no lock, so they belong to the render worker, which the
// destructor stops first.
constexpr int kToneRate = 48000;
constexpr int kToneBlock = 480;  // 10 ms
constexpr std::uint64_t kRingFrames = 48000;  // one second

// Guards the division by the rate in renderAudio: zero, a negative rate or NaN fails the
// comparison and gives 29.97.
double rateOrDefault(double fps) { return fps > 1 ? fps : 29.97; }

}  // namespace

// The order is a contract: selectIndex takes positions in this list, stepPattern walks it, and
// resolveChoice prefers earlier entries. The spellings are compared exactly in isMovingPattern,
// hasSound and the schema's visibility rules, so a renamed entry must be changed there and in the
// aliases too.
const QStringList& testPatterns()
{
    static const QStringList patterns{
        QStringLiteral("SMPTE Bars"),     QStringLiteral("HD Bars (RP 219)"), QStringLiteral("EBU Bars 100%"),
        QStringLiteral("EBU Bars 75%"),   QStringLiteral("PLUGE"),            QStringLiteral("Grey Ramp"),
        QStringLiteral("Colour Ramps"),   QStringLiteral("Zone Plate"),       QStringLiteral("Crosshatch"),
        QStringLiteral("Checkerboard"),   QStringLiteral("Moving Box"),       QStringLiteral("Scrolling Bars"),
        QStringLiteral("AV Sync"),        QStringLiteral("Solid Colour")};
    return patterns;
}

const QStringList& testTones()
{
    static const QStringList tones{QStringLiteral("None"),      QStringLiteral("1 kHz -18 dBFS"),
                                   QStringLiteral("1 kHz -20 dBFS"), QStringLiteral("L/R Ident"),
                                   QStringLiteral("Pink Noise"), QStringLiteral("Sweep")};
    return tones;
}

bool isMovingPattern(const std::string& pattern)
{
    return pattern == "Zone Plate" || pattern == "Moving Box" || pattern == "Scrolling Bars" || pattern == "AV Sync";
}

bool hasSound(const Params& params)
{
    return paramText(params, "tone", "None") != "None" || paramText(params, "pattern", std::string()) == "AV Sync";
}

const Schema& tsSchema()
{
    static const Schema schema = [] {
        const auto patternIn = [](QStringList names) {
            // The names are moved into the returned predicate, which outlives this call; a
            // reference to them would dangle.
            return [names = std::move(names)](const Params& params) {
                return names.contains(QString::fromStdString(paramText(params, "pattern", std::string())));
            };
        };
        const QString signal = QStringLiteral("Signal");
        const QString overlays = QStringLiteral("Overlays");
        Schema made;
        made.push_back(field("pattern", QStringLiteral("Pattern"), testPatterns(), QStringLiteral("SMPTE Bars"), signal));
        made.push_back(field("colour", QStringLiteral("Colour"), QStringLiteral("#808080"), signal));
        // back() is the field pushed just before, so a visibility rule must directly follow its
        // own field.
        made.back().visibleIf = patternIn({QStringLiteral("Solid Colour")});
        made.push_back(field("cell", QStringLiteral("Cell size"), 120, 8, 540, 4, 0, QStringLiteral(" px"), signal));
        made.back().visibleIf = patternIn({QStringLiteral("Crosshatch"), QStringLiteral("Checkerboard"),
                                           QStringLiteral("Moving Box"), QStringLiteral("Scrolling Bars")});
        made.push_back(field("speed", QStringLiteral("Speed"), 480, 0, 7680, 40, 0, QStringLiteral(" px/s"), signal));
        made.back().visibleIf =
            patternIn({QStringLiteral("Zone Plate"), QStringLiteral("Moving Box"), QStringLiteral("Scrolling Bars")});
        made.push_back(field("tone", QStringLiteral("Audio tone"), testTones(), QStringLiteral("None"), signal));
        made.push_back(field("ident", QStringLiteral("Ident"), QString(), overlays, QStringList(),
                             QStringLiteral("e.g. Kavren  CAM 1")));
        made.push_back(field("timecode", QStringLiteral("Timecode burn-in"), false, overlays));
        made.push_back(field("timecodeMode", QStringLiteral("Timecode"),
                             QStringList{QStringLiteral("Running"), QStringLiteral("Time of Day")},
                             QStringLiteral("Running"), overlays));
        made.back().visibleIf = [](const Params& params) { return paramBool(params, "timecode", false); };
        made.push_back(field("resolution", QStringLiteral("Resolution label"), false, overlays));
        return made;
    }();
    return schema;
}

// The block holds 2 * 480 = 960 floats, because each frame has a left and a right sample.
TestSignalSource::TestSignalSource(const InputState& input, EngineHost* host)
    : GenSource(input, host), block_(std::size_t(2 * kToneBlock))
{
    ensureAudioRing(2, kRingFrames);
}

// The worker has to stop here and not in the base destructor: by then tone_ and block_ would be
// gone and the overrides no longer reachable.
TestSignalSource::~TestSignalSource() { stopWorker(); }

int TestSignalSource::itemCount() { return int(testPatterns().size()); }

void TestSignalSource::selectIndex(int index)
{
    if (index < 0 || index >= itemCount())
        return;
    if (EngineHost* engine = host())
        patchParams(engine->store(), id, Json{{"pattern", testPatterns()[index].toStdString()}}, true);
}

// A still pattern is drawn again just when something changed; a burnt-in timecode makes even a
// still pattern differ from frame to frame.
bool TestSignalSource::needsRedraw(const Params& params, double, std::int64_t, bool changed)
{
    return changed || isMovingPattern(paramText(params, "pattern", std::string())) ||
           paramBool(params, "timecode", false);
}

// Sound counts as well, unlike in needsRedraw: SMPTE Bars with a tone is animated although its
// picture stays the same.
bool TestSignalSource::isAnimated(const Params& params)
{
    const Params parsed = parseParams(tsSchema(), params);
    return isMovingPattern(paramText(parsed, "pattern", std::string())) || paramBool(parsed, "timecode", false) ||
           hasSound(parsed);
}

bool TestSignalSource::render(QImage& picture, const Params& params, double, std::int64_t frameIndex, bool)
{
    const double rate = fps();
    // Time comes from the frame index, not from the time passed in, so movement advances evenly:
    // frame 60 at 30 fps is 2.0 s. The max keeps a zero rate from dividing by zero.
    drawTestPattern(picture, params, double(frameIndex) / std::max(rate, 1.0), frameIndex, rate);
    return true;
}

// Render worker.
void TestSignalSource::renderAudio(const Params& values, double seconds)
{
    // The local shared pointer keeps this ring alive for the whole call, even if the member is
    // replaced meanwhile.
    const std::shared_ptr<AudioRing> ring = std::atomic_load(&audio);
    if (!ring)
        return;
    const Params params = parseParams(tsSchema(), values);
    const double rate = rateOrDefault(fps());
    const auto now = std::int64_t(seconds * kToneRate);
    if (!hasSound(params)) {
        nextSample_ = now;  // nothing written: the ring drains
        return;
    }
    // After a stall the sound restarts at the present; it never catches up.
    nextSample_ = std::max(nextSample_, now);
    // The ring should hold nextSample_ - now unread frames; backlog is how far it is off. With
    // 3000 available, now 48000 and nextSample_ 50000 it is 1000 too many. Differences of up to
    // one block either way are tolerated.
    const std::int64_t backlog = std::int64_t(ring->available()) + now - nextSample_;
    if (backlog > kToneBlock) {
        // Too much is queued, so these sample indices are skipped and less is written below. In
        // the example nextSample_ becomes 51000, which is now plus the 3000 frames waiting.
        nextSample_ += backlog;
    } else if (backlog < -kToneBlock) {
        // Too little is queued, so silence fills the gap and the next sample is still heard at its
        // own time. A shortfall of 2000 frames is written as four blocks of 480 and one of 80.
        std::fill(block_.begin(), block_.end(), 0.0f);
        for (std::int64_t missing = -backlog; missing > 0; missing -= kToneBlock)
            ring->write(block_.data(), std::uint64_t(std::min<std::int64_t>(missing, kToneBlock)));
    }
    // At 25 fps this is 0.04 + 0.04 s, about 3840 frames or eight blocks ahead.
    const std::int64_t target = now + std::int64_t((1.0 / rate + 0.04) * kToneRate);
    while (nextSample_ < target) {
        // Capped at the size of block_; the last block may be shorter.
        const int count = int(std::min<std::int64_t>(target - nextSample_, kToneBlock));
        synthesizeTestTone(tone_, block_.data(), count, nextSample_, params, rate, anchorFrame(), anchorSeconds());
        ring->write(block_.data(), std::uint64_t(count));
        nextSample_ += count;
    }
}

QImage previewTestSignal(const Json& values, QSize size, double seconds)
{
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, and drawTestPattern expects a cleared picture.
    picture.fill(Qt::transparent);
    EngineHost* host = programContext().engineHost;
    const double fps = rateOrDefault(host ? host->frameRate() : 0.0);
    // The frame index is cut down to a whole number: 2 s at 29.97 fps is 59.94, so frame 59.
    drawTestPattern(picture, values, seconds, std::int64_t(fps * seconds), fps);
    return picture;
}

std::string testSignalTitle(const Json& values)
{
    const Params params = parseParams(tsSchema(), values);
    const std::string pattern = paramText(params, "pattern", std::string());
    const std::string ident = paramText(params, "ident", std::string());
    // For example "AV Sync - CAM 1", or just "AV Sync" without an ident.
    return ident.empty() ? pattern : pattern + " - " + ident;
}

}  // namespace kvn::gen
