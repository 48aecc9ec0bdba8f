// Choosing and running the conversion of a deck, against a stand-in soffice
// on PATH (tools/fake_soffice): a good PDF, half a PDF, a converter past its
// time-out, exit 1, and what the cache keeps between runs.
#include "deck_files.h"
#include "sources/presentation/deck_conversion.h"
#include "sources/presentation/deck_jobs.h"
#include "support/test_env.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <csignal>
#include <thread>

namespace kvn {
namespace {

const QString kNeedsKey = QStringLiteral("A .key file needs Microsoft PowerPoint, Keynote or LibreOffice on this "
                                         "computer. Save it as .pptx or PDF: those open without them.");

// Signal 0 delivers nothing and only asks whether the process exists. Pids of 0 and below are
// ruled out first, because kill would take them as process groups. A zombie still counts as alive,
// so a killed converter must also have been reaped.
bool alive(long long pid) { return pid > 0 && ::kill(pid_t(pid), 0) == 0; }

struct Conversion : ::testing::Test {
    QString root, bin, cache;
    // Read when the fixture is constructed, before SetUp changes PATH, so TearDown can put the
    // real value back.
    QByteArray oldPath = qgetenv("PATH");

    void SetUp() override
    {
        root = test::freshFolder("conversion");
        bin = root + "/bin";
        cache = root + "/cache";
        QDir().mkpath(bin);
        ASSERT_TRUE(QFile::copy(test::toolPath("fake_soffice"), bin + "/soffice"));
        QFile::setPermissions(bin + "/soffice", QFile::ReadOwner | QFile::ExeOwner | QFile::WriteOwner);
        test::makePdf(bin + "/slides.pdf", {"FF0000", "00FF00"});
        // The fixture's folder comes first, so its soffice is found before an installed one; the
        // system folders stay for tools such as pgrep.
        qputenv("PATH", (bin + ":/usr/bin:/bin").toLocal8Bit());
    }
    // PATH and the time-out belong to the whole process, so both are reset here, or later tests
    // would inherit them.
    void TearDown() override
    {
        qputenv("PATH", oldPath);
        setConverterTimeoutMs(180000);
    }
    void withoutConverter() { qputenv("PATH", "/nonexistent"); }

    QString deck(const QString& name)
    {
        const QString path = root + "/" + name;
        test::makeDeck(path, R"({"slides": [{"colour": "FF0000"}, {"colour": "00FF00"}]})");
        return path;
    }
    QStringList calls() const { return QString::fromUtf8(test::readAll(bin + "/calls.log")).split('\n', Qt::SkipEmptyParts); }
};

TEST_F(Conversion, LibreOfficeMakesThePdfAndTheCacheKeepsIt)
{
    const QString path = deck("-talk's.pptx");  // a leading "-" and an apostrophe
    PresentationDeck first;
    convertDeck(first, path, cache);
    EXPECT_EQ(first.error, QString());
    EXPECT_EQ(first.method, QString("LibreOffice"));
    EXPECT_EQ(first.pdfPath, cache + "/-talk's.pdf");
    EXPECT_EQ(test::readAll(first.pdfPath), test::readAll(bin + "/slides.pdf"));
    const QStringList log = calls();
    ASSERT_EQ(log.size(), 2);
    const QStringList args = log[0].split('\t');
    // The deck reaches soffice absolute, last, after the options; a profile of its own, a private home.
    EXPECT_EQ(args.last(), QFileInfo(path).absoluteFilePath());
    EXPECT_TRUE(args.first().startsWith("-env:UserInstallation=file:///")) << log[0].toStdString();
    EXPECT_EQ(args.mid(1, 3), (QStringList{"--headless", "--convert-to", "pdf"}));
    EXPECT_TRUE(log[1].startsWith("HOME=/")) << log[1].toStdString();
    // The converter must not be given the HOME of the test itself.
    EXPECT_NE(log[1], "HOME=" + QString::fromLocal8Bit(qgetenv("HOME")));
    // Nothing of the private folders is left in the cache.
    EXPECT_EQ(QDir(cache).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"-talk's.pdf"});

