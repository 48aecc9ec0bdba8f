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
    for (const std::shared_ptr<Entry>& entry : std::vector(running_)) {
        if (entry->viewSource.empty())
            continue;
        const ViewKind view = viewOf(entry->viewSource);
        CaptureRequest move;
        {
            std::lock_guard lock(captureMutex_);
            if (entry->capture.empty())
                continue;
            if (entry->capture == "pending") {
                for (CaptureRequest& request : requests_)
                    if (request.entry == entry)
                        request.view = view;
                continue;
            }
            const auto feed = feeds_.find(entry->capture);
            if (feed == feeds_.end() || feed->second.view == view)
                continue;
            move.view = view;
            move.width = feed->second.width;
            move.height = feed->second.height;
            move.format = feed->second.format;
            move.gpu = feed->second.gpu;
            const enc::Session* own = entry->session.get();
            std::erase_if(feed->second.consumers, [own](const std::weak_ptr<enc::Session>& consumer) {
                const std::shared_ptr<enc::Session> session = consumer.lock();
                return !session || session.get() == own;
            });
        }
        {
            std::lock_guard lock(captureMutex_);
            attachCapture(*entry, entry->session, move);
        }
        const int n = numberedOutput(entry->viewSource);
        const auto& slots = store().settings.outputs.slots;
        if (n >= 1 && std::size_t(n) <= slots.size())
            entry->source = slots[std::size_t(n - 1)].source;
        log(entry->name + ": " + entry->viewSource + " now plays " + entry->source);
        moved = true;
    }
    if (moved)
        Q_EMIT sessionsChanged();
}

}  // namespace kvn
