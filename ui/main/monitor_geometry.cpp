/*
 * Finds one picture width that fits both the panel's height and its width, takes the picture
 * height from the production's aspect, and centres the columns as a group. The meter rectangles
 * are worked out from finished columns, and nothing is kept between calls.
 */
#include "ui/main/monitor_geometry.h"

#include <algorithm>
#include <cmath>

namespace kvn {

namespace {
constexpr int kTop = 3;
constexpr int kChrome = 45;  // header 19 + transport row 26
constexpr int kMinPicture = 160;
constexpr int kCentreWidth = 120;

// The minimum wins over both limits, so in a panel that is too small the columns run past its
// edges.
int pictureWidth(double byHeight, double byWidth)
{
    return std::max(int(std::min(byHeight, byWidth)), kMinPicture);
}
}  // namespace

MonitorGeometry monitorGeometry(const MonitorGeometryInput& in)
{
    const double height = in.production.height() < 2 ? 1.0 : double(in.production.height());
    const double aspect = double(in.production.width()) / height;
    const int W = in.panel.width();
    const int H = in.panel.height();
    const int reserve = in.masterMeter ? 76 : 32;
    MonitorGeometry g;
    switch (in.centre) {
    case CentrePlace::Hidden: {
        // 51 is the top margin, the chrome and 3 px below. A 1000x400 panel at 16:9 with meters
        // allows 620 by height and 462 by width, so w = 462, p = 260 and x0 = 26.
        const int w = pictureWidth((H - 51) * aspect, (W - reserve) * 0.5);
        const int p = int(std::lround(w / aspect));
        const int x0 = (W - (2 * w + 24)) / 2;
        g.preview = QRect(x0, kTop, w, p + kChrome);
        g.output = QRect(x0 + w + 24, kTop, w, p + kChrome);
        g.centre = QRect((W - kCentreWidth) / 2, kTop, kCentreWidth, H - 6);
        break;
    }
    case CentrePlace::Between: {
        // 176 is the 120 px centre column with 28 px on each side; 192 adds 8 px at each panel
        // edge.
        const int w = pictureWidth((H - 51) * aspect, double((W - 192) / 2));
        const int p = int(std::lround(w / aspect));
        const int x0 = (W - (2 * w + 176)) / 2;
        g.preview = QRect(x0, kTop, w, p + kChrome);
        g.centre = QRect(x0 + w + 28, kTop, kCentreWidth, H - 6);
        g.output = QRect(x0 + w + 176, kTop, w, p + kChrome);
        break;
    }
    case CentrePlace::Bottom: {
        const int cw = std::min(in.centreHint.width(), W - 8);
        const int ch = in.centreHint.height();
        // Takes 4 px more than the other places for the gap above the row, which starts at p + 52
        // and so ends about 3 px above the panel's bottom when height is the limit.
        const int w = pictureWidth((H - ch - 55) * aspect, (W - reserve) * 0.5);
        const int p = int(std::lround(w / aspect));
        const int x0 = (W - (2 * w + 24)) / 2;
        g.preview = QRect(x0, kTop, w, p + kChrome);
        g.output = QRect(x0 + w + 24, kTop, w, p + kChrome);
        int x = (W - cw) / 2;
        if (in.position == QStringLiteral("Bottom Left"))
            x = std::max(x0, 4);
        else if (in.position == QStringLiteral("Bottom Right"))
            x = std::min(x0 + 2 * w + 24 - cw, W - cw - 4);
        g.centre = QRect(x, p + 52, cw, ch);
        break;
    }
    }
    return g;
}

QRect centreMeterRect(const QRect& previewColumn)
{
    return QRect(previewColumn.right() + 7, previewColumn.top() + 19, 11, previewColumn.height() - kChrome);
}

QRect masterMeterRect(const QRect& outputColumn)
{
    return QRect(outputColumn.right() + 6, outputColumn.top() + 19, 11, outputColumn.height() - kChrome);
}

QSize monitorsMinimumSize(CentrePlace centre, int layoutMinimumHeight, const QSize& layoutHint)
{
    switch (centre) {
    case CentrePlace::Hidden:
        // Two 160 px pictures plus 32, and 51 plus the 90 px height of such a picture at 16:9.
        return QSize(352, 141);
    case CentrePlace::Between:
        return QSize(512, std::max(layoutMinimumHeight + 6, 250));
    case CentrePlace::Bottom:
        return QSize(std::max(layoutHint.width() + 8, 352), layoutHint.height() + 145);
    }
    return {};
}

}  // namespace kvn
