/*
 * Paints each row as a label, a bar on a dark track and a line of figures. setRows stores the
 * rows, fits the minimum height to their number and asks for a repaint; paintEvent then draws them
 * from top to bottom in the order they were given.
 */
#include "production/insight/screen_time_chart.h"

#include "production/insight/insight.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kvn::insight {

namespace {

constexpr int kRowHeight = 26;
constexpr int kLabelWidth = 190;
constexpr int kTrackLeft = 202;
constexpr int kFiguresWidth = 220;

}  // namespace

ScreenTimeChart::~ScreenTimeChart() = default;

void ScreenTimeChart::setRows(const std::vector<asrun::ScreenTimeRow>& rows)
{
    rows_ = rows;
    // The 12 holds the 8 pixels above the first row and 4 below the last: three rows need 90,
    // while none or one stays at 60.
    setMinimumHeight(std::max(60, int(rows_.size()) * kRowHeight + 12));
    updateGeometry();
    update();
}

void ScreenTimeChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(QStringLiteral("#0A0F14")));
    QFont font = this->font();
    font.setPixelSize(12);
    painter.setFont(font);
    if (rows_.empty()) {
        painter.setPen(QColor(QStringLiteral("#8C949C")));
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("Nothing on program in this range yet"));
        return;
    }
    double maxShare = 0;
    for (const asrun::ScreenTimeRow& row : rows_)
        maxShare = std::max(maxShare, row.percent);
    // 434 is the track's left edge at 202, a gap of 10, the 220 of the figures and 2 spare pixels.
    // A width of 800 gives a track of 366.
    const int track = std::max(40, width() - 434);
    int y = 8;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const asrun::ScreenTimeRow& row = rows_[i];
        const QString label = row.key.empty()
                                  ? QStringLiteral("Black / Fade To Black")
                                  : QStringLiteral("%1  %2").arg(row.number).arg(QString::fromStdString(row.title));
        painter.setPen(QColor(QStringLiteral("#E6E8EA")));
        painter.drawText(QRect(8, y, kLabelWidth, 20), Qt::AlignLeft | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(label, Qt::ElideRight, kLabelWidth));
        painter.fillRect(QRect(kTrackLeft, y + 2, track, 16), QColor(QStringLiteral("#161C22")));
        // Shares of 50 and 25 on a 366 pixel track give bars of 366 and 183. When no share is
        // above 0 the division is skipped.
        const int bar = maxShare > 0 ? int(std::lround(track * row.percent / maxShare)) : 0;
        // Green goes to index 0, so the caller's order decides it; a row without a key is grey
        // even there.
        const QColor colour(row.key.empty() ? QStringLiteral("#4A5058")
                            : i == 0        ? QStringLiteral("#2EA043")
                                            : QStringLiteral("#1F6FB0"));
        painter.fillRect(QRect(kTrackLeft, y + 2, std::max(bar, 1), 16), colour);
        const QString figures = QStringLiteral("%1  ·  %2 %  ·  %3×")
                                    .arg(durationText(row.totalMs))
                                    .arg(row.percent, 0, 'f', 1)
                                    .arg(row.appearances);
        painter.setPen(QColor(QStringLiteral("#AEB4BA")));
        painter.drawText(QRect(track + 212, y, kFiguresWidth, 20), Qt::AlignLeft | Qt::AlignVCenter, figures);
        y += kRowHeight;
    }
}

}  // namespace kvn::insight
