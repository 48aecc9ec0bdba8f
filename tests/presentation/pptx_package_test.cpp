// The package under the renderer: entries found without regard to case,
// relationships in Id order, targets resolved, parts and pictures cached,
// and the bounds that keep a crafted package from taking the program down.
#include "platform/zip_archive.h"
#include "sources/presentation/pptx/package.h"
#include "sources/presentation/pptx/shape_helpers.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

namespace kvn::pptx {
namespace {

QString writeZip(const QTemporaryDir& dir, const std::map<std::string, QByteArray>& entries, const char* name = "d.pptx")
{
    ZipWriter zip;
    const QString path = dir.filePath(name);
    // EXPECT and not ASSERT, because gtest's fatal assertions can't be used in a function that
    // returns a value.
    EXPECT_TRUE(zip.create(path));
    for (const auto& [entry, bytes] : entries)
        EXPECT_TRUE(zip.addBufferDeflated(entry, bytes));
    EXPECT_TRUE(zip.finish());
    return path;
}

QByteArray png(QColor colour)
{
    // The source image has no alpha channel, so the premultiplied format checked later must come
    // from a conversion after decoding.
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Six elements with five distinct ids, since rId3 is repeated. rId3 and rId4 name the same
// picture, once relative to the slide's folder and once from the package root.
const char* kRels = R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
  <Relationship Id="rId2" Type="http://x/slideLayout" Target="../slideLayouts/slideLayout2.xml"/>
  <Relationship Id="rId10" Type="http://x/slideLayout" Target="/ppt/slideLayouts/slideLayout10.xml"/>
  <Relationship Id="rId3" Type="http://x/image" Target="../media/image1.png"/>
  <Relationship Id="rId4" Type="http://x/image" Target="/ppt/media/image1.png"/>
  <Relationship Id="rId5" Type="http://x/image" Target="http://example.com/a.png" TargetMode="External"/>
  <Relationship Id="rId3" Type="http://x/image" Target="../media/image1.png"/>
</Relationships>)";

TEST(PptxPackage, ResolvesTargetsFromPartFolders)
{
    // A leading slash starts at the package root, anything else at the part's folder. ".." takes
    // back one folder and has no effect at the root, so a target with too many of them still ends
    // as a plain entry name.
    const struct {
        const char* folder;
        const char* target;
        const char* part;
    } cases[] = {
        {"ppt/slides", "../slideLayouts/slideLayout1.xml", "ppt/slideLayouts/slideLayout1.xml"},
        {"ppt/slides", "/ppt/media/image1.png", "ppt/media/image1.png"},
        {"ppt", "slides/slide1.xml", "ppt/slides/slide1.xml"},
        {"ppt/slides", "./a/../b.xml", "ppt/slides/b.xml"},
        {"ppt", "../../../etc/passwd", "etc/passwd"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(resolveTarget(QString(c.folder), QString(c.target)), QString(c.part)) << c.target;
    // The relationships of a part lie in a _rels folder beside it, with ".rels" added to the full
    // file name.
    EXPECT_EQ(relationshipsPartName("ppt/slides/slide3.xml"), QString("ppt/slides/_rels/slide3.xml.rels"));
}

TEST(PptxPackage, FindsPartsIgnoringCaseAndFollowsRelationshipsInIdOrder)
{
    QTemporaryDir dir;
    // The slide entry is stored with a capital S while its relationships entry and the requests
    // below use a small one, so both lookups have to ignore case.
    Package package(writeZip(dir, {
                                      {"ppt/slides/Slide1.xml", "<p:sld xmlns:p='urn:p'><p:cSld>a<p:x/>b</p:cSld></p:sld>"},
                                      {"ppt/slides/_rels/slide1.xml.rels", kRels},
                                      {"ppt/slideLayouts/slideLayout2.xml", "<two/>"},
                                      {"ppt/slideLayouts/slideLayout10.xml", "<ten/>"},
                                      {"ppt/media/image1.png", png(Qt::red)},
                                  }));
    ASSERT_TRUE(package.isOpen());
    const Part* slide = package.part("ppt/slides/slide1.xml");
    ASSERT_NE(slide, nullptr);
    EXPECT_EQ(slide->folder, QString("ppt/slides"));
    EXPECT_EQ(slide->root.name, QString("sld"));
    // Element names lose their prefix, and the text on both sides of a child element is joined
    // into one string.
    EXPECT_EQ(slide->root.path("cSld")->text, QString("ab"));
    // The same pointer comes back, so the part was not parsed a second time.
    EXPECT_EQ(package.part("ppt/slides/slide1.xml"), slide);  // cached
    // Text order: rId10 comes before rId2.
    const Part* layout = package.relatedPart(*slide, "/slideLayout");
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->root.name, QString("ten"));
    EXPECT_EQ(slide->relationships.size(), 5u);
    // Two spellings of one picture share one decoded image.
    const QImage a = package.picture(*slide, "rId3");
    const QImage b = package.picture(*slide, "rId4");
    ASSERT_FALSE(a.isNull());
    // Copies of a QImage that share their data have equal cache keys; decoding the entry twice
    // would give two different ones.
    EXPECT_EQ(a.cacheKey(), b.cacheKey());
    EXPECT_EQ(a.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(QColor(a.pixel(1, 1)), QColor(Qt::red));
    EXPECT_TRUE(package.picture(*slide, "rId5").isNull());  // external
    EXPECT_TRUE(package.picture(*slide, "rId99").isNull());
    EXPECT_EQ(package.part("ppt/missing.xml"), nullptr);
    // Asked a second time on purpose: a part that was not found must stay null when the lookup is
    // repeated.
    EXPECT_EQ(package.part("ppt/missing.xml"), nullptr);
}

TEST(PptxPackage, BadFilesBehaveAsEmptyArchives)
{
    QTemporaryDir dir;
    const QString whole = writeZip(dir, {{"ppt/presentation.xml", QByteArray(4000, 'x')}});
    QFile cut(dir.filePath("cut.pptx"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    QFile full(whole);
    ASSERT_TRUE(full.open(QIODevice::ReadOnly));
    // A zip keeps its directory at the end, so the first half of the file has entry data but
    // nothing to find it by.
    cut.write(full.read(full.size() / 2));
    // Closing flushes the bytes to disk before the package opens the file by its path.
    cut.close();
    QFile text(dir.filePath("text.pptx"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a zip at all");
    text.close();
    for (const QString& path : {dir.filePath("cut.pptx"), dir.filePath("text.pptx"), dir.filePath("missing.pptx"),
                                dir.path()}) {
        Package package(path);
        // A file that can't be read as a zip leaves a usable object: reads give no bytes and parts
        // are null, so callers need no separate check first. A folder path behaves the same way.
        EXPECT_FALSE(package.isOpen()) << path.toStdString();
        EXPECT_TRUE(package.read("ppt/presentation.xml").isEmpty());
        EXPECT_EQ(package.part("ppt/presentation.xml"), nullptr);
    }
}

TEST(PptxPackage, AZipBombReadsAsMissing)
{
    QTemporaryDir dir;
    // Inflates to more than the entry cap from about a third of a megabyte.
    Package package(writeZip(dir, {{"ppt/presentation.xml", QByteArray(kMaxEntryBytes + 1, ' ')}}));
    // The archive itself opens. Only the entry, one byte above the cap, is refused, and it reads
    // as empty rather than cut to the cap.
    ASSERT_TRUE(package.isOpen());
    EXPECT_TRUE(package.read("ppt/presentation.xml").isEmpty());
    EXPECT_EQ(package.part("ppt/presentation.xml"), nullptr);
}

TEST(PptxPackage, DeepNestingIsCappedAndMalformedXmlKeepsWhatWasRead)
{
    // Follows the first child down from the root and counts the steps; a node without children is
    // level 0.
    const auto levelsOf = [](const Node& root) {
        int levels = 0;
        for (const Node* n = &root; !n->children.empty(); n = &n->children.front())
            ++levels;
        return levels;
    };
    // Builds elements nested inside each other: deep(2) is <a><a></a></a>.
    const auto deep = [](int depth) { return QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth); };
    // Below the tree's cap, the deep part is dropped and what follows read.
    const Node root = parseXml("<root>" + deep(300) + "<after x='1'/></root>");
    EXPECT_LT(levelsOf(root), kMaxXmlDepth);
    // The two children are the shortened deep branch and the element that follows it.
    ASSERT_EQ(root.children.size(), 2u);
    EXPECT_EQ(root.children.back().attribute("x"), QString("1"));
    // Below the reader's, the read stops there with what it had.
    const Node deeper = parseXml("<root><first/>" + deep(100000) + "<after/></root>");
    EXPECT_EQ(deeper.name, QString("root"));
    EXPECT_EQ(deeper.children.front().name, QString("first"));
    // The "after" element was never reached, so the last child is the start of the deep branch.
    // What was read before the stop is kept.
    EXPECT_EQ(deeper.children.back().name, QString("a"));
    EXPECT_LT(levelsOf(deeper), kMaxXmlDepth);

    // The input ends in the middle of a tag with d and r still open. Both children remain in the
    // tree, with their attributes.
    const Node broken = parseXml("<r xmlns:p='urn:p' a='1'><c p:x='3'/><d>text<");
    EXPECT_EQ(broken.name, QString("r"));
    ASSERT_EQ(broken.children.size(), 2u);
    EXPECT_EQ(broken.children[0].attribute("p:x"), QString("3"));
    EXPECT_EQ(broken.children[0].attribute("x", "none"), QString("none"));  // prefix is part of the name
    // Empty input gives a node without a name, not a failure.
    EXPECT_EQ(parseXml("").name, QString());
}

TEST(PptxPackage, NodeReadsNumbersAndFlags)
{
    // number() returns the caller's default both for a missing attribute and for text that is no
    // number. flag() is true for "true" and "1" and false for the other values here, even "x";
    // only a missing attribute gives nullopt, so "not stated" stays apart from false.
    const Node n = parseXml("<n a='12.5' b='x' t='true' o='1' f='0'/>");
    EXPECT_EQ(n.number("a", 0), 12.5);
    EXPECT_EQ(n.number("b", 7), 7);
    EXPECT_EQ(n.number("c", 7), 7);
    EXPECT_EQ(n.flag("t"), std::optional<bool>(true));
    EXPECT_EQ(n.flag("o"), std::optional<bool>(true));
    EXPECT_EQ(n.flag("f"), std::optional<bool>(false));
    EXPECT_EQ(n.flag("b"), std::optional<bool>(false));
    EXPECT_EQ(n.flag("none"), std::nullopt);
}

TEST(PptxPackage, ExtractToKeepsARightSizedCopyAndRewritesAWrongOne)
{
    QTemporaryDir dir;
    const QByteArray video(5000, 'v');
    Package package(writeZip(dir, {{"ppt/media/media1.mp4", video}}));
    const QString folder = dir.filePath("cache/media");
    // The folder and its parent don't exist yet, so extractTo has to create both. The copy keeps
    // the entry's file name.
    const QString copied = package.extractTo("ppt/media/media1.mp4", folder);
    ASSERT_EQ(copied, folder + "/media1.mp4");
    QFile file(copied);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), video);
    file.close();
    // Same size: kept as it is (a marker byte shows it was not rewritten).
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // ReadWrite doesn't truncate, so this replaces the first 'v' and leaves the size at 5000.
    file.write("M");
    file.close();
    EXPECT_EQ(package.extractTo("ppt/media/media1.mp4", folder), copied);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Only sizes are compared, not contents: the marker survives because 5000 equals the entry's
    // size.
    EXPECT_EQ(file.read(1), QByteArray("M"));
    file.close();
    // Wrong size: rewritten through ".part".
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Five bytes against 5000, as an interrupted copy might leave behind.
    file.write("short");
    file.close();
    EXPECT_EQ(package.extractTo("ppt/media/media1.mp4", folder), copied);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), video);
    // The temporary file must be gone once the full copy has its final name.
    EXPECT_FALSE(QFile::exists(copied + ".part"));
    // An entry that isn't in the package gives an empty path.
    EXPECT_TRUE(package.extractTo("ppt/media/none.mp4", folder).isEmpty());
}

TEST(PptxShapeHelpers, RomanNumeralsAndRectangles)
{
    // 1994 is M + CM + XC + IV. Zero and negative numbers have no numeral and give an empty
    // string.
    const std::pair<int, const char*> numerals[] = {{1994, "MCMXCIV"}, {0, ""}, {-3, ""}, {4, "IV"}, {3999, "MMMCMXCIX"}};
    for (const auto& [n, text] : numerals)
        EXPECT_EQ(romanNumeral(n), QString(text)) << n;
    // The fractions are taken from the left, top, right and bottom: x is 10 + 0.1 * 100 = 20, y is
    // 20 + 0.25 * 200 = 70, the width 100 * (1 - 0.1 - 0.2) = 70 and the height 200 * 0.5 = 100.
    EXPECT_EQ(insetRect(QRectF(10, 20, 100, 200), 0.1, 0.25, 0.2, 0.25), QRectF(20, 70, 70, 100));
    // Points are fractions of the rectangle, so (0.5, 0) is the apex at (50, 0).
    const QPainterPath triangle = polygonPath(QRectF(0, 0, 100, 50), {{0.5, 0}, {1, 1}, {0, 1}});
    EXPECT_EQ(triangle.boundingRect(), QRectF(0, 0, 100, 50));
    EXPECT_TRUE(triangle.contains(QPointF(50, 40)));
    // At y = 5 the triangle only spans x from 45 to 55, so this point is inside the bounds but
    // outside the shape.
    EXPECT_FALSE(triangle.contains(QPointF(5, 5)));
}

}  // namespace
}  // namespace kvn::pptx
