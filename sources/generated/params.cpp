/*
 * Turns a schema of fields and a loosely typed JSON object into the values the generated inputs
 * work with. The builders fix each field's kind and default, and parseParams fills the gaps of a
 * stored object from those defaults without converting what is there. Conversion waits until a
 * reader such as paramNumber asks for one key, so a badly typed value stays stored as it was
 * written. Changes go back through patchParams, which merges them into the input's object within
 * one store patch. The remaining helpers work out the canvas size and place or paint things on it.
 */
#include "sources/generated/params.h"

#include "model/input_state.h"
#include "model/output_size.h"
#include "model/store.h"

#include <nlohmann/json.hpp>

#include <QPainter>
#include <QRect>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace kvn::gen {
namespace {

// Qt sets the process locale from the environment on Unix; numbers in
// parameters are always written with a decimal point.
locale_t cLocale()
{
    // Made once and kept for the whole process. With it "12.5" reads as 12.5 even where the
    // process locale expects a decimal comma.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return locale;
}

}  // namespace

Field::Field(FieldKind kind_, std::string key_, QString label_, JsonValue defaultValue_, QString group_)
    : key(std::move(key_)), label(std::move(label_)), kind(kind_), defaultValue(std::move(defaultValue_)),
      group(std::move(group_))
{
}

// A bare string literal as the default would pick this overload, because pointer to bool is a
// built-in conversion and outranks the one to QString. The text, colour and choice builders
// therefore need a real QString.
Field field(std::string key, QString label, bool defaultValue, QString group)
{
    return Field(FieldKind::Toggle, std::move(key), std::move(label), Json(defaultValue), std::move(group));
}

Field field(std::string key, QString label, QString defaultValue, QString group)
{
    return Field(FieldKind::Colour, std::move(key), std::move(label), Json(defaultValue.toStdString()),
                 std::move(group));
}

Field field(std::string key, QString label, QStringList options, QString defaultValue, QString group)
{
    Field made(FieldKind::Choice, std::move(key), std::move(label), Json(defaultValue.toStdString()),
               std::move(group));
    // The default is not checked against the options.
    made.options = std::move(options);
    return made;
}

Field field(std::string key, QString label, QString defaultValue, QString group, QStringList suggestions,
            QString placeholder)
{
    Field made(FieldKind::Text, std::move(key), std::move(label), Json(defaultValue.toStdString()),
               std::move(group));
    made.options = std::move(suggestions);
    made.placeholder = std::move(placeholder);
    return made;
}

Field field(std::string key, QString label, double defaultValue, double minimum, double maximum, double step,
            int decimals, QString suffix, QString group)
{
    const bool whole = decimals == 0;
    // A default beyond any integer stays a floating number rather than overflow.
    const double cut = std::trunc(defaultValue);
    // Casting NaN, an infinity or a value outside the 64-bit range to an integer is undefined, so
    // the limit sits a little below that range's end at about 9.22e18. With 0 decimals, 7.9
    // becomes 7 and -7.9 becomes -7, while 1e19 stays a floating number.
    const bool fits = std::isfinite(cut) && std::fabs(cut) < 9.0e18;
    Field made(whole ? FieldKind::Integer : FieldKind::Number, std::move(key), std::move(label),
               whole && fits ? Json(std::int64_t(cut)) : Json(defaultValue), std::move(group));
    made.minimum = minimum;
    made.maximum = maximum;
    made.step = step;
    made.decimals = decimals;
    made.suffix = std::move(suffix);
    return made;
}

Field field(std::string key, QString label, double defaultValue, double minimum, double maximum, double step,
            int decimals, QString group)
{
    // Going through the number builder gives the slider the same cut of its default; only the kind
    // differs afterwards.
    Field made = field(std::move(key), std::move(label), defaultValue, minimum, maximum, step, decimals, QString(),
                       std::move(group));
    made.kind = FieldKind::Slider;
    return made;
}

Schema withChoices(Schema schema, const std::string& key, std::function<Choices()> choices)
{
    // Works on the by-value copy, so the caller's schema keeps its own choices. A key no field has
    // changes nothing.
    for (Field& f : schema)
        if (f.key == key)
            f.dynamicOptions = choices;
    return schema;
}

Json defaultParams(const Schema& schema)
{
    Json object = Json::object();
    for (const Field& entry : schema)
        object[entry.key] = entry.defaultValue.get();
    return object;
}

Params parseParams(const Schema& schema, const Json& value)
{
    Params params = value.is_object() ? value : Json::object();
    for (const Field& entry : schema) {
        const auto it = params.find(entry.key);
        // Null counts as absent, so storing null for a key brings back its default. Keys outside
        // the schema survive, and parsing a parsed object again changes nothing.
        if (it == params.end() || it->is_null())
            params[entry.key] = entry.defaultValue.get();
    }
    return params;
}

Json objectOrEmpty(const Json& value) { return value.is_object() ? value : Json::object(); }

Json paramsOf(const InputState& input)
{
    if (!input.source.params || !input.source.params->isObject())
        return Json::object();
    return input.source.params->get();
}

bool paramBool(const Params& params, const std::string& key, bool defaultValue)
{
    if (!params.is_object())
        return defaultValue;
    const auto it = params.find(key);
    if (it == params.end())
        return defaultValue;
    if (it->is_boolean())
        return it->get<bool>();
    if (it->is_number())
        return it->get<double>() != 0.0;  // NaN counts as true
    // Any other text is false rather than the default: "yes" and "TRUE" both read as false.
    if (it->is_string()) {
        const std::string& text = it->get_ref<const std::string&>();
        return text == "true" || text == "True" || text == "1" || text == "On";
    }
    return defaultValue;
}

