#include "platform/decklink/sim/signal.h"

#include "platform/decklink/sim/pixels.h"
#include "platform/decklink/sim/timecode.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace kvn::decklink::sim {

namespace {

const RigMode* modeNamed(const std::vector<RigMode>& modes, const std::string& name)
{
    const auto found = std::find_if(modes.begin(), modes.end(), [&](const RigMode& m) { return m.name == name; });
    return found == modes.end() ? nullptr : &*found;
}

// Reads exactly `size` bytes at `offset`; false on a short file.
bool readAt(int fd, void* out, std::size_t size, std::int64_t offset)
{
    auto* at = static_cast<std::uint8_t*>(out);
    while (size > 0) {
        const ssize_t got = ::pread(fd, at, size, offset);
        if (got <= 0)
            return false;
        at += got;
        size -= std::size_t(got);
        offset += got;
    }
    return true;
}

}  // namespace

ColourSpace colourSpaceOf(const std::optional<RigHdr>& hdr, std::int32_t height)
{
    if (hdr && hdr->colourSpace == "Rec.2020")
        return ColourSpace::Rec2020;
    if (hdr && hdr->colourSpace == "Rec.601")
        return ColourSpace::Rec601;
    if (hdr && hdr->colourSpace == "Rec.709")
        return ColourSpace::Rec709;
    return height <= 576 ? ColourSpace::Rec601 : ColourSpace::Rec709;
}

Signal::Signal(const RigDevice& device, std::shared_ptr<LoopFeed> loopIn)
    : signal_(device.signal), modes_(device.modes), loop_(std::move(loopIn))
{
    if (signal_ && !signal_->video.empty())
        video_ = ::open(signal_->video.c_str(), O_RDONLY | O_CLOEXEC);
    if (signal_ && !signal_->audio.empty())
        audio_ = ::open(signal_->audio.c_str(), O_RDONLY | O_CLOEXEC);
}

Signal::~Signal()
{
    if (video_ >= 0)
        ::close(video_);
    if (audio_ >= 0)
        ::close(audio_);
}

SignalSample Signal::sample(std::int64_t sinceEpochUs, std::int64_t hostUs, bool waitForLate) const
{
    SignalSample sample;
    if (loop_) {
        LoopFeed::Seen seen = loop_->at(hostUs, waitForLate);
        if (seen.mode && seen.frame) {
            sample.present = true;
            sample.mode = seen.mode;
            sample.detected = detectedFormatOf(seen.frame->pixelFormat);
            sample.looped = std::move(seen.frame);
            return sample;
        }
    }
    if (!signal_)
        return sample;
    sample.present = true;
    const RigMode* mode = modeNamed(modes_, signal_->mode);
    sample.detected = signal_->detected;
    for (const RigEvent& event : signal_->timeline) {
        if (event.at * 1e6 > double(sinceEpochUs))
            break;
        if (event.signal)
            sample.present = *event.signal;
        if (!event.mode.empty())
            mode = modeNamed(modes_, event.mode);
        if (event.detected)
            sample.detected = *event.detected;
    }
    sample.mode = *mode;
    if (sinceEpochUs > 0)
        sample.frame = sinceEpochUs * mode->timeScale / (mode->frameDuration * 1'000'000);
    return sample;
}

void Signal::picture(const SignalSample& sample, PixelFormat format, std::int32_t width, std::int32_t height,
                     std::int32_t rowBytes, std::uint8_t* out) const
{
    if (sample.looped) {
        const ShownFrame& frame = *sample.looped;
        if (frame.width == width && frame.height == height && !frame.bytes.empty()) {
            convertPicture(frame.pixelFormat, frame.bytes.data(), frame.rowBytes, format, out, rowBytes, width, height);
            return;
        }
    } else if (video_ >= 0 && signal_) {
        const RigMode* fileMode = modeNamed(modes_, signal_->mode);
        if (fileMode && fileMode->width == width && fileMode->height == height) {
            const std::int32_t fileRowBytes = rowBytesOf(signal_->pixelFormat, width);
            const std::size_t frameBytes = std::size_t(fileRowBytes) * std::size_t(height);
            const std::int64_t offset = std::int64_t(frameBytes) * (sample.frame % signal_->videoFrames);
            if (signal_->pixelFormat == format && fileRowBytes == rowBytes) {
                if (readAt(video_, out, frameBytes, offset))
                    return;
            } else {
                std::vector<std::uint8_t> file(frameBytes);
                if (readAt(video_, file.data(), frameBytes, offset)) {
                    convertPicture(signal_->pixelFormat, file.data(), fileRowBytes, format, out, rowBytes, width, height);
                    return;
                }
            }
        }
    }
    fillBlack(format, out, rowBytes, width, height);
}

std::vector<TimecodeValue> Signal::timecodes(const SignalSample& sample, bool highFrameRate) const
{
    if (sample.looped)
        return sample.looped->timecodes;
    if (!signal_ || !sample.mode)
        return {};
    return signalTimecodes(signal_->timecode, *sample.mode, sample.frame, highFrameRate);
}

std::vector<RigPacket> Signal::packets(const SignalSample& sample) const
{
    if (sample.looped)
        return sample.looped->packets;
    return signal_ ? signal_->packets : std::vector<RigPacket>{};
}

std::optional<RigHdr> Signal::hdr(const SignalSample& sample) const
{
    if (sample.looped)
        return sample.looped->hdr;
    return signal_ ? signal_->hdr : std::nullopt;
}

void Signal::sound(const SignalSample& sample, std::int64_t first, std::int32_t count, int channels,
                   std::int32_t* out) const
{
    std::fill(out, out + std::size_t(count) * std::size_t(channels), 0);
    if (count <= 0)
        return;
    if (sample.looped) {
        loop_->takeSound(out, std::size_t(count), channels);
        return;
    }
    if (audio_ < 0 || !signal_ || !sample.present)
        return;
    const int fileChannels = signal_->audioChannels;
    std::vector<std::int32_t> file(std::size_t(count) * std::size_t(fileChannels));
    std::int64_t at = first % signal_->audioFrames;
    for (std::int32_t done = 0; done < count;) {
        const std::int32_t run = std::int32_t(std::min<std::int64_t>(count - done, signal_->audioFrames - at));
        const std::size_t bytes = std::size_t(run) * std::size_t(fileChannels) * 4;
        if (!readAt(audio_, file.data() + std::size_t(done) * std::size_t(fileChannels), bytes, at * fileChannels * 4))
            return;
        done += run;
        at = 0;
    }
    const int shared = std::min(channels, fileChannels);
    for (std::int32_t f = 0; f < count; ++f) {
        for (int c = 0; c < shared; ++c)
            out[std::size_t(f) * std::size_t(channels) + std::size_t(c)] =
                file[std::size_t(f) * std::size_t(fileChannels) + std::size_t(c)];
    }
}

}  // namespace kvn::decklink::sim
