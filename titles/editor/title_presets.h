#pragma once
// Title presets as the Title Editor lists, imports and exports them.
#include <QString>
#include <string>
#include <vector>

namespace kvn::titles {

// The list text of the preset at 0-based `index`: its first two text
// values that are neither colours nor paths, joined by " | ", else
// "Preset <index + 1>"; a text that is not JSON shows as itself.
QString presetLabel(const std::string& preset, int index);

// The preset texts a file's text holds. JSON (by the ".json" ending, or a
// text starting with "[" or "{"): an array, or an object's "presets"; a
// line list otherwise, its comma or tab separated parts going into
// `textFields` in order. Throws std::exception on a JSON error.
std::vector<std::string> readPresetFile(const QString& path, const QString& text,
                                        const std::vector<std::string>& textFields);
// The presets as the export's array, indented by 2.
std::string presetFileText(const std::vector<std::string>& presets);
// Writes that text whole or not at all (a full disk leaves no cut file);
// false when it could not.
bool writePresetFile(const QString& path, const std::vector<std::string>& presets);

}  // namespace kvn::titles
