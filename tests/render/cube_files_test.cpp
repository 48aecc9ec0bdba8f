// ".cube" files as the LUT effect reads them, and the LUT and mask textures
// the compositor keeps per path, failures included.
#include "gpu_fixture.h"
#include "test_files.h"

#include "model/beside_gui.h"
#include "render/canvas.h"
#include "render/input_effects.h"
#include "render/cube_file.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <functional>
#include <string>

namespace kvn::test::cube_files {

namespace {

// Runs readCube over text held in memory. A table of n points a side is n * n texels wide, so the
// default maxWidth admits up to 128 points (128 * 128 = 16384), and cases that leave it alone fail
// or pass on their text, except where the size itself is the point.
std::optional<CubeTable> parse(const std::string& text, int maxWidth = 16384)
{
    QByteArray bytes = QByteArray::fromStdString(text);
    // QBuffer keeps a pointer to the array and no copy, so bytes is declared first and outlives
    // it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly | QIODevice::Text);
    return readCube(buffer, maxWidth);
}

// Each entry's colour is its own position, so a swapped axis or a wrong step between entries shows
// up as a wrong colour.
const CubeColour kIdentity = [](double r, double g, double b) { return std::array{r, g, b}; };

// The texel of entry (r, g, b) in the n*n x n layout.
std::array<int, 4> texelOf(const CubeTable& t, int r, int g, int b)
{
    // One row holds all blue slices for one green value: green steps by n * n texels, blue by n,
    // red by one, at four bytes each. With n = 2, entry (1, 1, 1) is texel 4 + 2 + 1 = 7, byte 28.
    // Nothing is range checked: the indices must lie below t.size.
    const std::uint8_t* p = t.texels->data() + std::size_t(((g * t.size * t.size) + b * t.size + r) * 4);
    return {p[0], p[1], p[2], p[3]};
}

// Every line ends in a newline, the last one too, so callers can append further lines directly.
std::string linesOf(int count, const std::string& line)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += line + "\n";
    return text;
}

}  // namespace

TEST(CubeFile, RefusesFilesWithoutAUsableTable)
{
    // Eight lines are exactly the 2 * 2 * 2 entries of a table of size 2, so where this text is
    // used the values suffice for that size and the size line decides the result.
    const std::string eight = linesOf(8, "0.5 0.5 0.5");
    const struct {
        const char* name;
        std::string text;
        int maxWidth;
    } cases[] = {
        {"no size line", eight, 16384},
        {"a size keyword without its number", "LUT_3D_SIZE\n" + eight, 16384},
        {"a size that does not read", "LUT_3D_SIZE two\n" + eight, 16384},
        {"a tab after the keyword", "LUT_3D_SIZE\t2\n" + eight, 16384},
        {"tab-separated values", "LUT_3D_SIZE 2\n" + linesOf(8, "0.5\t0.5\t0.5"), 16384},
        {"one value short", "LUT_3D_SIZE 2\n" + linesOf(7, "0.5 0.5 0.5") + "0.5 0.5\n", 16384},
        {"only a one-dimensional table", "LUT_1D_SIZE 8\n" + eight, 16384},
        {"wider than the largest texture", cubeText(5, kIdentity), 24},
        {"a size far beyond its values", "LUT_3D_SIZE 2000000\n" + eight, 1 << 30},
        {"a size beyond 32 bits", "LUT_3D_SIZE 99999999999\n" + eight, 1 << 30},
        {"a negative size", "LUT_3D_SIZE -2\n" + eight, 16384},
        {"a size too wide ends the read, a usable one after it too", "LUT_3D_SIZE 300\nLUT_3D_SIZE 2\n" + eight, 16384},
    };
    // The width cases come from n * n: 5 points need 25 texels against a limit of 24, and 300
    // points need 90000 against 16384. EXPECT lets the loop go on, so one run names each failing
    // case.
    for (const auto& c : cases)
        EXPECT_FALSE(parse(c.text, c.maxWidth).has_value()) << c.name;
    EXPECT_TRUE(parse(cubeText(4, kIdentity), 16).has_value()) << "exactly as wide as the largest texture";
}

