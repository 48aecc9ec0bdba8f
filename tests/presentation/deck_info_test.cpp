// What a deck carries besides its pictures: notes, hidden slides and slide
// videos, read from decks the tests write.
#include "deck_files.h"
#include "sources/presentation/deck_info.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QTemporaryDir>

namespace kvn {
namespace {

QByteArray notesXml(const QByteArray& shapes)
{
    // The prefixes are bound to short made-up URIs, so the expected texts can't depend on the real
    // namespace addresses.
    return "<p:notes xmlns:a='urn:a' xmlns:p='urn:p'><p:cSld><p:spTree>" + shapes + "</p:spTree></p:cSld></p:notes>";
}

QByteArray notesShape(const char* ph, const QByteArray& paragraphs)
{
    return QByteArray("<p:sp><p:nvSpPr><p:nvPr>") + ph + "</p:nvPr></p:nvSpPr><p:txBody>" + paragraphs +
           "</p:txBody></p:sp>";
}

TEST(DeckInfo, NotesTextOfTheBodyPlaceholder)
{
    // Two paragraphs, the first with a line break between its runs. Break and paragraph end both
    // become a newline, which gives "One\nline\nTwo".
    const QByteArray two = "<a:p><a:r><a:t>One</a:t></a:r><a:br/><a:r><a:t>line</a:t></a:r></a:p>"
                           "<a:p><a:r><a:t>Two</a:t></a:r></a:p>";
    // Three spellings of an empty paragraph: self-closed, blanks only, and open plus close. At the
    // end of the notes all of them are dropped.
    const QByteArray empties = "<a:p/><a:p><a:r><a:t>  </a:t></a:r></a:p><a:p></a:p>";
    // A type, where given, outranks idx: a slide number with idx 1 is not the notes body. Shapes
    // of another type are passed over until the body is found, and unreadable XML gives empty
    // text.
    const struct {
        QByteArray xml;
        const char* notes;
    } cases[] = {
        {notesXml(notesShape("<p:ph type='body' idx='1'/>", two + empties)), "One\nline\nTwo"},
        {notesXml(notesShape("<p:ph type='body'/>", "<a:p/>" + two)), "\nOne\nline\nTwo"},  // leading empty stays
        {notesXml(notesShape("<p:ph idx='1'/>", two)), "One\nline\nTwo"},                  // idx 1 without type
        {notesXml(notesShape("<p:ph type='sldNum' idx='1'/>", two)), ""},
        {notesXml(notesShape("<p:ph type='sldImg'/>", two) + notesShape("<p:ph type='body' idx='1'/>", two)),
         "One\nline\nTwo"},
        {"not xml", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readNotesText(c.xml), QString(c.notes)) << c.xml.toStdString();
}

TEST(DeckInfo, RelationshipsInIdOrderWithRepeatsOverwriting)
{
    // Three elements make two entries. The second rId2 replaces the whole first one, so target,
    // type and external flag all come from the later element. Ids sort as text: "rId10" precedes
    // "rId2" because '1' is less than '2'.
    const auto rels = readRelationships(
        R"(<Relationships><Relationship Id="rId2" Type="t2" Target="b.xml"/>)"
        R"(<Relationship Id="rId10" Type="t10" Target="http://x" TargetMode="External"/>)"
        R"(<Relationship Id="rId2" Type="t2b" Target="c.xml" TargetMode="external"/></Relationships>)");
    ASSERT_EQ(rels.size(), 2u);
    EXPECT_EQ(rels.begin()->first, QString("rId10"));
    EXPECT_TRUE(rels.at("rId10").external);
    EXPECT_EQ(rels.at("rId2").target, QString("c.xml"));
    EXPECT_EQ(rels.at("rId2").type, QString("t2b"));
    EXPECT_FALSE(rels.at("rId2").external);  // exactly "External"
}

TEST(DeckInfo, LinkedFilesResolveLocallyOnly)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("clips"));
    test::writeFile(dir.filePath("clips/a b.mp4"), "x");
    // The deck is never written, since only its folder matters: relative targets start from there.
    const QString deck = dir.filePath("deck.pptx");
    const QString clip = QFileInfo(dir.filePath("clips/a b.mp4")).absoluteFilePath();
    // One clip is reached by four spellings: backslashes, percent escapes, a file URL and an
    // absolute path. Its name holds a space so that the escaped form differs from the plain one.
    // Web addresses, in capitals too, and files that don't exist give an empty string.
    const struct {
        QString target;
        QString file;
    } cases[] = {
        {"clips\\a b.mp4", clip},
        {"clips/a%20b.mp4", clip},
        {QUrl::fromLocalFile(clip).toString(), clip},
        {clip, clip},
        {"HTTPS://example.com/a.mp4", ""},
        {"http://example.com/a.mp4", ""},
        {"clips/none.mp4", ""},
        {"clips", ""},       // a folder
        {"/dev/zero", ""},   // not a regular file
    };
    for (const auto& c : cases)
        EXPECT_EQ(resolveLinkedFile(c.target, deck), c.file) << c.target.toStdString();
}

TEST(DeckInfo, ReadsNotesHiddenSlidesAndVideos)
{
    QTemporaryDir dir;
    const QString clip = dir.filePath("clip.mp4");
    // 3000 bytes, so the size of the extracted copy can be checked below.
    test::writeFile(clip, QByteArray(3000, 'm'));
    const QString deck = dir.filePath("deck.pptx");
    test::makeDeck(deck, QString(R"({"slides": [
        {"colour": "FF0000", "notes": ["First", "", "", ""]},
        {"colour": "00FF00", "hidden": true, "notes": ["Hidden"]},
        {"colour": "0000FF", "video": {"file": "%1", "rect": [1219200, 685800, 6096000, 3429000], "loop": true}},
        {"colour": "FFFFFF", "video": {"file": "clip.mp4", "rect": [0, 0, 100, 100], "linked": true}}]})")
                             .arg(clip));
    // The cache folder does not exist yet; reading the deck has to create it.
    const DeckInfo info = readDeckInfo(deck, dir.filePath("cache/media"));
    // The first slide's trailing empty paragraphs are gone. Slides without notes still hold an
    // empty entry, which keeps list positions equal to slide positions.
    EXPECT_EQ(info.notes, (QStringList{"First", "Hidden", "", ""}));
    EXPECT_EQ(info.hidden, (std::vector<bool>{false, true, false, false}));
    ASSERT_EQ(info.videos.size(), 4u);
    ASSERT_EQ(info.videos[2].size(), 1u);
    const SlideVideo& v = info.videos[2][0];
    // The embedded video of the third slide is copied out of the deck into the given folder, and
    // the path names that copy.
    EXPECT_EQ(v.path, dir.filePath("cache/media/media3.mp4"));
    EXPECT_EQ(test::readAll(v.path).size(), 3000);
    // Rectangles are fractions of the slide, here 12192000 by 6858000 EMU: 1219200 / 12192000 =
    // 0.1 and 685800 / 6858000 = 0.1, while 6096000 and 3429000 are half of each side.
    EXPECT_DOUBLE_EQ(v.rect.x(), 0.1);
    EXPECT_DOUBLE_EQ(v.rect.y(), 0.1);
    EXPECT_DOUBLE_EQ(v.rect.width(), 0.5);
    EXPECT_DOUBLE_EQ(v.rect.height(), 0.5);
    EXPECT_TRUE(v.loop);
    ASSERT_EQ(info.videos[3].size(), 1u);  // linked next to the deck
    // A linked video is played from where it lies; no copy goes into the cache folder.
    EXPECT_EQ(info.videos[3][0].path, QFileInfo(clip).absoluteFilePath());
    EXPECT_FALSE(info.videos[3][0].loop);
    EXPECT_TRUE(info.hasVideos);
    // Rendered slides without the hidden one stand for deck slides 0, 2, 3.
    EXPECT_EQ(info.deckSlideOf(1, 3), 2);
    // The second argument is the number of rendered slides. Four of four means the hidden slide
    // was rendered too, so index 1 stays 1; with three, index 1 skips it and becomes 2.
    EXPECT_EQ(info.deckSlideOf(1, 4), 1);
    // Indexes outside the rendered slides, past the end or negative, give -1.
    EXPECT_EQ(info.deckSlideOf(3, 3), -1);
    EXPECT_EQ(info.deckSlideOf(-1, 4), -1);
}

