/*
 * Draws a picture of a controller with numbered badges on the controls in use, and below it a
 * legend that explains each number. drawTemplate numbers the distinct control keys, picks a
 * drawing for the kind, computes the height, then draws the controller and last the legend. The
 * drawing functions look up the numbers by key texts such as "note:56" or "key:F13", which must
 * match what controlKey returns. Coordinates are logical pixels, and layoutHeight must agree with
 * the positions used in each drawing function, as the legend starts where it ends.
 */
#include "ui/controls/template_pictures.h"

#include "ui/controls/control_names.h"
#include "ui/controls/shortcut_targets.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace kvn {
namespace {

constexpr const char* kFont = "Arial";
// Used for both the image height and the placing of the lines, so the two stay in step.
constexpr int kLegendRow = 18;

// One key of the keyboard drawing; an entry without a name is a gap.
struct Key {
    // Width and height are in key units, scaled by keyboardUnit. The name is what a shortcut's key
    // text is compared with; the label is only printed.
    const char* label;
    const char* name;  // null: the label is the name
    double width = 1;
    double height = 1;
};
using KeyRow = std::vector<Key>;

// Built once, on first use. The widest rows add up to 22.5 units, the divisor in keyboardUnit: in
// the digit row, 15 for the main block, 0.25, 3, 0.25 and 4 for the number pad. A row whose end
// lies under a key of height 2 stops at 21.5. Names may repeat, as with the two Shift keys; each
// such key then shows the same number.
const std::vector<KeyRow>& keyboardRows()
{
    static const std::vector<KeyRow> rows = [] {
        // The name is empty, not null: a null name would fall back to the label, while an empty
        // one makes drawKeyboard skip the key and only move on.
        auto gap = [](double w) { return Key{"", "", w}; };
        auto named = [](std::initializer_list<const char*> labels) {
            KeyRow out;
            for (const char* label : labels)
                out.push_back({label, nullptr});
            return out;
        };
        auto join = [](std::initializer_list<KeyRow> parts) {
            KeyRow out;
            for (const KeyRow& part : parts)
                out.insert(out.end(), part.begin(), part.end());
            return out;
        };
        return std::vector<KeyRow>{
            join({{{"Esc", "Escape"}, gap(1)}, named({"F1", "F2", "F3", "F4"}), {gap(0.5)},
                  named({"F5", "F6", "F7", "F8"}), {gap(0.5)}, named({"F9", "F10", "F11", "F12"}),
                  {gap(0.25), {"PrtSc", "PrintScreen"}, {"ScrLk", "Scroll"}, {"Pause", nullptr}}}),
            {{"`", "OemTilde"}, {"1", "D1"}, {"2", "D2"}, {"3", "D3"}, {"4", "D4"}, {"5", "D5"}, {"6", "D6"},
             {"7", "D7"}, {"8", "D8"}, {"9", "D9"}, {"0", "D0"}, {"-", "OemMinus"}, {"=", "OemPlus"},
             {"Back", nullptr, 2}, gap(0.25), {"Ins", "Insert"}, {"Home", nullptr}, {"PgUp", "PageUp"}, gap(0.25),
             {"Num", "NumLock"}, {"/", "Divide"}, {"*", "Multiply"}, {"-", "Subtract"}},
            join({{{"Tab", nullptr, 1.5}}, named({"Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P"}),
                  {{"[", "OemOpenBrackets"}, {"]", "OemCloseBrackets"}, {"\\", "OemPipe", 1.5}, gap(0.25),
                   {"Del", "Delete"}, {"End", nullptr}, {"PgDn", "PageDown"}, gap(0.25), {"7", "NumPad7"},
                   {"8", "NumPad8"}, {"9", "NumPad9"}, {"+", "Add", 1, 2}}}),
            join({{{"Caps", "CapsLock", 1.75}}, named({"A", "S", "D", "F", "G", "H", "J", "K", "L"}),
                  {{";", "OemSemicolon"}, {"'", "OemQuotes"}, {"Enter", nullptr, 2.25}, gap(3.5), {"4", "NumPad4"},
                   {"5", "NumPad5"}, {"6", "NumPad6"}}}),
            join({{{"Shift", "ShiftKey", 2.25}}, named({"Z", "X", "C", "V", "B", "N", "M"}),
                  {{",", "Oemcomma"}, {".", "OemPeriod"}, {"/", "OemQuestion"}, {"Shift", "ShiftKey", 2.75},
                   gap(1.25), {"\u2191", "Up"}, gap(1.25), {"1", "NumPad1"}, {"2", "NumPad2"}, {"3", "NumPad3"},
                   {"Ent", "Enter", 1, 2}}}),
            {{"Ctrl", "ControlKey", 1.25}, {"Win", "LWin", 1.25}, {"Alt", "Menu", 1.25}, {"", "Space", 6.25},
             {"Alt", "Menu", 1.25}, {"Win", "RWin", 1.25}, {"Menu", "Apps", 1.25}, {"Ctrl", "ControlKey", 1.25},
             gap(0.25), {"\u2190", "Left"}, {"\u2193", "Down"}, {"\u2192", "Right"}, gap(0.25),
             {"0", "NumPad0", 2}, {".", "Decimal"}},
        };
    }();
    return rows;
}

enum class Drawing { Keyboard, GameController, ApcMini, StreamDeck, ControllerGrid, NoteGrid };

struct KindRow {
    const char* kind;
    Drawing drawing;
};
// Several kinds can share a drawing. A kind that is not listed here falls to the note grid in
// drawingOf, so a new one needs a row only if it is drawn otherwise.
constexpr KindRow kKinds[] = {
    {"Keyboard", Drawing::Keyboard},
    {"ShuttlePro v2", Drawing::Keyboard},
    {"Joystick / XBOX Controller", Drawing::GameController},
    {"AKAI APC Mini", Drawing::ApcMini},
    {"Stream Deck 15", Drawing::StreamDeck},
    {"MIDI ControlChange", Drawing::ControllerGrid},
    {"LaunchControlXL", Drawing::ControllerGrid},
};

// The comparison is exact, upper and lower case included.
Drawing drawingOf(const QString& kind)
{
    for (const KindRow& row : kKinds)
        if (kind == QLatin1String(row.kind))
            return row.drawing;
    return Drawing::NoteGrid;  // every other kind
}

QFont font(int pixels, bool bold = false)
{
    QFont f(QString::fromLatin1(kFont));
    // Pixels rather than points keep the text in proportion to the fixed boxes, whatever the
    // screen's DPI.
    f.setPixelSize(pixels);
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    return f;
}

void drawBadge(QPainter& p, double x, double y, int number)
{
    // From 10 on the badge grows from 13 to 17 wide to hold the second digit.
    const QRectF badge(x, y, number >= 10 ? 17 : 13, 13);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor("#0B7A0B"));
    p.drawRect(badge);
    p.setPen(Qt::white);
    p.setFont(font(9, true));
    p.drawText(badge, Qt::AlignCenter, QString::number(number));
}

