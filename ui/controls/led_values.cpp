/*
 * Turns the name of a controller LED kind into a list of values with names and screen colours, and
 * lets the user pick one. ledValues is the source for the rest: it chooses a fixed table, the
 * 128-entry palette or a green ramp, and both ledValueText and the picker read its result. The
 * picker takes its shape from ledPickerLayout, draws a button per value and holds the choice until
 * selectLedValue, which runs it modally, reads it back.
 */
#include "ui/controls/led_values.h"

#include "ui/windows/window.h"

#include <QGridLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace kvn {
namespace {

// The ramp and the palette both run from 0 to 127. ramp also divides by a literal 127, so the two
// must change together.
constexpr int kSteps = 128;
constexpr int kCompactMax = 16;

// Plain pointers let the tables be constexpr; fixed turns the rows into LedValues.
struct FixedValue {
    int value;
    const char* name;
    const char* colour;
};

// A blinking state appears as a darker shade of its steady colour, since the picker's button does
// not blink: Green is #2DBE2D, Green Blink #1C7A1C.
constexpr FixedValue kApcMiniSquare[] = {{0, "Off", "#333"},         {1, "Green", "#2DBE2D"},
                                         {2, "Green Blink", "#1C7A1C"}, {3, "Red", "#E53935"},
                                         {4, "Red Blink", "#962420"},  {5, "Yellow", "#FDD835"},
                                         {6, "Yellow Blink", "#A08A20"}};
constexpr FixedValue kApcMiniCircle[] = {{0, "Off", "#333"}, {1, "On", "#E53935"}, {2, "Blink", "#962420"}};
constexpr FixedValue kCmdButton[] = {{0, "Off", "#333"}, {1, "On", "#1E88E5"}, {2, "Blink", "#145A96"}};
// Novation's values in the device's own order, not ascending.
constexpr FixedValue kNovationButton[] = {{12, "Off", "#333"},       {13, "Red Low", "#8E1E1E"},
                                          {15, "Red", "#E53935"},    {29, "Amber Low", "#8E6A1E"},
                                          {63, "Amber", "#FFB300"},  {62, "Yellow", "#FDD835"},
                                          {28, "Green Low", "#1E6A1E"}, {60, "Green", "#2DBE2D"}};

struct PaletteHue {
    const char* name;
    int angle;
};
// Fifteen hues of four shades fill 4 to 63 exactly (4 + 15 * 4 = 64), so one more would run into
// the values from 64 on. Names may repeat, as Green does, because the value identifies an entry.
constexpr PaletteHue kPaletteHues[] = {{"Red", 0},    {"Orange", 25},  {"Yellow", 55},  {"Lime", 80},
                                       {"Green", 110}, {"Green", 130}, {"Mint", 150},   {"Cyan", 175},
                                       {"Sky", 195},   {"Azure", 210}, {"Blue", 235},   {"Purple", 265},
                                       {"Magenta", 300}, {"Pink", 330}, {"Amber", 20}};
struct PaletteShade {
    const char* prefix;
    double lightness;
};
// The order sets the value: for Red, Light is 4, plain 5, Dark 6 and Darker 7.
constexpr PaletteShade kPaletteShades[] = {{"Light ", 0.75}, {"", 0.50}, {"Dark ", 0.30}, {"Darker ", 0.16}};
constexpr double kPaletteCycle[] = {0.50, 0.40, 0.62, 0.30};

// Qt takes the hue as a fraction of the circle, so 120 degrees goes in as 0.333.
QColor hsl(double degrees, double saturation, double lightness)
{
    return QColor::fromHslF(float(degrees / 360.0), float(saturation), float(lightness));
}

// Taking the array by reference keeps its length, so a table can grow without a count to update.
template <std::size_t N>
std::vector<LedValue> fixed(const FixedValue (&rows)[N])
{
    std::vector<LedValue> out;
    for (const FixedValue& row : rows)
        out.push_back({row.value, QString::fromLatin1(row.name), QColor(QString::fromLatin1(row.colour))});
    return out;
}

// Lightness climbs linearly from about 12.3% at 1 to 50% at 127, so 64 lands near 31%. Only the
// two ends have names; the steps between are shown by number.
std::vector<LedValue> ramp()
{
    std::vector<LedValue> out;
    out.push_back({0, QStringLiteral("Off"), QColor(0x33, 0x33, 0x33)});
    for (int v = 1; v < kSteps; ++v)
        out.push_back({v, v == kSteps - 1 ? QStringLiteral("On") : QString(),
                       hsl(120.0, 0.6, (double(v) / 127.0 * 38.0 + 12.0) / 100.0)});
    return out;
}

// Every value from 0 to 127 appears once and in order: black to white, then hue by shade, then a
// computed run without names.
std::vector<LedValue> palette()
{
    std::vector<LedValue> out{{0, "Black", QColor(0x00, 0x00, 0x00)},
                              {1, "Dark Grey", QColor(0x1C, 0x1C, 0x1C)},
                              {2, "Grey", QColor(0x7C, 0x7C, 0x7C)},
                              {3, "White", QColor(0xFC, 0xFC, 0xFC)}};
    int h = 0;
    // Orange has h = 1 and Dark has s = 2, so Dark Orange gets 4 + 4 * 1 + 2 = 10.
    for (const PaletteHue& hue : kPaletteHues) {
        int s = 0;
        for (const PaletteShade& shade : kPaletteShades)
            out.push_back({4 + 4 * h + s++, QString::fromLatin1(shade.prefix) + QString::fromLatin1(hue.name),
                           hsl(hue.angle, 1.0, shade.lightness)});
        ++h;
    }
    // 37 shares no factor with 360, so the 64 hues all differ. Value 74 is step 10: 370 % 360
    // gives 10 degrees, and 10 % 4 picks lightness 0.62.
    for (int v = 64; v < kSteps; ++v)
        out.push_back({v, QString(), hsl(double(((v - 64) * 37) % 360), 0.85, kPaletteCycle[(v - 64) % 4])});
    return out;
}

// Asked by ledValues for the colours and by ledPickerLayout for the narrow form, so both treat the
// same kinds as palettes.
bool isPaletteKind(const std::string& kind)
{
    return kind == "AKAI APC40 MKII LED" || kind == "Novation Launchpad MK2 LED";
}

// "3 Red", "Off" for a 0 named Off, the bare number for an unnamed value.
QString entryText(const LedValue& entry)
{
    if (entry.name.isEmpty())
        return QString::number(entry.value);
    // Off drops its number only at 0: Novation's Off is 12 and reads "12 Off".
    if (entry.name == QLatin1String("Off") && entry.value == 0)
        return entry.name;
    return QStringLiteral("%1 %2").arg(entry.value).arg(entry.name);
}

QString hex(const QColor& colour) { return colour.name(QColor::HexRgb).toLower(); }

// The picker: one button per value; a click selects without closing.
class LedValuePicker : public Window {
public:
    // A value the kind does not list highlights no button, yet stays in selected_ and is what OK
    // returns unless a button is clicked.
    LedValuePicker(QWidget* parent, const std::string& kind, int value)
        : Window(QStringLiteral("Select Value"), 0, 0, parent, false), values_(ledValues(kind)), selected_(value)
    {
        const LedPickerLayout layout = ledPickerLayout(kind, int(values_.size()));
        buttonHeight_ = layout.compact ? 34 : 28;
        resize(layout.width, layout.height > 0 ? layout.height : sizeHint().height());
        setMinimumWidth(std::min(layout.width, 320));
        auto* content = new QWidget;
        content->setStyleSheet(QStringLiteral("background:#000;"));
        auto* grid = new QGridLayout(content);
        grid->setSpacing(4);
        grid->setContentsMargins(8, 8, 8, 8);
        for (std::size_t i = 0; i < values_.size(); ++i) {
            const LedValue& entry = values_[i];
            const QString number = QString::number(entry.value);
            const QString text = layout.compact ? entryText(entry) : (entry.name.isEmpty() ? number : entry.name);
            auto* button = new QPushButton(text);
            button->setObjectName(QStringLiteral("value%1").arg(entry.value));
            button->setToolTip(QStringLiteral("%1 %2").arg(number, entry.name));
            // The value is copied into the lambda because entry ends with the loop pass, long
            // before a click.
            connect(button, &QPushButton::clicked, this, [this, v = entry.value] {
                selected_ = v;
                restyle();
            });
            // Filled row by row: with 3 columns, index 7 goes to row 2, column 1. The layout gives
            // at least one column, so the division holds.
            grid->addWidget(button, int(i) / layout.columns, int(i) % layout.columns);
            buttons_.push_back(button);
        }
        if (layout.scrolls) {
            auto* area = new QScrollArea;
            area->setWidgetResizable(true);
            area->setWidget(content);
            bodyLayout->addWidget(area, 1);
        } else {
            bodyLayout->addWidget(content);
        }
        restyle();  // once the buttons are in the window, whose sheet they take
        connect(addButton(QStringLiteral("OK"), true, false), &QPushButton::clicked, this, &QDialog::accept);
        connect(addButton(QStringLiteral("Cancel"), false, false), &QPushButton::clicked, this, &QDialog::reject);
        // The natural height is known only now that the grid and the footer buttons are in place;
        // the first resize came before them.
        if (layout.height <= 0)
            resize(layout.width, sizeHint().height());
    }

