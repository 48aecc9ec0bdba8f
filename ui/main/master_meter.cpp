/*
 * Reads a stereo level pair from the engine's mix, shows it as two bars and a tool tip, and lets
 * the operator choose what the centre meter follows. Painting and tool tip both take their numbers
 * from levels(), so they agree on source, mute and label. The choice lives in the settings and is
 * looked up again on each use, so a menu pick takes effect at the next repaint. Repaints follow
 * the engine's frameRendered signal.
 */
#include "ui/main/master_meter.h"

#include "engine/audio_mix.h"
#include "engine/engine.h"
#include "model/settings_ext.h"
#include "model/store.h"
#include "ui/kit/audio_controls.h"
#include "ui/kit/level_scale.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QHelpEvent>
#include <QMenu>
#include <QPainter>
#include <QToolTip>

#include <nlohmann/json.hpp>

#include <array>
#include <memory>

namespace kvn {

namespace {

struct CentreModeEntry {
    const char* mode;
    const char* text;
};
// Each mode text must be one that centreMeterMode() accepts, letter for letter, because it reads
// an unknown one as "Preview".
constexpr std::array<CentreModeEntry, 3> kCentreModes{{
    {"Preview", "Preview input"},
    {"Solo", "Solo (headphones)"},
    {"Off", "Off"},
}};

// The negated comparison is what catches NaN: NaN >= 0 is false, so it becomes 0, where a test for
// level < 0 would let it pass.
StereoLevel saneMeterLevel(StereoLevel level)
{
    // NaN and negative levels are silence; huge ones stay huge (the bar tops out).
    if (!(level.left >= 0))
        level.left = 0;
    if (!(level.right >= 0))
        level.right = 0;
    return level;
}

}  // namespace

QString centreMeterMode(const AppSettings& settings)
{
    const Json& ext = settings.ext.object();
    const auto monitors = ext.find("monitors");
    if (monitors == ext.end() || !monitors->is_object())
        return QStringLiteral("Preview");
    const auto mode = monitors->find("centreMeter");
    if (mode == monitors->end() || !mode->is_string())
        return QStringLiteral("Preview");
    const QString text = QString::fromStdString(mode->get<std::string>());
    return text == QLatin1String("Solo") || text == QLatin1String("Off") ? text : QStringLiteral("Preview");
}

void setCentreMeterMode(Store& store, const QString& mode)
{
    store.patchSettings([&](AppSettings& settings) {
        Json& ext = settings.ext.editObject();
        // Copies an existing object so that its other keys survive; a missing or non-object value
        // starts again from an empty one.
        Json monitors = ext.contains("monitors") && ext["monitors"].is_object() ? ext["monitors"] : Json::object();
        monitors["centreMeter"] = mode.toStdString();
        ext["monitors"] = std::move(monitors);
    });
}

MasterMeter::MasterMeter(QWidget* parent, Kind kind, Engine& engine)
    : QWidget(parent), kind(kind), clock(&wallClockMs), engine_(engine)
{
    connect(&engine_, &Engine::frameRendered, this, &MasterMeter::onFrame);
}

MasterMeter::~MasterMeter() = default;

// Master is decided first, then "Solo"; "Off" has no branch here and gives the Preview reading.
// Mute is only reported beside the levels, which are not zeroed for it.
MasterMeter::Reading MasterMeter::levels() const
{
    const Store& store = engine_.store();
    const ProductionState& show = store.state;
    if (kind == Kind::Master)
        return {saneMeterLevel(engine_.audioMix().masterLevels()), show.audio.master.muted, QStringLiteral("Master")};
    if (centreMeterMode(store.settings) == QLatin1String("Solo"))
        return {saneMeterLevel(engine_.audioMix().headphonesLevels()), show.audio.headphonesMuted,
                QStringLiteral("Solo (headphones)")};
    const InputState* input = show.preview ? store.inputByKey(*show.preview) : nullptr;
    if (!input)
        return {{}, false, QStringLiteral("Preview")};
    // The title goes in last, so a "%1" typed in it stays as it is.
    Reading reading{{}, input->audio.muted,
                    QStringLiteral("Preview: %1 %2").arg(input->number).arg(QString::fromStdString(input->title))};
    const auto& levels = engine_.audioMix().inputLevels();
    if (const auto it = levels.find(input->key); it != levels.end())
        reading.levels = saneMeterLevel(it->second);
    return reading;
}

QString MasterMeter::toolTipText() const
{
    const Reading reading = levels();
    // One arg() call with four texts replaces them in a single pass, so a "%2" inside the label is
    // not taken for a place marker.
    QString text = QStringLiteral("%1   L %2 dB   R %3 dB%4")
                       .arg(reading.label, levelDbText(reading.levels.left), levelDbText(reading.levels.right),
                            reading.muted ? QStringLiteral("   (muted)") : QString());
    if (kind == Kind::Centre)
        text += QStringLiteral("\nRight-click: Preview or Solo");
    return text;
}

bool MasterMeter::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), toolTipText(), this);
        return true;
    }
    return QWidget::event(event);
}

