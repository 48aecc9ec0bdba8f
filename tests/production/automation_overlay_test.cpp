// A monitor overlay painter that draws only on the Output, as the Auto
// Director's badge does, through the monitors' own paint steps: its pixels
// appear on the Output picture and never on the Preview, and the state it
// leaves does not reach the next painter.
#include "app/monitor_overlays.h"
#include "model/production_state.h"
#include "ui/main/monitor_painters.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace kvn::automation {

namespace {

TEST(MonitorOverlayPainters, AnOutputPainterDrawsOnTheOutputOnly)
{
    MonitorOverlayRegistry overlays;
    overlays.add({"badge", [](QPainter& painter, const QRectF& picture, bool isOutput) {
                      if (!isOutput)
                          return;
                      painter.setBrush(QColor(255, 0, 255));
                      painter.setPen(Qt::NoPen);
                      painter.drawRect(QRectF(picture.topLeft(), QSizeF(10, 10)));
                      painter.setCompositionMode(QPainter::CompositionMode_Clear);  // left behind
                  }});
    overlays.add({"marker", [](QPainter& painter, const QRectF& picture, bool) {
                      painter.fillRect(QRectF(picture.right() - 10, picture.top(), 10, 10), QColor(0, 255, 255));
                  }});
    const QRect picture(20, 10, 160, 90);
    const ProductionState show;
    QImage preview(200, 120, QImage::Format_RGB32);
    QImage output(200, 120, QImage::Format_RGB32);
    preview.fill(Qt::black);
    output.fill(Qt::black);
    {
        QPainter painter(&preview);
        paintPreviewOverlays(painter, picture, show, &overlays);
    }
    {
        QPainter painter(&output);
        paintOutputOverlays(painter, picture, QString(), 0, &overlays);
    }
    EXPECT_EQ(output.pixel(25, 15), qRgb(255, 0, 255));
    EXPECT_EQ(preview.pixel(25, 15), qRgb(0, 0, 0));
    // The second painter draws normally on both after the first changed the composition mode.
    EXPECT_EQ(output.pixel(175, 15), qRgb(0, 255, 255));
    EXPECT_EQ(preview.pixel(175, 15), qRgb(0, 255, 255));
}

}  // namespace

}  // namespace kvn::automation