double paramNumber(const Params& params, const std::string& key, double defaultValue)
{
    if (!params.is_object())
        return defaultValue;
    const auto it = params.find(key);
    if (it == params.end())
        return defaultValue;
    if (it->is_number())
        return it->get<double>();
    if (it->is_boolean())
        return it->get<bool>() ? 1.0 : 0.0;
    if (!it->is_string())
        return defaultValue;
    const std::string& text = it->get_ref<const std::string&>();
    const char* start = text.c_str();
    char* end = nullptr;
    // strtod sets errno on a range error but never clears it, so an old ERANGE would otherwise be
    // taken for this number's.
    errno = 0;
    const double value = strtod_l(start, &end, cLocale());
    if (end == start)
        return defaultValue;
    // "1e999" overflows and gives the default. A number too small for a double also sets ERANGE,
    // but its tiny or zero result is kept, and the text "inf" passes as infinity because it sets
    // no error.
    if (errno == ERANGE && std::isinf(value))
        return defaultValue;
    return value;
}

// An empty text that is stored comes back empty, not as the default, so callers that can't use one
// must test for it.
std::string paramText(const Params& params, const std::string& key, const std::string& defaultValue)
{
    if (!params.is_object())
        return defaultValue;
    const auto it = params.find(key);
    if (it == params.end() || it->is_null())
        return defaultValue;
    if (it->is_string())
        return it->get<std::string>();
    // Other types come back as their JSON text: 5 as "5", true as "true".
    return it->dump();
}

QColor parseColour(const std::string& text, const QColor& fallback)
{
    if (text.empty())
        return fallback;
    const QColor colour = QColor::fromString(QString::fromStdString(text));
    return colour.isValid() ? colour : fallback;
}

QColor paramColour(const Params& params, const std::string& key, const QColor& fallback)
{
    // The empty default makes a missing key end in the fallback, just like a text that names no
    // colour.
    return parseColour(paramText(params, key, std::string()), fallback);
}

void patchParams(Store& store, const std::string& inputKey, const Json& patch, bool structural)
{
    store.patch(
        [&](ProductionState& state) {
            for (InputState& input : state.inputs) {
                if (input.key != inputKey)
                    continue;
                // Starts from a copy of the present object, so keys the patch doesn't mention keep
                // their values; params that are unset or no object start from {}.
                Json object = paramsOf(input);
                if (patch.is_object()) {
                    // A null in the patch is stored as null and doesn't remove the key;
                    // parseParams later reads it as the default.
                    for (auto it = patch.begin(); it != patch.end(); ++it)
                        object[it.key()] = it.value();
                } else if (patch.is_array()) {
                    for (std::size_t i = 0; i < patch.size(); ++i)
                        object[std::to_string(i)] = patch[i];
                } else {
                    object[""] = patch;
                }
                input.source.params = JsonValue(std::move(object));
                // Stops at the first input with the key.
                return;
            }
        },
        structural);
}

QSize defaultSize(const Store& store)
{
    const OutputSize size = outputSizeOrDefault(store.settings.display.outputSize);
    return {size.width, size.height};
}

// The order is a contract with anchorPoint, which reads an index as a cell of a 3 by 3 grid, row
// by row.
const QStringList& positionList()
{
    static const QStringList list{QStringLiteral("Top Left"),    QStringLiteral("Top"),
                                  QStringLiteral("Top Right"),   QStringLiteral("Left"),
                                  QStringLiteral("Center"),      QStringLiteral("Right"),
                                  QStringLiteral("Bottom Left"), QStringLiteral("Bottom"),
                                  QStringLiteral("Bottom Right")};
    return list;
}

QPointF anchorPoint(const std::string& anchor, double boxWidth, double boxHeight, double canvasWidth,
                    double canvasHeight, double margin, double offsetX, double offsetY)
{
    const int found = int(positionList().indexOf(QString::fromStdString(anchor)));
    // An unknown anchor falls back to "Top Left".
    const int i = found < 0 ? 0 : found;
    // One row each for near edge, middle and far edge, as x and y; the margin has no effect in the
    // middle.
    const double placed[3][2] = {{margin, margin},
                                 {(canvasWidth - boxWidth) * 0.5, (canvasHeight - boxHeight) * 0.5},
                                 {canvasWidth - margin - boxWidth, canvasHeight - margin - boxHeight}};
    // "Right" is index 5, so column 2 and row 1: a 400 x 100 box on 1920 x 1080 with margin 20
    // lands at x = 1920 - 20 - 400 = 1500 and y = (1080 - 100) / 2 = 490. Offsets come last and
    // are not clamped, so they can push the box off the canvas.
    return {placed[i % 3][0] + offsetX, placed[i / 3][1] + offsetY};
}

void paintChecker(QPainter& painter, const QRect& rect, int cell, bool dark)
{
    // A cell of 0 would never advance the loops below.
    if (cell < 1 || rect.isEmpty())
        return;
    painter.save();
    // Squares at the right and bottom edges may overhang the rectangle, and the clip cuts them
    // off. It replaces the painter's own clip until restore brings that back.
    painter.setClipRect(rect);
    painter.fillRect(rect, QColor(dark ? "#3A3D42" : "#FFFFFF"));
    const QColor square(dark ? "#2C2F33" : "#D0D0D0");
    int row = 0;
    for (int y = rect.top(); y < rect.top() + rect.height(); y += cell, ++row) {
        // Odd rows start one cell further in: with cell 10 from the left edge 0, row 0 has squares
        // at 0, 20, 40 and row 1 at 10, 30, 50.
        for (int x = rect.left() + (row % 2 ? cell : 0); x < rect.left() + rect.width(); x += 2 * cell)
            painter.fillRect(QRect(x, y, cell, cell), square);
    }
    painter.restore();
}

}  // namespace kvn::gen
