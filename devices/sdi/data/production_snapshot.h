#pragma once
// What the DeckLink playout threads and the output clock need of the
// production, which they may not read: the programme and preview inputs,
// the recording flag and the Blackmagic camera numbers. Rebuilt on the GUI
// thread every 40 ms and whenever the engine's tally changes; readers take
// a copy. Camera numbers live in the show's ext "sdiCameras" (input key to
// number), saved with the preset. The refresh also keeps the Record Run
// clock's recording segments.
#include "devices/sdi/sdi_types.h"

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace kvn {

class Store;
struct ProductionState;

namespace sdi {

struct ProductionSnapshot {
    std::string activeKey;  // the programme input; empty when none
    std::string previewKey;
    std::set<std::string> programInputs;  // the engine's tally sets
    std::set<std::string> previewInputs;
    bool recording = false;
    std::map<std::string, int> cameraNumbers;  // integer members of "sdiCameras" naming an input
};

extern ProductionSnapshot snapshot;
extern std::mutex snapshotMutex;

// The snapshot of `state` with the engine's tally sets.
ProductionSnapshot buildSnapshot(const ProductionState& state, const std::set<std::string>& programme,
                                 const std::set<std::string>& preview);
// GUI thread: builds the snapshot, moves the Record Run clock's segment on
// a change of the recording flag (output_clock.h) and publishes it.
void refreshSnapshot(const Store& store, const std::set<std::string>& programme, const std::set<std::string>& preview);
// A copy of the published snapshot; any thread.
ProductionSnapshot productionSnapshot();

// GUI thread: stores `number` as the input's camera number (structural
// change of the show); 0 or below removes it. A "sdiCameras" that is no
// object becomes one.
void setCameraNumber(Store& store, const std::string& inputKey, int number);
// The input's camera number; 0 for none (or one that is no integer).
int cameraNumberOf(const Store& store, const std::string& inputKey);

// The Blackmagic tally packet's data (DID 0x51 SDID 0x52) for the
// snapshot: none without camera numbers. Per camera bit 0 programme, bit
// 1 preview; inputs that share a number combine. Cameras above the 508 a
// packet holds get none.
std::optional<Bytes> tallyData(const ProductionSnapshot& snapshot);

}  // namespace sdi
}  // namespace kvn