    PresentationDeck second;
    convertDeck(second, path, cache);
    EXPECT_EQ(second.method, QString("cache"));
    EXPECT_EQ(second.pdfPath, first.pdfPath);
    EXPECT_EQ(calls().size(), 2);  // not converted again
}

TEST_F(Conversion, FailedConvertersFallThroughToTheBuiltInRenderer)
{
    for (const char* name : {"half.pptx", "fail.pptx"}) {
        PresentationDeck out;
        // Each deck has a cache folder of its own, so no result of another can be picked up.
        convertDeck(out, deck(name), cache + "/" + name);
        // An empty method and path say that no converter's result was taken.
        EXPECT_EQ(out.method, QString()) << name;
        EXPECT_EQ(out.pdfPath, QString()) << name;
        // The built-in renderer's own text: the deck is a presentation.
        EXPECT_FALSE(out.error.isEmpty()) << name;
        EXPECT_NE(out.error, QString("This file is not a .pptx presentation")) << name;
        // Output of a failed run must not stay under the name the cache looks for, or the next run
        // would serve it as a good PDF.
        EXPECT_FALSE(QFileInfo::exists(cache + "/" + name + "/" + QFileInfo(name).completeBaseName() + ".pdf"));
    }
    PresentationDeck notZip;
    // Opens with the signature of a ZIP entry but has no archive behind it, so the built-in
    // renderer refuses it too.
    test::writeFile(root + "/fail-cut.pptx", "PK\3\4 cut");
    convertDeck(notZip, root + "/fail-cut.pptx", cache + "/cut");
    EXPECT_EQ(notZip.error, QString("This file is not a .pptx presentation"));
}

TEST_F(Conversion, AConverterPastItsTimeOutIsKilledWithItsChildren)
{
    setConverterTimeoutMs(1500);
    PresentationDeck out;
    QElapsedTimer timer;
    timer.start();
    convertDeck(out, deck("slow.pptx"), cache);
    // Well above the 1.5 s limit, to allow for a slow machine.
    EXPECT_LT(timer.elapsed(), 20000);
    EXPECT_EQ(out.method, QString());
    const long long pid = test::readAll(bin + "/slow.pid").trimmed().toLongLong();
    EXPECT_GT(pid, 0);
    EXPECT_FALSE(alive(pid));
    QProcess pgrep;
    // -f matches the whole command line, and the path in this fixture's folder keeps other soffice
    // processes out. pgrep never lists itself, though its own arguments contain that path.
    pgrep.start("pgrep", {"-f", bin + "/soffice"});
    pgrep.waitForFinished();
    EXPECT_EQ(pgrep.readAll().trimmed(), QByteArray());
}

TEST_F(Conversion, DecksWithoutAConverter)
{
    withoutConverter();
    PresentationDeck key;
    test::writeFile(root + "/talk.key", "keynote");
    convertDeck(key, root + "/talk.key", cache + "/k");
    EXPECT_EQ(key.error, kNeedsKey);
    PresentationDeck ppt;
    // The extension is in capitals, yet the message names it as .ppt: the kind of deck is told
    // without regard to case.
    test::writeFile(root + "/old.PPT", "binary");
    convertDeck(ppt, root + "/old.PPT", cache + "/p");
    EXPECT_TRUE(ppt.error.startsWith("A .ppt file needs")) << ppt.error.toStdString();
    const struct {
        QString path;
        // An address is treated as a path and not fetched, and a folder that exists is still no
        // deck file.
        const char* error;
    } missing[] = {{root + "/none.pptx", "File not found"},
                   {"https://example.com/deck.pptx", "File not found"},
                   {root, "File not found"}};
    for (const auto& m : missing) {
        PresentationDeck out;
        convertDeck(out, m.path, cache + "/m");
        EXPECT_EQ(out.error, QString(m.error)) << m.path.toStdString();
    }
}

TEST_F(Conversion, APdfIsShownAsItIsWithTheCachesNotes)
{
    const QString pdf = root + "/slides.pdf";
    ASSERT_TRUE(QFile::copy(bin + "/slides.pdf", pdf));
    // preparePresentation takes no cache folder, so the notes have to be put where deckCacheFolder
    // says for this very path.
    const QString folder = deckCacheFolder(pdf);
    QDir().mkpath(folder);
    // U+001E separates the notes of the slides. Two in a row leave the second slide an empty note,
    // which keeps "three" on the third; the final newline is not part of it.
    test::writeFile(folder + "/notes.txt", QString("one\u001e\u001ethree\n").toUtf8());
    const PresentationDeck deck = preparePresentation(pdf);
    EXPECT_EQ(deck.method, QString("pdf"));
    EXPECT_EQ(deck.pdfPath, pdf);
    EXPECT_EQ(deck.notes, (QStringList{"one", "", "three"}));
    EXPECT_TRUE(calls().isEmpty());
}

TEST_F(Conversion, TwoJobsOfOneDeckVersionConvertOnce)
{
    const QString path = deck("shared.pptx");
    PresentationDeck a, b;
    std::thread first([&] { convertDeck(a, path, cache); });
    std::thread second([&] { convertDeck(b, path, cache); });
    first.join();
    second.join();
    EXPECT_EQ(calls().size(), 2);  // one call, two lines
    // Either thread may come first, so the expected order follows from the first result. Both
    // outcomes require exactly one conversion and one cache hit; two of either kind would fail.
    EXPECT_EQ(QStringList({a.method, b.method}).join(','), a.method == "cache" ? "cache,LibreOffice" : "LibreOffice,cache");
    EXPECT_EQ(a.pdfPath, b.pdfPath);
}

TEST_F(Conversion, CachedPicturesWinInTheirOrder)
{
    const QString path = deck("pics.pptx");
    QDir().mkpath(cache + "/builtin1");
    // Still empty at the first call: a folder without pictures does not count, so builtin1 is
    // chosen, ahead of the cached PDF. Once a picture is in it, slides comes before builtin1.
    QDir().mkpath(cache + "/slides");
    test::writeFile(cache + "/builtin1/Slide1.png", "x");
    test::writeFile(cache + "/pics.pdf", "%PDF-");
    PresentationDeck out;
    convertDeck(out, path, cache);
    EXPECT_EQ(out.slidesFolder, cache + "/builtin1");
    test::writeFile(cache + "/slides/Slide1.png", "x");
    convertDeck(out, path, cache);
    EXPECT_EQ(out.slidesFolder, cache + "/slides");
    EXPECT_EQ(out.method, QString("cache"));
    // Cached pictures answer both calls without starting the converter.
    EXPECT_TRUE(calls().isEmpty());
}

}  // namespace
}  // namespace kvn
