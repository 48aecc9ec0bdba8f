// The steps the tree keeps once: each row names a step, a line any
// definition of it has to hold (the call that makes one, or what a copy of
// it has to write), the folders whose libraries are read (none: every
// library), and the files of the one implementation. Any other library
// file there holding such a line is a second definition: a second copy of
// a reader of outside packets is a second place for a fault to hide and a
// second thing to fuzz. Tests and benchmarks are not read (they build
// packets by hand), nor comments.
#include "one_definition.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Step {
    const char* name;
    std::vector<std::string> hints;  // one is in every such line (a cheap first look); none: every line is read
    std::regex shape;
    std::vector<std::string> folders;
    std::set<std::string> home;  // the one implementation's files
};

const std::vector<Step>& steps()
{
    static const std::vector<Step> table = {
        // Every return feed (the meetings', Zoom's, the calls') registers its
        // compositor frame hook through meeting::addReturnHook, which alone
        // reaches the compositor's hooks through the engine's return ports.
        {"return frame hook", {"addFrameHook"}, std::regex(R"(\baddFrameHook\s*\()"), {"meetings"},
         {"meetings/common/return_path.cpp", "meetings/common/return_ports.cpp"}},
        // The fixed header's length from the CSRC count, or the SSRC read
        // from bytes 8 to 11.
        {"RTP header reader", {"12", "<<"},
         std::regex(R"(\b12\s*\+\s*4\s*\*[^;]*&\s*0x0?[fF]\b|\[\s*8\s*\]\s*\)?\s*<<\s*24)"), {},
         {"platform/rtc/rtp_packets.cpp"}},
        // A transport-layer (205) or payload-specific (206) feedback header:
        // written as a byte list, byte by byte, or by type.
        {"RTCP feedback writer", {"0xC", "0xc", "205", "206", "kRtcp"},
         std::regex(R"(\{\s*(0x8[0-9a-fA-F]|0x80\s*\|\s*\w+)\s*,\s*(0x[cC][dDeE]|20[56])\s*(\}|,\s*(0x)?0+\b))"
                    R"(|push_back\(\s*(std::byte\(\s*)?(20[56]|0x[cC][dDeE])\b|\(\s*\w+\s*,\s*kRtcp(Rtpfb|Psfb)\s*\))"),
         {}, {"platform/rtc/rtcp_packets.cpp"}},
        // The wait for a missing packet, bounded to 60..300 ms.
        {"reorder buffer", {"300000"}, std::regex(R"(\b60000\s*,\s*300000\b)"), {},
         {"meetings/media/reorder_buffer.cpp"}},
        // A fragmented NAL unit's header rebuilt from the FU indicator and the
        // FU header (RFC 6184 section 5.8).
        {"H.264 depacketizer", {"0xE0", "0xe0"}, std::regex(R"(&\s*0x[eE]0\s*\)?\s*\|\s*\(?[^;]*&\s*0x1[fF]\b)"), {},
         {"meetings/media/h264_depacketizer.cpp"}},
        // H.264's format parameters looked for in an fmtp text, or a name
        // compared with one of theirs (writing them is free: a written one
        // has its "=" inside the quotes).
        {"H.264 fmtp reader", {"packetization-mode", "profile-level-id", "level-asymmetry-allowed"},
         std::regex(R"re(\b(r?find|contains|starts_with|indexOf|count)\s*\(\s*((QStringLiteral|QLatin1String|std::string))re"
                    R"re(\s*\(\s*)?"(packetization-mode|profile-level-id|level-asymmetry-allowed))re"
                    R"re(|([=!]=|,)\s*"(packetization-mode|profile-level-id|level-asymmetry-allowed)"\s*[)&|;])re"),
         {}, {"platform/rtc/h264_parameters.cpp"}},
        // The send side every return shares (the calls' and the meetings').
        // An encoder's own key-frame interval set: an encoder opened.
        {"return video encoder", {"gop_size"}, std::regex(R"(\bgop_size\s*=)"), {"meetings"},
         {"meetings/media/video_encoder.cpp"}},
        {"Opus encoder", {"opus", "OPUS"}, std::regex(R"(avcodec_find_encoder(_by_name)?\s*\(\s*("libopus"|AV_CODEC_ID_OPUS))"),
         {"meetings"}, {"meetings/media/opus_encoder.cpp"}},
        // The climb back to the target: a tenth plus 1 kbit/s.
        {"send rate controller", {"11"}, std::regex(R"(\*\s*11\s*/\s*10\b)"), {}, {"meetings/media/send_rate.cpp"}},
        // A picture forced to be a key frame: where a key-frame gate is asked.
        {"key-frame gate", {"AV_PICTURE_TYPE_I"}, std::regex(R"(\bpict_type\s*=\s*AV_PICTURE_TYPE_I\b)"), {"meetings"},
         {"meetings/media/picture_encoder.cpp"}},
        // Report blocks about the stream this side sends.
        {"send feedback keeper", {"readReportBlocks", "readSendReport"},
         std::regex(R"(\b(readReportBlocks|readSendReports?)\s*\()"), {"meetings"},
         {"meetings/media/send_feedback.cpp", "meetings/media/send_feedback.h"}},
        {"NV12 picture", {"pixels"}, std::regex(R"(std::vector<(std::)?uint8_t>\s+pixels\s*;)"), {"meetings"},
         {"meetings/media/nv12_picture.h"}},
        {"random source", {"mt19937"}, std::regex(R"(\bmt19937\b)"), {"meetings", "platform/rtc"},
         {"platform/rtc/random.cpp"}},
        // A line of SDP text told by its first letters.
        {"SDP reader", {"a=", "m=", "c=", "s=", "v=0"},
         std::regex(R"re((rfind|find|starts_with|startsWith|compare)\s*\([^;]*"(a=[a-z-]+|m=|c=|s=))re"
                    R"re(|[!=]=\s*"(v=0|a=[a-z-]+|m=)")re"),
         {"meetings", "platform"}, {"platform/rtc/sdp_reader.cpp"}},
        // The type an RTX payload type repeats, looked for in its parameters.
        {"payload chooser", {"apt="}, std::regex(R"re((find|rfind|indexOf|contains|starts_with)\s*\([^;]*"apt=")re"), {},
         {"meetings/media/codec_choice.cpp"}},
        // Which query items of an address are secret.
        {"address masker", {"passphrase", "streamid"},
         std::regex(R"re([=!]=\s*"(passphrase|streamid)"|\{\s*"passphrase"\s*,)re"), {},
         {"model/address_secrets.cpp"}},
        // What the receive side tells a sender (receiver reports of a
        // stream, NACKs, PLIs, REMB) is written by one element, whatever
        // receives: rtc::RtcpReceivingSession (an empty report is no
        // stream's: a keep-alive may write one).
        {"receive feedback", {"writePli", "writeNack", "writeRemb", "writeReceiverReport"},
         std::regex(R"(\bwrite(Pli|Nack|Remb)\s*\(|\bwriteReceiverReport\s*\([^;]*\{\s*\w)"), {},
         {"platform/rtc/rtcp_receiving_session.cpp", "platform/rtc/rtcp_packets.cpp", "platform/rtc/rtcp_packets.h"}},
        // A sequence number placed within half a cycle of the highest, a
        // signed 16-bit distance taken by hand, or wraps counted by hand.
        {"sequence unwrapper", {"0x8000", "int16_t", "cycles"},
         std::regex(R"([<>]=?\s*\w+\s*[-+]\s*0x8000\b|\bint16_t\s*\(\s*uint16_t\s*\(|\bcycles\w*\s*\+=|\+\+\s*cycles\w*)"),
         {}, {"platform/rtc/sequence_numbers.cpp", "platform/rtc/sequence_numbers.h"}},
        // Where a received RTP packet goes, looked up by its SSRC: the
        // connection's router; a service gives it a table (rtc::RtpRoutes).
        {"RTP router", {"ssrc"}, std::regex(R"(\.(find|count)\(\s*header\.ssrc\s*\)|\[\s*header\.ssrc\s*\])"), {},
         {"platform/rtc/impl/media_router.cpp"}},
        // Received Opus: the one audio receiver's decoder.
        {"audio receiver", {"OpusDecoder", "AV_CODEC_ID_OPUS"},
         std::regex(R"(make_(unique|shared)\s*<\s*(\w+::)*OpusDecoder\s*>|avcodec_find_decoder\s*\(\s*AV_CODEC_ID_OPUS)"), {},
         {"meetings/media/audio_receiver.cpp", "meetings/media/opus_decoder.cpp"}},
        // The colour of a picture without tags, by its height or its
        // missing tag: one rule for files, calls, meetings and devices.
        {"colour rule", {"AVCOL_SPC", "601", "709"},
         std::regex(R"(colorspace\s*==\s*AVCOL_SPC_(UNSPECIFIED|BT709)\b|\bheight\s*(<=?|>=?)\s*(576|720)\s*\?\s*(601|709)\b)"),
         {}, {"sources/frame_conv.cpp"}},
        // The table of standard rates a received picture rate snaps to.
        {"rate snapper", {"29.97"}, std::regex(R"(\b29\.97\s*,\s*30\b)"), {"meetings"},
         {"meetings/common/participant_source.cpp"}},
        // A file dialog that saves: the one that adds the chosen filter's
        // suffix to a bare name before it asks about replacing a file.
        {"save file dialog", {"getSaveFile", "AcceptSave"}, std::regex(R"(\bgetSaveFile(Name|Url)\s*\(|\bAcceptSave\b)"),
         {}, {"ui/kit/save_dialog.cpp"}},
    };
    return table;
}