// What every drawing reads: the numbers of the control keys in use.
struct Numbers {
    QHash<QString, int> byKey;  // control key -> number, from 1 in order of first use

    // An empty result means that no shortcut uses the control, and drawControl then leaves out the
    // badge.
    std::optional<int> of(const QString& key) const
    {
        const auto it = byKey.constFind(key);
        return it == byKey.constEnd() ? std::nullopt : std::optional(*it);
    }
};

struct Grid {
    int columns;
    int rows;
};

// Sizes the two grids by the highest MIDI number in use; the other drawings ignore the result.
Grid gridOf(Drawing drawing, const std::vector<Shortcut>& shortcuts)
{
    int highest = -1;
    for (const Shortcut& s : shortcuts)
        if (s.midi)
            highest = std::max(highest, s.midi->note);
    // Notes up to 23 fit the small grid of 6 by 4, whose cells are numbered 0 to 23. Without any
    // MIDI shortcut `highest` is -1, which lands here too.
    if (drawing == Drawing::NoteGrid && highest < 24)
        return {6, 4};
    // Rounds up to full rows of 16, at least two: highest 24 gives 40 / 16 = 2 rows, highest 40
    // gives 56 / 16 = 3 rows, numbered 0 to 47.
    return {16, std::max(2, (highest + 1 + 15) / 16)};
}

