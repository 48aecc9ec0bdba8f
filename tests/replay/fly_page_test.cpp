// The Fly-throughs page over a working copy: what Apply reads back from its
// tables (names trimmed, blank rows dropped, camera lists, clamped seconds,
// the single provider, prompts kept by name) and the camera rows of the
// Replay input's slots with their movement.
#include "model/replay_source.h"
#include "model/store.h"
#include "replay/replay_engine.h"
#include "replay/ui/fly_page.h"
#include "replay_test_support.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QTableWidget>

#include <memory>

namespace kvn {
namespace {

// Both presets' camera lists start as 1 and 2, so a list parsed from an edited cell can be told
// from the stored one.
FlyPreset promptedPreset(const std::string& name, const std::string& prompt)
{
    FlyPreset p;
    p.name = name;
    p.cameras = {1, 2};
    p.prompt = prompt;
    return p;
}

// A test fills `fly` first, then calls build(), edits the cells and calls apply(), which writes
// the tables back into `fly`. Changes made to `fly` after build() would not be in the tables.
class FlyPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ReplaySource settings;
        // Slot 2 stays empty, so the camera table gets two rows, and row 1 stands for camera 3.
        settings.cameras = {std::string("cam1"), std::nullopt, std::string("Output")};
        store.state.inputs.push_back(test::replayInputState("r", "Replay", settings));
        ReplayEngine::Services services;
        services.store = &store;
        ReplayEngine::instance().attach(services);
    }
    // The engine is one instance for the whole process and holds a pointer to this fixture's
    // store, so it is detached before the store goes.
    void TearDown() override { ReplayEngine::instance().attach({}); }
    QWidget* build()
    {
        page.reset(buildFlyPage(&fly, nullptr, &apply));
        presets = page->findChild<QTableWidget*>("flyPresets");
        cameras = page->findChild<QTableWidget*>("flyCameras");
        return page.get();
    }
    template <class T>
    T* cell(QTableWidget* table, int row, int column)
    {
        // The cast is unchecked: the caller must name the widget type that the column holds.
        return static_cast<T*>(table->cellWidget(row, column));
    }

    Store store;
    ReplayFly fly;
    std::function<void()> apply;
    std::unique_ptr<QWidget> page;
    QTableWidget* presets = nullptr;
    QTableWidget* cameras = nullptr;
};

TEST_F(FlyPageTest, ApplyReadsThePresetsTable)
{
    fly.presets = {promptedPreset("Twin", "first"), promptedPreset("Twin", "second"), promptedPreset("Long", "")};
    fly.presets[2].flySeconds = 25;
    fly.presets[2].provider = "Elsewhere";
    fly.presets[2].engine = "AI";
    build();
    ASSERT_EQ(presets->rowCount(), 3);
    EXPECT_EQ(cell<QDoubleSpinBox>(presets, 2, 2)->value(), 20);  // shown clamped
    EXPECT_EQ(cell<QComboBox>(presets, 2, 6)->currentText(), "Dummy");
    presets->item(0, 0)->setText("  Twin  ");
    presets->item(0, 1)->setText("x9y10");
    // With this row gone, "Long" moves from row 2 to index 1 of the result.
    presets->item(1, 0)->setText("   ");  // dropped
    apply();
    ASSERT_EQ(fly.presets.size(), 2u);
    EXPECT_EQ(fly.presets[0].name, "Twin");
    EXPECT_EQ(fly.presets[0].cameras, (std::vector<int>{9, 10}));
    EXPECT_EQ(fly.presets[0].prompt, "second");  // the later of the two stored
    EXPECT_EQ(fly.presets[1].flySeconds, 20);
    EXPECT_EQ(fly.presets[1].provider, "Dummy");
    EXPECT_EQ(fly.presets[1].engine, "AI");
}

TEST_F(FlyPageTest, CameraRowsOfTheSetSlots)
{
    FlyCalibration calibrated;
    calibrated.camera = 3;
    calibrated.width = 1920;
    // The width shown comes from the focal length: 2 * atan(960 / 1662.77) is 60 degrees for a
    // picture 1920 wide.
    calibrated.K = {1662.77, 0, 960, 0, 1662.77, 540, 0, 0, 1};
    calibrated.error = 0.5;
    fly.cameras = {calibrated};
    build();
    ASSERT_EQ(cameras->rowCount(), 2);  // slots 1 and 3
    EXPECT_EQ(cameras->item(0, 2)->text(), "Not calibrated");
    EXPECT_EQ(cameras->item(1, 2)->text(), "0.5 px · 60° wide");
    // The second row adds 30 to the 58 of a one-row table.
    EXPECT_EQ(cameras->height(), 88);
    cell<QComboBox>(cameras, 0, 1)->setCurrentIndex(1);  // camera 1 pans and zooms
    cell<QComboBox>(cameras, 1, 1)->setCurrentIndex(1);
    apply();
    ASSERT_EQ(fly.cameras.size(), 2u);
    EXPECT_EQ(fly.cameras[0].mode, "PanZoom");
    EXPECT_EQ(fly.cameras[0].K.size(), 9u);  // the calibration stays
    // Camera 3 had a record and keeps its place; camera 1 gets a new one behind it, with error -1
    // because nothing was calibrated.
    EXPECT_EQ(fly.cameras[1].camera, 1);
    EXPECT_EQ(fly.cameras[1].mode, "PanZoom");
    EXPECT_EQ(fly.cameras[1].error, -1);
    cell<QComboBox>(cameras, 0, 1)->setCurrentIndex(0);
    apply();
    EXPECT_EQ(fly.cameras.size(), 2u);  // back to Fixed keeps the record
    EXPECT_EQ(fly.cameras[1].mode, "Fixed");
}

TEST_F(FlyPageTest, NoCamerasWithoutAReplayInput)
{
    store.state.inputs.clear();
    build();
    // The one row is a notice without a camera behind it, so Apply must make no record from it.
    ASSERT_EQ(cameras->rowCount(), 1);
    EXPECT_EQ(cameras->item(0, 0)->text(), "No cameras yet (Session page)");
    EXPECT_EQ(cameras->height(), 58);
    apply();
    EXPECT_TRUE(fly.cameras.empty());
}

}  // namespace
}  // namespace kvn
