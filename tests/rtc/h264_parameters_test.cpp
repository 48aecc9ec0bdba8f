// H.264's format parameters: what an offered payload type is answered with
// (RFC 6184 section 8.2.2), which one the sender takes, and the answers a
// connection writes for every H.264 type of a browser's offer.
#include "platform/rtc/h264_parameters.h"
#include "platform/rtc/peer_connection.h"
#include "platform/rtc/track.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

namespace kvn::rtc {
namespace {

// Each row is offered to answerH264, and its profile is checked through readH264Parameters. In the
// rows that are accepted, the answer is written anew instead of echoed: asymmetry, mode, profile
// in that order, hexadecimal in lower case, with other names dropped. Asymmetry 0 and mode 0 are
// left out, being the defaults, so
// "level-asymmetry-allowed=0;packetization-mode=0;profile-level-id=4d0032" becomes
// "profile-level-id=4d0032".
TEST(H264Parameters, OffersAndTheirAnswers)
{
    const struct {
        const char* offered;
        // No value means the payload type is refused; an empty string means it is accepted with no
        // parameters to state.
        std::optional<std::string> answer;
        // Follows from the first two bytes of profile-level-id, not from the first alone. 42 with
        // e0 has the 0x40 constraint bit and is Constrained Baseline, 42 with 00 is Baseline, and
        // 4d with 80 is Constrained Baseline although 4d alone is Main. The third byte is the
        // level and plays no part.
        H264Profile profile;
    } cases[] = {
        {"level-asymmetry-allowed=1;packetization-mode=1;profile-level-id=42e01f",
         "level-asymmetry-allowed=1;packetization-mode=1;profile-level-id=42e01f", H264Profile::ConstrainedBaseline},
        // Names and hexadecimal in any case, spaces and empty items, in any order.
        {" Profile-Level-Id=42C01F ; PACKETIZATION-MODE=1;;x-google-start-bitrate=800",
         "packetization-mode=1;profile-level-id=42c01f", H264Profile::ConstrainedBaseline},
        // Asymmetry not allowed: the level stays the offered one, in both directions.
        {"packetization-mode=1;profile-level-id=42001f", "packetization-mode=1;profile-level-id=42001f",
         H264Profile::Baseline},
        {"level-asymmetry-allowed=0;packetization-mode=0;profile-level-id=4d0032", "profile-level-id=4d0032",
         H264Profile::Main},
        {"profile-level-id=4d801f;packetization-mode=1", "packetization-mode=1;profile-level-id=4d801f",
         H264Profile::ConstrainedBaseline},
        {"level-asymmetry-allowed=1;packetization-mode=1;profile-level-id=64001f;max-fs=8160",
         "level-asymmetry-allowed=1;packetization-mode=1;profile-level-id=64001f", H264Profile::High},
        {"profile-level-id=f4001f;packetization-mode=1", "packetization-mode=1;profile-level-id=f4001f",
         H264Profile::Other},
        {"profile-level-id=58c01f", "profile-level-id=58c01f", H264Profile::ConstrainedBaseline},
        {"profile-level-id=58801f", "profile-level-id=58801f", H264Profile::Baseline},
        {"profile-level-id=58001f", "profile-level-id=58001f", H264Profile::Extended},
        // Nothing offered: Baseline at level 1, mode 0, answered with nothing.
        {"", "", H264Profile::Baseline},
        // The first of a repeated name counts.
        {"packetization-mode=1;packetization-mode=0", "packetization-mode=1", H264Profile::Baseline},
        // What this side cannot take: interleaved, or parameters that do not read.
        {"packetization-mode=2;profile-level-id=42e01f", std::nullopt, H264Profile::ConstrainedBaseline},
        {"packetization-mode=3", std::nullopt, H264Profile::Baseline},
        {"packetization-mode=10", std::nullopt, H264Profile::Baseline},
        {"profile-level-id=42e01", std::nullopt, H264Profile::Baseline},
        {"profile-level-id=42g01f", std::nullopt, H264Profile::Baseline},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(answerH264(c.offered), c.answer) << c.offered;
        // Text that does not read has no profile to compare, so in such rows the profile column
        // has no effect.
        if (const auto read = readH264Parameters(c.offered))
            EXPECT_EQ(read->profile(), c.profile) << c.offered;
    }
    Description::Media::RtpMap split;
    // The codec name is in lower case here, and isH264 must still know it.
    split.format = "h264";
    // One payload type may spread its parameters over several fmtp lines. They have to be read
    // together: the first alone would lose mode 1, the second alone the profile.
    split.fmtps = {"profile-level-id=42e01f", "packetization-mode=1"};
    EXPECT_TRUE(isH264(split));
    EXPECT_EQ(answerH264(split), "packetization-mode=1;profile-level-id=42e01f") << "every fmtp text of the type";
}

// The rows fix the ranking: packetization mode first, then profile from Constrained Baseline
// through Baseline and Main to High, then the earlier place in the offer. Mode 0 is still taken
// when nothing better is left, as with type 98.
TEST(H264Parameters, TheSenderTakesConstrainedBaselineInModeOne)
{
    using Offer = std::vector<std::pair<int, std::string>>;
    const struct {
        const char* what;
        // Payload type and its fmtp text, in the order of the offer, which decides ties.
        Offer offered;
        // The payload type, or -1 when none can be used.
        int chosen;
    } cases[] = {
        {"Constrained Baseline over a higher Baseline",
         {{101, "packetization-mode=1;profile-level-id=42e01f"}, {103, "packetization-mode=1;profile-level-id=42001f"}},
         101},
        {"Baseline over Main over High",
         {{100, "packetization-mode=1;profile-level-id=640c1f"}, {102, "packetization-mode=1;profile-level-id=4d001f"},
          {104, "packetization-mode=1;profile-level-id=42001f"}},
         104},
        {"mode 1 above the profile", {{96, "profile-level-id=42e01f"}, {97, "packetization-mode=1;profile-level-id=640c1f"}},
         97},
        {"the earlier on a tie; no profile reads as Baseline",
         {{100, "packetization-mode=1"}, {101, "packetization-mode=1;profile-level-id=42001f"}}, 100},
        {"never interleaved, never unreadable",
         {{96, "packetization-mode=2;profile-level-id=42e01f"}, {97, "profile-level-id=zz"}, {98, "profile-level-id=4d001f"}},
         98},
        {"none left", {{96, "packetization-mode=2"}}, -1},
        {"nothing offered", {}, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bestH264(c.offered), c.chosen) << c.what;
}

// A file that cannot be opened gives an empty string, not an error here. The test below then stops
// at its replace, because find returns npos and replace throws std::out_of_range.
std::string fixture(const char* name)
{
    std::ifstream in(std::string(KVN_TEST_DATA) + "/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The track a connection makes of an offered section carries the answer:
// each H.264 type as offered (the level, the mode), the interleaved one gone.
TEST(H264Parameters, AConnectionAnswersEachTypeAsOffered)
{
    std::string offer = fixture("chromium_offer.sdp");
    const std::string mode0 = "a=fmtp:39 level-asymmetry-allowed=1;packetization-mode=0;";
    // Turns type 39 from mode 0 into interleaved mode 2, so that the offer holds one H.264 type
    // that must be refused.
    offer.replace(offer.find(mode0), mode0.size(), "a=fmtp:39 level-asymmetry-allowed=1;packetization-mode=2;");
    Configuration config;
    config.disableAutoNegotiation = true;
    PeerConnection pc(config);
    std::shared_ptr<Track> video;
    // Set before the remote description, because the track is expected by the time
    // setRemoteDescription returns. Tracks of another kind are not kept.
    pc.onTrack([&video](std::shared_ptr<Track> track) {
        if (track->description().type() == "video")
            video = track;
    });
    pc.setRemoteDescription(Description(offer, Description::Type::Offer));
    ASSERT_TRUE(video);
    const Description::Media answered = video->description();
    // Keyed by payload type, so the comparison does not depend on the order in which the answer
    // lists them.
    std::map<int, std::vector<std::string>> h264;
    for (const int type : answered.payloadTypes())
        if (const auto* map = answered.rtpMap(type); map && isH264(*map))
            h264[type] = map->fmtps;
    using Texts = std::vector<std::string>;
    // Compares the whole map, so a type too many fails as well as one missing: 39 must be gone.
    // Types 104 and 114 have no packetization-mode because mode 0 is left unsaid.
    EXPECT_EQ(h264, (std::map<int, Texts>{
                        {102, Texts{"level-asymmetry-allowed=1;packetization-mode=1;profile-level-id=42001f"}},
                        {104, Texts{"level-asymmetry-allowed=1;profile-level-id=42001f"}},
                        {108, Texts{"level-asymmetry-allowed=1;packetization-mode=1;profile-level-id=42e01f"}},
                        {114, Texts{"level-asymmetry-allowed=1;profile-level-id=42e01f"}},
                        {116, Texts{"level-asymmetry-allowed=1;packetization-mode=1;profile-level-id=4d001f"}},
                    }));
    // Types 102, 108 and 116 have mode 1, and of these 108 is the one with Constrained Baseline
    // (42e0).
    EXPECT_EQ(bestH264(answered), 108);
    EXPECT_TRUE(answered.rtpMap(96)) << "other codecs stay";
    pc.close();
}

}  // namespace
}  // namespace kvn::rtc
