// The Presenter View input's params, layouts, drawing and source.
#include "sources/presentation/presenter_view_source.h"

#include "app/engine_host.h"
#include "model/input_state.h"
#include "model/store.h"
#include "sources/presentation/presentation_source.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTime>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>

namespace kvn {

namespace {

// The header and box rectangles below are literal pixels for this size, so changing these two
// alone would not rescale them.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kMinNotesSize = 16;
constexpr int kMaxNotesSize = 140;
// Below this size the notes stop shrinking and are clipped.
constexpr int kShrinkFloor = 19;

// The order here is the order of the menu rows. The second column is what the params store and
// presenterLayout matches, so after renaming one, inputs holding the old value draw as
// SlidesNotes.
constexpr PresenterLayoutRow kLayouts[] = {
    {PresenterLayout::SlidesNotes, "SlidesNotes", "Slide, next slide and notes"},
    {PresenterLayout::CurrentNotes, "CurrentNotes", "Slide and notes"},
    {PresenterLayout::CurrentNext, "CurrentNext", "Slide and next slide"},
    {PresenterLayout::Notes, "Notes", "Notes only"},
    {PresenterLayout::Next, "Next", "Next slide only (full picture)"},
    {PresenterLayout::Current, "Current", "Slide only (full picture)"},
};

constexpr PresenterNotesSize kNotesSizes[] = {{"Small", 32}, {"Medium", 44}, {"Large", 60}, {"Huge", 84}};

const QColor kGold(QStringLiteral("#FFD54A"));
const QColor kMuted(QStringLiteral("#9AA3AD"));
const QColor kFaint(QStringLiteral("#6B7580"));
const QColor kBoxFill(QStringLiteral("#15191E"));

QFont arial(int pixels, bool bold)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    return font;
}

void drawText(QPainter& p, const QRect& box, int flags, const QString& text, const QFont& font, const QColor& colour)
{
    p.setFont(font);
    p.setPen(colour);
    p.drawText(box, flags, text);
}

// The picture centred in `box` (integer offsets), when there is one.
void drawCentred(QPainter& p, const QRect& box, const QImage& picture)
{
    if (picture.isNull())
        return;
    // A picture 675 pixels wide in a 900 pixel box starts 112 pixels in; the half pixel is
    // dropped.
    p.drawImage(box.x() + (box.width() - picture.width()) / 2, box.y() + (box.height() - picture.height()) / 2,
                picture);
}

void drawSlideBox(QPainter& p, const PresenterFrame& f, const QRect& box, int slide, const QString& label)
{
    p.fillRect(box, kBoxFill);
    // A slide past the end is normal here, as the Next box passes index + 1: with 10 slides and
    // index 9 it gets 10 and shows the end text.
    if (slide < 0 || slide >= f.count)
        drawText(p, box, Qt::AlignCenter, QStringLiteral("End of the presentation"), arial(30, false), kFaint);
    else if (f.slide)
        drawCentred(p, box, f.slide(slide, box.size()));
    // The label sits above the box: for a box at y 150 it starts at 116, clear of the progress bar
    // that ends at 80.
    if (!label.isEmpty())
        drawText(p, QRect(box.x(), box.y() - 34, box.width(), 30), Qt::AlignLeft | Qt::AlignBottom, label,
                 arial(24, true), kMuted);
}

void drawNotes(QPainter& p, const PresenterFrame& f, const QRect& box)
{
    const QString notes = f.notes ? f.notes(f.index) : QString();
    const QString text = notes.isEmpty() ? QStringLiteral("No notes for this slide") : notes;
    // Measuring uses the same font, width and wrapping flags as the drawing below; if they
    // differed, text judged to fit could be cut off.
    const int size = fitNotesSize(text, box.size(), f.notesSize);
    // The clip is needed because fitNotesSize can give up while the text is still too tall; save
    // and restore keep it from affecting later drawing.
    p.save();
    p.setClipRect(box);
    drawText(p, box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text, arial(size, false),
             notes.isEmpty() ? kFaint : QColor(Qt::white));
    p.restore();
}

void drawHeader(QPainter& p, const PresenterFrame& f)
{
    // The index counts from 0, so index 2 of 8 shows "3 / 8"; with no slides or no index yet, a
    // dash takes the counter's place.
    const bool counted = f.count >= 1 && f.index >= 0;
    drawText(p, QRect(30, 10, 600, 60), Qt::AlignLeft | Qt::AlignVCenter,
             counted ? QStringLiteral("%1 / %2").arg(f.index + 1).arg(f.count) : QStringLiteral("\u2013"),
             arial(40, true), kGold);
    if (!f.clockText.isEmpty())
        drawText(p, QRect(1290, 10, 600, 60), Qt::AlignRight | Qt::AlignVCenter, f.clockText, arial(40, true),
                 Qt::white);
    const QFont titleFont = arial(26, false);
    // The counter ends at x 630, the title spans 640 to 1280 and the clock starts at 1290, so
    // eliding to 640 keeps a long title off both.
    const QString title = f.deckExists ? QFontMetrics(titleFont).elidedText(f.title, Qt::ElideMiddle, 640)
                                       : QStringLiteral("No presentation");
    drawText(p, QRect(640, 10, 640, 60), Qt::AlignCenter, title, titleFont, kMuted);
    // The guard also prevents a division by zero. Index 2 of 8 gives 3 * 1920 / 8 = 720 pixels,
    // and the last slide the full width.
    if (f.count > 0)
        p.fillRect(QRect(0, 76, int(double(f.index + 1) * kWidth / f.count), 4), kGold);
}

}  // namespace

