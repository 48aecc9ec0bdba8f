#pragma once
#include "platform/process_priority.h"

#include <optional>
#include <string>

namespace kvn {

struct AppSettings;

// The class a performance.priority text names ("Idle", "BelowNormal",
// "AboveNormal", "High", compared exactly); every other text is Normal.
ProcessPriority priorityFromSetting(const std::string& text);

// Remembers the text applied last (empty at first): a text equal to it
// changes nothing, so an empty setting never touches the class.
class PriorityTracker {
public:
    std::optional<ProcessPriority> change(const std::string& text);

private:
    std::string last_;
};

// Sets the process priority class from the settings' performance.priority
// when the text differs from the one applied last. GUI thread.
void applyProcessPriority(const AppSettings& settings);

}  // namespace kvn
