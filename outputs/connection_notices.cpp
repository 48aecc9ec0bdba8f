// The operator's notices of stream and SRT links: a toast and a log line when
// a stream loses its connection and when it is back, a log line when an SRT
// output connects or disconnects.
#include "app/startup_hooks.h"
#include "outputs/encoder/session.h"
#include "outputs/outputs.h"

#include <algorithm>

namespace kvn {

void Outputs::checkConnections()
{
    std::vector<LinkSample> samples;
    for (const std::shared_ptr<Entry>& entry : running_) {
        if ((entry->kind != "stream" && entry->kind != "srt") || !entry->session)
            continue;
        LinkSample sample{entry->kind, entry->index, {}};
        for (const enc::SinkStats& sink : entry->session->stats().sinks)
            sample.sinks.push_back({sink.tag, sink.status});
        // A destination whose sink the session does not list yet has not
        // connected either: never "connected" before its first connection.
        for (const auto& [tag, sinkIndex] : entry->streamSinks)
            if (std::none_of(sample.sinks.begin(), sample.sinks.end(), [tag](const auto& s) { return s.tag == tag; }))
                sample.sinks.push_back({tag, "Starting"});
        samples.push_back(std::move(sample));
    }
    std::vector<LinkNotice> notices;
    const bool changed = connections_.check(
        samples, [this](int i) { return isStreaming(i); }, [this](int i) { return hasSession("srt", i); }, notices);
    for (const LinkNotice& notice : notices) {
        log(notice.text);
        if (notice.toastMs > 0)
            requestToast(QString::fromStdString(notice.text), notice.toastMs);
    }
    if (changed)
        refreshFlags();
}

}  // namespace kvn
