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
    Loaded,    // the file's settings (a text that was not UTF-8 repaired)
    Missing,   // no file: the defaults
    Restored,  // the file unusable, kept as path + ".bad": the last good copy's settings
    Failed,    // unusable and no good copy: the defaults with the servers held off
    Mended,    // values of the wrong kind, the file kept as path + ".bad": those from the good copy
};

// The copy of settings.json kept beside it (path + ".good"): the last file
// that was read or written whole. It starts the program when settings.json
// itself cannot be read, so that one bad byte, a folder or a pipe in its
// place never brings the servers up on their default ports.
QString goodSettingsCopy(const QString& path);

// The member of "ext" that holds the servers off after a start from the
// defaults in place of a file that could not be read (its value says why):
// the web and TCP servers are off in those settings, and the call server,
// which has no switch of its own, stays off while this is set. Changing
// the web settings clears it (Store::patchSettings).
inline constexpr const char* kServersHeldKey = "serversHeld";
bool serversHeld(const AppSettings& settings);

// Reads the file at `path` into `out`: its settings on top of the record's
// constructor defaults, normalised in every case. A text in it that is not
// UTF-8, or an escape of a lone surrogate, is repaired (model/json.h) and the
// rest of the file kept; the file is written back repaired. Any other fault
// (no plain file, larger than its cap, not JSON) moves the file aside to
// path + ".bad" (mode 0600) and starts from the good copy, which is then
// written in its place; without one, from defaultSettings(documentsFolder)
// with the servers held off, written in its place too (a missing file is
// the only start from the defaults as they are). A plain file is the only
// one opened: a pipe, a device or a folder never holds the read.
// `notice` gets what was repaired or set aside, in words for the operator
// (also logged); it stays empty when the file was used as it was. Secrets
// found in the clear (typed in by hand) are sealed in the file at once.
SettingsRead readSettingsFile(const QString& path, const std::string& documentsFolder, AppSettings& out,
                              QString* notice = nullptr);

// Writes `settings` to `path` atomically with mode 0600, and the same bytes
// to its good copy; the file is left as it was when anything fails, secrets
// that cannot be sealed included.
bool writeSettingsFile(const QString& path, const AppSettings& settings, QString* error = nullptr);

// The document as settings.json holds it: secrets sealed. Nullopt (with
// `error`) when sealing is not possible.
std::optional<Json> sealedSettingsDocument(const AppSettings& settings, QString* error = nullptr);
// Reads a settings.json document into `out`, opening its sealed secrets.
void readSealedSettingsDocument(const Json& document, AppSettings& out);

}  // namespace kvn