// The reason names the cause: a value that is no number by its place in
// the file (a line of them is data, not a keyword), never "too few values".
TEST(CubeFile, SaysWhyATableIsRefused)
{
    // Three good lines are nine values, so the fourth line holds values 10 to 12: a nan in its
    // third place is value 12, one in its second place value 11. Counting starts at 1 and runs
    // over values, not lines.
    const std::string three = linesOf(3, "0.5 0.5 0.5");
    const struct {
        std::string text;
        const char* why;
    } cases[] = {
        {"LUT_3D_SIZE 2\n" + three + "0.5 0.5 nan\n" + linesOf(4, "0.5 0.5 0.5"), "value 12 of the LUT is not a number"},
        {"LUT_3D_SIZE 2\nNaN NaN NaN\n" + linesOf(7, "1 1 1"), "value 1 of the LUT is not a number"},
        {"LUT_3D_SIZE 2\n" + three + "0.5 -nan 0.5\n", "value 11 of the LUT is not a number"},
        {"LUT_3D_SIZE 2\n" + linesOf(7, "0.5 0.5 0.5"), "too few values for LUT_3D_SIZE"},
        {linesOf(8, "0.5 0.5 0.5"), "no usable LUT_3D_SIZE"},
    };
    for (const auto& c : cases) {
        // Opens its own buffer because parse() passes no place for the reason.
        QByteArray bytes = QByteArray::fromStdString(c.text);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly | QIODevice::Text);
        std::string why;
        EXPECT_FALSE(readCube(buffer, 16384, &why).has_value()) << c.why;
        EXPECT_EQ(why, c.why);
    }
    // The last line completes the eighth entry. 1e400 is beyond the range of a double and must
    // still count as a number, unlike nan.
    EXPECT_TRUE(parse("LUT_3D_SIZE 2\n" + linesOf(7, "0.5 0.5 0.5") + "2 -1 1e400\n").has_value())
        << "numbers out of range are numbers, held to 0..1";
}

TEST(CubeFile, ReadsTheCommonFormsOfTheFormat)
{
    // Keywords and comments in every place, the size after the data, a
    // comment after the numbers, short lines and extra lines ignored.
    const std::string text = "# made by hand\nTITLE \"twist\"\nDOMAIN_MIN 0 0 0\nDOMAIN_MAX 2 2 2\n\n"
                             "1.5 -0.2 0.5 # first entry\n0.1 0.2\n"
                             + linesOf(7, "  0.1   0.2  0.3  ") + "1 1 1\nLUT_3D_SIZE 2\n";
    // The size line comes last, so values read before it must not be lost. The short line "0.1
    // 0.2" has to be skipped whole: counting its two numbers would shift the entries after it.
    const auto table = parse(text);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->size, 2);
    ASSERT_EQ(table->texels->size(), 2u * 2 * 2 * 4);
    // 1.5 is held to 1 and gives 255, -0.2 is held to 0, and 0.5 * 255 = 127.5 is cut to 127.
    // DOMAIN_MAX 2 therefore does not rescale the stored values.
    EXPECT_EQ(texelOf(*table, 0, 0, 0), (std::array{255, 0, 127, 255})) << "held to 0..1, truncated";
    // The eighth entry is the last of the seven repeated lines: 25.5, 51 and 76.5, cut to 25, 51
    // and 76. Had "1 1 1" been taken, this would read 255.
    EXPECT_EQ(texelOf(*table, 1, 1, 1), (std::array{25, 51, 76, 255})) << "the ninth line is beyond the table";
}

TEST(CubeFile, LaysBlueSlicesSideBySideWithRedAlongTheRow)
{
    // Three points give the values 0, 0.5 and 1, so the positions along each axis can be told
    // apart; with two, a middle step would go untested.
    const auto table = parse(cubeText(3, kIdentity));
    ASSERT_TRUE(table);
    for (int b = 0; b < 3; ++b)
        for (int g = 0; g < 3; ++g)
            for (int r = 0; r < 3; ++r) {
                // The offset is worked out here with plain numbers and not through texelOf, so the
                // two check each other. Entry r = 2, g = 1, b = 0 is texel 9 + 0 + 2 = 11, byte
                // 44.
                const int at = ((g * 9) + b * 3 + r) * 4;
                const auto* p = table->texels->data() + at;
                constexpr int bytes[] = {0, 127, 255};  // 0, 0.5 and 1
                ASSERT_EQ((std::array<int, 3>{p[0], p[1], p[2]}), (std::array{bytes[r], bytes[g], bytes[b]}))
                    << r << " " << g << " " << b;
            }
}

// Gives each test its own directory, canvas and InputEffects, and counts Qt warnings while it
// runs. Textures arrive in two steps, request and collect, with waitForReaders() between them; the
// ...OnceRead helpers wrap that order.
class EffectTextures : public BackendTest {
protected:
    void SetUp() override
    {
        GpuTest::SetUp();
        warnings = 0;
        // qInstallMessageHandler takes a plain function pointer, so the lambda can capture nothing
        // and counts in a static member. Messages are not passed on: they are swallowed until
        // TearDown puts the earlier handler back.
        previousHandler = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString&) {
            if (type == QtWarningMsg)
                ++warnings;
        });
    }
    void TearDown() override
    {
        qInstallMessageHandler(previousHandler);
        GpuTest::TearDown();
    }

    std::string write(const std::string& name, const std::string& text) { return writeFile(dir, name, text); }

    // The first request starts the file's read on a reader and gives none;
    // the one after the read gives what it made.
    GpuTex* lutOnceRead(const std::string& path, std::int32_t& size)
    {
        EXPECT_EQ(effects.lutTexture(path, size), nullptr) << "never read on the render thread";
        EXPECT_TRUE(effects.reading());
        waitForReaders();
        // The second request collects the result, a null texture if the read failed. size is
        // written by this call and not by the first one.
        GpuTex* texture = effects.lutTexture(path, size);
        EXPECT_FALSE(effects.reading());
        return texture;
    }
    // The same two steps for a mask, which has no size to report. It also serves the failing case,
    // where the second request gives null again.
    GpuTex* maskOnceRead(const std::string& path)
    {
        EXPECT_EQ(effects.maskTexture(path), nullptr) << "never read on the render thread";
        waitForReaders();
        return effects.maskTexture(path);
    }

    QTemporaryDir dir;
    Canvas canvas;
    // Built from canvas, so it must stay declared after it: members are constructed in order of
    // declaration.
    InputEffects effects{canvas};
    static inline int warnings = 0;
    QtMessageHandler previousHandler = nullptr;
};

