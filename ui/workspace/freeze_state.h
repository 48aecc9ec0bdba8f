#pragma once
// What the output freeze decides, widget- and engine-free so that tables
// test it: the freeze record, the overlays a freeze takes off air, the
// freeze input of a show, how the record follows the show, and the names
// of the freeze pictures and stills.
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kvn {
struct InputState;
struct ProductionState;
}

namespace kvn::workspace {

// One overlay channel a freeze took off air.
struct FrozenOverlay {
    int channel = 0;    // 0 to 7: channels 1 to 8
    std::string input;  // the key of the input it showed

    bool operator==(const FrozenOverlay&) const = default;
};

// The module's one record of the freeze; never saved.
struct FreezeState {
    bool frozen = false;   // the Output is held on the freeze input
    bool pending = false;  // the freeze input waits for its first picture
    std::optional<std::string> previousInput;  // the programme input when the freeze began
    std::vector<FrozenOverlay> overlays;
    std::string freezeInput;  // key of the last freeze's input; empty: none

    bool operator==(const FreezeState&) const = default;
};

// The overlay channels 1 to 8 that show an input (their phase not "off");
// channels 9 to 16 are never taken.
std::vector<FrozenOverlay> overlaysOnAir(const ProductionState& show);

// Whether the Output shows anything at all: a programme input or an
// overlay channel 1 to 8 on air. A freeze of nothing would hold black.
bool outputShowsAnything(const ProductionState& show);

// Whether the input is a freeze input: an Image whose source params hold
// "freezeFrame" true (its title, key and place do not matter).
bool isFreezeInput(const InputState& input);
// The first freeze input in list order; null when there is none.
const InputState* findFreezeInput(const ProductionState& show);

// After every change of the show: a freeze whose input is gone is
// forgotten entirely; one whose input is no longer on air ends silently
// (nothing cut back, no overlays restored). Only acts while frozen.
void syncFreezeState(FreezeState& state, const ProductionState& show);

// "freeze-<ms>.png".
QString freezeFileName(std::int64_t msSinceEpoch);
// Whether a file name is one of the freeze pictures ("freeze-*.png").
bool isFreezeFileName(const QString& name);
// "Still yyyy-MM-dd hh-mm-ss-zzz.png" in `folder`; when that file exists
// already (two stills in one millisecond), " (2)", " (3)" … before ".png".
QString stillPath(const QString& folder, const QDateTime& time, const std::function<bool(const QString&)>& exists);
// The still input's title: "Still hh:mm:ss".
QString stillTitle(const QDateTime& time);

}  // namespace kvn::workspace
