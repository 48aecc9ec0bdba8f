// Pictures out of ordered packets: H.264 aggregation and fragments, VP8
// and VP9 descriptors, and what loss and lying payloads make of them.
#include "meetings/media/frame_assembler.h"
#include "rtp_builder.h"

#include <gtest/gtest.h>

namespace kvn::telemost {
namespace {

using Bytes = std::vector<uint8_t>;

// Units arrive by reference in the callback, so they are copied here to be examined after it
// returns.
struct Picture {
    FrameAssembler::Units units;
    bool damaged;
    bool keyframe;
    uint32_t timestamp;
};

// Feeds packets (sequence, timestamp, marker, payload) and keeps what comes out.
class Assembly {
public:
    // The callback holds this, so an Assembly must stay where it was built while packets are being
    // added.
    explicit Assembly(VideoCodec codec) : codec_(codec)
    {
        assembler_ = std::make_unique<FrameAssembler>(
            [this](const FrameAssembler::Units& units, bool damaged, bool keyframe, uint32_t timestamp) {
                pictures.push_back({units, damaged, keyframe, timestamp});
            });
    }
    void add(uint16_t sequence, uint32_t timestamp, bool marker, const Bytes& payload)
    {
        const Bytes packet = test::rtpPacket({.marker = marker, .sequence = sequence, .timestamp = timestamp}, payload);
        RtpInfo info;
        // A failed ASSERT leaves only this helper; the calling test runs on without the packet.
        ASSERT_TRUE(parseRtp(packet.data(), packet.size(), info));
        assembler_->add(info, codec_);
    }
    std::vector<Picture> pictures;

private:
    VideoCodec codec_;
    std::unique_ptr<FrameAssembler> assembler_;
};

// The low five bits of the first byte are the unit type: 0x67 gives 7, a sequence parameter set,
// and 0x68 gives 8, a picture parameter set.
const Bytes kSps{0x67, 0x42, 0xE0, 0x1F};
const Bytes kPps{0x68, 0xCE, 0x3C};

// Builds a STAP-A payload: a header of type 24, then each unit behind its 16-bit big-endian size.
// kSps alone becomes 78 00 04 67 42 E0 1F.
Bytes stapA(const std::vector<Bytes>& nals)
{
    Bytes out{0x78};
    for (const Bytes& nal : nals) {
        out.push_back(uint8_t(nal.size() >> 8));
        out.push_back(uint8_t(nal.size()));
        out.insert(out.end(), nal.begin(), nal.end());
    }
    return out;
}

// Builds an FU-A payload. 0x7C holds type 28 and the reference bits 0x60; the second byte holds
// the start and end flags and the real type. The start of an IDR slice is 7C 85, from which the
// receiver rebuilds the unit header 0x60 | 5 = 0x65.
Bytes fuA(bool start, bool end, int type, const Bytes& data)
{
    Bytes out{0x7C, uint8_t((start ? 0x80 : 0) | (end ? 0x40 : 0) | type)};
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

Bytes withStartCodes(const std::vector<Bytes>& nals)
{
    Bytes out;
    for (const Bytes& nal : nals) {
        out.insert(out.end(), {0, 0, 0, 1});
        out.insert(out.end(), nal.begin(), nal.end());
    }
    return out;
}

// Four packets with one timestamp give a single unit: both parameter sets and the rejoined slice,
// each behind its own start code. Nothing may come out before the marker on packet 13.
TEST(FrameAssembler, H264AggregateAndFragmentsMakeOneKeyUnit)
{
    Assembly a(VideoCodec::H264);
    a.add(10, 900, false, stapA({kSps, kPps}));
    a.add(11, 900, false, fuA(true, false, 5, {0xA1, 0xA2}));
    a.add(12, 900, false, fuA(false, false, 5, {0xA3}));
    a.add(13, 900, true, fuA(false, true, 5, {0xA4}));
    ASSERT_EQ(a.pictures.size(), 1u);
    const Picture& p = a.pictures[0];
    EXPECT_FALSE(p.damaged);
    EXPECT_TRUE(p.keyframe);
    EXPECT_EQ(p.timestamp, 900u);
    ASSERT_EQ(p.units.size(), 1u);
    EXPECT_EQ(p.units[0], withStartCodes({kSps, kPps, {0x65, 0xA1, 0xA2, 0xA3, 0xA4}}));
}

TEST(FrameAssembler, LossAndLyingPayloadsDamageThePicture)
{
    struct Step {
        uint16_t seq;
        uint32_t ts;
        bool marker;
        Bytes payload;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<bool> damaged;  // per emitted picture
    };
    const Bytes slice{0x41, 0x9A};  // a non-IDR slice
    // A gap damages the picture it falls in, and also the next one when it lies between pictures,
    // since the lost packet could have belonged there. Empty payloads make no picture but must not
    // hide a gap: in the padding case 3 is missing between 2 and 4, and the picture at 5 is the
    // one marked. The aggregate promises 9 bytes and has 1; 0x1E is unit type 30, which is
    // reserved.
    const std::vector<Case> cases = {
        {"middle fragment lost",
         {{1, 100, false, fuA(true, false, 1, {1})}, {3, 100, true, fuA(false, true, 1, {3})}},
         {true}},
        {"marker packet lost",
         {{1, 100, false, slice}, {3, 200, true, slice}},
         {true, true}},  // the next picture also starts after a break
        {"loss between pictures",
         {{1, 100, true, slice}, {3, 200, true, slice}},
         {false, true}},
        {"padding across a break",
         {{1, 100, true, slice}, {2, 100, false, {}}, {4, 100, false, {}}, {5, 200, true, slice}},
         {false, true}},
        {"fragment without its start",
         {{1, 100, false, slice}, {2, 100, true, fuA(false, true, 1, {7})}},
         {true}},
        {"fragment left open at the marker",
         {{1, 100, true, fuA(true, false, 1, {7})}},
         {true}},
        {"aggregate sizes past the payload",
         {{1, 100, true, {0x78, 0x00, 0x09, 0x67}}},
         {true}},
        {"reserved unit type",
         {{1, 100, true, {0x1E, 1, 2}}},
         {true}},
    };
    for (const Case& c : cases) {
        Assembly a(VideoCodec::H264);
        for (const Step& s : c.steps)
            a.add(s.seq, s.ts, s.marker, s.payload);
        std::vector<bool> damaged;
        for (const Picture& p : a.pictures)
            damaged.push_back(p.damaged);
        EXPECT_EQ(damaged, c.damaged) << c.what;
    }
}

// 0x90 sets the extension and start bits, 0x80 only the extension bit. The bytes 81 23 are picture
// ID 0x0123 with its long-form flag; each packet carries the same ID, so timestamps and markers
// alone separate the pictures here.
Bytes vp8(bool start, const Bytes& data)
{
    Bytes out{uint8_t(start ? 0x90 : 0x80), 0x80, 0x81, 0x23};  // X, I with a 15-bit picture ID
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

TEST(FrameAssembler, Vp8PictureAndItsLostStart)
{
    Assembly a(VideoCodec::Vp8);
    a.add(1, 100, false, vp8(true, {0x10, 0x02}));  // inverse key flag clear: a key frame
    a.add(2, 100, true, vp8(false, {0x03}));
    // Without its start the picture cannot be decoded, so its data is dropped. It is still
    // reported, damaged and with no units, so that the receiver learns of the loss.
    a.add(4, 200, false, vp8(false, {0x04}));  // the start (3) was lost
    a.add(5, 200, true, vp8(false, {0x05}));
    a.add(6, 300, true, vp8(true, {0x11}));  // an inter picture
    ASSERT_EQ(a.pictures.size(), 3u);
    EXPECT_EQ(a.pictures[0].units, (FrameAssembler::Units{{0x10, 0x02, 0x03}}));
    EXPECT_TRUE(a.pictures[0].keyframe);
    EXPECT_FALSE(a.pictures[0].damaged);
    EXPECT_TRUE(a.pictures[1].damaged);
    EXPECT_TRUE(a.pictures[1].units.empty());
    EXPECT_FALSE(a.pictures[2].keyframe);
    EXPECT_FALSE(a.pictures[2].damaged);
}

TEST(FrameAssembler, Vp9SpatialLayersAreUnits)
{
    // I with a 2-byte picture ID, L (spatial id in bits 3..1), TL0PICIDX; B on each layer's start.
    auto layer = [](bool interPicture, int spatial, bool begin, const Bytes& data) {
        Bytes out{uint8_t(0xA0 | (interPicture ? 0x40 : 0) | (begin ? 0x08 : 0)), 0x80, 0x01, uint8_t(spatial << 1),
                  0x00};
        out.insert(out.end(), data.begin(), data.end());
        return out;
    };
    Assembly a(VideoCodec::Vp9);
    a.add(1, 100, false, layer(false, 0, true, {0xA0}));
    a.add(2, 100, false, layer(false, 0, false, {0xA1}));
    a.add(3, 100, true, layer(true, 1, true, {0xB0}));
    // The P bit is clear on the upper layer only. The first layer frame decides, so this is no key
    // picture.
    a.add(4, 200, false, layer(true, 0, true, {0xC0}));
    a.add(5, 200, true, layer(false, 1, true, {0xD0}));
    // In 0x84 the frame marker is 10, the profile bits are 00, show_existing_frame is 0 and the
    // next bit, frame_type, is 1: not a key frame. The descriptor alone would have said otherwise.
    a.add(6, 300, true, layer(false, 0, true, {0x84}));  // P clear, but the frame header says inter
    ASSERT_EQ(a.pictures.size(), 3u);
    EXPECT_FALSE(a.pictures[2].keyframe);
    EXPECT_EQ(a.pictures[0].units, (FrameAssembler::Units{{0xA0, 0xA1}, {0xB0}}));
    EXPECT_TRUE(a.pictures[0].keyframe);  // its first layer frame: P clear, spatial id 0
    EXPECT_FALSE(a.pictures[1].keyframe);
    EXPECT_EQ(a.pictures[1].units.size(), 2u);

    Assembly cut(VideoCodec::Vp9);
    cut.add(1, 100, true, {0x82});  // a picture ID promised, not there
    // 0xF0 announces eight spatial layers with sizes, four bytes each, and the payload ends there.
    cut.add(2, 200, true, {0x0A, 0xF0});  // a scalability structure without its layer sizes
    ASSERT_EQ(cut.pictures.size(), 2u);
    EXPECT_TRUE(cut.pictures[0].damaged);
    EXPECT_TRUE(cut.pictures[1].damaged);
}

TEST(FrameAssembler, PictureThatNeverEndsIsCut)
{
    Assembly a(VideoCodec::H264);
    const Bytes big(1200, 0x41);
    // Ten packets more than fill the limit, so the cut surely happens, and the remainder with the
    // same timestamp must not come out as a second picture.
    const size_t packets = FrameAssembler::kMaxPictureBytes / big.size() + 10;
    for (size_t i = 0; i < packets; ++i)
        a.add(uint16_t(i), 100, false, big);  // one timestamp, never a marker
    ASSERT_EQ(a.pictures.size(), 1u);
    EXPECT_TRUE(a.pictures[0].damaged);
    // The sequence number follows on without a gap, so the earlier cut is the only thing that
    // could spoil this picture.
    a.add(uint16_t(packets), 200, true, {0x65, 1});
    ASSERT_EQ(a.pictures.size(), 2u);
    EXPECT_FALSE(a.pictures[1].damaged);  // the stream goes on with the next picture
    EXPECT_EQ(a.pictures[1].units, (FrameAssembler::Units{withStartCodes({{0x65, 1}})}));
}

}  // namespace
}  // namespace kvn::telemost
