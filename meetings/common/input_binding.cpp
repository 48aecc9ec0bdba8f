/*
 * Routes meeting pictures, sound and cards to inputs through one map of bindings keyed by input.
 * Choices made by bindInput and sources registered by attach may come in either order, since each
 * creates the binding if it is missing. Deliveries walk the whole map under the mutex, so one
 * stream can feed several inputs, and their counters grow even while no source is attached. The
 * mutex is not recursive: methods that call another locking method do so without holding it.
 */
#include "meetings/common/input_binding.h"

namespace kvn::meeting {

BindingRegistry::BindingRegistry(QString brand, QColor brandColour) : brand_(std::move(brand)), brandColour_(brandColour) {}

void BindingRegistry::setBrand(const QString& brand)
{
    std::lock_guard lock(mutex_);
    brand_ = brand;
}

QString BindingRegistry::brand() const
{
    std::lock_guard lock(mutex_);
    return brand_;
}

QImage BindingRegistry::drawCard(const QString& name, const QString& status, bool notConnected) const
{
    // brand() copies the text under the mutex and releases it before painting starts, so
    // deliveries do not wait for a card. The namespace is spelled out because this member's name
    // hides the free function.
    return meeting::drawCard(name, status, notConnected, brand(), brandColour_);
}

void BindingRegistry::bindInput(const std::string& key, const std::string& streamKey, const SoundChoice& sound)
{
    std::lock_guard lock(mutex_);
    // Creates the binding on first use. Repeating the same choice changes nothing, so the counters
    // run on through repeated refreshes.
    InputBinding& binding = bindings_[key];
    if (binding.streamKey != streamKey) {
        binding.streamKey = streamKey;
        binding.frames = 0;
    }
    if (!(binding.sound == sound)) {
        binding.sound = sound;
        binding.audioFrames = 0;
    }
}

void BindingRegistry::unbindInput(const std::string& key)
{
    std::lock_guard lock(mutex_);
    const auto found = bindings_.find(key);
    if (found == bindings_.end())
        return;
    // A running source still has its pointer registered here, so the entry stays and only stops
    // matching streams and sound.
    if (found->second.source) {
        found->second.streamKey.clear();
        found->second.sound = {};
    } else {
        bindings_.erase(found);
    }
}

void BindingRegistry::deliverCard(const std::string& key, const QImage& card)
{
    std::lock_guard lock(mutex_);
    InputBinding& binding = bindings_[key];
    binding.card = card;
    if (binding.source)
        binding.source->showCard(card);
}

void BindingRegistry::onMeetingVideo(const std::string& id, bool share, const AVFrame* frame)
{
    // Converted before deliverToStream takes the mutex, so a slow conversion holds up no other
    // delivery. A picture that cannot be converted is dropped uncounted. With id "7", a share goes
    // to "7#share" and the camera to "7".
    FramePtr picture = toFrame(frame);
    if (picture)
        deliverToStream(share ? id + "#share" : id, std::move(picture));
}

void BindingRegistry::deliverToStream(const std::string& streamKey, FramePtr picture)
{
    std::lock_guard lock(mutex_);
    for (auto& [key, binding] : bindings_) {
        // The empty test keeps an unbound input from matching an empty stream key.
        if (binding.streamKey.empty() || binding.streamKey != streamKey)
            continue;
        ++binding.frames;
        if (binding.source)
            binding.source->showFrame(picture);
    }
}

void BindingRegistry::onMeetingAudio(const std::string& id, const float* samples, std::size_t frames)
{
    std::lock_guard lock(mutex_);
    for (auto& [key, binding] : bindings_) {
        // The mix wins: an input set to it takes no participant's own sound, even if one is named.
        if (binding.sound.mixed || binding.sound.participant.empty() || binding.sound.participant != id)
            continue;
        // Counts stereo frames, not floats: 480 frames are 960 samples, or 10 ms at 48 kHz.
        binding.audioFrames += frames;
        if (binding.source)
            binding.source->pushMeetingAudio(samples, frames);
    }
}

void BindingRegistry::onMeetingMix(const float* samples, std::size_t frames)
{
    std::lock_guard lock(mutex_);
    for (auto& [key, binding] : bindings_) {
        if (!binding.sound.mixed)
            continue;
        binding.audioFrames += frames;
        if (binding.source)
            binding.source->pushMeetingAudio(samples, frames);
    }
}

std::uint64_t BindingRegistry::framesOf(const std::string& key) const
{
    std::lock_guard lock(mutex_);
    const auto found = bindings_.find(key);
    return found == bindings_.end() ? 0 : found->second.frames;
}

std::uint64_t BindingRegistry::audioFramesOf(const std::string& key) const
{
    std::lock_guard lock(mutex_);
    const auto found = bindings_.find(key);
    return found == bindings_.end() ? 0 : found->second.audioFrames;
}

QImage BindingRegistry::cardOf(const std::string& key) const
{
    std::lock_guard lock(mutex_);
    const auto found = bindings_.find(key);
    return found == bindings_.end() ? QImage() : found->second.card;
}

void BindingRegistry::attach(const std::string& key, MeetingSource* source)
{
    std::lock_guard lock(mutex_);
    bindings_[key].source = source;
}

void BindingRegistry::detach(const std::string& key, MeetingSource* source)
{
    std::lock_guard lock(mutex_);
    const auto found = bindings_.find(key);
    // Clears only the caller's own registration: a source leaving after its replacement has
    // attached must not cut off the new one.
    if (found != bindings_.end() && found->second.source == source)
        found->second.source = nullptr;
}

}  // namespace kvn::meeting
