/*
 * Draws the scope, guides, overlays and alert over the monitor pictures, and builds the menus that
 * choose the first two. A menu pick writes the mode's text into the show, and
 * paintPreviewOverlays() reads it back at the next paint. Guide positions stay fractions of the
 * picture until guideRect() or guideLine() turns them into coordinates, so they hold at any size.
 */
#include "ui/main/monitor_painters.h"

#include "app/monitor_overlays.h"
#include "model/option_tables.h"
#include "model/store.h"
#include "ui/main/video_scopes.h"

#include <QMenu>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <optional>

namespace kvn {

namespace {

QPointF guidePoint(const QRectF& picture, double fx, double fy)
{
    return {picture.x() + picture.width() * fx, picture.y() + picture.height() * fy};
}

QPen guidePenFor(bool dashed)
{
    QPen pen(QColor(255, 255, 255, 200), 1, dashed ? Qt::DashLine : Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    return pen;
}

// The whole number after "GRID " (sign and digits, what follows ignored);
// none when there is no number. Saturates far above any useful grid.
std::optional<std::int64_t> gridCellCount(const QString& mode)
{
    if (!mode.startsWith(QLatin1String("GRID ")))
        return std::nullopt;
    int i = 5;
    bool negative = false;
    if (i < mode.size() && (mode[i] == u'-' || mode[i] == u'+'))
        negative = mode[i++] == u'-';
    std::int64_t n = 0;
    const int first = i;
    // The cap applies at each digit, so n * 10 stays far inside 64 bits however long the text is.
    for (; i < mode.size() && mode[i] >= u'0' && mode[i] <= u'9'; ++i)
        n = std::min<std::int64_t>(n * 10 + (mode[i].unicode() - u'0'), 1'000'000'000);
    if (i == first)
        return std::nullopt;
    return negative ? -n : n;
}

// Inner lines only: 4 gives 0.25, 0.5 and 0.75, and 1 gives none. With 4.5 the lines fall at 2/9,
// 4/9, 6/9 and 8/9, leaving a half-height row last.
std::vector<double> gridFractions(double cells)
{
    std::vector<double> out;
    for (int k = 1; k < cells; ++k)
        out.push_back(k / cells);
    return out;
}

// `scope` picks the field that is both ticked and written. exec() blocks until the menu closes, so
// the menu can be freed on return.
void showMonitorModeMenu(QWidget* button, Store& store, const QString& title, OptionTable modes, bool scope)
{
    const std::string& current = scope ? store.state.ui.waveform : store.state.ui.safeArea;
    auto menu = std::make_unique<QMenu>(button);
    menu->addSection(title);
    for (std::string_view entry : modes) {
        const std::string mode(entry);
        QAction* action = menu->addAction(QString::fromStdString(mode));
        action->setCheckable(true);
        action->setChecked(mode == current);
        QObject::connect(action, &QAction::triggered, button, [&store, mode, scope] {
            store.patch([&](ProductionState& show) { (scope ? show.ui.waveform : show.ui.safeArea) = mode; }, false);
        });
    }
    menu->exec(button->mapToGlobal(QPoint(0, button->height())));
}

}  // namespace

// Leaves its pen, brush and render hint set on the painter.
void guideRect(QPainter& painter, const QRectF& picture, double fx, double fy, double fw, double fh, bool dashed)
{
    painter.setRenderHint(QPainter::Antialiasing, false);  // crisp 1 px guides, whatever the view asks
    painter.setPen(guidePenFor(dashed));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(guidePoint(picture, fx, fy), QSizeF(picture.width() * fw, picture.height() * fh)));
}

void guideLine(QPainter& painter, const QRectF& picture, double fx1, double fy1, double fx2, double fy2)
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(guidePenFor(false));
    painter.drawLine(guidePoint(picture, fx1, fy1), guidePoint(picture, fx2, fy2));
}

GridLines gridLines(const QString& mode)
{
    const auto n = gridCellCount(mode);
    if (!n || *n <= 0 || *n > kMaxGridCells)
        return {};
    // 16 gives 4 by 4 and 32 gives 8 by 4; 8 gives 8 by 4.5, whose cells are square on a 16:9
    // picture. Other counts give n by n.
    const double columns = *n == 16 ? 4 : *n == 32 ? 8 : double(*n);
    const double rows = *n == 8 ? 4.5 : (*n == 16 || *n == 32) ? 4 : double(*n);
    return {gridFractions(columns), gridFractions(rows)};
}

// The tests are not exclusive: one text can match several and gets all their guides, such as the
// two frames and the centre cross for "SMPTE".
void paintSafeArea(QPainter& painter, const QRectF& picture, const QString& mode)
{
    if (mode.startsWith(QLatin1String("SMPTE")) || mode.startsWith(QLatin1String("90%"))) {
        guideRect(painter, picture, 0.05, 0.05, 0.9, 0.9, false);
        guideRect(painter, picture, 0.1, 0.1, 0.8, 0.8, false);
    }
    if (mode.startsWith(QLatin1String("SMPTE"))) {
        guideLine(painter, picture, 0.48, 0.5, 0.52, 0.5);
        guideLine(painter, picture, 0.5, 0.47, 0.5, 0.53);
    }
    // 4:3 fills 0.75 of a 16:9 width, which leaves 0.125 on each side.
    if (mode.contains(QLatin1String("4:3")))
        guideRect(painter, picture, 0.125, 0, 0.75, 1, true);
    const GridLines grid = gridLines(mode);
    for (double x : grid.columns)
        guideLine(painter, picture, x, 0, x, 1);
    for (double y : grid.rows)
        guideLine(painter, picture, 0, y, 1, y);
    // On 16:9 a square is 9/16 = 0.5625 of the width, and the 9:16 frame below is 9/16 of that,
    // 0.31640625; each offset is half of what remains.
    if (mode == QLatin1String("Square 1:1"))
        guideRect(painter, picture, 0.21875, 0, 0.5625, 1, false);
    if (mode == QLatin1String("Vertical 9:16"))
        guideRect(painter, picture, 0.341796875, 0, 0.31640625, 1, false);
}

AlertBanner alertBanner(const QRect& picture)
{
    // A picture 360 high gives a 30 px banner and a 20 px font; 1080 would give 90 and is held at
    // 34.
    const int a = std::clamp(picture.height() / 12, 18, 34);
    return {QRect(picture.x() + picture.width() / 10, picture.y() + 6, picture.width() * 8 / 10, a), a * 2 / 3};
}

void paintPreviewOverlays(QPainter& painter, const QRect& picture, const ProductionState& show,
                          const MonitorOverlayRegistry* overlays)
{
    const QString waveform = QString::fromStdString(show.ui.waveform);
    if (!waveform.isEmpty() && waveform != QLatin1String("None"))
        paintScopeImage(painter, picture, waveform);
    if (show.ui.safeArea != "None")
        paintSafeArea(painter, picture, QString::fromStdString(show.ui.safeArea));
    if (overlays)
        paintMonitorOverlays(*overlays, painter, picture, false);
}

void paintOutputOverlays(QPainter& painter, const QRect& picture, const QString& alert, std::int64_t nowMs,
                         const MonitorOverlayRegistry* overlays)
{
    if (overlays)
        paintMonitorOverlays(*overlays, painter, picture, true);
    // Shown in even half seconds: 1200 ms gives 2 and draws, 1700 gives 3 and does not. The
    // overlays above are drawn either way.
    if (alert.isEmpty() || (nowMs / 500) % 2 != 0)
        return;
    const AlertBanner banner = alertBanner(picture);
    painter.save();
    painter.fillRect(banner.rect, QColor(200, 0, 0, 224));
    QFont font = painter.font();
    font.setPixelSize(std::max(banner.fontPixels, 1));
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // A long alert elides within its banner; the log has it whole.
    const int room = std::max(banner.rect.width() - banner.fontPixels, 0);
    // At least half the font size stays free on each side of the centred text.
    painter.drawText(banner.rect, Qt::AlignCenter, painter.fontMetrics().elidedText(alert, Qt::ElideRight, room));
    painter.restore();
}

void showScopeMenu(QWidget* button, Store& store)
{
    showMonitorModeMenu(button, store, QStringLiteral("Waveform Monitor"), scopeModes, true);
}

void showSafeAreaMenu(QWidget* button, Store& store)
{
    showMonitorModeMenu(button, store, QStringLiteral("Safe Area"), safeAreaModes, false);
}

}  // namespace kvn