// Leaves 10 pixels on either side: a width of 560 gives 540 / 22.5 = 24 pixels per unit.
double keyboardUnit(int width) { return (width - 20) / 22.5; }

int layoutHeight(Drawing drawing, int width, const Grid& grid)
{
    switch (drawing) {
    case Drawing::Keyboard:
        // Six rows of keys and the half unit below the function keys make 6.5 units; at 24 pixels
        // that is 156, plus 20 for the margins.
        return int(std::lround(6.5 * keyboardUnit(width))) + 20;
    case Drawing::GameController:
        return 210;
    case Drawing::ApcMini:
        return 470;  // the body ends at 460
    case Drawing::StreamDeck:
        return 276;  // the body ends at 266
    case Drawing::ControllerGrid:
    case Drawing::NoteGrid:
        break;
    }
    // Matches the 46-pixel row step in drawGrid: 4 rows give 214.
    return grid.rows * 46 + 30;
}

void drawKeyboard(QPainter& p, int width, const Numbers& numbers)
{
    // A key shows the smallest number of the combinations ending in it.
    QHash<QString, int> byKeyName;
    for (auto it = numbers.byKey.constBegin(); it != numbers.byKey.constEnd(); ++it) {
        const QString& key = it.key();
        // Keeps only the last part of a combination: "key:Ctrl+F1" becomes "F1". Keys of other
        // controls keep their prefix and so match no key name.
        const QString name = key.startsWith(QLatin1String("key:")) ? key.mid(4).split(QLatin1Char('+')).last() : key;
        const auto known = byKeyName.constFind(name);
        // A QHash has no fixed order, so the smaller number must be chosen by comparing: with
        // "key:A" as 3 and "key:Ctrl+A" as 1, the A key shows 1 on every run.
        if (known == byKeyName.constEnd() || *known > it.value())
            byKeyName[name] = it.value();
    }
    const double u = keyboardUnit(width);
    const std::vector<KeyRow>& rows = keyboardRows();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // The rows after the first are moved down by half a unit: with 24 pixels per unit, row 0
        // is at 10 and row 1 at 46.
        const double top = r == 0 ? 10 : 10 + (double(r) + 0.5) * u;
        double x = 10;
        for (const Key& key : rows[r]) {
            const QString name = QString::fromUtf8(key.name ? key.name : key.label);
            if (!name.isEmpty()) {
                const auto number = byKeyName.constFind(name);
                drawControl(p, QRectF(x, top, key.width * u, key.height * u), QString::fromUtf8(key.label),
                            number == byKeyName.constEnd() ? std::nullopt : std::optional(*number), {}, QString());
            }
            // Gaps advance x as well, which is why this stands outside the test for a name.
            x += key.width * u;
        }
    }
}

void drawStreamDeck(QPainter& p, int width, const Numbers& numbers, const std::vector<Shortcut>& shortcuts)
{
    // Centres five keys of 64 with four gaps of 12, 368 in all; the body reaches 20 further on
    // each side.
    const double x0 = (width - 368) / 2.0;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor("#111"));
    p.drawRoundedRect(QRectF(x0 - 20, 10, 408, 256), 12, 12);
    for (int i = 0; i < 15; ++i) {
        // The first twelve keys stand for F13 to F24, the last three for Shift+F13 to Shift+F15: i
        // = 12 gives "Shift+F13".
        const QString name = i < 12 ? QStringLiteral("F%1").arg(13 + i) : QStringLiteral("Shift+F%1").arg(i + 1);
        const QString key = QStringLiteral("key:") + name;
        QString text;
        // When several shortcuts share the key, the first in list order gives the text, its title
        // before its function; the legend still lists them all.
        for (const Shortcut& s : shortcuts)
            if (controlKey(s) == key) {
                text = QString::fromStdString(s.title.empty() ? s.fn : s.title);
                break;
            }
        drawControl(p, QRectF(x0 + 76 * (i % 5), 30 + 76 * (i / 5), 64, 64), name, numbers.of(key), {.dark = true},
                    text);
    }
}

