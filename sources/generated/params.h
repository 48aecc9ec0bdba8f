#pragma once
// The parameters of a generated input: one JSON object kept in the
// `params` of the input's source, described by a schema (an ordered list of
// kvn::gen::Field) that drives the settings form and the Add Input page.
// Readers forgive types (a text "12px" reads as 12); the kinds read on their
// render worker, from their own copy of the object, without locks.
#include "model/json.h"

#include <QColor>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class QPainter;
class QRect;

namespace kvn {
class Store;
struct InputState;
}  // namespace kvn

namespace kvn::gen {

// The parameter object as the kinds and visibility rules receive it.
using Params = Json;

// Editor kinds of a field.
enum class FieldKind : int {
    Choice = 0,
    Toggle = 1,
    Integer = 2,
    Number = 3,
    Slider = 4,
    Colour = 5,
    Text = 6,
    MultiLine = 7,
    Font = 8,
    Image = 9,
    Time = 10,
    Duration = 11,
    DateTime = 12,
};

struct Field {
    Field(FieldKind kind, std::string key, QString label, JsonValue defaultValue, QString group);

    std::string key;
    QString label;
    FieldKind kind;
    JsonValue defaultValue;  // used when the key is absent or null
    QStringList options;     // a Choice's fixed choices; a Text's suggestions
    double minimum = 0;
    double maximum = 100;
    double step = 1;
    int decimals = 0;
    QString suffix;  // " px", " s"
    QString group;   // title of the group box that shows the field
    std::function<bool(const Params&)> visibleIf;  // empty: always shown
    // A Choice's (label, stored value) pairs, asked whenever the list opens.
    std::function<std::vector<std::pair<QString, std::string>>()> dynamicOptions;
    QString placeholder;
};

using Schema = std::vector<Field>;

// The field builders.
Field field(std::string key, QString label, bool defaultValue, QString group);                      // Toggle
Field field(std::string key, QString label, QString defaultValue, QString group);                   // Colour
Field field(std::string key, QString label, QStringList options, QString defaultValue, QString group);  // Choice
Field field(std::string key, QString label, QString defaultValue, QString group, QStringList suggestions,
            QString placeholder);  // Text
// Integer when decimals is 0 (the default cut toward zero), else Number.
Field field(std::string key, QString label, double defaultValue, double minimum, double maximum, double step,
            int decimals, QString suffix, QString group);
// Slider: an integer when decimals is 0, else a floating number.
Field field(std::string key, QString label, double defaultValue, double minimum, double maximum, double step,
            int decimals, QString group);

using Choices = std::vector<std::pair<QString, std::string>>;
// `schema` with the field `key` offering what `choices` gives whenever its
// list opens: a form's copy of a kind's schema whose choices come from the
// show the form edits.
Schema withChoices(Schema schema, const std::string& key, std::function<Choices()> choices);

// Every field's key at its default, in schema order (a later field wins).
Json defaultParams(const Schema& schema);
// A copy of `value` when it is an object (else {}), with every absent or
// null key of the schema set to its default; other values stay as they are.
Params parseParams(const Schema& schema, const Json& value);
// The input's params when set and an object, else {}.
Json paramsOf(const InputState& input);
Json objectOrEmpty(const Json& value);

// Readers: a missing key, a null and an unlisted type give the default.
bool paramBool(const Params& params, const std::string& key, bool defaultValue);
// Numbers, booleans (1 or 0) and texts read as C strtod in the C locale does
// ("12px" is 12); a text without a number, or beyond a double, the default.
double paramNumber(const Params& params, const std::string& key, double defaultValue);
std::string paramText(const Params& params, const std::string& key, const std::string& defaultValue);
QColor paramColour(const Params& params, const std::string& key, const QColor& fallback);
// "#RRGGBB", "#AARRGGBB", "#RGB" and SVG names; anything else the fallback.
QColor parseColour(const std::string& text, const QColor& fallback);

// Seconds from "90", "1:30", "1:02:03", "1h 30m 5s", with a sign; throws
// kvn::ApiError "Missing time value" or "Invalid time value: <text>".
double parseTime(const std::string& text);

// One structural (or not) store patch setting each item of `patch` in the
// params of the input with `inputKey` (an object's members; an array's
// items under "0", "1", ...; another value under the empty key). Nothing
// changes for a key no input has. GUI thread.
void patchParams(Store& store, const std::string& inputKey, const Json& patch, bool structural);

// The production picture size of the display settings, 1920 x 1080 when it
// does not read or a side is out of 16..8192.
QSize defaultSize(const Store& store);

// "Top Left", "Top", "Top Right", "Left", "Center", "Right", "Bottom Left",
// "Bottom", "Bottom Right".
const QStringList& positionList();
// The top-left point of a box placed by anchor, margin and offsets.
QPointF anchorPoint(const std::string& anchor, double boxWidth, double boxHeight, double canvasWidth,
                    double canvasHeight, double margin, double offsetX, double offsetY);
// A transparency checkerboard in `rect` (light: white and #D0D0D0; dark:
// #3A3D42 and #2C2F33).
void paintChecker(QPainter& painter, const QRect& rect, int cell, bool dark);

}  // namespace kvn::gen
