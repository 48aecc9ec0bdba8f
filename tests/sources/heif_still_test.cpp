// HEIC stills as libheif's own encoder writes them: the picture with its
// straight alpha made premultiplied, and the files refused whole (too
// large for the side or past the picture budget, cut short, not HEIF).
#include "sources/heif_still.h"
#include "sources/picture_reader.h"

#include <QColor>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

namespace kvn::test {
namespace {

// heif-enc's HEIC of a PNG Qt writes; empty when it failed.
QString encode(const QTemporaryDir& dir, const QString& name, const QImage& picture)
{
    const QString png = dir.filePath(name + ".png");
    const QString heic = dir.filePath(name + ".heic");
    if (!picture.save(png))
        return {};
    QProcess encoder;
    encoder.start(QStringLiteral("heif-enc"), {QStringLiteral("-q"), QStringLiteral("95"), png, QStringLiteral("-o"), heic});
    return encoder.waitForFinished(30000) && encoder.exitCode() == 0 ? heic : QString();
}

bool heifPixelIs(QRgb got, int r, int g, int b, int a)
{
    return std::abs(qRed(got) - r) <= 8 && std::abs(qGreen(got) - g) <= 8 && std::abs(qBlue(got) - b) <= 8 &&
           std::abs(qAlpha(got) - a) <= 8;
}

TEST(HeifStill, ReadsThePictureWithItsAlphaAndRefusesWhatItCannotTake)
{
    QTemporaryDir dir;
    // Rose on the left, transparent green on the right.
    QImage half(320, 180, QImage::Format_RGBA8888);
    half.fill(QColor(192, 32, 64));
    for (int y = 0; y < 180; ++y)
        for (int x = 160; x < 320; ++x)
            half.setPixelColor(x, y, QColor(32, 192, 64, 0));
    const QString heic = encode(dir, QStringLiteral("half"), half);
    ASSERT_FALSE(heic.isEmpty()) << "heif-enc";

    const QImage read = readHeifStill(heic, 16384);
    ASSERT_EQ(read.size(), QSize(320, 180));
    EXPECT_EQ(read.format(), QImage::Format_RGBA8888_Premultiplied);
    EXPECT_TRUE(heifPixelIs(read.pixel(80, 90), 192, 32, 64, 255)) << std::hex << read.pixel(80, 90);
    EXPECT_TRUE(heifPixelIs(read.pixel(240, 90), 0, 0, 0, 0)) << std::hex << read.pixel(240, 90) << " (premultiplied)";
    EXPECT_EQ(readStill(heic).size(), QSize(320, 180)) << "Qt has no HEIC reader: the still reader asks libheif";

    QFile whole(heic);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    const auto write = [&dir](const char* name, const QByteArray& content) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
        return file.fileName();
    };
    const struct {
        const char* what;
        QString path;
        int maxSide;
    } refused[] = {
        {"wider than the largest side", heic, 319},
        {"cut short", write("cut.heic", bytes.left(bytes.size() / 2)), 16384},
        {"its header alone", write("head.heic", bytes.left(32)), 16384},
        {"a PNG named .heic", dir.filePath(QStringLiteral("half.png")), 16384},
        {"empty", write("empty.heic", {}), 16384},
        {"missing", dir.filePath(QStringLiteral("none.heic")), 16384},
    };
    for (const auto& c : refused)
        EXPECT_TRUE(readHeifStill(c.path, c.maxSide).isNull()) << c.what;

    QImage white(640, 480, QImage::Format_RGBA8888);
    white.fill(Qt::white);
    const QString large = encode(dir, QStringLiteral("large"), white);
    EXPECT_EQ(readHeifStill(large, 16384).size(), QSize(640, 480));

    // The same file whose header names 16000 x 16000: past the picture
    // budget, refused with the reason before any of it is decoded.
    QFile encoded(large);
    ASSERT_TRUE(encoded.open(QIODevice::ReadOnly));
    QByteArray named = encoded.readAll();
    const qsizetype at = named.indexOf("ispe");  // size, "ispe", version and flags, width, height
    ASSERT_GT(at, 0);
    for (const qsizetype side : {at + 8, at + 12})
        for (int i = 0; i < 4; ++i)
            named[side + i] = char((16000u >> (24 - 8 * i)) & 0xFF);
    const QString wide = write("wide.heic", named);
    const std::string past = "the picture is 16000x16000 (977 MB decoded); Kavren decodes at most 256 MB of a picture";
    QFile file(wide);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    std::string refusal;
    EXPECT_TRUE(readHeifStill(file.handle(), 16384, &refusal).isNull());
    EXPECT_EQ(refusal, past);
    EXPECT_EQ(readPicture(wide).refusal, past) << "through the one reader of pictures";
}

}  // namespace
}  // namespace kvn::test
