// Colour Correction presets from files the caller names.
#include "engine/colour_preset.h"

#include "model/api_error.h"
#include "model/colour_settings.h"

#include <QFile>
#include <QFileInfo>
#include <nlohmann/json.hpp>

namespace kvn {

namespace {
// A preset is a few hundred bytes; anything near this is not one.
constexpr qint64 kMaxColourPresetBytes = 1 << 20;
}  // namespace

ColourCorrection readColourPreset(const std::string& path)
{
    const QString file = QString::fromStdString(path);
    // Only plain files: a pipe or a device would block or never end.
    QFile in(file);
    if (path.empty() || !QFileInfo(file).isFile() || !in.open(QIODevice::ReadOnly))
        throw ApiError("Unable to open the Colour Correction preset " + path);
    const QByteArray bytes = in.read(kMaxColourPresetBytes + 1);
    if (bytes.size() > kMaxColourPresetBytes)
        throw ApiError("Colour Correction preset larger than 1 MB: " + path);
    Json preset;
    try {
        preset = parseJson(bytes.toStdString());
    } catch (const std::exception&) {
    }
    if (!preset.is_object())
        throw ApiError("Not a Colour Correction preset: " + path);
    ColourCorrection correction;
    from_json(preset, correction);
    return correction;
}

}  // namespace kvn
