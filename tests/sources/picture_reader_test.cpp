// The one reader of pictures and its budget: a picture whose header names
// more than the budget is refused with the reason before it is decoded,
// through Qt's readers, FFmpeg's (its decoder's own depth counted too) and
// bytes in memory alike; what fits is read; what is no plain file is not
// opened.
#include "sources/ffmpeg_still.h"
#include "sources/jpeg_scans.h"
#include "sources/picture_budget.h"
#include "sources/picture_reader.h"
#include "support/test_env.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

namespace kvn {

namespace {

std::uint32_t crc32Of(const QByteArray& bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= std::uint8_t(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray chunk(const char* kind, const QByteArray& data)
{
    QByteArray out;
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char((data.size() >> shift) & 0xFF));
    const QByteArray body = QByteArray(kind) + data;
    out += body;
    const std::uint32_t crc = crc32Of(body);
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char((crc >> shift) & 0xFF));
    return out;
}

// A PNG that names its size and depth and holds one row of data: what a
// reader allocates for it, it allocates before it finds the rest missing.
QByteArray pngNaming(std::uint32_t width, std::uint32_t height, int depth, int colourType)
{
    QByteArray header;
    for (const std::uint32_t side : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            header.append(char((side >> shift) & 0xFF));
    header.append(char(depth)).append(char(colourType)).append(3, char(0));
    const QByteArray squeezed = qCompress(QByteArray(64, '\0')).mid(4);  // a zlib stream after Qt's length
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", squeezed) + chunk("IEND", {});
}

// A progressive JPEG of `components` at full size whose one DC table
// gives every block difference 0, in `scans` scans that hold no data.
QByteArray progressiveJpeg(int side, int components, int scans)
{
    const auto segment = [](int marker, const QByteArray& data) {
        const int length = int(data.size()) + 2;
        return QByteArray("\xFF", 1) + char(marker) + char(length >> 8) + char(length & 0xFF) + data;
    };
    QByteArray frame;
    frame.append(char(8)).append(char(side >> 8)).append(char(side & 0xFF)).append(char(side >> 8));
    frame.append(char(side & 0xFF)).append(char(components));
    QByteArray scan(1, char(components));
    for (int c = 1; c <= components; ++c) {
        frame.append(char(c)).append(char(0x11)).append(char(0));
        scan.append(char(c)).append(char(0));
    }
    scan.append(3, char(0));
    QByteArray table(1, char(0));
    table.append(char(1)).append(15, char(0)).append(char(0));
    QByteArray out = QByteArray("\xFF\xD8", 2) + segment(0xDB, QByteArray(1, char(0)) + QByteArray(64, char(1))) +
                     segment(0xC2, frame) + segment(0xC4, table);
    for (int n = 0; n < scans; ++n)
        out += segment(0xDA, scan);
    return out + QByteArray("\xFF\xD9", 2);
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString written(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()) << path.toStdString();
    return path;
}

}  // namespace

TEST(PictureBudget, CountsFourBytesAPixelForEveryFrameWithoutOverflow)
{
    const struct {
        std::int64_t width, height, frames;
        std::string refusal;
    } cases[] = {
        {8192, 8192, 1, ""},
        {8192, 8193, 1, "the picture is 8192x8193 (256 MB decoded); Kavren decodes at most 256 MB of a picture"},
        {2000, 2000, 16, ""},
        {2000, 2000, 17, "the picture is 2000x2000 in 17 frames (259 MB decoded); Kavren decodes at most 256 MB of a picture"},
        {0x7fffffff, 0x7fffffff, 0x7fffffff, "the picture is 2147483647x2147483647 in 2147483647 frames "
                                             "(8796093022208 MB decoded); Kavren decodes at most 256 MB of a picture"},
        {0, 5000, 1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pastPictureBudget(c.width, c.height, c.frames), c.refusal) << c.width << "x" << c.height;
    EXPECT_EQ(pastPictureBudget(4097, 4096, 1, 4096LL * 4096 * 4),
              "the picture is 4097x4096 (64 MB decoded); Kavren decodes at most 64 MB of a picture")
        << "a smaller budget of one reader";
    EXPECT_EQ(pastPictureBudget(8192, 8192, 1, kPictureBudgetBytes * 2), "") << "a larger one is the budget";
}

TEST(PictureReader, APicturePastTheBudgetIsRefusedBeforeItIsDecoded)
{
    const QString folder = test::freshFolder("pictures");
    const std::string wide = "the picture is 16000x16000 (977 MB decoded); Kavren decodes at most 256 MB of a picture";
    const QByteArray widePng = pngNaming(16000, 16000, 8, 0);  // greyscale: 244 MB to Qt, 977 as the program holds it
    const QString widePath = written(folder + "/wide.png", widePng);
    // By Qt's readers (the header), bytes in memory, and FFmpeg's decoder
    // (its size, before it allocates).
    EXPECT_EQ(readPicture(widePath).refusal, wide);
    EXPECT_EQ(readPictureData(widePng).refusal, wide);
    QFile file(widePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    std::string refusal;
    EXPECT_TRUE(readFfmpegStill(file.handle(), widePath, &refusal).isNull());
    EXPECT_EQ(refusal, wide);

    // 16 bits of RGBA: within the budget at 4 bytes a pixel, but FFmpeg's
    // decoder would take 8 a pixel; refused before it allocates them.
    const QString deepPath = written(folder + "/deep.png", pngNaming(6000, 6000, 16, 6));
    QFile deep(deepPath);
    ASSERT_TRUE(deep.open(QIODevice::ReadOnly));
    refusal.clear();
    EXPECT_TRUE(readFfmpegStill(deep.handle(), deepPath, &refusal).isNull());
    EXPECT_EQ(refusal, "the picture is 6000x6000 (275 MB decoded); Kavren decodes at most 256 MB of a picture");
    EXPECT_EQ(readPicture(deepPath).refusal, refusal) << "Qt's reader refuses it unsaid, FFmpeg's says why";

    // A still that fits is read; a pipe or a missing file is not opened.
    QImage small(40, 30, QImage::Format_RGB32);
    small.fill(Qt::red);
    ASSERT_TRUE(small.save(folder + "/small.png"));
    const PictureRead read = readPicture(folder + "/small.png");
    EXPECT_EQ(read.image.size(), QSize(40, 30));
    EXPECT_EQ(read.refusal, "");
    EXPECT_EQ(readStill(folder + "/small.png").format(), QImage::Format_RGBA8888_Premultiplied);
    EXPECT_EQ(readPicture(folder + "/small.png", QSize(20, 20)).image.size(), QSize(20, 15)) << "fitted";
    QFile::copy(folder + "/small.png", folder + "/named.jpg");
    EXPECT_EQ(readPicture(folder + "/named.jpg").image.size(), QSize(40, 30)) << "read by its content, not its name";
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + "/pipe.png").constData(), 0600), 0);
    for (const char* name : {"/pipe.png", "/none.png", ""}) {
        const PictureRead none = readPicture(name[0] ? folder + name : QString());
        EXPECT_TRUE(none.image.isNull() && none.refusal.empty()) << name;
    }
}

// A JPEG's markers say, before it is decoded, how many scans it is drawn in
// and what its decoder holds of the coefficients: a baseline JPEG none, a
// progressive one every block's; its largest frame counts. Past the budget
// or past the scans its size allows, it is refused with the reason; Qt's
// own progressive JPEGs are read.
TEST(PictureReader, AJpegsScansAndCoefficientsAreJudgedBeforeItIsDecoded)
{
    const QString folder = test::freshFolder("jpegs");
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QImageWriter baseline(folder + "/baseline.jpg");
    ASSERT_TRUE(baseline.write(picture));
    QImageWriter progressive(folder + "/progressive.jpg");
    progressive.setProgressiveScanWrite(true);
    ASSERT_TRUE(progressive.write(picture));
    const QByteArray deep = progressiveJpeg(8192, 3, 1);
    const QByteArray scans = progressiveJpeg(4096, 1, 10000);
    struct Case {
        const char* what;
        QByteArray bytes;
        int scans;
        std::int64_t coefficients;  // -1: some
        const char* refusal;
    } cases[] = {
        {"baseline", contents(folder + "/baseline.jpg"), 1, 0, ""},
        {"progressive", contents(folder + "/progressive.jpg"), -1, -1, ""},
        {"three full-size components", deep, 1, std::int64_t(3) * 1024 * 1024 * 128,
         "the picture is 8192x8192 (640 MB decoded); Kavren decodes at most 256 MB of a picture"},
        {"10,000 scans", scans, 10000, std::int64_t(512) * 512 * 128,
         "the picture is 4096x4096 in 10000 scans; Kavren decodes at most 256 scans of a picture that size"},
        {"256 scans", progressiveJpeg(4096, 1, 256), 256, std::int64_t(512) * 512 * 128, ""},
        {"a tiny picture in 65,537 scans", progressiveJpeg(8, 1, 65537), 65537, 128,
         "the picture is 8x8 in 65537 scans; Kavren decodes at most 65536 scans of a picture that size"},
        // FFmpeg's decoder takes a later frame header as the picture's new
        // size, and reads past a 0xFF before a byte that names no marker.
        {"a larger frame after the first", progressiveJpeg(16, 1, 1).chopped(2) + QByteArray("\xFF\x48", 2) +
                                               deep.sliced(2), 2, std::int64_t(3) * 1024 * 1024 * 128,
         "the picture is 8192x8192 (640 MB decoded); Kavren decodes at most 256 MB of a picture"},
    };
    for (const Case& c : cases) {
        QBuffer device;
        device.setData(c.bytes);
        ASSERT_TRUE(device.open(QIODevice::ReadOnly));
        const JpegLayout layout = readJpegLayout(device);
        EXPECT_TRUE(layout.jpeg) << c.what;
        if (c.scans >= 0)
            EXPECT_EQ(layout.scans, c.scans) << c.what;
        else
            EXPECT_GT(layout.scans, 1) << c.what;
        if (c.coefficients >= 0)
            EXPECT_EQ(layout.coefficientBytes, c.coefficients) << c.what;
        else
            EXPECT_GT(layout.coefficientBytes, 0) << c.what;
        EXPECT_EQ(pastJpegBounds(layout), c.refusal) << c.what;
        const PictureRead read = readPictureData(c.bytes);
        EXPECT_EQ(read.refusal, c.refusal) << c.what;
        EXPECT_EQ(read.image.isNull(), c.refusal[0] != 0) << c.what;
    }
    EXPECT_EQ(readPicture(written(folder + "/scans.jpg", scans)).refusal, cases[3].refusal) << "as a file";
}

// An SVG's pictures are pictures from outside too: held in the document
// ("data:"), they are judged as any, and together against the budget; one
// that names a file is refused, as one that holds another SVG. The
// document is drawn to fit what is asked, larger or smaller.
TEST(PictureReader, AnSvgsPicturesAreJudgedAsAnyPicture)
{
    const auto svg = [](const QByteArray& inside) {
        return QByteArray(R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink")"
                          R"( width="20" height="10"><rect width="20" height="10" fill="#00f"/>)") +
               inside + "</svg>";
    };
    const auto held = [](const QByteArray& picture) {
        return "<image width=\"4\" height=\"4\" xlink:href=\"data:image/png;base64," + picture.toBase64() + "\"/>";
    };
    QImage dot(2, 2, QImage::Format_RGB32);
    dot.fill(Qt::red);
    QByteArray dotPng;
    QBuffer dotBuffer(&dotPng);
    ASSERT_TRUE(dotBuffer.open(QIODevice::WriteOnly) && dot.save(&dotBuffer, "PNG"));
    const QByteArray large = pngNaming(6000, 6000, 8, 2);  // 137 MB at 4 bytes a pixel
    struct Case {
        const char* what;
        QByteArray document;
        QSize fit;
        QSize drawn;
        std::string refusal;
    } cases[] = {
        {"its own size", svg(""), {}, {20, 10}, ""},
        {"drawn larger", svg(""), {100, 100}, {100, 50}, ""},
        {"a picture it holds", svg(held(dotPng)), {}, {20, 10}, ""},
        {"one past the budget", svg(held(pngNaming(16000, 16000, 8, 0))), {}, {0, 0},
         "a picture in the SVG: the picture is 16000x16000 (977 MB decoded); Kavren decodes at most 256 MB of a picture"},
        {"two past it together", svg(held(large) + held(large)), {}, {0, 0},
         "the pictures in the SVG take 275 MB decoded; Kavren decodes at most 256 MB of a picture"},
        {"a file", svg(R"(<image width="4" height="4" xlink:href="/tmp/picture.png"/>)"), {}, {0, 0},
         "the SVG names a picture outside it"},
        {"an SVG it holds", svg(held(svg(""))), {}, {0, 0}, "the SVG holds an SVG"},
        {"drawn past the budget", svg(""), {20000, 20000}, {0, 0},
         "the picture is 20000x10000 (763 MB decoded); Kavren decodes at most 256 MB of a picture"},
    };
    for (const Case& c : cases) {
        const PictureRead read = readPictureData(c.document, c.fit);
        EXPECT_EQ(read.image.size(), c.drawn) << c.what;
        EXPECT_EQ(read.refusal, c.refusal) << c.what;
    }
    EXPECT_EQ(qRed(readPictureData(svg(held(dotPng))).image.pixel(1, 1)), 255) << "its picture drawn";
}

// A JPEG Qt's reader refuses is none: FFmpeg's JPEG decoders, which take a
// picture's size from more than its frame header, are never asked (this
// one of 8 KB, which the fuzz target found, names 2048x2048 to the walk;
// FFmpeg's decoder held 576 MB for it at 8192x8192).
TEST(PictureReader, AJpegQtsReaderRefusesIsNone)
{
    const auto peakMb = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_maxrss / 1024;
    };
    const long before = peakMb();
    EXPECT_TRUE(readPicture(QStringLiteral(KVN_TEST_DATA "/ffmpeg-sized.jpg")).image.isNull());
    EXPECT_LT(peakMb() - before, 100) << "MB more at the peak";
}

}  // namespace kvn
