/*
 * Turns JSON into control definitions and stored values. parseControlDef repairs a declaration,
 * replacing what is missing or of the wrong type with defaults, while coerceValue refuses with an
 * ApiError whatever it cannot convert to the control's kind. Both branch on the type string, as
 * does controlToJson, so a new kind has to be handled in each of them. toNumber is the lenient
 * number reader underneath; nothing here keeps state between calls.
 */
#include "sources/custom/custom_controls.h"

#include "model/api_error.h"

#include <QColor>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

namespace kvn::custom {

namespace {

bool isKind(const std::string& type)
{
    return std::any_of(std::begin(kControlKinds), std::end(kControlKinds),
                       [&](const char* kind) { return type == kind; });
}

bool numeric(const std::string& type) { return type == "slider" || type == "knob" || type == "number"; }

std::string asciiLower(std::string text)
{
    // Only the bytes A to Z change, so UTF-8 sequences stay intact; accented letters therefore
    // match only in their own case.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\n\r\f\v");
    if (first == std::string::npos)
        return {};
    // Both positions are inclusive, hence the + 1: " on " has first 1 and last 2, which gives a
    // length of 2.
    return text.substr(first, text.find_last_not_of(" \t\n\r\f\v") - first + 1);
}

// stod without exceptions: leading blanks skipped, trailing text ignored.
bool readNumber(const std::string& text, double& out)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtod sets errno on a range error but never clears it, so a stale ERANGE would reject a
    // good number.
    errno = 0;
    const double value = std::strtod(begin, &end);
    // No digits read leaves end at begin. "12px" gives 12 and "abc" fails, but "nan" and "inf" are
    // read as numbers, so callers must test for them.
    if (end == begin || errno == ERANGE)
        return false;
    out = value;
    return true;
}

// The whole text is one decimal number (one half of an x,y pair).
bool completeNumber(const QString& text, double& out)
{
    // Stricter than readNumber: "5.", ".5" and "1e-3" pass, while "0.5px", "nan" and "inf" do not.
    static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (!decimal.match(text).hasMatch())
        return false;
    out = text.toDouble();
    return true;
}

double roundHalfAway(double x) { return std::round(x); }

const std::string kChoiceError = "Value must be one of the control's options (or its number, from 1)";

Json coerceChoice(const ControlDef& control, const Json& value)
{
    const auto& options = control.options;
    // Options count from 1, so 2 picks options[1]. The range is tested on the double before the
    // cast, which keeps negative, huge and NaN values away from the index; an empty list refuses
    // every number.
    auto pick = [&](double n) -> Json {
        if (n >= 1 && n <= double(options.size()))
            return options[std::size_t(n) - 1];
        throw ApiError(kChoiceError);
    };
    if (value.is_string()) {
        const std::string text = trimmed(value.get<std::string>());
        const std::string lower = asciiLower(text);
        // Names are tried before numbers, so an option called "10" is found by its text even in a
        // list of three. The declared spelling is returned, not the caller's.
        for (const std::string& option : options)
            if (asciiLower(option) == lower)
                return option;
        static const QRegularExpression integer(QStringLiteral("^[+-]?\\d+$"));
        const QString q = QString::fromStdString(text);
        if (integer.match(q).hasMatch())
            return pick(q.toDouble());
        throw ApiError(kChoiceError);
    }
    // 1.6 rounds to 2 and picks the second option. A JSON boolean is not a number here and ends in
    // the error below.
    if (value.is_number())
        return pick(roundHalfAway(value.get<double>()));
    throw ApiError(kChoiceError);
}

Json coerceXy(const Json& value)
{
    double x = 0, y = 0;
    bool ok = false;
    if (value.is_array() && value.size() == 2)
        ok = toNumber(value[0], x) && toNumber(value[1], y);
    else if (value.is_string()) {
        static const QRegularExpression separators(QStringLiteral("[,; ]+"));
        // Runs of separators count as one and empty parts are dropped, so "0.2, 0.8" and "0.2;0.8"
        // both give two halves.
        const QStringList halves =
            QString::fromStdString(value.get<std::string>()).split(separators, Qt::SkipEmptyParts);
        ok = halves.size() == 2 && completeNumber(halves[0], x) && completeNumber(halves[1], y);
    }
    // An array half may be the text "nan", which toNumber accepts. std::clamp would pass NaN
    // through unchanged, so it is refused first.
    if (!ok || std::isnan(x) || std::isnan(y))
        throw ApiError("Value must be x,y (0..1)");
    return Json::array({std::clamp(x, 0.0, 1.0), std::clamp(y, 0.0, 1.0)});
}

}  // namespace

