#pragma once
// Seconds of received 720p30 H.264 for the receive benchmarks: testsrc2 by
// the ffmpeg command (x264 veryfast, baseline, 2.5 Mbit/s, a key frame
// every 2 s), made once per program, as an Annex B file for ffmpeg and as
// the RTP packets the WebRTC layer's packetizer makes of it (payload type
// 102, SSRC 0x1234, 90 kHz).
#include "platform/rtc/h264_rtp_packetizer.h"

#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace kvn::bench {

struct H264RtpStream {
    std::string file;                             // Annex B, for ffmpeg
    std::vector<std::vector<std::uint8_t>> rtp;  // the same as RTP packets
};

inline const H264RtpStream& h264RtpStream(int seconds)
{
    static QTemporaryDir folder;
    static const H264RtpStream made = [seconds] {
        H264RtpStream out;
        out.file = (folder.path() + "/call.h264").toStdString();
        const std::string command = "ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=1280x720:rate=30 "
                                    "-t " + std::to_string(seconds) +
                                    " -c:v libx264 -preset veryfast -tune zerolatency -profile:v baseline "
                                    "-b:v 2500k -g 60 -bf 0 -x264-params aud=1 -f h264 " + out.file;
        if (std::system(command.c_str()) != 0)
            return out;
        FILE* file = std::fopen(out.file.c_str(), "rb");
        std::vector<std::uint8_t> bytes;
        std::uint8_t buffer[65536];
        std::size_t got = 0;
        while (file && (got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            bytes.insert(bytes.end(), buffer, buffer + got);
        if (file)
            std::fclose(file);
        const std::uint8_t delimiter[5] = {0, 0, 0, 1, 9};
        std::vector<std::size_t> starts;
        for (std::size_t i = 0; i + 5 <= bytes.size(); ++i)
            if (std::equal(delimiter, delimiter + 5, bytes.begin() + std::ptrdiff_t(i)))
                starts.push_back(i);
        starts.push_back(bytes.size());
        auto config = std::make_shared<rtc::RtpPacketizationConfig>(0x1234, "kavren", 102, 90000);
        rtc::H264RtpPacketizer packetizer(rtc::H264RtpPacketizer::Separator::StartSequence, config);
        const rtc::message_callback none = [](rtc::message_ptr) {};
        for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
            // The delimiter marks where a unit begins; it is not sent.
            const std::size_t from = std::min(starts[i] + 6, starts[i + 1]);
            auto message = rtc::make_message(reinterpret_cast<const std::byte*>(bytes.data() + from), starts[i + 1] - from);
            message->frameInfo = std::make_shared<rtc::FrameInfo>(std::uint32_t(i * 3000));
            rtc::message_vector batch{std::move(message)};
            packetizer.outgoing(batch, none);
            for (const rtc::message_ptr& packet : batch)
                out.rtp.emplace_back(reinterpret_cast<const std::uint8_t*>(packet->data()),
                                     reinterpret_cast<const std::uint8_t*>(packet->data()) + packet->size());
        }
        return out;
    }();
    return made;
}

}  // namespace kvn::bench
