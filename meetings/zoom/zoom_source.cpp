/*
 * Delivers pictures and sound that arrive under a stream number to the source of the input they
 * are routed to. The routing has two sides: streamInputs() leads from a stream to an input key,
 * and the slot under that key names the stream back. bindStreams writes both sides, pushVideo and
 * pushAudio deliver only when boundSlot finds that they agree, and forgetInput takes them down. A
 * source enters its slot in start() and leaves it in its destructor.
 */
#include "meetings/zoom/zoom_source.h"

#include "meetings/zoom/zoom_cards.h"

namespace kvn::zoom {

namespace {

// The slot `stream` is bound to, or null (GUI or reader thread, under the lock).
SourceSlot* boundSlot(std::uint32_t stream, std::uint32_t SourceSlot::*which)
{
    const auto mapped = streamInputs().find(stream);
    if (mapped == streamInputs().end())
        return nullptr;
    const auto slot = sourceSlots().find(mapped->second);
    // The slot has to name the stream in the field asked for: a video stream pushed as sound does
    // find its input, but audioStream differs and nothing is delivered.
    if (slot == sourceSlots().end() || slot->second.*which != stream)
        return nullptr;
    // Good only while the lock is held: forgetInput can erase the slot.
    return &slot->second;
}

// Unmaps `stream` when it still maps to `key` (another input may have taken it over).
void unmap(std::uint32_t stream, const std::string& key)
{
    const auto mapped = streamInputs().find(stream);
    if (stream != 0 && mapped != streamInputs().end() && mapped->second == key)
        streamInputs().erase(mapped);
}

void rebind(SourceSlot& slot, const std::string& key, std::uint32_t SourceSlot::*which,
            std::uint64_t SourceSlot::*counter, std::uint32_t stream)
{
    // Binding the same stream again leaves its counter running.
    if (slot.*which == stream)
        return;
    unmap(slot.*which, key);
    slot.*which = stream;
    // Unbinding with 0 adds no mapping and keeps the old count readable until a new stream is
    // bound.
    if (stream != 0) {
        // Overwrites the mapping of an earlier owner. When stream 7 moves from input a to b, the
        // slot of a still holds 7, but boundSlot(7) now reaches b, and unbinding a later spares
        // the entry because its key is b.
        streamInputs()[stream] = key;
        slot.*counter = 0;
    }
}

}  // namespace

std::mutex& slotMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::map<std::string, SourceSlot>& sourceSlots()
{
    static std::map<std::string, SourceSlot> slots;
    return slots;
}

std::map<std::uint32_t, std::string>& streamInputs()
{
    static std::map<std::uint32_t, std::string> streams;
    return streams;
}

ZoomSource::ZoomSource(const InputState& input) : ParticipantSource(input)
{
    QImage picture;
    {
        std::lock_guard lock(slotMutex());
        // Makes the slot if the input has none yet. QImage shares its pixels on copy, so the lock
        // is held briefly and the card is drawn after its release.
        picture = sourceSlots()[id].picture;
    }
    // The source joins its slot at start, so nothing else delivers yet.
    deliverImage(picture.isNull() ? makeCard(QString(), QStringLiteral("Not connected"), true) : picture);
}

ZoomSource::~ZoomSource()
{
    {
        std::lock_guard lock(slotMutex());
        const auto slot = sourceSlots().find(id);
        // If a newer source has already started on the same key, the slot points to that one, and
        // it must stay attached.
        if (slot != sourceSlots().end() && slot->second.source == this)
            slot->second.source = nullptr;
    }
}

void ZoomSource::start()
{
    std::lock_guard lock(slotMutex());
    sourceSlots()[id].source = this;
    // Runs under the lock, so nothing it calls may take slotMutex() again: std::mutex is not
    // recursive.
    ParticipantSource::start();
}

void bindStreams(const std::string& inputKey, std::uint32_t videoStream, std::uint32_t audioStream)
{
    std::lock_guard lock(slotMutex());
    SourceSlot& slot = sourceSlots()[inputKey];
    rebind(slot, inputKey, &SourceSlot::videoStream, &SourceSlot::videoFrames, videoStream);
    rebind(slot, inputKey, &SourceSlot::audioStream, &SourceSlot::audioFrames, audioStream);
}

void pushVideo(std::uint32_t stream, FramePtr frame)
{
    std::lock_guard lock(slotMutex());
    SourceSlot* slot = boundSlot(stream, &SourceSlot::videoStream);
    if (!slot)
        return;
    // Counted before the source is tested, so the count grows even while no source runs.
    ++slot->videoFrames;
    if (slot->source)
        slot->source->showFrame(std::move(frame));
}

void pushAudio(std::uint32_t stream, const float* samples, std::uint64_t frames)
{
    std::lock_guard lock(slotMutex());
    SourceSlot* slot = boundSlot(stream, &SourceSlot::audioStream);
    if (!slot)
        return;
    slot->audioFrames += frames;
    if (slot->source)
        slot->source->pushMeetingAudio(samples, std::size_t(frames));
}

void setCard(const std::string& inputKey, const QImage& image)
{
    std::lock_guard lock(slotMutex());
    SourceSlot& slot = sourceSlots()[inputKey];
    slot.picture = image;
    if (slot.source)
        slot.source->showCard(image);
}

void forgetInput(const std::string& inputKey)
{
    std::lock_guard lock(slotMutex());
    const auto slot = sourceSlots().find(inputKey);
    if (slot == sourceSlots().end())
        return;
    unmap(slot->second.videoStream, inputKey);
    unmap(slot->second.audioStream, inputKey);
    if (!slot->second.source) {
        sourceSlots().erase(slot);
        return;
    }
    // Zeroed so that rebind sees a change when the same stream returns: with 7 left here, binding
    // 7 again would return early and map nothing.
    slot->second.videoStream = 0;
    slot->second.audioStream = 0;
}

std::uint64_t videoFramesOf(const std::string& inputKey)
{
    std::lock_guard lock(slotMutex());
    const auto slot = sourceSlots().find(inputKey);
    return slot == sourceSlots().end() ? 0 : slot->second.videoFrames;
}

std::uint64_t audioFramesOf(const std::string& inputKey)
{
    std::lock_guard lock(slotMutex());
    const auto slot = sourceSlots().find(inputKey);
    return slot == sourceSlots().end() ? 0 : slot->second.audioFrames;
}

}  // namespace kvn::zoom
