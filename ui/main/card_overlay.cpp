/*
 * Draws the status marks of an input card over its picture, in a fixed order in which later marks
 * cover earlier ones. Each paint looks the input up by its key and draws nothing when the input or
 * the view is gone. Positions and texts come from helpers that need no painter, while painting
 * sets the colours. Badge contents and the recording state arrive through optional hooks, so a
 * mark whose hook is not filled is left out. Playback and slide progress share the bottom three
 * pixels, where the slide bar covers the playback bar if both apply.
 */
#include "ui/main/card_overlay.h"

#include "app/main_window_hooks.h"
#include "app/module_context.h"
#include "app/output_probes.h"
#include "engine/audio_mix.h"
#include "engine/engine.h"
#include "engine/running_sources.h"
#include "model/input_kinds.h"
#include "model/store.h"
#include "sources/source.h"
#include "ui/kit/level_scale.h"
#include "ui/main/input_card.h"
#include "ui/main/transport_bar.h"
#include "ui/monitor/monitor_view.h"

#include <QElapsedTimer>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace kvn {

namespace {

const QColor kBadgeGrey(70, 76, 84, 230);
const QColor kBadgeText(QStringLiteral("#B4BAC0"));

QFont cardFont(QFont font, int pixels, bool bold)
{
    font.setPixelSize(pixels);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    return font;
}

// Takes a linear gain and grades it in decibels: 1.0 is 0 dB and red, 0.7 is about -3.1 dB and
// yellow. 0.5 is about -6.02 dB, just under the yellow limit, and so bright green.
QColor cardLevelColour(double level)
{
    // The negated test also catches NaN, along with the zero and negative levels for which log10
    // has no finite result.
    if (!(level > 0))
        return QColor(QStringLiteral("#008000"));
    const double db = 20 * std::log10(level);
    return QColor(db > -1 ? QStringLiteral("#FF0000") : db > -6 ? QStringLiteral("#FFFF00")
                  : db > -18 ? QStringLiteral("#00FF00") : db > -36 ? QStringLiteral("#00C000")
                             : QStringLiteral("#008000"));
}

// One clock, started by the first call, serves all cards, so their badges blink in step. Each
// phase lasts half a second: at 0.7 s the count is 1 and the badge is off, at 1.2 s it is 2 and on
// again.
bool badgeBlinkOff()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return (clock.nsecsElapsed() / 500'000'000) % 2 != 0;
}

}  // namespace

QString cardRemainingText(double position, double duration, double markOut)
{
    // std::max would pass a NaN in its first argument straight on, so an unknown position has to
    // become the start here.
    if (std::isnan(position))
        position = 0;
    // A mark out counts only above 0 and up to the duration. At position 12 of 60, a mark out of
    // 40 leaves 28 seconds, while one of 90 is ignored and leaves 48.
    const double end = markOut > 0 && markOut <= duration ? markOut : duration;
    return formatTime(std::max(end - position, 0.0));
}

int cardSlideIndex(int selectedIndex, int count)
{
    // The remainder keeps the sign of the index, hence the added count: among 5 slides, -1 becomes
    // 4 and 7 becomes 2. A count of 0 would divide by zero, so paintOverlay asks only when there
    // are items.
    return std::clamp(((selectedIndex % count) + count) % count, 0, count - 1);
}