std::string stringField(const Json& object, const char* key)
{
    if (!object.is_object())
        return {};
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Writes out only on success, so a caller's initial value survives a false result.
bool toNumber(const Json& value, double& out)
{
    if (value.is_boolean()) {
        out = value.get<bool>() ? 1.0 : 0.0;
        return true;
    }
    if (value.is_number()) {
        out = value.get<double>();
        return true;
    }
    if (value.is_string())
        return readNumber(value.get<std::string>(), out);
    return false;
}

ControlDef parseControlDef(const Json& declaration, bool declared)
{
    ControlDef control;
    control.declared = declared;
    // The type stays empty as well, and coerceValue returns any value unchanged for such a
    // control. Callers have to drop it by its empty name.
    if (!declaration.is_object())
        return control;
    control.name = stringField(declaration, "name");
    control.type = stringField(declaration, "type");
    control.label = stringField(declaration, "label");
    control.group = stringField(declaration, "group");
    if (control.label.empty())
        control.label = control.name;
    // Settled before the bounds are chosen, so an unknown kind also gets the slider's range of 0
    // to 1.
    if (!isKind(control.type))
        control.type = "slider";
    const bool number = control.type == "number";
    control.min = number ? -1e9 : 0.0;
    control.max = number ? 1e9 : 1.0;
    control.step = number ? 1.0 : 0.0;
    auto readBound = [&](const char* key, double& into) {
        const auto it = declaration.find(key);
        if (it != declaration.end() && it->is_number())
            into = it->get<double>();
    };
    readBound("min", control.min);
    readBound("max", control.max);
    readBound("step", control.step);
    // std::clamp is undefined when the low bound is above the high one. A slider that gives only
    // max = -5 arrives here as 0 to -5 and becomes -5 to 0.
    if (control.min > control.max)
        std::swap(control.min, control.max);
    // Entries that are not strings are skipped, so the numbers coerceChoice accepts count only the
    // options kept.
    if (const auto it = declaration.find("options"); it != declaration.end() && it->is_array())
        for (const Json& option : *it)
            if (option.is_string())
                control.options.push_back(option.get<std::string>());

    const auto found = declaration.find("default");
    // A default is checked by JSON type, not coerced: the text "5" on a slider is ignored and min
    // is used.
    const Json given = found != declaration.end() ? *found : Json();
    const std::string& t = control.type;
    if (numeric(t))
        control.defaultValue = given.is_number() ? std::clamp(given.get<double>(), control.min, control.max)
                                                 : control.min;
    else if (t == "toggle" || t == "button")
        control.defaultValue = given.is_boolean() ? given : Json(false);
    else if (t == "text")
        control.defaultValue = given.is_string() ? given : Json("");
    else if (t == "choice") {
        const auto& options = control.options;
        // Unlike coerceChoice this compares case too: "red" does not match "Red" and falls back to
        // the first option, or to empty text when there are none.
        const bool exact = given.is_string() &&
                           std::find(options.begin(), options.end(), given.get<std::string>()) != options.end();
        control.defaultValue = exact ? given : Json(options.empty() ? std::string() : options.front());
    } else if (t == "color")
        control.defaultValue = given.is_string() ? given : Json("#FFFFFF");
    else if (t == "xy")
        control.defaultValue = given.is_array() && given.size() == 2 && given[0].is_number() && given[1].is_number()
                                   ? given
                                   : Json::array({0.5, 0.5});
    return control;
}

Json controlToJson(const ControlDef& control)
{
    // Uses the keys parseControlDef reads, so the result can be parsed again; only the declared
    // flag is left out and must be passed separately.
    Json out = {{"name", control.name},
                {"type", control.type},
                {"label", control.label},
                {"group", control.group},
                {"default", control.defaultValue}};
    if (numeric(control.type)) {
        out["min"] = control.min;
        out["max"] = control.max;
        out["step"] = control.step;
    }
    if (control.type == "choice")
        out["options"] = control.options;
    return out;
}

Json coerceValue(const ControlDef& control, const Json& value)
{
    const std::string& t = control.type;
    if (t == "toggle" || t == "button") {
        if (value.is_boolean())
            return value;
        if (value.is_string()) {
            const std::string word = asciiLower(value.get<std::string>());
            if (word == "true" || word == "on" || word == "yes" || word == "1")
                return true;
            if (word == "false" || word == "off" || word == "no" || word == "0" || word.empty())
                return false;
        }
        // Words not listed above get a second chance as numbers: "2" is on, "maybe" throws.
        double n = 0;
        if (!toNumber(value, n))
            throw ApiError("Value must be On or Off");
        return n != 0.0;  // NaN compares unequal: true
    }
    if (numeric(t)) {
        double x = 0;
        if (!toNumber(value, x) || !std::isfinite(x))
            throw ApiError("Value must be a number");
        // The grid starts at min, not at zero: with min 1 and step 0.5, 2.3 is 2.6 steps up,
        // rounds to 3 and becomes 2.5.
        if (control.step > 0)
            x = roundHalfAway((x - control.min) / control.step) * control.step + control.min;
        // Clamped after rounding because the nearest step can lie past the end: with 0 to 1 and
        // step 0.6, 1 rounds to 1.2 and comes back to 1.
        return std::clamp(x, control.min, control.max);
    }
    if (t == "text")
        return value.is_string() ? value : Json(value.dump());
    if (t == "choice")
        return coerceChoice(control, value);
    if (t == "color") {
        const QColor colour = value.is_string()
                                  ? QColor::fromString(QString::fromStdString(trimmed(value.get<std::string>())))
                                  : QColor();
        if (!colour.isValid())
            throw ApiError("Value must be a colour (#RRGGBB)");
        // Names are accepted and stored in one form, "red" as "#FF0000"; HexRgb drops any alpha.
        return colour.name(QColor::HexRgb).toUpper().toStdString();
    }
    if (t == "xy")
        return coerceXy(value);
    return value;
}

QString formatValue(double value, const ControlDef& control)
{
    int decimals = 0;
    if (control.step >= 1)
        decimals = 0;
    else if (control.step > 0)
        decimals = std::clamp(int(std::ceil(-std::log10(control.step))), 0, 4);
    else {
        const double span = std::abs(control.max - control.min);
        // Without a step the range decides: 0 to 1 shows two decimals, 0 to 50 one, 0 to 100 none.
        decimals = span >= 100 ? 0 : span >= 10 ? 1 : 2;
    }
    return QString::number(value, 'f', decimals);
}

}  // namespace kvn::custom
