/*
 * Checks how audio from several browser contexts is summed into one stream and how its base64
 * chunks are decoded. Each push queues one context's frames under its name and returns how many
 * frames could be mixed, which is what the emptiest live queue allows. The time is passed in as
 * milliseconds, so the tests settle when a quiet context is dropped without waiting for a clock.
 */
#include "sources/browser/browser_audio_mixer.h"

#include <QByteArray>
#include <cstring>
#include <gtest/gtest.h>

namespace kvn {
namespace {

// Stereo interleaved: `count` frames are twice as many floats.
std::vector<float> frames(std::size_t count, float value) { return std::vector<float>(2 * count, value); }

TEST(BrowserAudioMixer, MixesWhatEveryLiveContextHas)
{
    BrowserAudioMixer mixer;
    std::vector<float> mix;
    const auto top = frames(1024, 0.25f);
    const auto frame = frames(512, 0.5f);
    EXPECT_EQ(mixer.push("top", top.data(), 1024, 0, mix), 1024u);
    EXPECT_FLOAT_EQ(mix[0], 0.25f);
    // A frame joins: the mix waits until every context has something.
    EXPECT_EQ(mixer.push("frame", frame.data(), 512, 10, mix), 0u);
    // `top` holds 1024 frames and `frame` 512, so 512 are mixed as 0.25 + 0.5, filling 1024
    // floats. The other 512 of `top` stay queued for the next push.
    EXPECT_EQ(mixer.push("top", top.data(), 1024, 20, mix), 512u);
    ASSERT_EQ(mix.size(), 1024u);
    EXPECT_FLOAT_EQ(mix[0], 0.75f);
    EXPECT_FLOAT_EQ(mix[1023], 0.75f);
    EXPECT_EQ(mixer.bufferedFrames("top"), 512u);
    EXPECT_EQ(mixer.push("frame", frame.data(), 512, 30, mix), 512u);
    EXPECT_EQ(mixer.bufferedFrames("top"), 0u);
}

TEST(BrowserAudioMixer, DropsAContextSilentFor250Ms)
{
    BrowserAudioMixer mixer;
    std::vector<float> mix;
    const auto chunk = frames(100, 0.1f);
    EXPECT_EQ(mixer.push("a", chunk.data(), 100, 0, mix), 100u);
    EXPECT_EQ(mixer.push("b", chunk.data(), 100, 0, mix), 0u);
    EXPECT_EQ(mixer.push("a", chunk.data(), 100, 250, mix), 100u);  // b is 250 ms old: still mixed
    EXPECT_FLOAT_EQ(mix[0], 0.2f);
    EXPECT_EQ(mixer.push("b", chunk.data(), 100, 300, mix), 0u);    // a has nothing now: waited for
    EXPECT_EQ(mixer.streamCount(), 2u);
    // `a` was last heard at 250, now 251 ms ago and past the limit, so it no longer holds `b`
    // back. Both chunks of `b` come out together: 200 frames.
    EXPECT_EQ(mixer.push("b", chunk.data(), 100, 501, mix), 200u);  // a went quiet 251 ms ago
    EXPECT_EQ(mixer.streamCount(), 1u);
    EXPECT_FLOAT_EQ(mix[0], 0.1f);
}

TEST(BrowserAudioMixer, CapsALeadAt9600Frames)
{
    BrowserAudioMixer mixer;
    std::vector<float> mix;
    const auto one = frames(1, 1.0f);
    EXPECT_EQ(mixer.push("slow", one.data(), 1, 0, mix), 1u);
    std::vector<float> fast(2 * 20000);
    // Both samples of a frame carry its number, so the mix below reveals which frame was kept:
    // 20000 - 9600 = 10400.
    for (std::size_t i = 0; i < fast.size(); ++i)
        fast[i] = static_cast<float>(i / 2);
    // The slow context has nothing now: the fast one keeps only its newest 9600.
    EXPECT_EQ(mixer.push("fast", fast.data(), 20000, 10, mix), 0u);
    EXPECT_EQ(mixer.bufferedFrames("fast"), 9600u);
    EXPECT_EQ(mixer.push("slow", one.data(), 1, 20, mix), 1u);
    EXPECT_FLOAT_EQ(mix[0], 1.0f + 10400.0f);  // the oldest frame kept is number 10400
}

TEST(BrowserAudioChunk, DecodesWholeFramesOnly)
{
    const float samples[] = {0.5f, -0.25f, 1.0f, 0.0f};
    QByteArray bytes(reinterpret_cast<const char*>(samples), sizeof samples);
    const std::vector<float> decoded = decodeAudioChunk(QString::fromLatin1(bytes.toBase64()));
    ASSERT_EQ(decoded.size(), 4u);
    EXPECT_FLOAT_EQ(decoded[1], -0.25f);
    // A frame is 8 bytes. Seven bytes hold none, and twelve hold one with 4 bytes over, which are
    // dropped, leaving 2 floats.
    EXPECT_TRUE(decodeAudioChunk(QString::fromLatin1(bytes.left(7).toBase64())).empty());
    EXPECT_EQ(decodeAudioChunk(QString::fromLatin1(bytes.left(12).toBase64())).size(), 2u);
    EXPECT_TRUE(decodeAudioChunk(QStringLiteral("")).empty());
}

}  // namespace
}  // namespace kvn
