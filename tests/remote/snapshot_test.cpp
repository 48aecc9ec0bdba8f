// Snapshot widths, the bounded capture set and the JPEG encoding.
#include "remote/api_backend.h"
#include "remote/snapshot.h"
#include "remote/snapshot_captures.h"

#include <QBuffer>
#include <QImageReader>
#include <gtest/gtest.h>

namespace kvn::net {
namespace {

// A missing or unreadable width falls back to a default: 640 for the output, and for the
// telestrator a width that depends on the quality text. A readable one is limited to 16 to 3840,
// so "-5" gives 16. Leading digits are enough, as in "800px", but a number too large for an int
// counts as unreadable and gives 640, not the maximum.
TEST(Snapshot, RequestedWidths)
{
    const struct {
        const char* source;
        std::optional<std::string> w;
        // Decides only where the telestrator is asked without a width: the same source with "320"
        // gets 320 whatever the quality says. The source's name matches in upper or lower case.
        const char* quality;
        int width;
    } cases[] = {
        {"output", std::nullopt, "", 640},       {"output", "1280", "", 1280},
        {"output", "10", "", 16},                {"output", "99999", "", 3840},
        {"output", "abc", "", 640},              {"output", "", "", 640},
        {"output", "800px", "", 800},            {"output", "99999999999", "", 640},  // no int holds it
        {"output", "-5", "", 16},                {"TELESTRATOR", std::nullopt, "H264 4mbps", 1280},
        {"telestrator", std::nullopt, "H264 1mbps", 640}, {"telestrator", std::nullopt, "HEVC", 1920},
        {"telestrator", "320", "H264 6mbps", 320},
    };
    for (const auto& c : cases)
        EXPECT_EQ(snapshotWidth(c.source, c.w, c.quality), c.width) << c.source << " " << c.w.value_or("-");
}

// The capture is twice the requested width where the programme is wide enough, otherwise the width
// as asked, with the height following the programme's shape. Asking for even one pixel more than
// the programme has, 1281 of 1280, gives no capture size.
TEST(Snapshot, CaptureSizes)
{
    const struct {
        int W, H, width;
        std::optional<QSize> capture;  // none: read at the programme's own size
    } cases[] = {
        {1920, 1080, 640, QSize(1280, 720)},   // doubled
        {1920, 1080, 1280, QSize(1280, 720)},  // 2560 > 1920: as asked
        {1920, 1080, 1000, QSize(1000, 562)},  // h 563 (562.5 away from zero), made even
        {1920, 1080, 960, QSize(1920, 1080)},  // exactly doubled
        {1920, 1080, 1920, QSize(1920, 1080)},
        {1920, 1080, 3840, std::nullopt},      // larger than the programme
        {1920, 1080, 5, QSize(32, 18)},        // clamped to 16 (h 9), doubled
        {1280, 720, 1281, std::nullopt},
        {0, 0, 640, std::nullopt},             // an empty programme counts as 1 x 1
    };
    for (const auto& c : cases)
        EXPECT_EQ(snapshotCaptureSize(c.W, c.H, c.width), c.capture) << c.W << "x" << c.H << " w=" << c.width;
}

// Times are in milliseconds, and both use() and expire() return the names they dropped. Using a
// name again renews its time, so the fourth name pushes out the one unused for longest, not the
// one added first.
TEST(Snapshot, CaptureSetIsBoundedAndForgetsIdleCaptures)
{
    SnapshotCaptureSet set({.maxCaptures = 3, .idleMs = 5000});
    EXPECT_TRUE(set.use("a", 0).empty());
    EXPECT_TRUE(set.use("b", 10).empty());
    EXPECT_TRUE(set.use("c", 20).empty());
    EXPECT_TRUE(set.use("a", 30).empty());  // a again: b is now the oldest
    EXPECT_EQ(set.use("d", 40), std::vector<std::string>{"b"});
    EXPECT_EQ(set.size(), 3u);
    // c was last used at 20, so at 5020 it has been idle for exactly 5000 and stays. At 5025 it is
    // over the limit, while a, used at 30, has 4995 and is kept.
    EXPECT_TRUE(set.expire(5020).empty());
    EXPECT_EQ(set.expire(5025), std::vector<std::string>{"c"});
    EXPECT_EQ(set.expire(99999), (std::vector<std::string>{"a", "d"}));
    EXPECT_EQ(set.size(), 0u);
}

// Both multiview names ask for the drawing, yet together they add one user, and the output adds
// none. A count per request would grow with each poll.
TEST(Snapshot, MultiviewSnapshotsKeepItDrawnCountingOnce)
{
    int users = 0;
    net::ApiBackend backend;
    backend.multiviewUsers = [&](int delta) { users += delta; };
    setApiBackend(backend);
    EXPECT_TRUE(snapshotImage("multiview", 640).isNull());  // no compositor: no picture, still kept drawn
    EXPECT_TRUE(snapshotImage("MultiView2", 640).isNull());
    EXPECT_TRUE(snapshotImage("output", 640).isNull());
    EXPECT_EQ(users, 1);
    // The callback refers to the local `users`, so the backend has to be gone before the test
    // returns.
    setApiBackend({});
}

// The reader opens the buffer itself and takes the size from the image's header, so no pixels are
// decoded. Bytes that are no JPEG give an invalid size, which fails the comparison.
QSize jpegSize(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, "jpeg");
    return reader.size();
}

TEST(Snapshot, JpegAtTheRequestedWidth)
{
    QImage picture(1280, 720, QImage::Format_RGBA8888_Premultiplied);
    picture.fill(Qt::red);
    const QByteArray jpeg = encodeJpeg(picture, 640, kSnapshotQuality);
    ASSERT_FALSE(jpeg.isEmpty());
    EXPECT_EQ(jpegSize(jpeg), QSize(640, 360));
    // The encoder may produce an odd height, unlike the capture size, which is made even. A
    // picture captured at 1000 x 562 keeps that height, as the next check shows.
    EXPECT_EQ(jpegSize(encodeJpeg(picture, 1000, kSnapshotQuality)), QSize(1000, 563));  // 562.5 rounds up
    EXPECT_EQ(jpegSize(encodeJpeg(picture.copy(0, 0, 1000, 562), 1000, kSnapshotQuality)), QSize(1000, 562));
    EXPECT_EQ(jpegSize(encodeJpeg(picture, 3840, kSnapshotQuality)), QSize(3840, 2160));
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(jpeg, "jpeg"));
    // JPEG is lossy, so the centre is checked for strong red and not for exactly 255.
    EXPECT_GT(qRed(decoded.pixel(320, 180)), 200);
    // A null picture, as snapshotImage gives without a compositor, encodes to no bytes.
    EXPECT_TRUE(encodeJpeg(QImage(), 640, kSnapshotQuality).isEmpty());
}

}  // namespace
}  // namespace kvn::net
