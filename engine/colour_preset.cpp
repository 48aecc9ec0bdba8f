// Colour Correction presets from files the caller names.
#include "engine/colour_preset.h"

#include "model/api_error.h"
#include "model/bounded_file.h"
#include "model/colour_settings.h"

#include <QFile>
#include <QFileInfo>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace kvn {

namespace {

// A preset is a few hundred bytes; anything near this is not one.
constexpr qint64 kMaxColourPresetBytes = 1 << 20;

// What a preset value must be. A Triple is an array of exactly three numbers, so [1, 2] and [1, 2,
// "x"] both fail hasType.
enum class PresetType { Bool, Number, Text, Triple, Object };
struct PresetKey {
    const char* name;
    PresetType type;
};
// The keys of the record and the JSON type each must have when present.
constexpr PresetKey kPresetKeys[] = {
    {"on", PresetType::Bool},        {"lift", PresetType::Triple},    {"liftY", PresetType::Number},
    {"gamma", PresetType::Triple},   {"gammaY", PresetType::Number},  {"gain", PresetType::Triple},
    {"gainY", PresetType::Number},   {"hue", PresetType::Number},     {"saturation", PresetType::Number},
    {"display", PresetType::Text},   {"match", PresetType::Object},
};

bool hasType(const Json& value, PresetType type)
{
    switch (type) {
    case PresetType::Bool:
        return value.is_boolean();
    case PresetType::Number:
        return value.is_number();
    case PresetType::Text:
        return value.is_string();
    case PresetType::Object:
        return value.is_object();
    case PresetType::Triple:
        return value.is_array() && value.size() == 3 &&
               std::all_of(value.begin(), value.end(), [](const Json& e) { return e.is_number(); });
    }
    return false;
}

// Completes the message of parseColourPreset: a hue of "red" gives "hue is not a number".
const char* typeText(PresetType type)
{
    switch (type) {
    case PresetType::Bool:
        return "true or false";
    case PresetType::Number:
        return "a number";
    case PresetType::Text:
        return "a text";
    case PresetType::Object:
        return "an object";
    case PresetType::Triple:
        return "three numbers";
    }
    return "";
}

// Thrown for text that parses but holds a key of the wrong type.
struct WrongPresetKey : ApiError {
    using ApiError::ApiError;
};

}  // namespace

ColourCorrection parseColourPreset(std::string_view text, bool& isObject)
{
    Json preset;
    try {
        preset = parseJson(text);
    } catch (const std::exception& e) {
        // A parser exception leaves as ApiError, the type readColourPreset catches; isObject has
        // not been written by then.
        throw ApiError(e.what());
    }
    ColourCorrection correction;
    isObject = preset.is_object();
    if (!isObject)
        return correction;
    // The types are checked before from_json reads any value. An absent key passes and a key
    // outside the table is not looked at, but a null counts as present and fails, since no
    // PresetType accepts it.
    for (const PresetKey& key : kPresetKeys) {
        const auto it = preset.find(key.name);
        if (it != preset.end() && !hasType(*it, key.type))
            throw WrongPresetKey(std::string(key.name) + " is not " + typeText(key.type));
    }
    from_json(preset, correction);
    return correction;
}

ColourCorrection readColourPreset(const std::string& path)
{
    // Only plain files: a pipe or a device would block or never end.
    QString why;
    // An empty path is not tried at all; `why` then stays empty and the general message below is
    // used.
    const std::optional<QByteArray> read =
        path.empty() ? std::nullopt : tryReadBoundedFile(QString::fromStdString(path), kMaxColourPresetBytes, &why);
    // The reason text is the only sign here that size was the cause, so this match depends on the
    // wording tryReadBoundedFile uses; without a match the file is reported as one that could not
    // be opened.
    if (!read && why.contains(QStringLiteral("larger than")))
        throw ApiError("Colour Correction preset larger than 1 MB: " + path);
    if (!read)
        throw ApiError("Unable to open the Colour Correction preset " + path);
    const QByteArray& bytes = *read;
    bool isObject = false;
    ColourCorrection correction;
    try {
        correction = parseColourPreset(std::string_view(bytes.constData(), std::size_t(bytes.size())), isObject);
    } catch (const WrongPresetKey& e) {
        // WrongPresetKey derives from ApiError, so it has to be caught first; otherwise the
        // message would lose the key.
        throw ApiError("Not a Colour Correction preset: " + path + " (" + e.what() + ")");
    } catch (const ApiError&) {
        // Text that is not JSON gets the same message as JSON that is not an object, through the
        // check below.
        isObject = false;
    }
    if (!isObject)
        throw ApiError("Not a Colour Correction preset: " + path);
    return correction;
}

std::string colourPresetText(const ColourCorrection& correction)
{
    Json out;
    to_json(out, correction);
    return dumpJson(out, 2);
}

}  // namespace kvn
