/*
 * Holds the record map with its mutex and judges from millisecond stamps whether a timecode is
 * current and a camera records; the functions take no lock themselves.
 */
#include "devices/sdi/data/input_records.h"

namespace kvn::sdi {

std::map<std::string, InputRecord> inputs;
std::mutex inputsMutex;

// The reference survives inserts of other keys, but not the erase of this one.
InputRecord& inputRecord(const std::string& key) { return inputs[key]; }

const TimecodeEntry* currentTimecode(const InputRecord& record, double nowMs)
{
    if (record.timecodes.empty() || nowMs - record.lastTimecodeMs >= kTimecodeFreshMs)
        return nullptr;
    return &record.timecodes.front();
}

bool isCamRecording(const InputRecord& record, const std::string& from, double nowMs)
{
    constexpr double kTimecodeMovingMs = 500;
    constexpr double kFlagMs = 300;
    if (record.timecodes.empty() || nowMs - record.lastTimecodeMs > kTimecodeFreshMs)
        return false;
    if (from == "Timecode")
        return nowMs - record.timecodeChangedMs < kTimecodeMovingMs;
    return nowMs - record.recordingFlagMs < kFlagMs;
}

}  // namespace kvn::sdi
