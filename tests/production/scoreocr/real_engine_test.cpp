// A small corpus read by the engine of this system (Tesseract with English
// and Russian), one recogniser per thread as the run time uses them.
#include "production/scoreocr/ocr_readers.h"
#include "production/scoreocr/region_reading.h"
#include "production/scoreocr/text_recognition.h"

#include <QFont>
#include <QPainter>

#include <gtest/gtest.h>

#include <thread>

namespace kvn::ocr {
namespace {

// Sends drawn lines of text through readRegion to the installed recognition engine and compares
// the raw text with what was drawn. Both tests ask textRecognitionStatus first and skip where the
// engine or a needed language is absent, so a pass by itself does not show that anything was read.
// The first test goes through scripts, kinds and polarities one after the other; the second reads
// one shared picture on three threads at once.
QImage line(const QString& text, bool lightOnDark)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(64);
    font.setBold(true);
    // Allows one font size of width per character plus a border: EAGLES gets 64 * 6 + 60 = 444
    // pixels.
    QImage picture(64 * int(text.size()) + 60, 110, QImage::Format_RGB32);
    picture.fill(lightOnDark ? QColor(20, 30, 60) : QColor(235, 235, 235));
    QPainter painter(&picture);
    painter.setFont(font);
    painter.setPen(lightOnDark ? Qt::white : Qt::black);
    painter.drawText(picture.rect(), Qt::AlignCenter, text);
    return picture;
}

TEST(RealEngine, ReadsTheCorpus)
{
    const TextRecognitionStatus& status = textRecognitionStatus();
    if (!status.available || !status.russian)
        GTEST_SKIP() << "no English and Russian text recognition here: " << status.note;
    // Searching backwards from position 0 can match only at the start, so this is a prefix check.
    EXPECT_EQ(status.engine.rfind("Tesseract 5", 0), 0u) << status.engine;
    struct Case {
        QString drawn;
        const char* kind;
        const char* language;
        bool lightOnDark;
        std::string read;
    };
    const Case cases[] = {
        {QStringLiteral("EAGLES"), "Text", "Auto", true, "EAGLES"},
        {QStringLiteral("СПАРТАК"), "Text", "Auto", false, "СПАРТАК"},
        {QStringLiteral("Home"), "Text", "English", false, "Home"},
        {QStringLiteral("47"), "Number", "Auto", true, "47"},
    };
    for (const Case& c : cases) {
        OcrRegion region;
        region.kind = c.kind;
        region.language = c.language;
        const RegionReading read = readRegion(line(c.drawn, c.lightOnDark), region);
        EXPECT_EQ(read.raw, c.read) << c.drawn.toStdString() << " " << read.error;
        EXPECT_EQ(read.error, "");
    }
}

TEST(RealEngine, RecognisersOnSeveralThreadsAtOnce)
{
    if (!textRecognitionStatus().available)
        GTEST_SKIP() << textRecognitionStatus().note;
    OcrRegion region;
    region.kind = "Text";
    region.language = "English";
    const QImage picture = line(QStringLiteral("LIONS"), true);
    std::string answers[3];
    // Each thread writes its own array element and only reads the picture and region, so the test
    // needs no lock. All of them are captured by reference and must outlive the threads.
    std::vector<std::thread> threads;
    for (std::string& answer : answers)
        threads.emplace_back([&] { answer = readRegion(picture, region).raw; });
    // Joining comes before the comparison so that the answers are complete, and destroying a
    // thread that was not joined would end the program.
    for (std::thread& t : threads)
        t.join();
    for (const std::string& answer : answers)
        EXPECT_EQ(answer, "LIONS");
}

}  // namespace
}  // namespace kvn::ocr
