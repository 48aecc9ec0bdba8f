// Slide file order, cache keys, notes.txt entries and the PowerPoint
// script's quoting: the pure decisions of deck conversion.
#include "sources/presentation/deck_conversion.h"

#include <QCryptographicHash>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kvn {
namespace {

TEST(DeckOrder, NaturalLessOrdersBySlideNumber)
{
    // Runs of digits compare as numbers: 2 comes before 10, though as text "10" would come first,
    // and 007 counts as 7. Letters decide before later digits do, as in a10 and b2. The longest
    // pair is too large for a signed 64-bit integer, so the comparison must not depend on one.
    // Equal names are not less than each other, which std::sort requires.
    const struct {
        const char* a;
        const char* b;
        bool less;
    } cases[] = {
        {"Slide2.PNG", "Slide10.PNG", true},  {"Slide10.PNG", "Slide2.PNG", false},
        {"Slide1.png", "Slide2.png", true},   {"a10.png", "b2.png", true},
        {"b2.png", "a10.png", false},         {"Slide.png", "Slide1.png", true},
        {"Slide007.png", "Slide8.png", true}, {"Slide99999999999999999999.png", "Slide100000000000000000000.png", true},
        {"Slide3.png", "Slide3.png", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(naturalLess(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.less) << c.a << " < " << c.b;
}

TEST(DeckOrder, ListsSlidePicturesOnlyInSlideOrder)
{
    QTemporaryDir dir;
    // The files stay empty, so the listing can only go by name and file kind. PNG and JPEG count
    // in any letter case shown here; the text file and the GIF don't.
    for (const char* name : {"Slide10.png", "Slide2.PNG", "Slide1.jpg", "notes.txt", "Slide3.gif"}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QDir().mkpath(dir.filePath("Slide4.png"));  // a folder is no slide
    EXPECT_EQ(listSlideImages(dir.path()),
              (QStringList{dir.filePath("Slide1.jpg"), dir.filePath("Slide2.PNG"), dir.filePath("Slide10.png")}));
    // A folder that doesn't exist lists as empty, the same as one without pictures.
    EXPECT_TRUE(listSlideImages(dir.filePath("missing")).isEmpty());
}

TEST(DeckOrder, CacheKeyIsPathDigestAndModificationTime)
{
    // The umlaut shows that the digest is taken over the UTF-8 bytes; a Latin-1 conversion would
    // give another key.
    const QString path = QStringLiteral("/decks/Täglich.pptx");
    const QString digest = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    EXPECT_EQ(deckCacheKey(path, 1700000000123), digest + "1700000000123");
    // 16 hex digits of the digest, then the 13 digits of the time in milliseconds: 29 characters.
    // A saved change to the deck therefore leads to a new key.
    EXPECT_EQ(deckCacheKey(path, 1700000000123).size(), 16 + 13);
    EXPECT_NE(deckCacheKey(path, 1), deckCacheKey(path, 2));
    EXPECT_NE(deckCacheKey(path, 1), deckCacheKey(path + "x", 1));
    // The path exactly as given: another spelling of the same file is another key.
    EXPECT_NE(deckCacheKey("/decks/a.pptx", 1), deckCacheKey("/decks//a.pptx", 1));
}

TEST(DeckOrder, NotesTextSplitsAtRecordSeparators)
{
    const QChar rs(0x1E);
    // Two separators in a row keep an empty entry between them, so the later notes stay with their
    // slides. A single newline at the very end is dropped: "one\n\n" keeps one of its two. Empty
    // text is one empty entry, not an empty list.
    const struct {
        QString text;
        QStringList entries;
    } cases[] = {
        {"one" + QString(rs) + rs + "three\n", {"one", "", "three"}},
        {"one\n\n", {"one\n"}},
        {"", {""}},
        {"a\nb" + QString(rs) + "c", {"a\nb", "c"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitNotesText(c.text), c.entries) << c.text.toStdString();
}

TEST(DeckOrder, PowerPointScriptKeepsPathsSingleQuoted)
{
    // PowerShell takes typographic single quotes as string delimiters just like the straight one,
    // so each kind has to be doubled inside a single-quoted path.
    const QString script = powerPointScript(QString::fromUtf8("/decks/Bob's \u2018best\u2019 deck.pptx"),
                                            QStringLiteral("/data/presentations/k'1"));
    // Forward slashes become backslashes. The three flags open the deck read-only, not as an
    // untitled copy, and without a window.
    EXPECT_TRUE(script.contains(QString::fromUtf8("Open('\\decks\\Bob''s \u2018\u2018best\u2019\u2019 deck.pptx', "
                                                  "$true, $false, $false)")))
        << script.toStdString();
    EXPECT_TRUE(script.contains("Export('\\data\\presentations\\k''1', 'PNG', 1920, 1080)")) << script.toStdString();
    // With 'Stop' the first failing command ends the script, so no export is tried after a failed
    // Open.
    EXPECT_TRUE(script.startsWith("$ErrorActionPreference='Stop'; $app = New-Object -ComObject PowerPoint.Application;"));
    // Quit runs only when no presentation is left open, which spares decks the user has open in
    // the same PowerPoint.
    EXPECT_TRUE(script.endsWith("$p.Close(); if ($app.Presentations.Count -eq 0) { $app.Quit() }"));
    // Typographic quotes of every kind are doubled too.
    for (const char16_t quote : {u'\u201A', u'\u201B'}) {
        const QString q = QString(QChar(quote));
        EXPECT_TRUE(powerPointScript("/a" + q + "b", "/c").contains("'\\a" + q + q + "b'"));
    }
}

TEST(DeckOrder, OpenXmlSuffixes)
{
    // The suffix is matched in any letter case.
    for (const char* yes : {"a.pptx", "b.PPTM", "c.ppsx", "d.ppsm", "e.potx"})
        EXPECT_TRUE(isOpenXmlDeck(yes)) << yes;
    // Only the last suffix counts, and it needs its dot: "pptx" alone is a name without a suffix.
    for (const char* no : {"a.ppt", "b.pdf", "c.key", "d.odp", "pptx", "e.pptx.zip"})
        EXPECT_FALSE(isOpenXmlDeck(no)) << no;
}

}  // namespace
}  // namespace kvn
