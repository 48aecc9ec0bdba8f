#pragma once
// The SDI data's process-wide records start empty and its clocks are the
// test's: a steady clock in milliseconds and a wall clock in microseconds
// that the test moves.
#include "devices/decklink/sdi_hooks.h"
#include "devices/sdi/data/input_ingest.h"
#include "devices/sdi/data/input_records.h"
#include "devices/sdi/data/output_clock.h"
#include "devices/sdi/data/output_records.h"
#include "devices/sdi/data/production_snapshot.h"
#include "devices/sdi/data/sdi_clocks.h"
#include "devices/sdi/data/sdi_settings.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kvn::sdi::test {

class SdiData : public ::testing::Test {
protected:
    double nowMs = 1'000'000;     // steady clock
    std::int64_t wallUs = 0;      // wall clock, Unix epoch

    void SetUp() override
    {
        inputs.clear();
        outputs.clear();
        settings = SdiSettings{};
        clockState = ClockState{};
        snapshot = ProductionSnapshot{};
        setClocksForTests({[this] { return nowMs; }, [this] { return wallUs; }});
    }
    void TearDown() override
    {
        setClocksForTests({});
        inputs.clear();
        outputs.clear();
    }

    void setSettings(const char* json) { readSettings(Json::parse(json), settings); }

    // One frame of `key` with the given timecodes and packets, now.
    void ingest(const std::string& key, std::vector<InputTimecode> timecodes, std::vector<InputPacket> packets = {},
                double fps = 25)
    {
        InputFrameData frame;
        frame.timecodes = std::move(timecodes);
        frame.packetsRead = !packets.empty();
        frame.packets = std::move(packets);
        RecordHooks().ingestInputFrame(key, std::move(frame), fps);
    }
    static InputTimecode rp188(int h, int m, int s, int f, bool recording = false, bool drop = false)
    {
        InputTimecode tc;
        tc.format = "RP188 VITC1";
        tc.hours = h;
        tc.minutes = m;
        tc.seconds = s;
        tc.frames = f;
        tc.dropFrame = drop;
        tc.recordingTriggered = recording;
        return tc;
    }
    static InputPacket packet(std::uint8_t did, std::uint8_t sdid, std::vector<std::uint8_t> bytes, int line = 9)
    {
        return {did, sdid, line, 0, std::move(bytes)};
    }
    InputRecord record(const std::string& key)
    {
        const std::lock_guard lock(inputsMutex);
        return inputs.at(key);
    }
};

// Microseconds of a UTC date and time.
std::int64_t utcUs(int year, int month, int day, int hour, int minute, double second);

}  // namespace kvn::sdi::test
