// Camera numbers, the tally packet's data and the production snapshot,
// with the Record Run segments it keeps.
#include "sdi_fixture.h"
#include "devices/sdi/hex_text.h"
#include "model/preset_ext.h"
#include "model/store.h"

#include <nlohmann/json.hpp>

namespace kvn::sdi::test {
namespace {

class Snapshot : public SdiData {
protected:
    Store store;
    void SetUp() override
    {
        SdiData::SetUp();
        store.patch(
            [](ProductionState& show) {
                // The show is cut down to exactly A, B and C, so a key such as "nobody" or "gone"
                // is known to be no input of it.
                show.inputs.clear();
                for (const char* key : {"A", "B", "C"}) {
                    InputState input;
                    input.key = key;
                    show.inputs.push_back(input);
                }
            },
            true);
    }
    void setCameras(const char* json) { setPresetExt(store, "sdiCameras", Json::parse(json), true); }
};

std::string tallyHex(const ProductionSnapshot& s)
{
    const std::optional<Bytes> data = tallyData(s);
    // "none" stands for no data at all, which differs from data of a single zero byte, "00".
    return data ? hexDump(*data, data->size()) : "none";
}

// After a leading 00, each byte holds two cameras, the odd number in the low half. Programme adds
// 1 and preview 2: camera 1 on programme with camera 2 in preview gives 21, and camera 1 in both
// gives 03. The highest valid number sets the length, so camera 3 needs two bytes after the first.
TEST_F(Snapshot, TallyDataOfTheCameraNumbers)
{
    const struct {
        const char* cameras;
        std::set<std::string> programme;
        std::set<std::string> preview;
        const char* hex;
    } cases[] = {
        {R"({"A": 1, "B": 2})", {"A"}, {"B"}, "00 21"},
        {R"({"A": 3})", {"A"}, {}, "00 00 01"},
        {R"({"A": 1, "B": 1})", {"A"}, {"B"}, "00 03"},
        {R"({"A": 2.0, "B": 1})", {"A"}, {}, "00 00"},       // 2.0 is no integer
        {R"({"A": 0, "B": -5})", {"A", "B"}, {}, "00"},      // no camera from 1 up
        {R"({"A": 509, "B": 1})", {"A", "B"}, {}, "00 01"},  // above what a packet holds
        {R"({"A": 1, "nobody": 2})", {"nobody"}, {}, "00 00"},
        {R"({})", {"A"}, {}, "none"},
        {R"("cameras")", {"A"}, {}, "none"},
    };
    for (const auto& c : cases) {
        setCameras(c.cameras);
        EXPECT_EQ(tallyHex(buildSnapshot(store.state, c.programme, c.preview)), c.hex) << c.cameras;
    }
    setCameras(R"({"A": 508})");
    // 508 is the highest number that fits: 1 + 508 / 2 = 255 bytes, the most a packet carries. 509
    // would need another byte and is passed over above.
    EXPECT_EQ(tallyData(buildSnapshot(store.state, {"A"}, {}))->size(), 255u);
}

TEST_F(Snapshot, SetCameraNumberStoresAndRemoves)
{
    setCameras(R"("not an object")");
    // A stored value that is no object is replaced by a new one, not treated as an error.
    setCameraNumber(store, "A", 7);
    EXPECT_EQ(presetExt(store, "sdiCameras"), Json::parse(R"({"A": 7})"));
    EXPECT_TRUE(store.state.unsaved);
    setCameraNumber(store, "B", 2);
    EXPECT_EQ(cameraNumberOf(store, "B"), 2);
    setCameraNumber(store, "B", 0);
    // A negative number removes the entry just as 0 does, leaving an empty object.
    setCameraNumber(store, "A", -5);
    EXPECT_EQ(presetExt(store, "sdiCameras"), Json::object());
    // Written past setCameraNumber to show how odd stored values read: a string and a 4.0 both
    // count as no number.
    setCameras(R"({"A": "3", "B": 4.0, "C": 254})");
    EXPECT_EQ(cameraNumberOf(store, "A"), 0);
    EXPECT_EQ(cameraNumberOf(store, "B"), 0);
    EXPECT_EQ(cameraNumberOf(store, "C"), 254);
}

TEST_F(Snapshot, RefreshPublishesTheShowAndTheTally)
{
    setCameras(R"({"A": 1, "B": "x", "gone": 4})");
    store.patch(
        [](ProductionState& show) {
            show.active = "A";
            show.preview = "B";
        },
        false);
    refreshSnapshot(store, {"A"}, {"B"});
    const ProductionSnapshot s = productionSnapshot();
    EXPECT_EQ(s.activeKey, "A");
    EXPECT_EQ(s.previewKey, "B");
    EXPECT_EQ(s.programInputs, std::set<std::string>{"A"});
    // B's number is a text and "gone" is no input of the show, so only A is published.
    EXPECT_EQ(s.cameraNumbers, (std::map<std::string, int>{{"A", 1}}));
    EXPECT_FALSE(s.recording);
}

TEST_F(Snapshot, RecordRunGathersTheTimeOfEveryRecording)
{
    setSettings(R"({"tcMode": "Record Run", "tcStart": "10:00:00:00"})");
    // Time is counted from the recording flag that refreshSnapshot sees, so nowMs has to be moved
    // before the call that ends a segment.
    const auto recording = [this](bool on) {
        store.patch([on](ProductionState& show) { show.outputsStatus.recording = on; }, false);
        refreshSnapshot(store, {}, {});
    };
    recording(false);
    nowMs += 1000;
    recording(true);
    nowMs += 1000;
    recording(false);
    nowMs += 2000;
    // A second refresh while stopped must add nothing: after 2 s of standstill the total is still
    // the one recorded second.
    recording(false);
    EXPECT_EQ(outputTimecodeText(25), "10:00:01:00");
    recording(true);
    nowMs += 1500;
    // 1 s from the first recording and 1.5 s from this one make 2.5 s. At 25 frames a second the
    // half is 12.5 frames, cut to frame 12.
    EXPECT_EQ(outputTimecodeText(25), "10:00:02:12");  // during the second
    recording(false);
    nowMs += 3000;
    EXPECT_EQ(outputTimecodeText(25), "10:00:02:12");
    EXPECT_TRUE(productionSnapshot().recording == false);
}

}  // namespace
}  // namespace kvn::sdi::test
