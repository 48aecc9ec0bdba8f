#include "platform/decklink/sim/monitor.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

namespace kvn::decklink::sim {

namespace {

constexpr std::int64_t kFrameEveryUs = 200'000;              // five times a second
constexpr std::int64_t kMaxLinesBytes = 64LL << 20;
constexpr std::int64_t kMaxAudioBytes = 256LL << 20;

struct HdrName {
    FrameMetadataId id;
    const char* key;
};
constexpr HdrName kHdrNames[] = {{FrameMetadataId::DisplayPrimariesRedX, "redX"},
                                 {FrameMetadataId::DisplayPrimariesRedY, "redY"},
                                 {FrameMetadataId::DisplayPrimariesGreenX, "greenX"},
                                 {FrameMetadataId::DisplayPrimariesGreenY, "greenY"},
                                 {FrameMetadataId::DisplayPrimariesBlueX, "blueX"},
                                 {FrameMetadataId::DisplayPrimariesBlueY, "blueY"},
                                 {FrameMetadataId::WhitePointX, "whiteX"},
                                 {FrameMetadataId::WhitePointY, "whiteY"},
                                 {FrameMetadataId::MaxDisplayMasteringLuminance, "maxMasteringLuminance"},
                                 {FrameMetadataId::MinDisplayMasteringLuminance, "minMasteringLuminance"},
                                 {FrameMetadataId::MaximumContentLightLevel, "maxCLL"},
                                 {FrameMetadataId::MaximumFrameAverageLightLevel, "maxFALL"}};

std::string codeText(std::uint32_t code)
{
    std::string text(4, '?');
    for (int i = 0; i < 4; ++i) {
        const char c = char(code >> (24 - 8 * i));
        text[std::size_t(i)] = c >= 32 && c <= 126 ? c : '?';
    }
    return text;
}

void makeFolders(const std::string& path)
{
    for (std::size_t at = 1; at <= path.size(); ++at) {
        if (at == path.size() || path[at] == '/')
            ::mkdir(path.substr(0, at).c_str(), 0755);
    }
}

bool writeWhole(const std::string& path, const void* data, std::size_t size)
{
    const std::string temporary = path + ".part";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file)
        return false;
    const bool ok = std::fwrite(data, 1, size, file) == size;
    if (std::fclose(file) != 0 || !ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace

std::string shownFrameJson(std::int64_t slot, std::string_view result, const ShownFrame& frame)
{
    nlohmann::json line = {{"slot", slot}, {"result", result}};
    nlohmann::json timecodes = nlohmann::json::array();
    for (const TimecodeValue& t : frame.timecodes) {
        char text[16];
        std::snprintf(text, sizeof text, "%02u:%02u:%02u%c%02u", t.hours, t.minutes, t.seconds,
                      t.flags & TimecodeIsDropFrame ? ';' : ':', t.frames);
        timecodes.push_back({{"format", codeText(std::uint32_t(t.format))}, {"timecode", text}, {"flags", t.flags},
                             {"userBits", t.userBits}});
    }
    line["timecodes"] = std::move(timecodes);
    nlohmann::json packets = nlohmann::json::array();
    for (const RigPacket& p : frame.packets)
        packets.push_back({{"did", p.did}, {"sdid", p.sdid}, {"line", p.line}, {"bytes", p.bytes}});
    line["packets"] = std::move(packets);
    if (frame.hdr) {
        nlohmann::json hdr = {{"eotf", frame.hdr->eotf}};
        if (!frame.hdr->colourSpace.empty())
            hdr["colorspace"] = frame.hdr->colourSpace;
        for (const HdrName& item : kHdrNames) {
            const auto found = frame.hdr->items.find(item.id);
            if (found != frame.hdr->items.end())
                hdr[item.key] = found->second;
        }
        line["hdr"] = std::move(hdr);
    } else {
        line["hdr"] = nullptr;
    }
    return line.dump();
}

Monitor::Monitor(std::string folder) : folder_(std::move(folder)) {}

Monitor::~Monitor()
{
    flush();
    if (lines_)
        std::fclose(lines_);
    if (audio_)
        std::fclose(audio_);
}

std::FILE* Monitor::openLocked(std::FILE** file, const char* name)
{
    if (!*file && enabled()) {
        makeFolders(folder_);
        *file = std::fopen((folder_ + "/" + name).c_str(), "wb");
    }
    return *file;
}

void Monitor::shown(std::shared_ptr<const ShownFrame> frame, std::int64_t atUs, std::int64_t shownCount, Keyer keyer)
{
    if (!enabled())
        return;
    std::lock_guard lock(mutex_);
    newest_ = std::move(frame);
    newestCount_ = shownCount;
    keyer_ = keyer;
    written_ = false;
    if (!lastWriteUs_ || atUs - *lastWriteUs_ >= kFrameEveryUs) {
        lastWriteUs_ = atUs;
        writeFrameLocked();
    }
}

void Monitor::flush()
{
    std::lock_guard lock(mutex_);
    if (!written_)
        writeFrameLocked();
}

void Monitor::writeFrameLocked()
{
    written_ = true;
    if (!newest_ || newest_->bytes.empty())
        return;
    makeFolders(folder_);
    const std::string format = codeText(std::uint32_t(newest_->pixelFormat));
    if (!lastFormat_.empty() && lastFormat_ != format)
        std::remove((folder_ + "/frame." + lastFormat_).c_str());
    lastFormat_ = format;
    writeWhole(folder_ + "/frame." + format, newest_->bytes.data(), newest_->bytes.size());
    nlohmann::json description = {{"width", newest_->width},   {"height", newest_->height},
                                  {"rowBytes", newest_->rowBytes}, {"pixelFormat", format},
                                  {"keyer", keyer_.on ? (keyer_.external ? "external" : "internal") : "off"},
                                  {"frames", newestCount_}};
    if (keyer_.on)
        description["keyLevel"] = keyer_.level;
    const std::string text = description.dump(2) + "\n";
    writeWhole(folder_ + "/frame.json", text.data(), text.size());
}

void Monitor::completed(std::int64_t slot, std::string_view result, const ShownFrame& frame)
{
    if (!enabled())
        return;
    const std::string line = shownFrameJson(slot, result, frame) + "\n";
    std::lock_guard lock(mutex_);
    if (!openLocked(&lines_, "frames.jsonl") || linesBytes_ + std::int64_t(line.size()) > kMaxLinesBytes)
        return;
    linesBytes_ += std::int64_t(line.size());
    std::fwrite(line.data(), 1, line.size(), lines_);
    std::fflush(lines_);
}

void Monitor::sound(const std::int32_t* samples, std::size_t sampleFrames, int channels)
{
    if (!enabled() || sampleFrames == 0)
        return;
    const std::size_t bytes = sampleFrames * std::size_t(channels) * sizeof(std::int32_t);
    std::lock_guard lock(mutex_);
    if (!openLocked(&audio_, "audio.s32le") || audioBytes_ + std::int64_t(bytes) > kMaxAudioBytes)
        return;
    audioBytes_ += std::int64_t(bytes);
    std::fwrite(samples, 1, bytes, audio_);
    std::fflush(audio_);
}

}  // namespace kvn::decklink::sim
