// The window getters and the monitor overlay painters that modules register.
#include "app/monitor_overlays.h"
#include "app/window_getters.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QWidget>

namespace kvn::test {

TEST(WindowGetters, ALaterGetterReplacesAndNamesKeepTheirCase)
{
    // Made-up addresses that are only compared, never dereferenced. Real widgets would need a
    // QApplication.
    auto* first = reinterpret_cast<QWidget*>(0x1);
    auto* second = reinterpret_cast<QWidget*>(0x2);
    WindowGetterRegistry getters;
    EXPECT_TRUE(getters.add({"statistics", [first] { return first; }}));
    getters.add({"statistics", [second] { return second; }});
    ASSERT_NE(getters.find("statistics"), nullptr);
    EXPECT_EQ(getters.find("statistics")->get(), second);
    // The second add took over the entry instead of appending one, so the size stays 1.
    EXPECT_EQ(getters.size(), 1u);
    EXPECT_EQ(getters.find("Statistics"), nullptr);
}

// The first painter leaves opacity 0.1 behind. The second must read 1.0 again and record
// "b-clean"; without a restored painter state it would record "b-leaked" and the final comparison
// would fail.
TEST(MonitorOverlays, PaintersRunInOrderEachInItsOwnState)
{
    MonitorOverlayRegistry registry;
    std::vector<std::string> order;
    registry.add({"a", [&](QPainter& painter, const QRectF&, bool isOutput) {
                      order.push_back(isOutput ? "a-output" : "a-preview");
                      painter.setOpacity(0.1);  // must not leak into the next painter
                  }});
    registry.add({"b", [&](QPainter& painter, const QRectF& picture, bool) {
                      order.push_back(painter.opacity() == 1.0 ? "b-clean" : "b-leaked");
                      EXPECT_EQ(picture, QRectF(1, 2, 3, 4));
                  }});
    // An image is enough to paint on, so no window has to be shown.
    QImage image(8, 8, QImage::Format_RGB32);
    QPainter painter(&image);
    paintMonitorOverlays(registry, painter, QRectF(1, 2, 3, 4), true);
    EXPECT_EQ(order, (std::vector<std::string>{"a-output", "b-clean"}));
}

}  // namespace kvn::test
