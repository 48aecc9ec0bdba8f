// A page host's pictures: the image a widget paints whole is taken as it
// is, shared, never painted again; any other paint gives none (the host
// then renders the widget); and pictures reach the block whole, the newest
// last, however fast they come.
#include "platform/shared_block.h"
#include "sources/browser/page_host/drawn_picture.h"
#include "sources/browser/page_wire.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

namespace kvn {
namespace {

// A widget whose whole painting is the function it was given, so each test states exactly which
// painter calls drawnPicture gets to see. It is never shown, and its size equals that of the
// images from `frame`.
class Painting final : public QWidget {
public:
    explicit Painting(std::function<void(QPainter&, QWidget&)> paint) : paint_(std::move(paint)) { resize(64, 36); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paint_(painter, *this);
    }

private:
    std::function<void(QPainter&, QWidget&)> paint_;
};

// The premultiplied format matters: the same picture as RGB32 is among the paints that give none.
QImage frame(QRgb colour)
{
    QImage image(64, 36, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

TEST(DrawnPicture, TheImagePaintedWholeIsTakenShared)
{
    // Half transparent on purpose, with the colour no greater than the alpha, as premultiplied
    // pixels require.
    const QImage image = frame(qRgba(0, 0, 128, 128));
    Painting widget([&](QPainter& painter, QWidget& self) { painter.drawImage(self.rect(), image); });
    const QImage taken = drawnPicture(&widget);
    ASSERT_FALSE(taken.isNull());
    // Equal addresses prove that no pixel was copied. constBits is needed here, since bits() would
    // detach the shared image and give it a new address.
    EXPECT_EQ(taken.constBits(), image.constBits());
}

TEST(DrawnPicture, AnyOtherPaintGivesNone)
{
    const QImage image = frame(qRgb(255, 0, 0));
    const QImage other = frame(qRgb(0, 255, 0));
    // Each entry departs from one plain, full-size drawImage in a single respect, so a failure
    // names the condition that was missed. The lambdas refer to the images above, which outlive
    // them.
    const std::vector<std::pair<const char*, std::function<void(QPainter&, QWidget&)>>> paints = {
        {"nothing", [](QPainter&, QWidget&) {}},
        {"part of it", [&](QPainter& p, QWidget&) { p.drawImage(QRect(0, 0, 32, 36), image, QRect(0, 0, 32, 36)); }},
        {"scaled", [&](QPainter& p, QWidget& w) { p.drawImage(w.rect(), image.scaled(32, 18)); }},
        {"moved", [&](QPainter& p, QWidget& w) { p.translate(4, 0); p.drawImage(w.rect(), image); }},
        {"faded", [&](QPainter& p, QWidget& w) { p.setOpacity(0.5); p.drawImage(w.rect(), image); }},
        {"clipped", [&](QPainter& p, QWidget& w) { p.setClipRect(0, 0, 10, 10); p.drawImage(w.rect(), image); }},
        {"two images", [&](QPainter& p, QWidget& w) { p.drawImage(w.rect(), image); p.drawImage(w.rect(), other); }},
        {"a rectangle over it", [&](QPainter& p, QWidget& w) { p.drawImage(w.rect(), image); p.fillRect(0, 0, 4, 4, Qt::red); }},
        {"another format", [&](QPainter& p, QWidget& w) { p.drawImage(w.rect(), image.convertToFormat(QImage::Format_RGB32)); }},
    };
    for (const auto& [what, paint] : paints) {
        Painting widget(paint);
        EXPECT_TRUE(drawnPicture(&widget).isNull()) << what;
    }
}

TEST(SlotWriter, PicturesReachTheBlockWholeTheNewestLast)
{
    constexpr int kWidth = 64, kHeight = 36;
    SharedBlockError error;
    // The block is sized for exactly these dimensions, and the writer and the reader below are
    // given the same ones.
    std::shared_ptr<SharedBlock> block = createSealedSharedBlock(pagewire::blockBytes(kWidth, kHeight), &error);
    ASSERT_TRUE(block);
    std::vector<std::uint64_t> written;
    SlotWriter writer([&](std::uint64_t sequence) { written.push_back(sequence); });
    constexpr int kPictures = 20;
    // The red value of each picture equals its sequence number, so the pixels read back tell which
    // picture they belong to. Numbering starts at 1 because the reader's 0 stands for nothing seen
    // yet.
    for (int n = 1; n <= kPictures; ++n)
        writer.write(block, kWidth, kHeight, frame(qRgb(n, 0, 0)), std::uint64_t(n));
    QElapsedTimer waited;
    waited.start();
    // Copying goes on after write returns, so events are processed until the last number is
    // reported or 20 s have passed. The test for empty comes first because back() needs an
    // element.
    while ((written.empty() || written.back() != kPictures) && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // Those that came while the first was copied waited, each in place of the one before.
    EXPECT_EQ(written, (std::vector<std::uint64_t>{1, kPictures}));
    std::uint64_t after = 0;
    const std::optional<QImage> picture = pagewire::readPicture(*block, kWidth, kHeight, after);
    ASSERT_TRUE(picture);
    // The reader moves `after` on to the sequence it found. That number and the red pixel have to
    // name the same picture, or the block would mix two of them.
    EXPECT_EQ(after, std::uint64_t(kPictures));
    EXPECT_EQ(picture->pixel(10, 10), qRgb(kPictures, 0, 0));
}

}  // namespace
}  // namespace kvn