std::span<const PresenterLayoutRow> presenterLayouts()
{
    return kLayouts;
}

PresenterLayout presenterLayout(const std::string& value)
{
    for (const PresenterLayoutRow& row : kLayouts)
        if (value == row.value)
            return row.layout;
    return PresenterLayout::SlidesNotes;
}

std::span<const PresenterNotesSize> presenterNotesSizes()
{
    return kNotesSizes;
}

PresenterParams presenterParams(const InputState& input)
{
    PresenterParams params;
    if (!input.source.params)
        return params;
    const Json& object = input.source.params->object();
    // Each member is read only after its type is checked, so a missing or mistyped one keeps its
    // default and get does not throw.
    if (const auto it = object.find("deck"); it != object.end() && it->is_string())
        params.deck = it->get<std::string>();
    if (const auto it = object.find("layout"); it != object.end() && it->is_string())
        params.layout = it->get<std::string>();
    if (const auto it = object.find("notesSize"); it != object.end() && it->is_number()) {
        const double size = it->get<double>();
        // Only NaN differs from itself, and clamp would pass it on to an undefined int conversion.
        // Clamping before converting also keeps huge numbers within int: 5 becomes 16, 1e12
        // becomes 140 and 44.9 becomes 44.
        params.notesSize = size != size ? 44 : int(std::clamp(size, double(kMinNotesSize), double(kMaxNotesSize)));
    }
    if (const auto it = object.find("clock"); it != object.end() && it->is_boolean())
        params.clock = it->get<bool>();
    return params;
}

PresenterBoxes presenterBoxes(PresenterLayout layout)
{
    switch (layout) {
    case PresenterLayout::Notes:
        return {{}, {}, QRect(60, 110, 1800, 930)};
    case PresenterLayout::CurrentNext:
        return {QRect(30, 150, 1140, 641), QRect(1200, 150, 690, 388), {}};
    case PresenterLayout::CurrentNotes:
        return {QRect(30, 150, 900, 506), {}, QRect(970, 110, 920, 940)};
    // drawPresenterView returns before asking for boxes in the two full-picture layouts, so for it
    // this case serves only SlidesNotes.
    default:
        return {QRect(30, 150, 900, 506), QRect(30, 720, 600, 338), QRect(970, 110, 920, 940)};
    }
}