// Places the timecode at the right and the camera badge at the left. When they would come too
// close, the label is shortened first, and only then does the timecode drop to a second row.
BadgeLayout badgeLayout(const QRect& r, const InputTileBadges::Info& info, int left, int rightMargin,
                        const QFont& badgeFont, const QFont& timecodeFont)
{
    BadgeLayout layout;
    if (!info.timecode.empty()) {
        // Measured on a sample and not on the current text, so the box keeps its width and place
        // while the digits run.
        const int c = QFontMetrics(timecodeFont).horizontalAdvance(QStringLiteral("00:00:00:00"));
        layout.timecode = QRect(r.width() - c - rightMargin - 8, 3, c + 8, 14);
    }
    if (!info.camRec)
        return layout;
    const QFontMetrics metrics(badgeFont);
    layout.label = QStringLiteral("CAM REC");
    int e = metrics.horizontalAdvance(layout.label) + 10;
    // Both distance tests amount to left + e + 4, a gap of four pixels after the badge. With left
    // 3 and a label 50 wide, e is 60 and the timecode must start at 67 or later for the long label
    // to stay.
    if (layout.timecode.isValid() && layout.timecode.left() < left + e - 10 + 14) {
        layout.label = QStringLiteral("REC");
        e = metrics.horizontalAdvance(layout.label) + 10;
    }
    // Tested again with the e of the label now chosen. The badge ends at y 17, so a top of 19
    // clears it by two pixels.
    if (layout.timecode.isValid() && layout.timecode.left() < left + e + 4)
        layout.timecode.moveTop(19);
    layout.badge = QRect(left, 3, e, 14);
    return layout;
}

void InputCard::paintBadges(QPainter& painter, const QRect& r, const InputTileBadges::Info& info, int left,
                            int rightMargin)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QFont badgeFont = cardFont(painter.font(), 10, true);
    const QFont timecodeFont = cardFont(QFontDatabase::systemFont(QFontDatabase::FixedFont), 10, true);
    // Laid out even in the off phase of the blink, so the timecode does not jump when the badge
    // vanishes. The fonts measured here are the ones drawn with below.
    const BadgeLayout layout = badgeLayout(r, info, left, rightMargin, badgeFont, timecodeFont);
    // A recording badge stays steady; only the idle one can blink.
    if (info.camRec && (info.recording || !info.blink || !badgeBlinkOff())) {
        painter.setBrush(info.recording ? QColor(QStringLiteral("#E0141E")) : kBadgeGrey);
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(layout.badge, 3, 3);
        painter.setFont(badgeFont);
        painter.setPen(info.recording ? QColor(Qt::white) : kBadgeText);
        painter.drawText(layout.badge, Qt::AlignCenter, layout.label);
    }
    if (layout.timecode.isValid()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 170));
        painter.drawRoundedRect(layout.timecode, 3, 3);
        painter.setFont(timecodeFont);
        painter.setPen(Qt::white);
        painter.drawText(layout.timecode, Qt::AlignCenter, QString::fromStdString(info.timecode));
    }
    painter.restore();
}

