// What a call session chooses, removes and adds in descriptions, and the
// media settings it sends.
#include "meetings/call/media_settings.h"
#include "meetings/call/session.h"
#include "meetings/call/session_sdp.h"
#include "model/input_source.h"

#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

namespace kvn::call {
namespace {

// Checks the SDP work of a call session on short hand-written descriptions and on a recorded offer
// read from the test data folder. The codec tests parse an offer, take one media section and ask
// which payload type is chosen or what is left after pruning. The candidate tests add addresses to
// an answer, write it out and parse it again before comparing. The last test covers the settings
// message and the reading of resolutions, bus names and a call's record.
std::string fixture(const char* name)
{
    std::ifstream in(std::string(KVN_RTC_TEST_DATA) + "/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

rtc::Description::Media section(const std::string& body)
{
    // The body begins with the payload type numbers that finish the m= line and goes on with the
    // section's attributes.
    const std::string sdp = "v=0\r\no=- 1 1 IN IP4 0.0.0.0\r\ns=-\r\nt=0 0\r\nm=video 9 UDP/TLS/RTP/SAVPF " + body;
    rtc::Description description(sdp, rtc::Description::Type::Offer);
    // Returned as a copy, since the description that owns the section ends with this function.
    return *std::get<rtc::Description::Media*>(description.media(0));
}

TEST(CallSdp, PicksTheBestH264)
{
    // The score depends on the profile and the packetization mode together; a missing mode counts
    // as 0. Neither the case of the codec's name nor the order of the fmtp parameters matters, and
    // -1 means that no H264 is offered.
    const struct {
        const char* body;
        int chosen;
    } cases[] = {
        // 42e01f mode 1 (14) beats 640c1f mode 1 (11) and 42e01f mode 0 (4).
        {"97 98 99\r\na=rtpmap:97 H264/90000\r\na=fmtp:97 profile-level-id=640c1f;packetization-mode=1\r\n"
         "a=rtpmap:98 H264/90000\r\na=fmtp:98 profile-level-id=42e01f\r\n"
         "a=rtpmap:99 h264/90000\r\na=fmtp:99 packetization-mode=1;profile-level-id=42e01f\r\n",
         99},
        // Equal scores: the earlier; no profile counts as 42001f.
        {"100 101\r\na=rtpmap:100 H264/90000\r\na=fmtp:100 packetization-mode=1\r\n"
         "a=rtpmap:101 H264/90000\r\na=fmtp:101 packetization-mode=1;profile-level-id=42001f\r\n",
         100},
        {"96\r\na=rtpmap:96 VP8/90000\r\n", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pickH264(section(c.body)), c.chosen) << c.body;
    rtc::Description chromium(fixture("chromium_offer.sdp"), rtc::Description::Type::Offer);
    // In this offer section 0 is the audio and section 1 the video.
    const auto* video = std::get<rtc::Description::Media*>(chromium.media(1));
    EXPECT_EQ(pickH264(*video), 108);
    EXPECT_EQ(pickOpus(*std::get<rtc::Description::Media*>(chromium.media(0))), 111);
}

TEST(CallSdp, PruningLeavesOneCodecAndNoStreamNames)
{
    rtc::Description chromium(fixture("chromium_offer.sdp"), rtc::Description::Type::Offer);
    rtc::Description::Media video = *std::get<rtc::Description::Media*>(chromium.media(1));
    // Added by hand so that pruning has simulcast, rid and group lines to remove, whatever the
    // recorded offer holds.
    video.addAttribute("simulcast:send 1;2");
    video.addAttribute("rid:1 send");
    video.addAttribute("ssrc-group:FID 1 2");
    pruneMedia(video, 108);
    EXPECT_EQ(video.payloadTypes(), std::vector<int>{108});
    for (const std::string& feedback : video.rtpMap(108)->rtcpFbs)
        EXPECT_EQ(feedback.find("transport-cc"), std::string::npos);
    std::vector<std::string> uris;
    for (const int id : video.extIds())
        uris.push_back(video.extMap(id)->uri);
    // Sorted because the test is about which extensions stay, not about the order of their ids.
    std::sort(uris.begin(), uris.end());
    EXPECT_EQ(uris, (std::vector<std::string>{"http://www.webrtc.org/experiments/rtp-hdrext/abs-send-time",
                                              "urn:ietf:params:rtp-hdrext:sdes:mid",
                                              "urn:ietf:params:rtp-hdrext:toffset"}));
    for (const std::string& attribute : video.attributes())
        for (const char* prefix : {"rid:", "simulcast:", "msid:", "ssrc-group:"})
            EXPECT_FALSE(attribute.starts_with(prefix)) << attribute;
}

// The candidates of each section, by mid, after the addresses were added.
std::map<std::string, std::vector<std::string>> withAddresses(const std::string& sdp,
                                                              const std::vector<std::string>& addresses, int port)
{
    rtc::Description answer(sdp);
    addAddressCandidates(answer, addresses, port);
    std::map<std::string, std::vector<std::string>> out;
    // Read back from the generated text, so the check covers what the other side would parse and
    // not just the object in memory.
    for (const rtc::Candidate& candidate : rtc::Description(answer.generateSdp()).candidates())
        out[candidate.mid()].push_back(candidate.candidate());
    return out;
}

TEST(CallSdp, AddressCandidates)
{
    using Found = std::map<std::string, std::vector<std::string>>;
    const std::string kvn1 = "candidate:kvn1 1 UDP 1694498815 ";
    // Two usable sections, but the added candidates belong to the first alone: the result below
    // has no entry for mid 1. The numbers in kvn1 and kvn2 follow the order of the addresses.
    const std::string two = "v=0\r\nm=audio 9 UDP/TLS/RTP/SAVPF 111\r\na=mid:0\r\na=end-of-candidates\r\n"
                            "m=video 9 UDP/TLS/RTP/SAVPF 96\r\na=mid:1\r\n";
    EXPECT_EQ(withAddresses(two, {"198.51.100.4", "10.0.0.2"}, 9089),
              (Found{{"0",
                      {kvn1 + "198.51.100.4 9089 typ srflx raddr 0.0.0.0 rport 0",
                       "candidate:kvn2 1 UDP 1694498815 10.0.0.2 9089 typ srflx raddr 0.0.0.0 rport 0"}}}));
    // A rejected first section (port 0) is passed over: its candidates go unread.
    EXPECT_EQ(withAddresses("v=0\r\nm=audio 0 UDP/TLS/RTP/SAVPF 0\r\na=mid:0\r\nm=video 9 UDP/TLS/RTP/SAVPF 96\r\na=mid:1\r\n",
                            {"192.0.2.7"}, 8089),
              (Found{{"1", {kvn1 + "192.0.2.7 8089 typ srflx raddr 0.0.0.0 rport 0"}}}));
    EXPECT_EQ(withAddresses("v=0\r\nm=audio 0 UDP/TLS/RTP/SAVPF 0\r\na=mid:0\r\n", {"192.0.2.7"}, 8089), Found{})
        << "every section rejected";
    // An address already a candidate on that port gets none; no port, no address: nothing.
    const std::string has = "v=0\r\nm=audio 9 UDP/TLS/RTP/SAVPF 111\r\na=mid:0\r\n"
                            "a=candidate:1 1 udp 2130706431 192.0.2.7 8089 typ host\r\n";
    const Found hasOne{{"0", {"candidate:1 1 udp 2130706431 192.0.2.7 8089 typ host"}}};
    EXPECT_EQ(withAddresses(has, {"192.0.2.7"}, 8089), hasOne);
    // Uses an address not yet listed, so that only the port can be the reason why nothing is
    // added.
    for (const int port : {0, -1})
        EXPECT_EQ(withAddresses(has, {"192.0.2.8"}, port), hasOne);
    EXPECT_EQ(withAddresses(has, {}, 1), hasOne);
    EXPECT_EQ(withAddresses("v=0\r\n", {"192.0.2.8"}, 1), Found{});
}

TEST(CallMedia, SettingsMessageResolutionsAndBusCodes)
{
    // Compared as exact text, which also fixes the order of the keys; maxKbps is the limit for the
    // guest's video, returnKbps the rate sent back.
    EXPECT_EQ(settingsJson(MediaSpec{}),
              R"({"returnKbps":1200,"type":"settings","video":{"fps":30,"height":720,"maxKbps":1500,"width":1280}})");
    // Each side is held to its own limits, so 5000x5000 becomes 3840x2160 without keeping its
    // shape. Odd sides go down to even ones (1281x721 to 1280x720); a zero side or unreadable text
    // gives the fallback pair.
    const struct {
        const char* text;
        int width, height;
    } sizes[] = {{"5000x5000", 3840, 2160}, {"0x720", 1280, 720}, {"1281x721", 1280, 720}, {"abc", 1280, 720},
                 {"100x50", 160, 90}};
    for (const auto& s : sizes) {
        int w = 0, h = 0;
        parseResolution(s.text, &w, &h, 1280, 720);
        EXPECT_EQ(w, s.width) << s.text;
        EXPECT_EQ(h, s.height) << s.text;
    }
    // A lone letter works like "Bus C", in either case. H comes only from the headphones' name:
    // "Bus H" falls back to the master, as does "bus" without a letter.
    const struct {
        const char* name;
        char code;
    } buses[] = {{"Bus C", 'C'}, {"c", 'C'}, {"Headphones 2", 'H'}, {"Bus H", 'M'}, {"bus", 'M'}, {"Master", 'M'}};
    for (const auto& b : buses)
        EXPECT_EQ(returnBusCode(b.name), b.code) << b.name;
    CallSource record;
    record.bandwidth = "HD 1080p 4000 kbps";
    // With no resolution and a rate of 0, both the size and the rate have to come from the
    // bandwidth text.
    record.returnResolution.clear();
    record.returnKbps = 0;
    record.guestKbps = 0;
    record.returnFps = 120;
    const MediaSpec media = mediaSpecFor(record);
    EXPECT_EQ(media.returnWidth, 1920);
    EXPECT_EQ(media.returnKbps, 4000);
    EXPECT_EQ(media.returnFps, 60);
    // 0 is a choice of its own ("Auto" in the card menu) and must not turn into the default of
    // 1500.
    EXPECT_EQ(media.guestKbps, 0);
}

}  // namespace
}  // namespace kvn::call