void drawGameController(QPainter& p, int width, const Numbers& numbers)
{
    p.setPen(QColor("#BDBDBD"));
    p.setBrush(QColor("#EDEDED"));
    p.drawRoundedRect(QRectF(20, 10, width - 40, 190), 40, 40);
    p.setPen(QColor("#444"));
    p.setFont(font(11, true));
    p.drawText(QPointF(60, 30), QStringLiteral("Pad"));
    p.drawText(QPointF(260, 30), QStringLiteral("Buttons"));
    struct Direction {
        const char* name;
        const char* label;
    };
    constexpr Direction kPad[] = {{"UpLeft", "\u2196"}, {"Up", "\u2191"},     {"UpRight", "\u2197"},
                                  {"Left", "\u2190"},   {"Center", "\u25CF"}, {"Right", "\u2192"},
                                  {"DownLeft", "\u2199"}, {"Down", "\u2193"}, {"DownRight", "\u2198"}};
    // kPad is in reading order, so i % 3 is the column and i / 3 the row: i = 5 is "Right", at the
    // end of the middle row.
    for (int i = 0; i < 9; ++i)
        drawControl(p, QRectF(60 + 44 * (i % 3), 42 + 44 * (i / 3), 42, 42), QString::fromUtf8(kPad[i].label),
                    numbers.of(QStringLiteral("pad:") + QLatin1String(kPad[i].name)), {}, QString());
    constexpr const char* kDots[] = {"#43A047", "#E53935", "#1E88E5", "#FDD835"};
    // Two rows of eight, numbered from 0: button 9 is second in the lower row, at x = 312 and y =
    // 120.
    for (int i = 0; i < 16; ++i) {
        const double x = 260 + 52 * (i % 8);
        const double y = 50 + 70 * (i / 8);
        drawControl(p, QRectF(x, y, 46, 46), QString::number(i), numbers.of(QStringLiteral("btn:%1").arg(i)),
                    {.circular = true}, QString());
        // Drawn after the control, since its fill would cover the dot.
        if (i < 4) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(kDots[i]));
            p.drawEllipse(QPointF(x + 23, y + 40), 3, 3);
        }
    }
}

// Every position is fixed, so the picture's width is not needed; the body reaches from 16 to 398.
void drawApcMini(QPainter& p, const Numbers& numbers)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor("#2B2B2B"));
    p.drawRoundedRect(QRectF(16, 8, 382, 452), 8, 8);
    auto note = [&](const QRectF& box, int n, ControlLook look) {
        drawControl(p, box, QString::number(n), numbers.of(QStringLiteral("note:%1").arg(n)), look, QString());
    };
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            note(QRectF(30 + 38 * c, 14 + 38 * r, 34, 26), 56 - 8 * r + c, {});
    // One loop places both strips of round buttons: notes 64 to 71 below the pads from left to
    // right, and 82 to 89 beside them from top to bottom.
    for (int i = 0; i < 8; ++i) {
        note(QRectF(30 + 38 * i, 318, 34, 26), 64 + i, {.circular = true});
        note(QRectF(340, 14 + 38 * i, 26, 26), 82 + i, {.circular = true});
    }
    // Nine sliders for controllers 48 to 56. The track is drawn before the knob, which has to lie
    // over it.
    for (int j = 0; j < 9; ++j) {
        const double c = 38 + 38 * j;
        const int controller = 48 + j;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor("#111"));
        p.drawRect(QRectF(c + 8, 356, 4, 80));
        drawControl(p, QRectF(c - 2, 386, 24, 22), QString(), numbers.of(QStringLiteral("cc:%1").arg(controller)), {},
                    QString());
        p.setPen(QColor("#BBB"));
        p.setFont(font(9));
        p.drawText(QRectF(c - 10, 440, 40, 12), Qt::AlignCenter, QStringLiteral("CC%1").arg(controller));
    }
}