TEST_P(EffectTextures, AThirtyThreePointCubeBecomesOneWideTextureMadeOnce)
{
    const std::string path = write("identity.cube", cubeText(33, kIdentity, "TITLE \"identity\"\n"));
    std::int32_t size = 0;
    // Taken before the first request, so that the later comparison covers the whole read.
    const std::uint64_t generation = effects.filesGeneration();
    GpuTex* lut = lutOnceRead(path, size);
    ASSERT_NE(lut, nullptr);
    EXPECT_EQ(size, 33);
    EXPECT_GT(effects.filesGeneration(), generation) << "views kept without the table are drawn again";
    // 33 slices of 33 texels side by side: 33 * 33 = 1089 wide, one row for each green value.
    EXPECT_EQ(lut->width, 1089);
    EXPECT_EQ(lut->height, 33);
    // With the file gone, the next request can only be answered from what is kept. again starts at
    // 0, so finding 33 there shows that a kept texture reports its size as well.
    QFile::remove(QString::fromStdString(path));
    std::int32_t again = 0;
    EXPECT_EQ(effects.lutTexture(path, again), lut) << "kept: the file is not read again";
    EXPECT_EQ(again, 33);
}

TEST_P(EffectTextures, AFileThatFailsOnceFailsForGoodWithOneWarning)
{
    // One entry where size 2 needs eight. The second path has no file at all, so a failed parse
    // and a failed open go through the same checks.
    const std::string broken = write("broken.cube", "LUT_3D_SIZE 2\n0.5 0.5 0.5\n");
    const std::string missing = dir.filePath("late.cube").toStdString();
    for (const std::string& path : {broken, missing}) {
        warnings = 0;
        // -1 is neither a table size nor the 0 of a remembered failure, so it tells "not written"
        // from "written as failed".
        std::int32_t size = -1;
        EXPECT_EQ(effects.lutTexture(path, size), nullptr);
        EXPECT_EQ(size, -1) << "left alone on a new request";
        waitForReaders();
        // Puts a good table at the same path only after the read has ended; written earlier, it
        // could be what the reader finds. write() joins the name to dir, hence the bare file name.
        write(QFileInfo(QString::fromStdString(path)).fileName().toStdString(), cubeText(2, kIdentity));
        EXPECT_EQ(effects.lutTexture(path, size), nullptr) << "remembered, even though the file is good now";
        EXPECT_EQ(size, 0) << "a remembered failure has size 0";
        EXPECT_EQ(warnings, 1) << path;
    }

    warnings = 0;
    const std::string noImage = dir.filePath("mask.png").toStdString();
    EXPECT_EQ(maskOnceRead(noImage), nullptr);
    // The pixels are never set and do not matter; the file only has to become a readable image.
    QImage(4, 4, QImage::Format_RGB32).save(QString::fromStdString(noImage));
    EXPECT_EQ(effects.maskTexture(noImage), nullptr);
    EXPECT_EQ(warnings, 1);
}

TEST_P(EffectTextures, AMaskImageIsUploadedBottomLineFirst)
{
    // Named as a JPEG but a PNG: the format comes from the content.
    QImage image(640, 360, QImage::Format_RGB32);
    image.fill(Qt::black);
    // Only the last line, 359, is white, so texture row 0 is white and row 1 black only if the
    // lines were turned over.
    for (int x = 0; x < 640; ++x)
        image.setPixel(x, 359, qRgb(255, 255, 255));
    const QString path = dir.filePath("mask.jpg");
    ASSERT_TRUE(image.save(path, "PNG"));
    GpuTex* mask = maskOnceRead(path.toStdString());
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->width, 640);
    EXPECT_EQ(mask->height, 360);
    const QByteArray pixels = read(mask);
    EXPECT_EQ(pixelAt(pixels, 640, 10, 0).r, 255) << "the first texture row is the image's last";
    EXPECT_EQ(pixelAt(pixels, 640, 10, 1).r, 0);
    EXPECT_EQ(effects.maskTexture(path.toStdString()), mask);
}

// TEST_P bodies run only once their suite is instantiated with parameters, which here are the
// backends.
KVN_ON_BOTH_BACKENDS(EffectTextures);

}  // namespace kvn::test::cube_files
