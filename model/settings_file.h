#pragma once
// settings.json: the machine settings as a JSON document (indent 2, members
// sorted, UTF-8), with every secret sealed for this user. Both functions log
// their failures ("settings.json: …"); no log or error text holds a secret.
#include "model/app_settings.h"

#include <QString>
#include <optional>
#include <string>

namespace kvn {

// The largest settings.json its reader takes; the writer never writes a
// larger one (nor one nested deeper than the JSON reader's limit).
inline constexpr qint64 kMaxSettingsFileBytes = qint64(64) << 20;

enum class SettingsRead {
    Loaded,   // the file's settings
    Missing,  // no file: the defaults
    Failed,   // unreadable or not JSON: the defaults; the file kept as path + ".bad"
};

// Reads the file at `path` into `out`: its settings on top of the record's
// constructor defaults, or defaultSettings(documentsFolder) when there is no
// usable file; normalised in every case. A file that cannot be read or parsed
// is moved aside to path + ".bad" (mode 0600) before anything can overwrite
// it. Secrets found in the clear (typed in by hand) are sealed in the file at
// once; the rest of the file is kept.
SettingsRead readSettingsFile(const QString& path, const std::string& documentsFolder, AppSettings& out,
                              QString* error = nullptr);

// Writes `settings` to `path` atomically with mode 0600; the file is left
// as it was when anything fails, secrets that cannot be sealed included.
bool writeSettingsFile(const QString& path, const AppSettings& settings, QString* error = nullptr);

// The document as settings.json holds it: secrets sealed. Nullopt (with
// `error`) when sealing is not possible.
std::optional<Json> sealedSettingsDocument(const AppSettings& settings, QString* error = nullptr);
// Reads a settings.json document into `out`, opening its sealed secrets.
void readSealedSettingsDocument(const Json& document, AppSettings& out);

}  // namespace kvn