TEST(DeckInfo, SlideScanSkipsFallbacksAndReadsTrims)
{
    QTemporaryDir dir;
    const QString deck = dir.filePath("deck.pptx");
    test::writeFile(dir.filePath("v.mp4"), "v");
    // %1 is the shape id that the timing tree refers to, %2 an optional trim element and %3 the
    // width. The three-argument arg() fills them in one pass.
    const QString pic = R"(<p:pic><p:nvPicPr><p:cNvPr id='%1'/><p:nvPr><a:videoFile r:link='rIdV'/>%2</p:nvPr></p:nvPicPr><p:spPr><a:xfrm><a:off x='0' y='0'/><a:ext cx='%3' cy='100'/></a:xfrm></p:spPr></p:pic>)";
    const QString trim = "<p14:trim xmlns:p14='urn:p14' st='1.5' end='2'/>";
    // Three pictures share one video and differ in width, so the result tells which was read: 200
    // in the Choice branch, 300 in the Fallback, 0 in the last. The timing targets shape 5, the
    // first of them, and its repeatCount sits on the second cTn, not on the first.
    const QString slide =
        "<p:sld xmlns:a='urn:a' xmlns:r='urn:r' xmlns:p='urn:p' xmlns:mc='urn:mc'><p:cSld><p:spTree>"
        "<mc:AlternateContent><mc:Choice Requires='p14'>" + pic.arg("5", trim, "200") + "</mc:Choice><mc:Fallback>" +
        pic.arg("6", "", "300") + "</mc:Fallback></mc:AlternateContent>" + pic.arg("7", "", "0") +
        "</p:spTree></p:cSld><p:timing><p:video><p:cMediaNode><p:cTn id='1'/><p:cTn id='2' repeatCount='indefinite'/>"
        "<p:tgtEl><p:spTgt spid='5'/></p:tgtEl></p:cMediaNode></p:video></p:timing></p:sld>";
    const QJsonObject extra{
        {"ppt/slides/slide1.xml", slide},
        {"ppt/slides/_rels/slide1.xml.rels",
         "<Relationships><Relationship Id='rIdV' Type='v' Target='v.mp4' TargetMode='External'/></Relationships>"}};
    // A slide of 1000 by 1000 keeps the fractions simple: the width of 200 becomes 0.2.
    const QJsonObject json{{"size", QJsonArray{1000, 1000}},
                           {"slides", QJsonArray{QJsonObject{{"colour", "FF0000"}}}},
                           {"extra", extra}};
    test::makeDeck(deck, QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact)));
    const DeckInfo info = readDeckInfo(deck, dir.filePath("media"));
    ASSERT_EQ(info.videos.size(), 1u);
    ASSERT_EQ(info.videos[0].size(), 1u);  // the fallback copy and the zero-width one are not read
    const SlideVideo& v = info.videos[0][0];
    EXPECT_DOUBLE_EQ(v.rect.width(), 0.2);
    // Both values are the st and end attributes as written, without scaling.
    EXPECT_DOUBLE_EQ(v.trimStart, 1.5);
    EXPECT_DOUBLE_EQ(v.trimEnd, 2);
    EXPECT_TRUE(v.loop);
}

TEST(DeckInfo, NoSlideSizeOrNoPackageGivesNothing)
{
    QTemporaryDir dir;
    const QString deck = dir.filePath("deck.pptx");
    // With a slide size of 0 by 0 no rectangle could be turned into a fraction. The whole result
    // is then empty, even the note, which needs no size.
    test::makeDeck(deck, R"({"size": [0, 0], "slides": [{"colour": "FF0000", "notes": ["note"]}]})");
    const DeckInfo info = readDeckInfo(deck, dir.filePath("media"));
    EXPECT_TRUE(info.notes.isEmpty());
    EXPECT_TRUE(info.hidden.empty());
    // A file that is no zip gives the same empty result, not an error.
    test::writeFile(dir.filePath("bad.pptx"), "no zip");
    EXPECT_TRUE(readDeckInfo(dir.filePath("bad.pptx"), dir.filePath("media")).videos.empty());
}

}  // namespace
}  // namespace kvn