// The line without its comments; `inComment` carries a /* */ across lines.
std::string code(const std::string& line, bool& inComment)
{
    std::string out;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (inComment) {
            if (line.compare(i, 2, "*/") == 0) {
                inComment = false;
                ++i;
            }
            continue;
        }
        if (line.compare(i, 2, "//") == 0)
            break;
        if (line.compare(i, 2, "/*") == 0) {
            inComment = true;
            ++i;
            continue;
        }
        out += line[i];
    }
    return out;
}

bool holds(const Step& step, const std::string& text)
{
    const bool hinted = step.hints.empty() || std::any_of(step.hints.begin(), step.hints.end(), [&](const std::string& hint) {
                            return text.find(hint) != std::string::npos;
                        });
    return hinted && std::regex_search(text, step.shape);
}

}  // namespace

int secondDefinitions(const fs::path& root, const std::vector<layering::Library>& libraries)
{
    std::vector<bool> homed(steps().size(), false);
    int found = 0;
    for (const layering::Library& library : libraries)
        for (const fs::path& file : layering::sourcesOf(root, library, libraries)) {
            const std::string relative = fs::relative(file, root).generic_string();
            std::ifstream in(file);
            std::string line;
            bool inComment = false;
            for (int number = 1; std::getline(in, line); ++number) {
                const std::string text = code(line, inComment);
                for (std::size_t i = 0; i < steps().size(); ++i) {
                    const Step& step = steps()[i];
                    if (!step.folders.empty() &&
                        std::none_of(step.folders.begin(), step.folders.end(),
                                     [&](const std::string& folder) { return layering::inFolder(relative, folder); }))
                        continue;
                    if (!holds(step, text))
                        continue;
                    if (step.home.count(relative)) {
                        homed[i] = true;
                        continue;
                    }
                    std::string home;
                    for (const std::string& one : step.home)
                        home += (home.empty() ? "" : ", ") + one;
                    std::cout << relative << ":" << number << ": a second " << step.name << " (the one is " << home
                              << ")\n";
                    ++found;
                }
            }
        }
    for (std::size_t i = 0; i < steps().size(); ++i)
        if (!homed[i]) {
            std::cout << *steps()[i].home.begin() << ": the " << steps()[i].name
                      << " is not where the table says it is\n";
            ++found;
        }
    return found;
}
