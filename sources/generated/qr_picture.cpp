// The QR Code input's parameters and picture: the schema, the encoding
// cache, and the painting of the symbol box (plate, modules, finder
// patterns, logo, caption) or of the encoder's message.
#include "sources/generated/qr_code.h"
#include "sources/generated/picture_cache.h"

#include <nlohmann/json.hpp>

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <map>
#include <mutex>

namespace kvn::gen {
namespace {

// The test against this number comes before the insert, so the map can hold 65 entries for a
// while; the next miss then clears them all and leaves one.
constexpr std::size_t kCacheLimit = 64;  // a miss above this empties the cache

// One result of qrEncode. A failed encoding is kept along with its message, so a text that is too
// long is not encoded again on each draw.
struct CachedSymbol {
    QrSymbol symbol;
    std::string error;
};

struct EncodingCache {
    std::mutex mutex;
    std::map<std::pair<std::string, int>, CachedSymbol> entries;
};

// The cache is created on the first call, and the language makes that first construction safe
// between threads; after that, its mutex guards the map.
EncodingCache& encodingCache()
{
    static EncodingCache cache;
    return cache;
}

// eccLevel reads just the first letter of these labels, so the letter in front must stay as it is;
// the percentage is only for the reader.
const QStringList qrLevelList{QStringLiteral("L (7%)"), QStringLiteral("M (15%)"), QStringLiteral("Q (25%)"),
                         QStringLiteral("H (30%)")};
// drawModules compares against "Square" and "Dots" word for word, and any other value takes the
// rounded branch.
const QStringList qrStyleList{QStringLiteral("Square"), QStringLiteral("Rounded"), QStringLiteral("Dots")};

bool textNotEmpty(const Params& params, const char* key) { return !paramText(params, key, std::string()).empty(); }

// Halves away from zero, as std::lround does.
int roundedInt(double value) { return int(std::lround(value)); }

// Tells whether a module lies in one of the three 7 by 7 corner squares; the bottom right corner
// has none. With n = 21 these are columns 0 to 6 and 14 to 20 in rows 0 to 6, and columns 0 to 6
// in rows 14 to 20.
bool inFinder(int column, int row, int n)
{
    return (column < 7 && row < 7) || (column >= n - 7 && row < 7) || (column < 7 && row >= n - 7);
}

void drawFailure(QPainter& painter, int width, int height, const std::string& message)
{
    const QRectF band(0.2 * width, 0.42 * height, 0.6 * width, 0.16 * height);
    painter.fillRect(band, QColor(QStringLiteral("#8B0000")));
    QFont font(QStringLiteral("Arial"));
    // The text scales with the picture width and stops shrinking at 8 pixels: a width of 1280
    // gives 28 * 1280 / 1920 = 18.67, cut to 18.
    font.setPixelSize(std::max(8, int(28.0 * width / 1920.0)));
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(band, Qt::AlignCenter | Qt::TextWordWrap, QString::fromStdString(message));
}

// Paints the dark modules only, so whatever lies behind shows through the light ones. Square
// modules, finder patterns included, are filled on whole pixels; the other two shapes are smoothed
// and get their finder patterns as separate figures at the end.
void drawModules(QPainter& painter, const QrSymbol& symbol, double x0, double y0, int cell, const std::string& shape,
                 const QColor& dark)
{
    const int n = symbol.size;
    if (shape == "Square") {
        painter.setRenderHint(QPainter::Antialiasing, false);
        for (int row = 0; row < n; ++row) {
            for (int column = 0; column < n;) {
                if (!symbol.dark(column, row)) {
                    ++column;
                    continue;
                }
                // Dark neighbours in a row become one rectangle, which saves fills. With a cell of
                // 10, dark modules in columns 3, 4 and 5 are one fill 30 wide, starting 30 pixels
                // right of x0.
                int run = 1;
                while (column + run < n && symbol.dark(column + run, row))
                    ++run;
                painter.fillRect(QRect(int(x0) + cell * column, int(y0) + cell * row, cell * run, cell), dark);
                column += run;
            }
        }
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(dark);
    const double c = cell;
    // Leaves out the finder patterns, so they are not broken up into dots or rounded modules
    // before the loop at the end draws them whole.
    const auto darkOutside = [&](int column, int row) { return symbol.dark(column, row) && !inFinder(column, row, n); };
    for (int row = 0; row < n; ++row) {
        for (int column = 0; column < n; ++column) {
            if (!darkOutside(column, row))
                continue;
            const QRectF box(x0 + c * column, y0 + c * row, c, c);
            if (shape == "Dots") {
                // The inset of 6% on each side leaves a dot 0.88 of a cell wide, so neighbouring
                // dots never touch.
                painter.drawEllipse(box.adjusted(0.06 * c, 0.06 * c, -0.06 * c, -0.06 * c));
                continue;
            }
            // A rounded module is joined to a dark neighbour on the right or below by a square
            // reaching from this centre to the next one. It covers the round corners between the
            // two, so only the free ends of a group stay round.
            painter.drawRoundedRect(box, 0.45 * c, 0.45 * c);
            if (column + 1 < n && darkOutside(column + 1, row))
                painter.drawRect(QRectF(box.center().x(), box.top(), c, c));
            if (row + 1 < n && darkOutside(column, row + 1))
                painter.drawRect(QRectF(box.left(), box.center().y(), c, c));
        }
    }
    // A finder pattern is a ring 7 cells wide with a hole of 5 and a centre of 3. The hole is cut
    // out of the path instead of being painted over, so a transparent background stays visible in
    // it.
    for (const auto& [column, row] : {std::pair{0, 0}, std::pair{n - 7, 0}, std::pair{0, n - 7}}) {
        const QRectF outer(x0 + c * column, y0 + c * row, 7 * c, 7 * c);
        QPainterPath ring;
        ring.addRoundedRect(outer, 2 * c, 2 * c);
        QPainterPath hole;
        hole.addRoundedRect(outer.adjusted(c, c, -c, -c), 1.3 * c, 1.3 * c);
        painter.drawPath(ring.subtracted(hole));
        painter.drawRoundedRect(outer.adjusted(2 * c, 2 * c, -2 * c, -2 * c), 0.9 * c, 0.9 * c);
    }
}

}  // namespace

const QStringList& qrLevels() { return qrLevelList; }
const QStringList& qrModuleStyles() { return qrStyleList; }

// The schema is built once, on the first call. Its keys and defaults are repeated as strings and
// fallback values in drawQrCode, so a change to a key has to be made in both places.
const Schema& qrSchema()
{
    static const Schema schema = [] {
        const QString code = QStringLiteral("Code");
        const QString colours = QStringLiteral("Colours");
        const QString position = QStringLiteral("Position");
        const QString extras = QStringLiteral("Caption and logo");
        const auto captionShown = [](const Params& params) { return textNotEmpty(params, "caption"); };
        Schema made;
        made.emplace_back(FieldKind::MultiLine, "text", QStringLiteral("Text / URL"),
                          JsonValue(Json("https://kavren.example/")), code);
        // back() is the field appended just before, so this line and each visibleIf below must
        // directly follow their own field.
        made.back().placeholder = QStringLiteral("Text, URL, WIFI:S:name;T:WPA;P:password;; ...");
        made.push_back(field("ecc", QStringLiteral("Error correction"), qrLevelList, QStringLiteral("M (15%)"), code));
        made.push_back(field("shape", QStringLiteral("Modules"), qrStyleList, QStringLiteral("Square"), code));
        made.push_back(field("quiet", QStringLiteral("Quiet zone"), 4, 0, 16, 1, 0, QStringLiteral(" modules"), code));
        made.push_back(field("dark", QStringLiteral("Module colour"), QStringLiteral("#000000"), colours));
        made.push_back(field("light", QStringLiteral("Background"), QStringLiteral("#FFFFFF"), colours));
        made.push_back(field("transparent", QStringLiteral("Transparent background"), false, colours));
        made.push_back(field("radius", QStringLiteral("Corner radius"), 0, 0, 50, 1, 0, QStringLiteral(" %"), colours));
        made.push_back(field("size", QStringLiteral("Size"), 600, 60, 1080, 2, 0, position));
        made.push_back(field("anchor", QStringLiteral("Position"), positionList(), QStringLiteral("Center"), position));
        made.push_back(field("offsetX", QStringLiteral("Offset X"), 0, -1920, 1920, 5, 0, QStringLiteral(" px"), position));
        made.push_back(field("offsetY", QStringLiteral("Offset Y"), 0, -1080, 1080, 5, 0, QStringLiteral(" px"), position));
        made.push_back(field("margin", QStringLiteral("Margin"), 60, 0, 500, 5, 0, QStringLiteral(" px"), position));
        made.push_back(field("caption", QStringLiteral("Caption"), QString(), extras, QStringList(),
                             QStringLiteral("e.g. Scan to vote")));
        made.emplace_back(FieldKind::Font, "font", QStringLiteral("Font"), JsonValue(Json("Arial")), extras);
        made.back().visibleIf = captionShown;
        made.push_back(field("captionSize", QStringLiteral("Caption size"), 48, 8, 200, 1, 0, QStringLiteral(" px"), extras));
        made.back().visibleIf = captionShown;
        made.push_back(field("captionColour", QStringLiteral("Caption colour"), QStringLiteral("#000000"), extras));
        made.back().visibleIf = captionShown;
        made.emplace_back(FieldKind::Image, "logo", QStringLiteral("Centre logo"), JsonValue(Json("")), extras);
        made.back().placeholder = QStringLiteral("image file (uses level H)");
        made.push_back(field("logoSize", QStringLiteral("Logo size"), 22, 8, 30, 1, 0, QStringLiteral(" %"), extras));
        made.back().visibleIf = [](const Params& params) { return textNotEmpty(params, "logo"); };
        return made;
    }();
    return schema;
}

// Turns a label such as "H (30%)" into the level number of QrOptions by its first letter. An empty
// or unknown label counts as M, level 1.
int eccLevel(const std::string& text)
{
    if (text.empty())
        return 1;
    switch (text.front()) {
    case 'L': return 0;
    case 'Q': return 2;
    case 'H': return 3;
    default: return 1;
    }
}

// The key holds just the text and the level, since all other options keep their defaults here. An
// option that is set differently in future has to become part of the key, or symbols made with
// other settings would be returned.
QrSymbol qrEncodeCached(const std::string& text, int level, std::string* error)
{
    EncodingCache& cache = encodingCache();
    // The lock is held during the encoding too, so two threads asking for the same new text encode
    // it once, while callers with other texts wait.
    std::lock_guard lock(cache.mutex);
    const auto key = std::make_pair(text, level);
    auto found = cache.entries.find(key);
    if (found == cache.entries.end()) {
        if (cache.entries.size() > kCacheLimit)
            cache.entries.clear();
        CachedSymbol made;
        QrOptions options;
        options.level = level;
        made.symbol = qrEncode(text, options, &made.error);
        found = cache.entries.emplace(key, std::move(made)).first;
    }
    // The message is written on a hit as well as on a miss, so a repeated failure still reports
    // its reason.
    if (error)
        *error = found->second.error;
    // Returned as a copy, made while the lock is held, because a later miss may clear the map and
    // destroy this entry.
    return found->second.symbol;
}

std::size_t qrCacheSize()
{
    EncodingCache& cache = encodingCache();
    std::lock_guard lock(cache.mutex);
    return cache.entries.size();
}

// Draws from back to front: plate, modules, logo, caption. An empty text draws nothing, and
// `error` is written only when the encoding fails.
void drawQrCode(QPainter& painter, int width, int height, const Params& values, std::string* error)
{
    const Params params = parseParams(qrSchema(), values);
    const std::string text = paramText(params, "text", std::string());
    if (text.empty())
        return;
    // Lengths in the settings are pixels of a picture 1920 wide. At a width of 1280 a size of 600
    // becomes 400; vertical offsets use the same factor.
    const double u = width / 1920.0;
    const QImage logo = loadCachedPicture(QString::fromStdString(paramText(params, "logo", std::string())));
    // A logo hides modules in the middle, so once its picture has loaded the highest level
    // replaces the chosen one. A null picture leaves the choice in force.
    const int level = logo.isNull() ? eccLevel(paramText(params, "ecc", "M (15%)")) : 3;
    std::string failure;
    const QrSymbol symbol = qrEncodeCached(text, level, &failure);
    if (symbol.size <= 0) {
        if (error)
            *error = failure;
        drawFailure(painter, width, height, failure);
        return;
    }

    const int n = symbol.size;
    const int q = std::clamp(roundedInt(paramNumber(params, "quiet", 4)), 0, 16);
    const int w = n + 2 * q;
    // Cells are whole pixels, so all modules are equally large. A symbol of 21 modules with a
    // quiet zone of 4 has w = 29; 600 / 29 = 20.7 gives cells of 20 and a side of 580, not 600.
    // The minimum of 1 can make the side larger than the size asked for.
    const int cell = std::max(1, int(std::floor(paramNumber(params, "size", 600) * u / w)));
    const int side = w * cell;
    const QColor dark = paramColour(params, "dark", Qt::black);
    const QColor light = paramColour(params, "light", Qt::white);
    const bool transparent = paramBool(params, "transparent", false);
    const QString caption = QString::fromStdString(paramText(params, "caption", std::string()));
    QFont font(QString::fromStdString(paramText(params, "font", "Arial")));
    font.setPixelSize(std::max(4, roundedInt(paramNumber(params, "captionSize", 48) * u)));
    font.setWeight(QFont::Bold);
    // The caption gets 1.25 line heights plus a gap of half the quiet zone, but at least one cell:
    // a quiet zone of 4 adds two cells.
    const double band = caption.isEmpty() ? 0 : 1.25 * QFontMetricsF(font).height() + cell * std::max(1, q / 2);

    // Symbol and caption are placed as one box, so the caption's height counts towards the
    // alignment.
    const QPointF at = anchorPoint(paramText(params, "anchor", "Center"), side, side + band, width, height,
                                   paramNumber(params, "margin", 60) * u, paramNumber(params, "offsetX", 0) * u,
                                   paramNumber(params, "offsetY", 0) * u);
    // Whole pixels here keep x0 and y0 whole as well, so the int casts in drawModules cut nothing
    // off.
    const int x = roundedInt(at.x());
    const int y = roundedInt(at.y());
    if (!transparent) {
        // The full setting of 50 rounds by an eighth of the side: 580 * 0.5 * 0.25 = 72.5 pixels.
        const double radius = std::clamp(paramNumber(params, "radius", 0), 0.0, 50.0) / 100.0 *
                              std::min<double>(side, side + band) * 0.25;
        painter.setRenderHint(QPainter::Antialiasing, radius > 0);
        painter.setPen(Qt::NoPen);
        painter.setBrush(light);
        painter.drawRoundedRect(QRectF(x, y, side, side + band), radius, radius);
    }
    const double x0 = x + q * cell;
    const double y0 = y + q * cell;
    drawModules(painter, symbol, x0, y0, cell, paramText(params, "shape", "Square"), dark);

    if (!logo.isNull()) {
        const double c = cell;
        // The percentage applies to the modules without the quiet zone: 22% of 21 * 20 = 420
        // pixels is 92.4.
        const double logoSide = n * c * std::clamp(paramNumber(params, "logoSize", 22), 8.0, 30.0) / 100.0;
        const QRectF plate(x0 + (n * c - logoSide) / 2, y0 + (n * c - logoSide) / 2, logoSide, logoSide);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        // With a transparent background the logo still gets a white plate, otherwise dark modules
        // would show around and through it.
        painter.setBrush(transparent ? QColor(Qt::white) : light);
        painter.drawRoundedRect(plate, 1.2 * c, 1.2 * c);
        const QRectF inner = plate.adjusted(0.6 * c, 0.6 * c, -0.6 * c, -0.6 * c);
        const QSizeF fitted = QSizeF(logo.size()).scaled(inner.size(), Qt::KeepAspectRatio);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        QRectF target(QPointF(), fitted);
        target.moveCenter(inner.center());
        painter.drawImage(target, logo);
    }
    if (!caption.isEmpty()) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        painter.setFont(font);
        painter.setPen(paramColour(params, "captionColour", Qt::black));
        // The text box moves up into the lower quiet zone by half its height, 40 pixels for 4
        // cells of 20. It reaches one picture width past the symbol on both sides, so a long
        // caption has room and stays centred under the symbol.
        const double lift = q > 0 ? q * cell / 2.0 : 0.0;
        painter.drawText(QRectF(x - width, y + side - lift, 2.0 * width + side, band), Qt::AlignCenter, caption);
    }
}

}  // namespace kvn::gen