void drawGrid(QPainter& p, int width, const Numbers& numbers, const Grid& grid, bool controllers)
{
    const double cell = (width - 40.0) / grid.columns;
    for (int r = 0; r < grid.rows; ++r)
        for (int c = 0; c < grid.columns; ++c) {
            // Cells are numbered row by row from 0: with 16 columns, row 1 and column 2 give 18,
            // looked up as "cc:18" or "note:18".
            const int n = r * grid.columns + c;
            const QString label = (controllers ? QStringLiteral("CC %1") : QStringLiteral("Note %1")).arg(n);
            const QString key = (controllers ? QStringLiteral("cc:%1") : QStringLiteral("note:%1")).arg(n);
            drawControl(p, QRectF(20 + c * cell, 14 + 46 * r, cell, 42), label, numbers.of(key),
                        {.circular = controllers}, QString());
        }
}

// `numberOf` runs parallel to `shortcuts`: one number per shortcut, at the same index.
void drawLegend(QPainter& p, int width, int height, int top, const std::vector<Shortcut>& shortcuts,
                const std::vector<int>& numberOf, const std::vector<InputState>& inputs)
{
    p.setPen(QColor("#DDD"));
    p.drawLine(QPointF(10, top + 8), QPointF(width - 10, top + 8));
    // Leaves before the layout below, where `rows` would be 0.
    if (shortcuts.empty()) {
        p.setPen(QColor("#888"));
        p.setFont(font(11));
        p.drawText(QPointF(14, top + 26), QStringLiteral("No shortcuts"));
        return;
    }
    std::vector<std::size_t> order(shortcuts.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Indices are sorted, not the shortcuts, so both vectors can still be read by the same index.
    // Shortcuts on the same control keep their list order because the sort is stable.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return numberOf[a] < numberOf[b]; });
    // Rounded up and filled column by column: 7 shortcuts give 3 rows and columns of 3, 3 and 1,
    // so k = 4 is the middle line of the second column.
    const std::size_t rows = (shortcuts.size() + 2) / 3;
    const double column = (width - 20) / 3.0;
    const QFont text = font(11);
    const QFontMetrics metrics(text);
    for (std::size_t k = 0; k < order.size(); ++k) {
        const double x = 10 + column * double(k / rows);
        const double y = top + 14 + kLegendRow * double(k % rows);
        // Skips the line rather than ending the loop, because the next column starts at the top
        // again and its first lines may still fit.
        if (y + 16 > height)
            continue;  // beyond the tallest picture
        const Shortcut& s = shortcuts[order[k]];
        drawBadge(p, x, y, numberOf[order[k]]);
        const QString line = controlText(s) + QStringLiteral("  ") + shortcutSummary(s, inputs);
        p.setPen(QColor("#222"));
        p.setFont(text);
        // The elided width equals the width of the box, so a long line ends in an ellipsis before
        // it reaches the next column.
        p.drawText(QRectF(x + 20, y - 1, column - 26, 16), Qt::AlignLeft | Qt::AlignVCenter,
                   metrics.elidedText(line, Qt::ElideRight, int(column) - 26));
    }
}

}  // namespace

