// The meeting's media: the picture blocks the service makes and announces,
// and, on the reader thread, the blocks the plug-in has mapped, the
// pictures it notices and the sound it sends, handed to the input bound to
// each stream (zoom_source.h).
#include "meetings/zoom/zoom_service.h"

#include "app/log.h"
#include "meetings/zoom/audio_converters.h"
#include "meetings/zoom/plugin_protocol.h"
#include "meetings/zoom/zipc.h"
#include "meetings/zoom/zoom_source.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace kvn::zoom {

bool Service::provideShm(std::uint32_t stream, std::uint64_t bytes)
{
    std::string error;
    const std::shared_ptr<zipc::Shm> block = blocks_.make(stream, bytes, &error);
    if (!block) {
        logWarning(QStringLiteral("Zoom: shared memory: ") + QString::fromStdString(error));
        return false;
    }
    if (stream == 0)
        returnShm_ = block;
    send(Json{{"t", "shm"}, {"stream", stream}, {"name", block->name()}, {"bytes", bytes}});
    return true;
}

void Service::releaseVideo(InputRoute& route)
{
    if (route.videoStream == 0)
        return;
    send(Json{{"t", "unsub"}, {"stream", route.videoStream}});
    blocks_.drop(route.videoStream);
    route.videoStream = 0;
    route.videoUser = 0;
    route.cardKey.clear();  // the next pass draws the card again
}

void Service::releaseAudio(InputRoute& route)
{
    if (route.audioStream == 0)
        return;
    send(Json{{"t", "unaudio"}, {"stream", route.audioStream}});
    route.audioStream = 0;
}

// Only a stream a route subscribed gets a new block.
void Service::provideBlockFor(std::uint32_t stream, std::uint64_t bytes)
{
    const bool routed = std::any_of(routes_.begin(), routes_.end(),
                                    [stream](const auto& entry) { return entry.second.videoStream == stream; });
    if (routed)
        provideShm(stream, bytes);
}

void Service::forgetStreams()
{
    blocks_.clear();
    for (const auto& [key, route] : routes_)
        bindStreams(key, 0, 0);
    routes_.clear();
}

void Service::onMapped(const std::string& name) { blocks_.mapped(name); }

void Service::onPictureNotice(const std::vector<std::uint8_t>& payload)
{
    const std::optional<PictureNotice> notice = readPictureNotice(payload);
    if (!notice)
        return;
    const std::shared_ptr<zipc::Shm> block = blocks_.videoBlock(notice->stream);
    if (!block)
        return;
    if (std::shared_ptr<VideoFrame> frame = copySlotPicture(*block, notice->slot, notice->sequence))
        pushVideo(notice->stream, std::move(frame));
}

void Service::onAudioBlock(const std::vector<std::uint8_t>& payload, AudioConverters& converters)
{
    const std::optional<AudioBlock> block = readAudioBlock(payload);
    if (!block)
        return;
    const std::span<const float> sound = converters.convert(*block);
    if (!sound.empty())
        pushAudio(block->stream, sound.data(), sound.size() / 2);
}

}  // namespace kvn::zoom
