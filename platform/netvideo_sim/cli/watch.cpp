// `watch`: receives one source as a receiver would, writes the pictures'
// bytes (as they came, one after another) to --out and the sound as
// interleaved 32-bit float to --audio-out, and prints one JSON line per
// frame: {"type":"video","fourcc","width","height","stride","rate","flags",
// "timestamp","bytes"} (flags: the NDI frame format type, or the OMT picture
// flags), {"type":"audio","fourcc","rate","channels","samples","timestamp"},
// {"type":"metadata","text"} and {"type":"quality","quality"} (what an OMT
// sender was created with). Ends after --frames pictures and --audio-frames
// sound blocks; exits 2 when --timeout seconds (60) pass first.
#include "platform/netvideo_sim/cli/cli.h"
#include "platform/netvideo_sim/fourcc.h"
#include "platform/netvideo_sim/receiver.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>

namespace kvn::netsim::cli {

namespace {

std::string jsonText(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (std::uint8_t(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(std::uint8_t(c)));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

void writeInterleaved(std::ofstream& out, Sound& sound)
{
    std::vector<float> frames(std::size_t(sound.samples) * std::size_t(sound.channels));
    const std::uint8_t* data = sound.data();
    for (int c = 0; c < sound.channels; ++c)
        for (int s = 0; s < sound.samples; ++s) {
            const std::size_t at = std::size_t(c) * std::size_t(sound.channelStride) + std::size_t(s) * 4;
            if (at + 4 <= sound.dataSize)
                std::memcpy(&frames[std::size_t(s) * std::size_t(sound.channels) + std::size_t(c)], data + at, 4);
        }
    out.write(reinterpret_cast<const char*>(frames.data()), std::streamsize(frames.size() * 4));
}

}  // namespace

int watch(const Arguments& a)
{
    Proto proto{};
    if (!protoFromName(a.get("proto"), proto))
        fail("watch needs --proto ndi or omt");
    if (!a.has("name") || !a.has("frames") || !a.has("out"))
        fail("watch needs --name, --frames and --out");
    const long wantedPictures = std::atol(a.get("frames").c_str());
    const long wantedSound = std::atol(a.get("audio-frames", "0").c_str());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(std::atol(a.get("timeout", "60").c_str()));
    std::ofstream out(a.get("out"), std::ios::binary | std::ios::trunc);
    std::ofstream audioOut;
    if (a.has("audio-out"))
        audioOut.open(a.get("audio-out"), std::ios::binary | std::ios::trunc);
    if (!out || (a.has("audio-out") && !audioOut))
        fail("cannot write the output files");

    Receiver::Options options;
    options.sourceName = a.get("name");
    options.hello.receiverName = "kvn-netvideo-sim watch";
    Receiver receiver(proto, options);
    long pictures = 0;
    long blocks = 0;
    while (pictures < wantedPictures || blocks < wantedSound) {
        if (std::chrono::steady_clock::now() >= deadline) {
            std::cerr << "kvn-netvideo-sim: watch timed out with " << pictures << " pictures and " << blocks
                      << " sound blocks\n";
            return 2;
        }
        Receiver::Item item = receiver.take(true, true, true, 200);
        if (item.picture) {
            Picture& p = *item.picture;
            out.write(reinterpret_cast<const char*>(p.data()), std::streamsize(p.dataSize));
            out.flush();
            const int flags = proto == Proto::Ndi ? p.frameFormat : p.flags;
            std::printf("{\"type\":\"video\",\"fourcc\":%s,\"width\":%d,\"height\":%d,\"stride\":%d,\"rate\":\"%d/%d\","
                        "\"flags\":%d,\"timestamp\":%lld,\"bytes\":%zu}\n",
                        jsonText(fourccText(p.fourcc)).c_str(), p.width, p.height, p.stride, p.rateN, p.rateD, flags,
                        static_cast<long long>(p.timestamp), p.dataSize);
            ++pictures;
        } else if (item.sound) {
            Sound& s = *item.sound;
            if (audioOut.is_open()) {
                writeInterleaved(audioOut, s);
                audioOut.flush();
            }
            std::printf("{\"type\":\"audio\",\"fourcc\":%s,\"rate\":%d,\"channels\":%d,\"samples\":%d,\"timestamp\":%lld}\n",
                        jsonText(fourccText(s.fourcc)).c_str(), s.rate, s.channels, s.samples,
                        static_cast<long long>(s.timestamp));
            ++blocks;
        } else if (item.metadata) {
            std::printf("{\"type\":\"metadata\",\"text\":%s}\n", jsonText(item.metadata->text).c_str());
        } else if (item.kind == Receiver::Kind::Quality) {
            std::printf("{\"type\":\"quality\",\"quality\":%d}\n", item.value);
        }
    }
    return 0;
}

}  // namespace kvn::netsim::cli