void InputCard::paintOverlay(QPainter& painter, const QRect&)
{
    const InputState* input = store_.inputByKey(key);
    if (!input || !view)
        return;
    const int w = view->width();
    const int h = view->height();
    const QFont base = painter.font();
    // An unknown duration counts as none, so such an input gets neither a progress strip nor a
    // remaining time.
    const double duration = std::isnan(input->duration) ? 0 : input->duration;
    if (duration > 0) {
        const double fraction = boundedValue(input->position / duration, 0, 1);
        painter.fillRect(0, h - 3, boundedInt(w * fraction), 3, QColor(QStringLiteral("#FF8C00")));
        const QRect box(w - 58, h - 18, 54, 14);
        painter.fillRect(box, QColor(0, 0, 0, 150));
        painter.setFont(cardFont(base, 10, false));
        painter.setPen(Qt::white);
        painter.drawText(box, Qt::AlignCenter, cardRemainingText(input->position, duration, input->markOut));
    }
    if (inputKind(input->type).slides != Slides::None) {
        Source* source = engine_.sources().sourceFor(key);
        const int n = source ? source->itemCount() : 0;
        if (n > 0) {
            const int index = cardSlideIndex(input->selectedIndex, n);
            // Counts the current slide as done: the first of four fills a quarter of the width and
            // the last fills all of it.
            painter.fillRect(0, h - 3, boundedInt(double(w) * (index + 1) / n), 3, QColor(QStringLiteral("#2E9BFF")));
            const QString text = QStringLiteral("%1 / %2").arg(index + 1).arg(n);
            const QFont bold = cardFont(base, 10, true);
            painter.setFont(bold);
            const QRect box(4, h - 18, QFontMetrics(bold).horizontalAdvance(text) + 8, 14);
            painter.fillRect(box, QColor(0, 0, 0, 170));
            painter.setPen(Qt::white);
            painter.drawText(box, Qt::AlignCenter, text);
            painter.setFont(cardFont(base, 10, false));
        }
    }
    const bool triggers = !input->triggers.empty();
    if (triggers) {
        const bool enabled = std::any_of(input->triggers.begin(), input->triggers.end(),
                                         [](const InputTrigger& t) { return t.enabled; });
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(enabled ? QColor(QStringLiteral("#0A8F2F")) : QColor(70, 76, 84, 230));
        const QRect badge(3, 3, 14, 14);
        painter.drawRoundedRect(badge, 3, 3);
        painter.setFont(cardFont(base, 10, true));
        painter.setPen(enabled ? QColor(Qt::white) : kBadgeText);
        painter.drawText(badge, Qt::AlignCenter, QStringLiteral("T"));
        painter.restore();
    }
    const bool meters = input->hasAudio && store_.settings.audio.showMeterNextToInputs;
    if (const auto& provider = hookOf(context_.mainWindowHooks, kCardBadges)) {
        InputTileBadges::Info info;
        // The trigger badge ends at x 17, so the camera badge starts at 20 beside it. The level
        // bars start at w - 8, so with meters the timecode box ends at w - 10.
        if (provider(key, info))
            paintBadges(painter, QRect(0, 0, w, h), info, triggers ? 20 : 3, meters ? 10 : 3);
    }
    if (const auto& recording = hookOf(context_.outputProbes, kInputRecordingProbe); recording && recording(key)) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(QStringLiteral("#FF2A2A")), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        // The two-pixel pen is centred on the rectangle's edge, so insetting by one keeps the
        // whole stroke inside the card.
        painter.drawRect(QRect(0, 0, w, h).adjusted(1, 1, -1, -1));
        painter.restore();
    }
    if (input->error && !input->error->empty()) {
        // As tall as the text wraps to (a path and what to do), within the
        // picture; a path breaks where it must.
        QTextLayout layout(QString::fromStdString(*input->error), cardFont(base, 10, false));
        QTextOption option(Qt::AlignHCenter);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        qreal lines = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width must be set before the line's height is read and the next line is created,
            // because it decides how much text the line takes. The lower bound of 1 covers cards
            // narrower than the margins.
            line.setLineWidth(std::max(w - 14, 1));
            line.setPosition(QPointF(0, lines));
            lines += line.height();
        }
        layout.endLayout();
        // The upper bound is raised to 28 because std::clamp needs it no lower than the lower one:
        // a card 30 high would otherwise give 22 against 28.
        const int tall = std::clamp(int(std::ceil(lines)) + 8, 28, std::max(h - 8, 28));
        const QRect box(4, (h - tall) / 2, w - 8, tall);
        painter.save();
        painter.fillRect(box, QColor(139, 0, 0, 220));
        // Text taller than the box gets a negative offset below, so it stays centred and the clip
        // cuts it at top and bottom.
        painter.setClipRect(box);
        painter.setPen(Qt::white);
        layout.draw(&painter, QPointF(box.x() + 3, box.y() + (tall - lines) / 2));
        painter.restore();
    }
    if (meters) {
        StereoLevel level;
        const auto& levels = engine_.audioMix().inputLevels();
        if (const auto it = levels.find(key); it != levels.end())
            level = it->second;
        const float channels[2] = {level.left, level.right};
        for (int c = 0; c < 2; ++c) {
            const double v = std::isnan(channels[c]) ? 0.0 : channels[c];
            const int height = boundedInt(h * faderPosForGain(v));
            // Muting changes the colour only; the bar still follows the level.
            const QColor colour = input->audio.muted ? QColor(QStringLiteral("#00C0C0")) : cardLevelColour(v);
            painter.fillRect(c == 0 ? w - 8 : w - 4, h - height, 3, height, colour);
        }
    }
}

}  // namespace kvn
