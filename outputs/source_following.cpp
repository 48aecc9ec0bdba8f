// Running sessions follow their sources: after a settings change a session
// whose source (a numbered output, an External output, an input …) now
// shows another view moves to that view's pictures without a restart.
#include "model/app_settings.h"
#include "model/store.h"
#include "outputs/outputs.h"

#include <cstdlib>

namespace kvn {

namespace {

// n of "Output n" / "External n" (0 for anything else).
int numberedOutput(const std::string& viewSource)
{
    const bool output = viewSource.starts_with("Output ") && viewSource.size() >= 7;
    const bool external = viewSource.starts_with("External ") && viewSource.size() >= 9;
    if (!output && !external)
        return 0;
    return std::atoi(viewSource.c_str() + viewSource.find(' ') + 1);
}

}  // namespace

void Outputs::followSources()
{
    bool moved = false;
    for (const std::shared_ptr<OutputEntry>& entry : std::vector(sessions_.running())) {
        if (entry->viewSource.empty() || !entry->picture)
            continue;
        if (!pictures_.follow(*entry->picture, services_.views(entry->viewSource)))
            continue;
        const int n = numberedOutput(entry->viewSource);
        const auto& slots = services_.store->settings.outputs.slots;
        if (n >= 1 && std::size_t(n) <= slots.size())
            entry->source = slots[std::size_t(n - 1)].source;
        log_.add(entry->name + ": " + entry->viewSource + " now plays " + entry->source);
        moved = true;
    }
    if (moved)
        Q_EMIT sessionsChanged();
}

}  // namespace kvn
