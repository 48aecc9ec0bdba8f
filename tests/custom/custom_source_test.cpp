// The custom source's pure parts: the processing size a "size" gives at a
// production size, and the one-line status text.
#include "model/store.h"
#include "sources/custom/custom_hub.h"
#include "sources/custom/custom_source.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kvn::custom {
namespace {

TEST(CustomSource, ProcessingSizes)
{
    struct Case {
        const char* production;
        // Json and not a string, so that a case can hold a value of the wrong type, such as the
        // number 4, which gives Half.
        Json size;
        std::pair<int, int> want;
    };
    // Worked cases: 1280 / 3 is 426.67 and becomes 426; a quarter of 40x20 is 10x5, raised to 16
    // on each side. An 8x8 production is not raised but replaced by 1920x1080.
    const Case cases[] = {
        {"1920x1080", "Quarter", {480, 270}}, {"1920x1080", "Full", {1920, 1080}},
        {"1920x1080", "Third", {640, 360}},   {"1920x1080", "Eighth", {960, 540}},  // unknown: Half
        {"1920x1080", 4, {960, 540}},         {"1280x720", "Third", {426, 240}},    // even numbers
        {"40x20", "Quarter", {16, 16}},       {"wide", "Half", {960, 540}},         // unparsable: 1920x1080
        {"8x8", "Full", {1920, 1080}},
    };
    Store& store = Store::instance();
    // The store is shared by the whole process, so the old size is kept and put back. EXPECT_EQ
    // does not leave the loop, so a mismatch still reaches the restore.
    const std::string before = store.settings.display.outputSize;
    for (const Case& c : cases) {
        store.settings.display.outputSize = c.production;
        EXPECT_EQ(processingSize(Json{{"size", c.size}}), c.want) << c.production << " " << c.size.dump();
    }
    store.settings.display.outputSize = before;
}

TEST(CustomSource, StatusLines)
{
    Status running;
    running.state = "running";
    running.width = 1920;
    running.height = 1080;
    // Both figures are shown with one decimal: 29.97 becomes 30.0 and 4.24 becomes 4.2.
    running.fps = 29.97;
    running.ms = 4.24;
    running.audio = true;
    running.python = "3.12.1, numpy 2.1.0";
    EXPECT_EQ(statusText(running),
              "Running — 1920×1080, 30.0 fps, script 4.2 ms per frame, with sound — Python 3.12.1, numpy 2.1.0");
    running.audio = false;
    EXPECT_EQ(statusText(running), "Running — 1920×1080, 30.0 fps, script 4.2 ms per frame — Python 3.12.1, numpy 2.1.0");
    Status error;
    error.state = "error";
    // Only the last line with text reaches the status, despite the line feed after it.
    error.error = "Traceback:\n  line 3\nValueError: bad\n";
    EXPECT_EQ(statusText(error), "Error: ValueError: bad");
    EXPECT_EQ(statusText(Status{}), "Stopped");
    Status starting;
    starting.state = "starting";
    EXPECT_EQ(statusText(starting), "Starting…");
}

}  // namespace
}  // namespace kvn::custom
