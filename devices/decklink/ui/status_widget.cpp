/*
 * Keeps the status-line tile current: a timer owned by the widget calls refreshStatusWidget, which
 * rebuilds the text from the genlock state and the running outputs. The handler holds the engine
 * by reference, so the engine must outlive the tile.
 */
#include "devices/decklink/ui/status_widget.h"

#include "app/settings_tabs.h"
#include "devices/decklink/decklink_output.h"
#include "devices/decklink/decklink_outputs.h"
#include "devices/decklink/genlock.h"
#include "devices/decklink/playout_runner.h"

#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <optional>

namespace kvn::decklink {

namespace {
constexpr int kTileRefreshMs = 500;
}  // namespace

StatusWidget::StatusWidget(Engine& engine, QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("deckLinkStatus"));
    setCursor(Qt::PointingHandCursor);
    setTextFormat(Qt::RichText);
    setToolTip(QStringLiteral("DeckLink: genlock and render \u2192 card latency (click for Settings \u25B8 DeckLink)"));
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this, &engine] { refreshStatusWidget(*this, engine); });
    timer->start(kTileRefreshMs);
    // Fills the tile at once; otherwise it would have no text until the first timer tick.
    refreshStatusWidget(*this, engine);
}

void StatusWidget::mousePressEvent(QMouseEvent*) { openSettings(QStringLiteral("DeckLink")); }

void refreshStatusWidget(StatusWidget& widget, Engine& engine)
{
    QStringList segments;
    if (const QString genlock = genlockStatusSegment(engine); !genlock.isEmpty())
        segments << genlock;
    const std::vector<int> running = runningOutputs();
    if (!running.empty()) {
        // The latency of the outputs that have sent a frame: none before;
        // the colour of the worst output's health.
        std::optional<double> longest;
        // std::max picks the worst only while RendererHealth lists its values from good to bad.
        RendererHealth worst = RendererHealth::Good;
        for (const int n : running) {
            const Runner* runner = runningOutput(n);
            // An output without a frame still counts in the number and the colour, but not in the
            // latency. Outputs at 12.4 and 20.6 ms give "21 ms".
            if (runner->frames() > 0)
                longest = std::max(longest.value_or(0.0), runner->renderToCardMs());
            worst = std::max(worst, playoutHealth(*runner));
        }
        QString segment = QStringLiteral("<span style='color:%1'>SDI \u25B6 %2</span>")
                              .arg(QLatin1String(rendererHealthColour(worst, false)))
                              .arg(running.size());
        if (longest)
            segment += QStringLiteral(" <span style='color:#AEB4BA'>%1 ms</span>").arg(std::lround(*longest));
        segments << segment;
    }
    const QString text = segments.join(QStringLiteral("&nbsp;&nbsp;"));
    // The text is set only when it differs, which spares the status line a new layout on every
    // tick.
    if (widget.text() != text)
        widget.setText(text);
    widget.setVisible(!segments.isEmpty());
}

}  // namespace kvn::decklink
