/*
 * Draws one coloured tile per Video Call input, with a title, a switchable second line and live
 * figures. A refresh joins the call statistics to the store's inputs by key, rebuilds the tiles if
 * the set of keys changed, then turns each connected input's counters into rates and a colour.
 * Rates need two samples, so the last counters are kept between refreshes in a map shared by the
 * whole process, as is the label mode that a click advances.
 */
#include "meetings/call/manager/call_tiles.h"

#include "meetings/call/call.h"
#include "meetings/call/call_targets.h"
#include "model/input_state.h"
#include "model/store.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLayoutItem>
#include <algorithm>
#include <cmath>

namespace kvn::call {

namespace {

TileLabel& labelMode()
{
    static TileLabel mode = TileLabel::Target;
    return mode;
}

bool allDigits(const std::string& text)
{
    // Empty text is not a number, so an empty target is labelled as an address.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

const char* kTileTip = "Green: audio and video arriving · Amber: dropped frames or a stalled stream · Red: not "
                       "connected. Click to change the label.";

}  // namespace

CallPanel::~CallPanel() = default;

void CallPanel::mousePressEvent(QMouseEvent*)
{
    if (onClick)
        onClick();
}

TileLabel tileLabel() { return labelMode(); }

// Steps through the values 0, 1 and 2 and back to 0, so the 3 must change along with the number of
// label modes.
void nextTileLabel() { labelMode() = static_cast<TileLabel>((static_cast<int>(labelMode()) + 1) % 3); }

std::map<std::string, TileRate>& tileRates()
{
    static std::map<std::string, TileRate> rates;
    return rates;
}

// Turns the growth of the counters since the last sample into rates. With 100 frames at 1000 ms
// and 130 at 2000 ms, dt is 1.0 and fps is 30. A first sample, with lastTimeMs still 0, has no
// interval and only stores the counters.
const char* sampleTile(TileRate& rate, const CallStats& stats, std::int64_t nowMs)
{
    if (rate.lastTimeMs != 0) {
        // The floor of 0.2 s keeps two refreshes in quick succession from inflating the rate: one
        // frame in 10 ms counts as 5 fps, not 100. It also covers a zero or negative interval when
        // the wall clock is set back.
        const double dt = std::max(static_cast<double>(nowMs - rate.lastTimeMs) / 1000.0, 0.2);
        // Counters of a new session on the same input may start below the last sample.
        const auto rise = [](std::uint64_t now, std::uint64_t last) {
            // The counters are unsigned, so subtracting a larger last value would wrap round to a
            // huge rate.
            return now >= last ? static_cast<double>(now - last) : 0.0;
        };
        rate.fps = rise(stats.framesDecoded, rate.lastFramesDecoded) / dt;
        rate.audioRate = rise(stats.audioPackets, rate.lastAudioPackets) / dt;
        rate.stalled = stats.damagedFrames > rate.lastDamagedFrames;
    }
    rate.lastFramesDecoded = stats.framesDecoded;
    rate.lastAudioPackets = stats.audioPackets;
    rate.lastDamagedFrames = stats.damagedFrames;
    rate.lastTimeMs = nowMs;
    // Both limits are strict: exactly 5 fps or 10 packets a second is still amber, as is any
    // interval in which the damaged frames rose.
    return rate.fps > 5 && rate.audioRate > 10 && !rate.stalled ? kTileGreen : kTileAmber;
}

QString tileText(const InputState& input, const CallStats* stats, const TileRate* rate, TileLabel label)
{
    const bool out = callsOut(input);
    const std::string connectId = input.source.call ? input.source.call->connectId : std::string();
    const bool connected = stats && stats->connected;
    const QString title = connected ? stats->name
                          : out     ? QStringLiteral("Calling Kavren %1").arg(QString::fromStdString(connectId))
                                    : QStringLiteral("Waiting for guest");
    QString second;
    if (label == TileLabel::Target) {
        if (out)
            second = QString::fromStdString((allDigits(connectId) ? "Call ID " : "Address ") + connectId);
        else
            second = QStringLiteral("Password ") +
                     QString::fromStdString(input.source.call ? input.source.call->password : std::string());
    } else if (label == TileLabel::Input) {
        second = QStringLiteral("Input %1 %2").arg(input.number).arg(QString::fromStdString(input.title));
    }
    QString figures;
    if (connected && rate) {
        // A peak of 1.0 gives 0 dBFS and 0.1 gives -20. Silence is shown as -99, since the
        // logarithm of 0 is minus infinity.
        const double level = stats->audioPeak > 0 ? 20.0 * std::log10(stats->audioPeak) : -99.0;
        figures = QStringLiteral("%1x%2  %3 fps\naudio %4 pkt/s  %5 dBFS")
                      .arg(input.width)
                      .arg(input.height)
                      .arg(rate->fps, 0, 'f', 0)
                      .arg(rate->audioRate, 0, 'f', 0)
                      .arg(level, 0, 'f', 0);
    }
    // The tile renders rich text and the title may be a name the guest chose, so the values are
    // escaped. Line breaks are put in after the escaping, which would otherwise turn the tags into
    // visible text.
    return QStringLiteral("<b>%1</b>%2<br><span style='font-size:11px'>%3</span>")
        .arg(title.toHtmlEscaped(), second.isEmpty() ? QString() : QStringLiteral("<br>") + second.toHtmlEscaped(),
             figures.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")));
}

void refreshTiles(QLabel* emptyLabel, TileMap& tiles, QHBoxLayout* strip, QWidget* content)
{
    std::map<std::string, CallStats> stats;
    for (CallStats& one : callStats())
        stats[one.key] = std::move(one);
    std::vector<const InputState*> inputs;
    for (const InputState& input : Store::instance().state.inputs)
        if (input.type == "VideoCall")
            inputs.push_back(&input);
    emptyLabel->setVisible(inputs.empty());

    bool same = tiles.size() == inputs.size();
    for (const InputState* input : inputs)
        same = same && tiles.count(input->key);
    if (!same) {
        for (auto& [key, tile] : tiles)
            tile->deleteLater();
        tiles.clear();
        // This frees only the layout's items, the trailing stretch among them; the tiles
        // themselves were scheduled for deletion above.
        while (QLayoutItem* item = strip->takeAt(0))
            delete item;
        for (const InputState* input : inputs) {
            auto* tile = new CallPanel(content);
            tile->setObjectName(QStringLiteral("callTile"));
            tile->setFixedSize(220, 92);
            tile->setWordWrap(true);
            tile->setMargin(8);
            tile->setCursor(Qt::PointingHandCursor);
            tile->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            tile->setTextFormat(Qt::RichText);
            // The click changes just the shared mode; the tiles show the new label at the next
            // refresh.
            tile->onClick = [] { nextTileLabel(); };
            strip->addWidget(tile);
            tiles[input->key] = tile;
        }
        strip->addStretch(1);
    }

    const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
    for (const InputState* input : inputs) {
        CallPanel* tile = tiles[input->key];
        const auto found = stats.find(input->key);
        // Points into the local stats map, so it is good for this refresh only. Statistics of a
        // call that is not connected count as none, and the tile stays red.
        const CallStats* live = found != stats.end() && found->second.connected ? &found->second : nullptr;
        const char* colour = kTileRed;
        const TileRate* rate = nullptr;
        if (live) {
            TileRate& r = tileRates()[input->key];
            colour = sampleTile(r, *live, now);
            rate = &r;
        } else {
            // Forgetting the samples makes the next connection start with a new baseline instead
            // of measuring across the gap.
            tileRates().erase(input->key);
        }
        const QString text = tileText(*input, live, rate, tileLabel());
        if (tile->text() != text)
            tile->setText(text);
        tile->setStyleSheet(QStringLiteral("background:%1;color:#fff;border:1px solid #3E4854;").arg(colour));
        tile->setToolTip(QString::fromUtf8(kTileTip));
    }
}

}  // namespace kvn::call