int fitNotesSize(const QString& text, const QSize& box, int start)
{
    int size = start;
    while (size >= kShrinkFloor) {
        const QFontMetrics metrics(arial(size, false));
        // The nearly unlimited height leaves the width as the only constraint, so the result is
        // the height the wrapped text really needs.
        const QRect needed = metrics.boundingRect(QRect(0, 0, box.width(), INT_MAX / 2),
                                                  Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
        if (needed.height() <= box.height())
            break;
        // The result can end just below the floor: from 44 the last size measured is 20, and if
        // that is too tall, 18 is returned. A start of 16 is returned unmeasured.
        size -= 2;
    }
    return size;
}

QImage drawPresenterView(const PresenterFrame& f)
{
    QImage picture(kWidth, kHeight, QImage::Format_RGBA8888_Premultiplied);
    picture.fill(Qt::black);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const bool fullPicture = f.layout == PresenterLayout::Next || f.layout == PresenterLayout::Current;
    // The full-picture layouts skip the header, but only once a slide is known; until then they
    // fall through to the header and message below.
    if (fullPicture && f.hasSource && f.index >= 0) {
        const int slide = f.layout == PresenterLayout::Next ? f.index + 1 : f.index;
        if (slide >= 0 && slide < f.count) {
            if (f.slide)
                drawCentred(p, picture.rect(), f.slide(slide, picture.size()));
        } else {
            drawText(p, picture.rect(), Qt::AlignCenter, QStringLiteral("End of the presentation"), arial(40, false),
                     kFaint);
        }
        return picture;
    }
    drawHeader(p, f);
    if (!f.hasSource || f.index < 0) {
        drawText(p, picture.rect(), Qt::AlignCenter,
                 f.deckExists ? QStringLiteral("Loading presentation\u2026")
                              : QStringLiteral("Choose the presentation: right-click \u25B8 Presenter View"),
                 arial(48, true), kMuted);
        return picture;
    }
    const PresenterBoxes boxes = presenterBoxes(f.layout);
    if (!boxes.now.isEmpty())
        drawSlideBox(p, f, boxes.now, f.index, QStringLiteral("Now"));
    if (!boxes.next.isEmpty())
        drawSlideBox(p, f, boxes.next, f.index + 1, QStringLiteral("Next"));
    if (!boxes.notes.isEmpty())
        drawNotes(p, f, boxes.notes);
    return picture;
}

PresenterViewSource::PresenterViewSource(const InputState& input, EngineHost& host) : Source(input), host_(host)
{
    // lastSignature starts empty while tick's signature always holds separators, so the first tick
    // draws.
    const PresenterParams params = presenterParams(input);
    deck = params.deck;
    layout = params.layout;
    notesSize = params.notesSize;
    clock = params.clock;
}

PresenterViewSource::~PresenterViewSource() = default;

void PresenterViewSource::apply(const InputState& input)
{
    // The engine applies every change of the show to every source; only a
    // change of the params draws again, so a still view stays still.
    const PresenterParams params = presenterParams(input);
    if (params.deck == deck && params.layout == layout && params.notesSize == notesSize && params.clock == clock)
        return;
    deck = params.deck;
    layout = params.layout;
    notesSize = params.notesSize;
    clock = params.clock;
    // Nothing is drawn here: the empty signature matches none that tick can build, so the next
    // tick draws with the new params.
    lastSignature.clear();
}

void PresenterViewSource::tick(double, const InputState&)
{
    // The deck and its source are looked up afresh on each tick and no pointer is kept between
    // ticks, so a removed or replaced deck is noticed. A source of another type casts to null and
    // counts as none.
    const InputState* followed = deck.empty() ? nullptr : host_.store().inputByKey(deck);
    auto* presentation = followed ? dynamic_cast<PresentationSource*>(host_.sourceFor(deck)) : nullptr;
    PresenterFrame frame;
    frame.layout = presenterLayout(layout);
    frame.notesSize = notesSize;
    frame.deckExists = followed != nullptr;
    frame.title = followed ? QString::fromStdString(followed->title) : QString();
    frame.hasSource = presentation != nullptr;
    if (presentation) {
        frame.index = presentation->currentSlide();
        frame.count = presentation->itemCount();
    }
    frame.clockText = clock ? QTime::currentTime().toString(QStringLiteral("HH:mm:ss")) : QString();
    // Whatever should cause a redraw has to be part of this string. The clock text includes
    // seconds, so with the clock on it changes once a second.
    std::string signature = deck + '|' + std::to_string(frame.index) + '|' + std::to_string(frame.count) + '|'
                            + layout + '|' + std::to_string(notesSize) + '|' + frame.clockText.toStdString();
    if (followed)
        signature += followed->title;
    if (signature == lastSignature)
        return;
    lastSignature = std::move(signature);
    if (presentation) {
        // The callbacks hold a bare pointer, which works because the frame is local and
        // drawPresenterView uses it up within this call.
        frame.slide = [presentation](int slide, QSize size) { return presentation->slidePicture(slide, size); };
        frame.notes = [presentation](int slide) { return presentation->notesFor(slide); };
    }
    deliverImage(drawPresenterView(frame));
}

void setPresenterParam(Store& store, const std::string& inputKey, const std::string& name, const Json& value)
{
    store.patch(
        [&](ProductionState& state) {
            for (InputState& input : state.inputs) {
                if (input.key != inputKey)
                    continue;
                // Missing or non-object params are replaced by an empty object so the write has
                // somewhere to go; an existing object keeps its other members.
                if (!input.source.params || !input.source.params->isObject())
                    input.source.params = JsonValue::emptyObject();
                input.source.params->editObject()[name] = value;
                return;
            }
        },
        true);
}

}  // namespace kvn
