// Title presets' files: their list labels, the files the Title Editor
// imports (JSON or a line list) and the export's text. Any thread.
#include "titles/editor/title_presets.h"

#include "model/json.h"

#include <QRegularExpression>
#include <QSaveFile>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace kvn {

namespace titles {

QString presetLabel(const std::string& preset, int index)
{
    const QString fallback = QStringLiteral("Preset %1").arg(index + 1);
    Json doc;
    try {
        doc = parseJson(preset);
    } catch (const std::exception&) {
        // A preset that is not JSON is still listed, under its own text; only an empty one takes
        // the numbered fallback.
        return preset.empty() ? fallback : QString::fromStdString(preset);
    }
    QStringList picked;
    // JSON that parses to an array or a bare number has no named values to pick from, so it ends
    // at the fallback below.
    if (doc.is_object())
        for (const auto& [name, value] : doc.items()) {
            if (!value.is_string())
                continue;
            const QString text = QString::fromStdString(value.get<std::string>());
            // Any slash or backslash marks a value as a path, and a leading "#" marks it as a
            // colour.
            if (text.isEmpty() || text.startsWith(QLatin1Char('#')) || text.contains(QLatin1Char('/')) ||
                text.contains(QLatin1Char('\\')))
                continue;
            // simplified() folds line breaks and runs of blanks into single spaces, so a
            // multi-line value still fits one list row.
            picked << text.simplified();
            if (picked.size() == 2)
                break;
        }
    return picked.isEmpty() ? fallback : picked.join(QStringLiteral(" | "));
}

std::vector<std::string> readPresetFile(const QString& path, const QString& text,
                                        const std::vector<std::string>& textFields)
{
    std::vector<std::string> added;
    const QString trimmed = text.trimmed();
    // The content counts as much as the name: a ".txt" that starts with "[" is read as JSON, not
    // as lines.
    if (path.endsWith(QLatin1String(".json"), Qt::CaseInsensitive) || trimmed.startsWith(QLatin1Char('[')) ||
        trimmed.startsWith(QLatin1Char('{'))) {
        const Json doc = parseJson(text.toStdString());
        if (!doc.is_array() && !doc.is_object())
            throw std::runtime_error("the file holds neither an array nor an object");
        // An object without "presets" gives an empty array, so the import adds nothing and raises
        // no error.
        const Json entries = doc.is_array() ? doc : doc.value("presets", Json::array());
        if (!entries.is_array())
            return added;
        for (const Json& e : entries) {
            if (e.is_string()) {
                // A string entry must itself hold JSON. One that does not throws out of the
                // function, and the entries gathered so far are lost with it.
                added.push_back(dumpJson(parseJson(e.get<std::string>())));
            } else if (e.is_object()) {
                Json preset = Json::object();
                // Each value is stored as a string: 7 becomes "7", and a nested object becomes its
                // JSON text.
                for (const auto& [name, value] : e.items())
                    preset[name] = value.is_string() ? value.get<std::string>() : dumpJson(value);
                added.push_back(dumpJson(preset));
            }
        }
        return added;
    }
    static const QRegularExpression lineBreak(QStringLiteral("\\r?\\n"));
    static const QRegularExpression separator(QStringLiteral("[,\\t]"));
    for (const QString& line : text.split(lineBreak)) {
        if (line.trimmed().isEmpty())
            continue;
        // Quotes have no meaning here; a comma inside them splits too.
        const QStringList parts = line.split(separator);
        Json preset = Json::object();
        // The shorter list sets the count. With the fields Name and Role, "Ann, Host, x" gives
        // Name "Ann" and Role "Host" and drops "x"; "Ann" alone sets no Role.
        for (std::size_t c = 0; c < std::size_t(parts.size()) && c < textFields.size(); ++c)
            preset[textFields[c]] = parts[int(c)].trimmed().toStdString();
        added.push_back(dumpJson(preset));
    }
    return added;
}

std::string presetFileText(const std::vector<std::string>& presets)
{
    Json all = Json::array();
    for (const std::string& p : presets) {
        // Each preset is parsed on its own, so one that is not JSON goes out as a plain string and
        // does not stop the export.
        try {
            all.push_back(parseJson(p));
        } catch (const std::exception&) {
            all.push_back(p);
        }
    }
    return dumpJson(all, 2);
}

bool writePresetFile(const QString& path, const std::vector<std::string>& presets)
{
    const std::string text = presetFileText(presets);
    QSaveFile file(path);
    // The order matters: commit() puts the new file in place only after every byte was taken. If
    // an earlier step fails, QSaveFile drops its temporary file and an existing file stays as it
    // was.
    return file.open(QIODevice::WriteOnly) && file.write(text.data(), qint64(text.size())) == qint64(text.size()) &&
           file.commit();
}

}  // namespace titles

}  // namespace kvn