    int selected() const { return selected_; }

private:
    // Restyles every button, not just the clicked one, because the earlier choice must lose its
    // blue border. buttons_ and values_ share their index.
    void restyle()
    {
        for (std::size_t i = 0; i < buttons_.size(); ++i) {
            const QColor& colour = values_[i].colour;
            // Yellow #FDD835 has lightness 0.6 and gets black text; Green #2DBE2D has 0.46 and
            // gets white.
            const QColor text = colour.lightnessF() > 0.55 ? QColor(Qt::black) : QColor(Qt::white);
            const QString border = values_[i].value == selected_ ? QStringLiteral("2px solid #0087FF")
                                                                 : QStringLiteral("1px solid #333");
            buttons_[i]->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:%3;font-size:10px;}")
                                           .arg(hex(colour), hex(text), border));
            // The sheet's minimum height comes with each new sheet: fix the height after it.
            buttons_[i]->ensurePolished();
            buttons_[i]->setFixedHeight(buttonHeight_);
        }
    }

    std::vector<LedValue> values_;
    std::vector<QPushButton*> buttons_;
    int selected_;
    int buttonHeight_ = 0;
};

}  // namespace

// ledValues compares these exact strings, so a spelling changed only here would silently give that
// kind the ramp.
const std::vector<std::string>& ledKinds()
{
    static const std::vector<std::string> kinds{"Off",
                                                "Button LED",
                                                "Fader",
                                                "AKAI APCmini Square LED",
                                                "AKAI APCmini Circle LED",
                                                "AKAI APC40 MKII LED",
                                                "Behringer CMD LED Button",
                                                "Behringer CMD Encoder Ring",
                                                "Behringer CMD Pitch Meter",
                                                "Novation LED Button",
                                                "Novation Launchpad MK2 LED",
                                                "Numark ORBIT",
                                                "StreamDeck",
                                                "X-Keys Button LED"};
    return kinds;
}