// Paints the body first, then label and text, and the badge last so that it stays on top. Pen,
// brush and font are left changed, so callers set their own before drawing further.
void drawControl(QPainter& p, const QRectF& box, const QString& label, std::optional<int> number, ControlLook look,
                 const QString& text)
{
    const double x = box.x(), y = box.y(), w = box.width(), h = box.height();
    if (look.dark) {
        // Only the dark look tints a control in use; a light one is marked by its badge alone.
        p.setBrush(QColor(number ? "#1D3A1D" : "#202326"));
        p.setPen(Qt::black);
    } else {
        QLinearGradient fill(0, y, 0, y + h);
        fill.setColorAt(0, QColor("#FBFBFB"));
        fill.setColorAt(1, QColor("#D6D6D6"));
        p.setBrush(fill);
        p.setPen(QColor("#A3A3A3"));
    }
    if (look.circular) {
        // The smaller side decides, so a wide cell still gets a circle: a box of 46 by 46 has
        // radius 22.
        const double radius = std::min(w, h) / 2 - 1;
        p.drawEllipse(box.center(), radius, radius);
    } else {
        p.drawRoundedRect(QRectF(x + 1, y + 1, w - 2, h - 2), 3, 3);
    }
    if (!label.isEmpty()) {
        p.setPen(QColor(look.dark ? "#9AA0A6" : "#444"));
        p.setFont(font(10));
        // In a low box a centred label would run into the badge at the top left, so it moves to
        // the lower edge; from a height of 40 it stays centred.
        const QRectF where = number && h < 40 ? QRectF(x + 4, y + h - 16, w - 4, 14) : box;
        p.drawText(where, Qt::AlignCenter, label);
    }
    if (!text.isEmpty()) {
        p.setPen(Qt::white);
        p.setFont(font(10, true));
        // White and below the centre, which suits the dark keys of drawStreamDeck; longer text is
        // cut after ten characters.
        p.drawText(QRectF(x, y + h / 2 + 4, w, 16), Qt::AlignCenter, text.left(10));
    }
    if (number)
        drawBadge(p, x + 3, y + 3, *number);
}

QImage drawTemplate(const std::vector<Shortcut>& shortcuts, const QString& kind, int width,
                    const std::vector<InputState>& inputs)
{
    Numbers numbers;
    std::vector<int> numberOf;
    numberOf.reserve(shortcuts.size());
    for (const Shortcut& s : shortcuts) {
        const QString key = controlKey(s);
        const auto it = numbers.byKey.constFind(key);
        // A new key gets the next free number, a known one keeps its own: for the controls A, B, A
        // `numberOf` becomes 1, 2, 1, and the legend has two lines with badge 1.
        const int number = it == numbers.byKey.constEnd() ? int(numbers.byKey.size()) + 1 : *it;
        numbers.byKey.insert(key, number);
        numberOf.push_back(number);
    }
    const Drawing drawing = drawingOf(kind);
    const Grid grid = gridOf(drawing, shortcuts);
    const int top = layoutHeight(drawing, width, grid);
    // The same rounding as in drawLegend, but in 64 bits, so that a huge list cannot overflow the
    // product before the limit below applies.
    const auto rows = (static_cast<long long>(shortcuts.size()) + 2) / 3;
    // A keyboard at width 560 with 7 shortcuts needs 176 + 18 * 3 + 30 = 260. Above the limit the
    // picture is cut, and drawLegend leaves out the lines that no longer fit.
    const int height = int(std::min<long long>(top + kLegendRow * rows + 30, kMaxTemplatePictureHeight));

    QImage image(2 * width, 2 * height, QImage::Format_ARGB32_Premultiplied);
    // Twice the pixels with a ratio of 2 let the code draw in logical units and still look sharp
    // on dense screens. The ratio must be set before the painter starts, as it takes its scale
    // from the image.
    image.setDevicePixelRatio(2);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    switch (drawing) {
    case Drawing::Keyboard:
        drawKeyboard(p, width, numbers);
        break;
    case Drawing::StreamDeck:
        drawStreamDeck(p, width, numbers, shortcuts);
        break;
    case Drawing::GameController:
        drawGameController(p, width, numbers);
        break;
    case Drawing::ApcMini:
        drawApcMini(p, numbers);
        break;
    case Drawing::ControllerGrid:
    case Drawing::NoteGrid:
        drawGrid(p, width, numbers, grid, drawing == Drawing::ControllerGrid);
        break;
    }
    drawLegend(p, width, height, top, shortcuts, numberOf, inputs);
    return image;
}

}  // namespace kvn
