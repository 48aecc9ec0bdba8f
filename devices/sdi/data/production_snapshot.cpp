/*
 * Condenses the production state into a small copyable value for threads that may not read the
 * state itself. refreshSnapshot builds and publishes it, productionSnapshot hands out copies, and
 * tallyData turns such a copy into packet data without any lock. Camera numbers are written to the
 * show's ext and reach the outputs with the next refresh.
 */
#include "devices/sdi/data/production_snapshot.h"
#include "devices/sdi/data/output_clock.h"
#include "devices/sdi/output_packets.h"
#include "model/preset_ext.h"
#include "model/production_state.h"
#include "model/store.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace kvn::sdi {

ProductionSnapshot snapshot;
std::mutex snapshotMutex;

namespace {

constexpr const char* kCameras = "sdiCameras";

bool hasInput(const ProductionState& state, const std::string& key)
{
    return std::any_of(state.inputs.begin(), state.inputs.end(), [&](const InputState& in) { return in.key == key; });
}

}  // namespace

ProductionSnapshot buildSnapshot(const ProductionState& state, const std::set<std::string>& programme,
                                 const std::set<std::string>& preview)
{
    ProductionSnapshot s;
    s.activeKey = state.active.value_or("");
    s.previewKey = state.preview.value_or("");
    s.programInputs = programme;
    s.previewInputs = preview;
    s.recording = state.outputsStatus.recording;
    const Json& ext = state.ext.object();
    const auto cameras = ext.find(kCameras);
    if (cameras == ext.end() || !cameras->is_object())
        return s;
    // Numbers of inputs that no longer exist are skipped here but stay in the ext.
    for (const auto& [key, value] : cameras->items())
        if (value.is_number_integer() && hasInput(state, key))
            s.cameraNumbers[key] = int(std::clamp<std::int64_t>(value.get<std::int64_t>(), INT32_MIN, INT32_MAX));
    return s;
}

void refreshSnapshot(const Store& store, const std::set<std::string>& programme, const std::set<std::string>& preview)
{
    ProductionSnapshot fresh = buildSnapshot(store.state, programme, preview);
    // Called before snapshotMutex is taken, so the clock's mutex and this one are not nested. The
    // lock then covers just the move, and readers hardly wait.
    noteRecording(fresh.recording);
    const std::lock_guard lock(snapshotMutex);
    snapshot = std::move(fresh);
}

ProductionSnapshot productionSnapshot()
{
    const std::lock_guard lock(snapshotMutex);
    return snapshot;
}

void setCameraNumber(Store& store, const std::string& inputKey, int number)
{
    // The whole object is read, changed and stored back, which keeps the other inputs' numbers.
    Json cameras = presetExt(store, kCameras);
    if (!cameras.is_object())
        cameras = Json::object();
    if (number <= 0)
        cameras.erase(inputKey);
    else
        cameras[inputKey] = number;
    setPresetExt(store, kCameras, cameras, true);
}

int cameraNumberOf(const Store& store, const std::string& inputKey)
{
    const Json cameras = presetExt(store, kCameras);
    if (!cameras.is_object())
        return 0;
    const auto it = cameras.find(inputKey);
    if (it == cameras.end() || !it->is_number_integer())
        return 0;
    // A stored negative number reads as 0, which means none.
    return int(std::clamp<std::int64_t>(it->get<std::int64_t>(), 0, INT32_MAX));
}

std::optional<Bytes> tallyData(const ProductionSnapshot& s)
{
    if (s.cameraNumbers.empty())
        return std::nullopt;
    const auto inPacket = [](int n) { return n >= 1 && n <= int(kMaxTallyCameras); };
    // The packet reaches up to the highest number in use: with cameras 2 and 5 it has five
    // entries, and 1, 3 and 4 stay off.
    int count = 0;
    for (const auto& [key, n] : s.cameraNumbers)
        if (inPacket(n))
            count = std::max(count, n);
    std::vector<CameraTally> cameras(static_cast<std::size_t>(count));
    for (const auto& [key, n] : s.cameraNumbers) {
        if (!inPacket(n))
            continue;
        // Camera numbers start at 1, the entries at 0.
        CameraTally& camera = cameras[std::size_t(n - 1)];
        // Combined with "or", so an input that is off cannot clear the tally of another one with
        // the same number.
        camera.program = camera.program || s.programInputs.count(key) > 0;
        camera.preview = camera.preview || s.previewInputs.count(key) > 0;
    }
    return buildTally(false, false, cameras);
}

}  // namespace kvn::sdi
