// The real LibreOffice, where it is installed: a deck the tests write
// becomes a PDF whose pages show the slides' colours.
#include "deck_files.h"
#include "sources/presentation/deck_conversion.h"
#include "support/test_env.h"

#include <QImage>
#include <QStandardPaths>
#include <QtPdf/QPdfDocument>

namespace kvn {
namespace {

// Writes a deck with one red and one green slide, has convertDeck turn it into a PDF and renders
// both pages back to compare their middle pixels. The page order is checked along with the
// colours. Without soffice on the search path the test is skipped, not failed.
TEST(RealSoffice, ATwoSlideDeckShowsItsColours)
{
    if (QStandardPaths::findExecutable("soffice").isEmpty())
        GTEST_SKIP() << "soffice is not installed";
    const QString root = test::freshFolder("real-soffice");
    const QString deck = root + "/two colours.pptx";
    test::makeDeck(deck, R"({"slides": [{"colour": "FF0000"}, {"colour": "00FF00"}]})");
    PresentationDeck out;
    convertDeck(out, deck, root + "/cache");
    // The method tells which converter made the PDF, so a result made another way stops the test
    // before the pages are looked at.
    ASSERT_EQ(out.method, QString("LibreOffice")) << out.error.toStdString();
    QPdfDocument pdf;
    pdf.load(out.pdfPath);
    ASSERT_EQ(pdf.pageCount(), 2);
    const QRgb want[] = {qRgb(255, 0, 0), qRgb(0, 255, 0)};
    for (int page = 0; page < 2; ++page) {
        const QImage image = pdf.render(page, QSize(320, 180));
        ASSERT_FALSE(image.isNull());
        const QColor centre = image.pixelColor(160, 90);
        EXPECT_NEAR(centre.red(), qRed(want[page]), 8) << page;
        EXPECT_NEAR(centre.green(), qGreen(want[page]), 8) << page;
        EXPECT_NEAR(centre.blue(), qBlue(want[page]), 8) << page;
    }
}

}  // namespace
}  // namespace kvn