void MasterMeter::onFrame()
{
    if (!isVisible())
        return;
    update();
    // QToolTip::isVisible() speaks for the whole program, so the cursor test keeps this meter from
    // replacing another widget's tip.
    if (QToolTip::isVisible() && rect().contains(mapFromGlobal(QCursor::pos())))
        QToolTip::showText(QCursor::pos(), toolTipText(), this);
}

void MasterMeter::paintMeter(QPainter& painter)
{
    const Reading reading = levels();
    const int w = width();
    int barHeight = height();
    if (labelShown) {
        painter.fillRect(0, 0, w, w, QColor(0x0A, 0x8F, 0x2F));
        QFont font = painter.font();
        font.setPixelSize(std::max(w - 3, 8));
        font.setWeight(QFont::Bold);
        painter.setFont(font);
        painter.setPen(Qt::white);
        const bool solo = kind == Kind::Centre && centreMeterMode(engine_.store().settings) == QLatin1String("Solo");
        const QString letter = kind == Kind::Master ? QStringLiteral("M") : solo ? QStringLiteral("S") : QStringLiteral("P");
        painter.drawText(QRect(0, 0, w, w), Qt::AlignCenter, letter);
        // Moves the origin below the label square, so the bars start at y = 0 either way; a meter
        // 11 px wide and 200 high leaves 186 for them.
        painter.translate(0, w + 3);
        barHeight -= w + 3;
    }
    // A width of 11 gives two 5 px bars at x = 0 and 6 with a 1 px gap.
    int bar = (w - 1) / 2;
    if (bar < 3)
        bar = 2;
    const std::int64_t now = clock ? clock() : wallClockMs();
    for (int c = 0; c < 2; ++c) {
        const float level = c == 0 ? reading.levels.left : reading.levels.right;
        const int x = c == 0 ? 0 : bar + 1;
        painter.fillRect(x, 0, bar, barHeight, Qt::black);
        paintLevelZones(painter, x, bar, barHeight, level, reading.muted);
        // The time is renewed on each paint that still clips, so the hold runs from the last one;
        // 0 means the channel has not clipped yet.
        if (level >= kClipLevel)
            lastClip_[c] = now;
        if (lastClip_[c] != 0 && now - lastClip_[c] < kClipHoldMs)
            painter.fillRect(x, 0, bar, 2, QColor(255, 0, 0));
    }
}

void MasterMeter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintMeter(painter);
}

void MasterMeter::contextMenuEvent(QContextMenuEvent* event)
{
    if (kind == Kind::Master) {
        // The base class ignores the event, which lets it go on to the parent widget.
        QWidget::contextMenuEvent(event);
        return;
    }
    const QString current = centreMeterMode(engine_.store().settings);
    auto menu = std::make_unique<QMenu>(this);
    menu->addSection(QStringLiteral("Meter between the monitors"));
    for (const CentreModeEntry& entry : kCentreModes) {
        QAction* action = menu->addAction(QString::fromLatin1(entry.text));
        action->setCheckable(true);
        action->setChecked(current == QLatin1String(entry.mode));
        const QString mode = QString::fromLatin1(entry.mode);
        Store& store = engine_.store();
        connect(action, &QAction::triggered, this, [&store, mode] { setCentreMeterMode(store, mode); });
    }
    menu->exec(event->globalPos());
}

}  // namespace kvn
