/*
 * Turns the priority text of the settings into a process class and applies it only when the text
 * has changed, which one tracker decides for the whole process.
 */
#include "app/process_priority_setting.h"

#include "model/app_settings.h"

namespace kvn {

namespace {
struct PriorityRow {
    const char* text;
    ProcessPriority priority;
};

// "Normal" has no row: it comes out of the fallback, as does "high", since the comparison respects
// case.
const PriorityRow kPriorityRows[] = {
    {"Idle", ProcessPriority::Idle},
    {"BelowNormal", ProcessPriority::BelowNormal},
    {"AboveNormal", ProcessPriority::AboveNormal},
    {"High", ProcessPriority::High},
};
}  // namespace

ProcessPriority priorityFromSetting(const std::string& text)
{
    for (const PriorityRow& row : kPriorityRows)
        if (text == row.text)
            return row.priority;
    return ProcessPriority::Normal;
}

std::optional<ProcessPriority> PriorityTracker::change(const std::string& text)
{
    if (text == last_)
        return std::nullopt;
    last_ = text;
    return priorityFromSetting(text);
}

void applyProcessPriority(const AppSettings& settings)
{
    // Static, so that the last text survives between calls: a change to other settings leaves the
    // class alone.
    static PriorityTracker tracker;
    if (const auto changed = tracker.change(settings.performance.priority))
        setProcessPriority(*changed);
}

}  // namespace kvn
