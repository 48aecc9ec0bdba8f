// The built-in renderer end to end over decks the tests write: colours at
// each shape, hidden slides, picture sizes, and decks that must fail
// cleanly while the previous output stays in place.
#include "deck_files.h"
#include "platform/zip_archive.h"
#include "sources/presentation/deck_conversion.h"
#include "sources/presentation/pptx/render_deck.h"
#include "support/test_env.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace kvn::pptx {
namespace {

// Renders decks to folders of numbered PNG files and checks pixels, sizes, error texts and what is
// left on disk. Good decks come from a Python script that runs once per process and is shared by
// several tests through fixtures. Odd and broken ones are put together in memory by rawDeck,
// slideList and slideWith, which must agree on the relationship ids. The last test compares whole
// pictures with stored ones, allowing a small share of pixels to differ.
QString fixtures()
{
    static const QString folder = [] {
        const QString f = test::freshFolder("render-fixtures");
        EXPECT_TRUE(test::runPython(test::toolPath("render_fixture.py"), {f}));
        return f;
    }();
    return folder;
}

// The tolerance holds for each channel on its own and includes its limit: with 8, a red of 247
// still matches FF and 246 does not. The hex text comes without its "#", as in expected.json.
bool near(QRgb got, const QString& hex, int tolerance = 8)
{
    const QColor want("#" + hex);
    return std::abs(qRed(got) - want.red()) <= tolerance && std::abs(qGreen(got) - want.green()) <= tolerance &&
           std::abs(qBlue(got) - want.blue()) <= tolerance;
}

TEST(RenderDeck, PaintsEveryShownSlideInItsColours)
{
    const QString out = test::freshFolder("render-out") + "/builtin1";
    QString error;
    ASSERT_TRUE(renderDeck(fixtures() + "/shapes.pptx", out, &error)) << error.toStdString();
    EXPECT_EQ(QDir(out).entryList(QDir::Files), (QStringList{"Slide1.png", "Slide2.png"}));  // the hidden slide left out
    EXPECT_FALSE(QFileInfo::exists(out + ".part"));
    // The JSON maps a slide number to a list of points, each written as x, y and the wanted
    // colour. The number is also the one in the file name, so key "2" is checked against
    // Slide2.png.
    const QJsonObject expected = QJsonDocument::fromJson(test::readAll(fixtures() + "/expected.json")).object();
    for (const QString& slide : expected.keys()) {
        const QImage image(out + "/Slide" + slide + ".png");
        ASSERT_EQ(image.size(), QSize(1920, 1080));
        for (const QJsonValue& point : expected[slide].toArray()) {
            const QJsonArray p = point.toArray();
            const QRgb got = image.pixel(p[0].toInt(), p[1].toInt());
            EXPECT_TRUE(near(got, p[2].toString()))
                << "slide " << slide.toStdString() << " at " << p[0].toInt() << "," << p[1].toInt() << ": got "
                << QColor(got).name().toStdString() << ", want #" << p[2].toString().toStdString();
        }
    }
    // A second render replaces the folder whole; a leftover ".part" goes first.
    QDir().mkpath(out + ".part");
    // If the leftover folder were reused, junk would end up beside the new slides, and if new
    // files were merely added to the old output, Slide9.png would remain. The exact file list
    // below rules out both.
    test::writeFile(out + ".part/junk", "x");
    test::writeFile(out + "/Slide9.png", "old");
    ASSERT_TRUE(renderDeck(fixtures() + "/shapes.pptx", out, &error));
    EXPECT_EQ(QDir(out).entryList(QDir::Files), (QStringList{"Slide1.png", "Slide2.png"}));
    EXPECT_FALSE(QFileInfo::exists(out + ".part"));
}

// The picture is the largest that fits 1920 by 1080 in the slide's proportions, with both sides
// rounded down to an even number and at least 2. For 1000 by 333 the height is 1920 * 0.333 =
// 639.36, which becomes 638. The 1 by 1e12 slide would be less than a pixel wide and gets 2.
TEST(RenderDeck, PictureSizesFollowTheSlideSize)
{
    const struct {
        QSizeF slide;
        QSize picture;
    } cases[] = {
        {{12192000, 6858000}, {1920, 1080}}, {{9144000, 6858000}, {1440, 1080}}, {{1, 1}, {1080, 1080}},
        {{1, 1e12}, {2, 1080}},              {{1e12, 1}, {1920, 2}},             {{1000, 333}, {1920, 638}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(slidePictureSize(c.slide), c.picture) << c.slide.width() << "x" << c.slide.height();
    const QString out = test::freshFolder("render-square") + "/builtin1";
    ASSERT_TRUE(renderDeck(fixtures() + "/square.pptx", out, nullptr));
    const QImage square(out + "/Slide1.png");
    EXPECT_EQ(square.size(), QSize(1440, 1080));
    EXPECT_TRUE(near(square.pixel(720, 540), "FF8000"));
}

// A deck made of its presentation part and slides written as given.
QString rawDeck(const QString& name, const QByteArray& presentation, const std::vector<QByteArray>& slides,
                const QByteArray& picture = {})
{
    // The folder is named after the deck, so two decks that must exist at the same time need
    // different names. The crafted decks further down share one name, which works because each is
    // rendered before the next is written.
    const QString path = test::freshFolder("raw-" + name) + "/" + name + ".pptx";
    ZipWriter zip;
    // EXPECT is used because the function returns a value, and ASSERT works only in functions
    // returning void.
    EXPECT_TRUE(zip.create(path));
    const QByteArray ns = "xmlns:a='urn:a' xmlns:r='urn:r' xmlns:p='urn:p'";
    zip.addBufferDeflated("ppt/presentation.xml", "<p:presentation " + ns + ">" + presentation + "</p:presentation>");
    QByteArray rels = "<Relationships>";
    // Slide i gets the id "rId" plus i + 1, counted from 1. slideList writes the same ids, so a
    // change to one must be made in the other.
    for (size_t i = 0; i < slides.size(); ++i) {
        const QByteArray n = QByteArray::number(qulonglong(i + 1));
        rels += "<Relationship Id='rId" + n + "' Type='x/slide' Target='slides/slide" + n + ".xml'/>";
        zip.addBufferDeflated(("ppt/slides/slide" + n + ".xml").toStdString(), slides[i]);
    }
    zip.addBufferDeflated("ppt/_rels/presentation.xml.rels", rels + "</Relationships>");
    if (!picture.isEmpty()) {  // rId9 of the first slide
        zip.addBufferDeflated("ppt/media/p.png", picture);
        zip.addBufferDeflated("ppt/slides/_rels/slide1.xml.rels",
                              "<Relationships><Relationship Id='rId9' Type='x/image' Target='../media/p.png'/>"
                              "</Relationships>");
    }
    EXPECT_TRUE(zip.finish());
    return path;
}

// Lists slides 1 to n by the ids that rawDeck gives them. The numeric ids start at 256, the lowest
// value the format allows for a slide.
QByteArray slideList(int n)
{
    QByteArray list = "<p:sldIdLst>";
    for (int i = 1; i <= n; ++i)
        list += "<p:sldId id='" + QByteArray::number(255 + i) + "' r:id='rId" + QByteArray::number(i) + "'/>";
    return list + "</p:sldIdLst>";
}

const QByteArray kSlideNs = "xmlns:a='urn:a' xmlns:r='urn:r' xmlns:p='urn:p'";

// The attributes go on the slide's root element, where show='0' hides the slide.
QByteArray slideWith(const QByteArray& tree, const QByteArray& attributes = {})
{
    return "<p:sld " + kSlideNs + " " + attributes + "><p:cSld><p:spTree>" + tree + "</p:spTree></p:cSld></p:sld>";
}

// A PNG whose header declares the size; its pixels are a few bytes only.
QByteArray pngDeclaring(int width, int height)
{
    QImage small(4, 4, QImage::Format_RGB32);
    small.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    small.save(&buffer, "PNG");
    // Width 4 means the picture as it was saved, with a correct header, so the height is not
    // looked at in that case.
    if (width != 4) {
        // IHDR sits at byte 16: width, height, then its CRC after 13 bytes.
        const auto put = [&](int at, quint32 v) {
            // PNG stores numbers with the highest byte first: 30000 is 0x7530 and is written as 00
            // 00 75 30.
            for (int i = 0; i < 4; ++i)
                bytes[at + i] = char(v >> (24 - 8 * i));
        };
        put(16, quint32(width));
        put(20, quint32(height));
        // The checksum has to be worked out again after the change, or a PNG reader would reject
        // the header before it considered the size.
        quint32 crc = 0xFFFFFFFF;  // PNG's CRC-32 over the chunk type and data
        // Bytes 12 to 28 are the 4 of the chunk type and the 13 of its data. The checksum itself
        // follows at 29.
        for (int i = 12; i < 29; ++i) {
            crc ^= quint8(bytes[i]);
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
        }
        put(29, ~crc);
    }
    return bytes;
}

TEST(RenderDeck, BadDecksFailCleanlyAndKeepThePreviousOutput)
{
    const QString out = test::freshFolder("render-bad") + "/builtin1";
    QDir().mkpath(out);
    test::writeFile(out + "/Slide1.png", "previous");
    // 10000 groups, each inside the one before. A renderer that went one call deeper per group
    // without a limit could run out of stack here.
    QString nested;
    for (int i = 0; i < 10000; ++i)
        nested += "<p:grpSp><p:grpSpPr/>";
    for (int i = 0; i < 10000; ++i)
        nested += "</p:grpSp>";
    const QString garbage = test::freshFolder("render-garbage") + "/x.pptx";
    test::writeFile(garbage, "not a zip");
    // Called for its path alone. The deck is removed and a valid zip without a
    // ppt/presentation.xml takes its place, so this case fails on the content and not on the
    // archive.
    const QString otherPackage = rawDeck("word", {}, {});
    QFile::remove(otherPackage);
    {
        ZipWriter zip;
        ASSERT_TRUE(zip.create(otherPackage));
        zip.addBufferDeflated("word/document.xml", "<w:document xmlns:w='urn:w'/>");
        ASSERT_TRUE(zip.finish());
    }
    // A size given as 0 is an error of its own, but the "hidden" deck gives no size at all and
    // still gets as far as the check for shown slides. An absent list and a list whose slides are
    // all hidden end in the same message.
    const struct {
        QString deck;
        const char* error;
    } cases[] = {
        {garbage, "This file is not a .pptx presentation"},
        {otherPackage, "This file is not a .pptx presentation"},
        {rawDeck("nosize", "<p:sldSz cx='0' cy='6858000'/>" + slideList(1), {slideWith({})}),
         "The presentation has no slide size"},
        {rawDeck("nolist", "<p:sldSz cx='100' cy='100'/>", {slideWith({})}), "The presentation has no slides to show"},
        {rawDeck("hidden", slideList(2), {slideWith({}, "show='0'"), slideWith({}, "show='0'")}),
         "The presentation has no slides to show"},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(renderDeck(c.deck, out, &error)) << c.error;
        EXPECT_EQ(error, QString(c.error));
        // All cases write to the same folder, so this file must survive five failures in a row.
        EXPECT_EQ(test::readAll(out + "/Slide1.png"), QByteArray("previous")) << c.error;
        EXPECT_FALSE(QFileInfo::exists(out + ".part")) << c.error;
    }

    // Crafted but readable: each renders a picture without taking the program down.
    const QByteArray hugePicture = "<p:pic><p:blipFill><a:blip r:embed='rId9'/></p:blipFill><p:spPr><a:xfrm>"
                                   "<a:off x='0' y='0'/><a:ext cx='999999999999999' cy='1'/></a:xfrm></p:spPr></p:pic>";
    const QByteArray zeroTile = "<p:sp><p:spPr><a:xfrm><a:off x='0' y='0'/><a:ext cx='6096000' cy='3429000'/></a:xfrm>"
                                "<a:blipFill><a:blip r:embed='rId9'/><a:tile sx='0' sy='0'/></a:blipFill></p:spPr></p:sp>";
    // The deep nesting, a picture that claims 30000 by 30000 pixels and is stretched to an
    // enormous width, and a tile scaled to nothing. Decoded at four bytes a pixel, the second
    // would need 3.6 GB. A tile step of zero would not move a fill loop forward, which the time
    // limit below would show.
    const std::pair<QByteArray, QByteArray> crafted[] = {
        {nested.toUtf8(), {}}, {hugePicture, pngDeclaring(30000, 30000)}, {zeroTile, pngDeclaring(4, 4)}};
    for (const auto& [tree, picture] : crafted) {
        QElapsedTimer timer;
        timer.start();
        QString error;
        // The slide is 1 wide and 99999999999 high, so the picture comes out at the smallest
        // width, 2 by 1080. The successful render also replaces the earlier output.
        const QString deck =
            rawDeck("crafted", "<p:sldSz cx='1' cy='99999999999'/>" + slideList(1), {slideWith(tree)}, picture);
        EXPECT_TRUE(renderDeck(deck, out, &error)) << error.toStdString();
        EXPECT_LT(timer.elapsed(), 20000);
        EXPECT_EQ(QImage(out + "/Slide1.png").size(), QSize(2, 1080));
    }
}

TEST(RenderDeck, NoSlideSizeRendersFullHdWithoutATheme)
{
    const QString out = test::freshFolder("render-nosize") + "/builtin1";
    // The background names the scheme colour accent1, and the package has no theme part to look it
    // up in.
    const QByteArray red = "<p:bg><p:bgPr><a:solidFill><a:schemeClr val='accent1'/></a:solidFill></p:bgPr></p:bg>";
    const QString deck = rawDeck("plain", slideList(1),
                                 {"<p:sld " + kSlideNs + "><p:cSld>" + red + "<p:spTree/></p:cSld></p:sld>"});
    ASSERT_TRUE(renderDeck(deck, out, nullptr));
    const QImage image(out + "/Slide1.png");
    EXPECT_EQ(image.size(), QSize(1920, 1080));
    EXPECT_TRUE(near(image.pixel(960, 540), "000000"));  // no theme: scheme colours are black
}

}  // namespace
}  // namespace kvn::pptx

namespace kvn::pptx {
namespace {

// The share of pixels further than `tolerance` from the golden picture in
// any channel (antialiased edges may differ a little between machines).
double differingShare(const QImage& got, const QImage& golden, int tolerance)
{
    // A share of 1 is the worst result, so a wrong size fails under whatever limit the caller
    // sets. A picture that could not be loaded has size 0 by 0 and ends here too.
    if (got.size() != golden.size())
        return 1;
    // Both are brought to the same 32-bit format, because the loop reads the rows as QRgb values.
    const QImage a = got.convertToFormat(QImage::Format_RGB32), b = golden.convertToFormat(QImage::Format_RGB32);
    qint64 off = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        // The comparisons are joined into one bool, so a pixel counts once even if all three
        // channels are off.
        for (int x = 0; x < a.width(); ++x)
            off += std::abs(qRed(ra[x]) - qRed(rb[x])) > tolerance || std::abs(qGreen(ra[x]) - qGreen(rb[x])) > tolerance ||
                   std::abs(qBlue(ra[x]) - qBlue(rb[x])) > tolerance;
    }
    return double(off) / (double(a.width()) * a.height());
}

TEST(RenderDeck, MatchesTheGoldenPictures)
{
    const QString out = test::freshFolder("render-golden");
    ASSERT_TRUE(renderDeck(fixtures() + "/shapes.pptx", out + "/shapes", nullptr));
    ASSERT_TRUE(renderDeck(fixtures() + "/square.pptx", out + "/square", nullptr));
    const std::pair<const char*, const char*> pictures[] = {
        {"shapes/Slide1.png", "shapes-1.png"}, {"shapes/Slide2.png", "shapes-2.png"}, {"square/Slide1.png", "square-1.png"}};
    for (const auto& [made, golden] : pictures) {
        const QImage expected(QStringLiteral(KVN_TEST_DATA "/golden/") + golden);
        ASSERT_FALSE(expected.isNull()) << golden;
        // At 1920 by 1080 a share of 0.002 allows 4147 of the 2073600 pixels to differ by more
        // than 12, and at 1440 by 1080 it allows 3110.
        EXPECT_LT(differingShare(QImage(out + "/" + made), expected, 12), 0.002) << made;
    }
}

}  // namespace
}  // namespace kvn::pptx