std::vector<LedValue> ledValues(const std::string& kind)
{
    if (kind == "Off")
        return {{0, QStringLiteral("Off"), QColor(Qt::white)}};
    if (kind == "AKAI APCmini Square LED")
        return fixed(kApcMiniSquare);
    if (kind == "AKAI APCmini Circle LED")
        return fixed(kApcMiniCircle);
    if (kind == "Behringer CMD LED Button")
        return fixed(kCmdButton);
    if (kind == "Novation LED Button")
        return fixed(kNovationButton);
    if (isPaletteKind(kind))
        return palette();
    return ramp();
}

// Novation's 15 reads "15 Red", while 14, which its table lacks, reads "14".
QString ledValueText(const std::string& kind, int value)
{
    const std::vector<LedValue> values = ledValues(kind);
    const auto entry = std::find_if(values.begin(), values.end(), [value](const LedValue& e) { return e.value == value; });
    return entry == values.end() ? QString::number(value) : entryText(*entry);
}

bool isFaderKind(const std::string& kind)
{
    return kind == "Fader" || kind == "Behringer CMD Encoder Ring" || kind == "Behringer CMD Pitch Meter";
}

// compact comes first because columns and width depend on it. Seven values give 3 columns at 360
// wide with natural height; the 128-step ramp gives 8 columns at 520, scrolling; a 128-entry
// palette stays at 3 columns and 360 but scrolls too. A count of 0 still yields one column.
LedPickerLayout ledPickerLayout(const std::string& kind, int count)
{
    LedPickerLayout layout;
    layout.compact = count <= kCompactMax || isPaletteKind(kind);
    layout.columns = count <= 3 ? std::max(count, 1) : layout.compact ? 3 : 8;
    layout.width = layout.compact ? 360 : 520;
    layout.height = count > kCompactMax ? 520 : 0;
    layout.scrolls = count > kCompactMax;
    return layout;
}

// The optional keeps Cancel apart from a chosen 0, which is a real value such as Off.
std::optional<int> selectLedValue(QWidget* parent, const std::string& kind, int value)
{
    LedValuePicker picker(parent, kind, value);
    if (picker.exec() != QDialog::Accepted)
        return std::nullopt;
    return picker.selected();
}

}  // namespace kvn
