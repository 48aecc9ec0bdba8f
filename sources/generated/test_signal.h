#pragma once
// The Test Signal input ("TestSignal"): fourteen line-up patterns with
// ident, timecode and resolution overlays, and six line-up tones written
// into the input's ring. Its pictures are drawn by drawTestPattern, its
// sound made by synthesizeTestTone; the source and the module's
// registration use both.
#include "audio/pink_noise.h"
#include "sources/generated/gen_source.h"

#include <QImage>
#include <QMap>
#include <QSize>
#include <QStringList>
#include <cstdint>
#include <random>
#include <string>

namespace kvn {
class EngineHost;
struct FunctionCall;
struct FunctionRegistration;
struct ModuleContext;
}  // namespace kvn

namespace kvn::gen {

// The patterns and tones in their listed order.
const QStringList& testPatterns();
const QStringList& testTones();
// The parameter schema of the kind.
const Schema& tsSchema();

// "Zone Plate", "Moving Box", "Scrolling Bars" and "AV Sync" (exact).
bool isMovingPattern(const std::string& pattern);
// A tone other than "None", or the AV Sync pattern (which beeps).
bool hasSound(const Params& params);

// The list entry a user's name stands for: the entry itself, an alias, or
// the first entry the name begins, compared on lower-case letters and
// digits only; empty when none.
using ChoiceAliases = QMap<QString, QString>;
QString resolveChoice(const std::string& value, const QStringList& list, const ChoiceAliases& aliases);

// Draws the pattern and overlays that `params` name into `picture` (cleared
// to transparent by the caller). `t` is the animation time in seconds,
// `frame` the frame index. The render worker or the GUI thread.
void drawTestPattern(QImage& picture, const Json& params, double t, std::int64_t frame, double fps);

// The running state of one input's tones; touched by its render worker only.
struct ToneGenerator {
    std::mt19937 rng{12345};
    PinkFilterState pinkLeft{};
    PinkFilterState pinkRight{};
    double sweepPhase = 0;
};

// -18 dBFS for a sine's peak.
extern const float kToneLevel;

// Writes `count` interleaved stereo frames for the sample indices start ..
// start + count - 1 at 48 kHz (index k is k / 48000 s on the source's
// clock). `anchorFrame` and `anchorSeconds` tie the AV Sync beep to the
// picture's frame 00. Render worker.
void synthesizeTestTone(ToneGenerator& state, float* out, int count, std::int64_t start, const Params& params,
                        double fps, std::int64_t anchorFrame, double anchorSeconds);

class TestSignalSource : public GenSource {
public:
    TestSignalSource(const InputState& input, EngineHost* host);
    ~TestSignalSource() override;

    void selectIndex(int index) override;
    int itemCount() override;

    bool needsRedraw(const Params& params, double t, std::int64_t frameIndex, bool changed) override;
    bool render(QImage& picture, const Params& params, double t, std::int64_t frameIndex, bool changed) override;
    // Keeps the ring one frame plus 40 ms ahead of `seconds` (since start).
    void renderAudio(const Params& params, double seconds) override;
    bool isAnimated(const Params& params) override;

private:
    ToneGenerator tone_;
    std::int64_t nextSample_ = 0;
    std::vector<float> block_;  // one 480-frame block, made once
};

// The Add Input page's preview and the new input's title.
QImage previewTestSignal(const Json& values, QSize size, double seconds);
std::string testSignalTitle(const Json& values);

// The five Test Signal functions, acting through `host`.
std::vector<FunctionRegistration> testSignalFunctions(EngineHost& host);
// Keeps every Test Signal input's hasAudio equal to hasSound of its
// parameters (a non-structural patch, then the mix configuration). GUI thread.
void syncAudioFlags(EngineHost& host);

// The kind's factory, Add Input page, settings tab, menu items, functions,
// handler and store connection.
void registerTestSignals(const ModuleContext& context);

}  // namespace kvn::gen
