#pragma once
// The Call Manager's call tiles: one per Video Call input, green while
// pictures and sound arrive, amber when they falter, red without a call.
#include <QLabel>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

class QHBoxLayout;

namespace kvn {
struct InputState;
}

namespace kvn::call {

struct CallStats;

class CallPanel : public QLabel {
public:
    using QLabel::QLabel;
    ~CallPanel() override;
    std::function<void()> onClick;

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// What the tiles' second line shows; a click on any tile moves to the next.
enum class TileLabel { Target = 0, Input = 1, None = 2 };
TileLabel tileLabel();
void nextTileLabel();

// The rates of one call between two refreshes.
struct TileRate {
    std::uint64_t lastFramesDecoded = 0;
    std::uint64_t lastAudioPackets = 0;
    std::uint64_t lastDamagedFrames = 0;
    std::int64_t lastTimeMs = 0;  // 0: no sample yet
    double fps = 0.0;
    double audioRate = 0.0;
    bool stalled = false;
};

inline constexpr const char* kTileGreen = "#1F6B2E";
inline constexpr const char* kTileAmber = "#8A6A00";
inline constexpr const char* kTileRed = "#8B0000";

// Takes a sample of a connected call (the interval at least 0.2 s) and
// answers the tile's colour: green above 5 fps and 10 audio packets a
// second with no new damaged unit, else amber.
const char* sampleTile(TileRate& rate, const CallStats& stats, std::int64_t nowMs);

// The tile's rich text for an input (`stats` null without a call).
QString tileText(const InputState& input, const CallStats* stats, const TileRate* rate, TileLabel label);

using TileMap = std::map<std::string, CallPanel*>;
// Rebuilds the tiles when the set of Video Call inputs changed, then
// refreshes their texts and colours.
void refreshTiles(QLabel* emptyLabel, TileMap& tiles, QHBoxLayout* strip, QWidget* content);
// The process-wide rate state (outlives the window).
std::map<std::string, TileRate>& tileRates();

}  // namespace kvn::call
