// The reader's PNG: the camera's BGR rows come out as the colours they are
// when another program decodes the file.
#include "vcam/reader/png_file.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace softcam {
namespace {

TEST(PngFile, BgrRowsDecodeAsTheirColours)
{
    // 3 x 2: red, green, blue over white, black and a grey of (10, 20, 30), each as B, G, R.
    const std::vector<std::uint8_t> bgr{0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 0, 0, 0, 30, 20, 10};
    QTemporaryDir dir;
    const std::string path = dir.filePath("picture.png").toStdString();
    std::string error;
    ASSERT_TRUE(writePng(path, bgr.data(), 3, 2, &error)) << error;
    const QImage image(QString::fromStdString(path), "PNG");
    ASSERT_EQ(image.size(), QSize(3, 2));
    const QRgb wanted[2][3] = {{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)},
                               {qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(10, 20, 30)}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(image.pixel(x, y) & 0xFFFFFF, wanted[y][x] & 0xFFFFFF) << x << "," << y;
}

TEST(PngFile, AFolderThatIsNotThereIsSaid)
{
    const std::vector<std::uint8_t> bgr(3, 0);
    std::string error;
    EXPECT_FALSE(writePng("/nonexistent-folder/picture.png", bgr.data(), 1, 1, &error));
    EXPECT_EQ(error, "cannot write /nonexistent-folder/picture.png");
}

}  // namespace
}  // namespace softcam
