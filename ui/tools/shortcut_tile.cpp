/*
 * Draws one shortcut as a fixed-size tile and runs it on a mouse press. The constructor takes a
 * copy of the shortcut, builds the tooltip and, for an "Image" display, starts a read whose result
 * comes back later as a GUI step that sets image_. Nothing about the tally is cached: paintEvent
 * asks background() and the store afresh on each paint, so a plain update() is enough to show a
 * tally change.
 */
#include "ui/tools/shortcut_tile.h"

#include "app/key_names.h"
#include "engine/engine.h"
#include "engine/tally.h"
#include "model/beside_gui.h"
#include "model/store.h"
#include "ui/tools/tool_helpers.h"
#include "outputs/windows/window_text.h"
#include "remote/shortcuts/shortcuts.h"
#include "sources/picture_reader.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <cmath>

namespace kvn {

namespace {

constexpr int kTileWidth = 140;
constexpr int kTileHeight = 86;
constexpr int kFlashMs = 160;


QFont arial(int pixels, int weight = QFont::Normal)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    font.setWeight(QFont::Weight(weight));
    return font;
}

// Made once: matching a family on every tile's paint costs more than the paint.
struct TileFonts {
    QFont heading = arial(12, QFont::Bold);
    QFont line = arial(11);
    QFont keys = arial(10);
};
// Built on the first call and not at program start, since a QFont needs the application object to
// exist.
const TileFonts& tileFonts()
{
    static const TileFonts fonts;
    return fonts;
}

void drawLine(QPainter& p, const QFont& font, const QColor& colour, const QString& text, const QRect& box,
              Qt::Alignment align)
{
    p.setFont(font);
    p.setPen(colour);
    p.drawText(box, int(align | Qt::AlignVCenter), QFontMetrics(font).elidedText(text, Qt::ElideRight, box.width()));
}

}  // namespace

// Each column is charged 146 pixels, a tile plus one gap, after 16 for the margins: 780 gives 764
// / 146 = 5. The result is at least 1 even for a width of 0, so callers may divide by it. The
// numbers are written out here, so a new kTileWidth must be carried over by hand.
int shortcutColumns(int viewportWidth)
{
    const int columns = (viewportWidth - 16) / 146;
    return columns < 2 ? 1 : columns;
}

// The engine is held by reference and must outlive the tile; the shortcut is copied, so the tile
// does not depend on the settings list it came from.
ShortcutTile::ShortcutTile(Engine& engine, const Shortcut& shortcut, QWidget* parent)
    : QWidget(parent), engine_(engine), shortcut_(shortcut)
{
    setFixedSize(kTileWidth, kTileHeight);
    setCursor(Qt::PointingHandCursor);
    // The panel's repaintTiles finds the tiles among its child widgets by this property.
    setProperty("tile", true);
    QString tip = qtext(shortcut.fn);
    if (!shortcut.input.empty())
        tip += QStringLiteral(" Input=") + qtext(shortcut.input);
    if (!shortcut.value.empty())
        tip += QStringLiteral(" Value=") + qtext(shortcut.value);
    setToolTip(tip);
    if (shortcut.display == "Image" && shortcut.image && !shortcut.image->empty())
        readPictureBeside(qtext(*shortcut.image));
}

// Read and fitted to the tile on a reader: a picture of 8192x8192 would
// hold the GUI thread a second and keep 256 MB for each tile showing it.
void ShortcutTile::readPictureBeside(const QString& path)
{
    const QSize tile(kTileWidth, kTileHeight);
    besideGui([self = QPointer<ShortcutTile>(this), path, tile]() -> GuiStep {
        QImage picture = readPicture(path, tile * 2).image;  // unreadable: stays empty
        // Expanding makes the picture cover the tile on both sides: a square one becomes 140x140,
        // not 86x86.
        if (!picture.isNull())
            picture = picture.scaled(tile, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        return [self, picture] {
            // The tile may have been deleted while the picture was being read.
            if (self) {
                self->image_ = picture;
                self->update();
            }
        };
    });
}

ShortcutTile::~ShortcutTile() = default;

QColor ShortcutTile::background() const
{
    QColor colour(QStringLiteral("#1A3C75"));
    const Store& store = engine_.store();
    if (const InputState* input = shortcut_.input.empty() ? nullptr : store.findInput(shortcut_.input)) {
        const Tally& tally = engine_.tally();
        // Programme is tested first, so an input in both sets shows the output colour.
        if (tally.programmeSet().contains(input->key))
            colour = QColor(qtext(store.settings.display.outputColour));
        else if (tally.previewSet().contains(input->key))
            colour = QColor(qtext(store.settings.display.previewColour));
    }
    if (shortcut_.display == "Colour")
        colour = QColor(shortcut_.colour ? qtext(*shortcut_.colour) : QStringLiteral("#0B7A0B"));
    return colour;
}

void ShortcutTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int w = width();
    const int h = height();
    p.fillRect(rect(), background());
    if (!image_.isNull())
        p.drawImage(rect(), image_);
    // A one-pixel pen draws drawRect's right and bottom edges one pixel beyond the rectangle, so
    // it is shrunk to stay inside the widget.
    const QRect outline = rect().adjusted(0, 0, -1, -1);
    if (flash_) {
        p.fillRect(rect(), QColor(255, 255, 255, 80));
        p.setPen(Qt::white);
    } else {
        p.setPen(QColor(255, 255, 255, 46));
    }
    p.setBrush(Qt::NoBrush);
    p.drawRect(outline);
    const QString heading = shortcut_.title.empty() ? qtext(shortcut_.fn) : qtext(shortcut_.title);
    drawLine(p, tileFonts().heading, Qt::white, heading, QRect(6, 5, w - 12, 16), Qt::AlignLeft);
    QStringList lines{qtext(shortcut_.description1)};
    if (shortcut_.display != "Colour" && shortcut_.display != "Image")
        lines << qtext(shortcut_.description2);
    const InputState* input = shortcut_.input.empty() ? nullptr : engine_.store().findInput(shortcut_.input);
    // Without a title the heading is only the function name, so the input is named on a line of
    // its own.
    if (shortcut_.title.empty() && input)
        lines << inputLabel(input);
    // Empty lines take no space. Three full lines start at 22, 37 and 52 and end at 67, just above
    // the keys at 86 - 17 = 69.
    int y = 22;
    for (const QString& line : lines) {
        if (line.isEmpty())
            continue;
        drawLine(p, tileFonts().line, QColor(QStringLiteral("#E6E6E6")), line, QRect(6, y, w - 12, 15), Qt::AlignLeft);
        y += 15;
    }
    if (!shortcut_.key.empty() && shortcut_.key != "None")
        drawLine(p, tileFonts().keys, QColor(QStringLiteral("#C8C8C8")),
                 qtext(keysText(shortcut_.modifiers, shortcut_.key, "+")), QRect(6, h - 17, w - 12, 14), Qt::AlignRight);
}

void ShortcutTile::mousePressEvent(QMouseEvent*)
{
    // Running the shortcut may delete this tile, so no member is touched after run() until self
    // has been checked.
    QPointer<ShortcutTile> self(this);
    Shortcuts::instance()->run(shortcut_, {});
    if (!self)
        return;  // the shortcut rebuilt the panel
    flash_ = true;
    update();
    // With the tile as its context the timer is dropped if the tile goes first.
    QTimer::singleShot(kFlashMs, this, [this] {
        flash_ = false;
        update();
    });
}

}  // namespace kvn
