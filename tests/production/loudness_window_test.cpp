// The Loudness Meter window's controls on the process service and store:
// presets against typed targets, Custom keeping the values, the pause
// button and the info line, and one window however often it is opened.
#include "model/json.h"
#include "model/settings_ext.h"
#include "model/store.h"
#include "production/insight/loudness.h"
#include "production/insight/loudness_config.h"
#include "production/insight/loudness_service.h"
#include "ui/kit/buttons.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QWidget>

namespace kvn {
namespace {

// Drives the real window through its own widgets and checks what reaches the store, the service
// and the info line. The lookup returns a window only when exactly one visible match exists, so
// the fixture, which opens the meter twice, fails its setup if that yields two windows. Store and
// service are process-wide, so the fixture resets the settings before opening and clears the pause
// afterwards.
QWidget* meterWindow()
{
    QWidget* found = nullptr;
    int count = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == "loudnessMeter" && window->isVisible()) {
            found = window;
            ++count;
        }
    return count == 1 ? found : nullptr;
}

class LoudnessWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come before the window opens, or settings saved by an earlier test would still be
        // in the store.
        setSettingsExt(Store::instance(), "loudness", Json::object());
        insight::openLoudnessMeter();
        insight::openLoudnessMeter();
        window = meterWindow();
        ASSERT_NE(window, nullptr);
        preset = window->findChild<QComboBox*>("loudnessPreset");
        target = window->findChild<QDoubleSpinBox*>("loudnessTarget");
        info = window->findChild<QLabel*>("loudnessInfo");
    }
    void TearDown() override
    {
        LoudnessService::instance().paused = false;
        // Still null when the assertion in SetUp failed: the test body is skipped then, but
        // TearDown runs.
        if (window)
            window->close();
        QApplication::processEvents();
    }
    LoudnessConfig config() { return loadLoudnessConfig(Store::instance()); }
    void choose(const QString& id)
    {
        preset->setCurrentIndex(preset->findData(id));
        // Qt emits activated only for a user's choice, not for setCurrentIndex, so it is raised by
        // hand.
        Q_EMIT preset->activated(preset->currentIndex());
    }

    QWidget* window = nullptr;
    QComboBox* preset = nullptr;
    QDoubleSpinBox* target = nullptr;
    QLabel* info = nullptr;
};

TEST_F(LoudnessWindowTest, TypedTargetIsCustomAndPresetsSetBoth)
{
    target->setValue(-18);
    EXPECT_EQ(preset->currentData().toString(), "Custom");
    EXPECT_EQ(config().preset, "Custom");
    EXPECT_DOUBLE_EQ(config().target, -18);
    choose("Custom");  // keeps what was typed
    EXPECT_DOUBLE_EQ(config().target, -18);
    choose("Netflix");
    EXPECT_EQ(config().preset, "Netflix");
    EXPECT_DOUBLE_EQ(config().target, -27);
    EXPECT_DOUBLE_EQ(config().tpLimit, -2);
    EXPECT_DOUBLE_EQ(target->value(), -27);
    EXPECT_EQ(preset->currentData().toString(), "Netflix");  // the spin boxes' new values did not make it Custom
    // The sign is U+2212, not the ASCII hyphen, so a plain "-27.0" would not match.
    EXPECT_TRUE(info->text().contains(QString::fromUtf8("Target \u221227.0 LUFS \u00B11 LU")));
}

TEST_F(LoudnessWindowTest, PauseButtonTogglesAndSettingsReachTheControls)
{
    Btn* pause = nullptr;
    // Found by its label, which reads "Pause" only while unpaused; the pointer is kept because the
    // click changes the text.
    for (Btn* button : window->findChildren<Btn*>())
        if (button->text() == "Pause")
            pause = button;
    ASSERT_NE(pause, nullptr);
    pause->click();
    EXPECT_TRUE(LoudnessService::instance().paused.load());
    EXPECT_EQ(pause->text(), "Resume");
    EXPECT_TRUE(pause->live);
    EXPECT_TRUE(info->text().endsWith(QString::fromUtf8(" \u00B7 PAUSED")));
    pause->click();
    EXPECT_FALSE(LoudnessService::instance().paused.load());
    // A function's change of the settings reaches the controls at once.
    LoudnessConfig c = config();
    // Edits a loaded copy, so the fields not set here are saved back as they were.
    c.preset = "Streaming";
    c.target = -14;
    saveLoudnessConfig(Store::instance(), c);
    // No events are processed after the save, so the controls must update within that call.
    EXPECT_EQ(preset->currentData().toString(), "Streaming");
    EXPECT_DOUBLE_EQ(target->value(), -14);
}

}  // namespace
}  // namespace kvn
