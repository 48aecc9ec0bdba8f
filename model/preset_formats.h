#pragma once
// Preset formats that modules add (the other vendor's presets): opened and
// saved by their suffix.
#include "model/beside_gui.h"
#include "model/production_state.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace kvn {

// What a format's reader made of a file: the show, and what follows on the
// GUI thread once the show is in place (settings the file carried, a report).
struct PresetFormatRead {
    ProductionState show;
    GuiStep installed;
    bool othersFile = false;  // another account's file (model/bounded_file.h)
};

// Reads a file beside the GUI thread; throws a std::exception with the
// message for the user.
using PresetFormatReader = std::function<PresetFormatRead(const QString& path)>;

// Whom a file is written for: this user's own keeps the show's secrets as
// its format keeps them; one written at the request of a caller past this
// user (model/caller.h, pastThisUser) holds none of them as written: sealed
// where the format can seal, else left out (model/secret_fields.h).
enum class SecretsWritten : std::uint8_t { Kept, LeftOut };

// What a format's writer made of a show, beside the GUI thread: the file's
// bytes, which the preset writer puts in the file's held folder
// (platform/held_folder.h), and what follows on the GUI thread once they
// are written (a report), or none.
struct PresetFormatWritten {
    QByteArray bytes;
    GuiStep written;
};
// Makes the file of `show` (`path` names it); throws a std::exception with
// the message for the user.
using PresetFormatWriter = std::function<PresetFormatWritten(const QString& path, const ProductionState& show)>;

struct PresetFormat {
    QString suffix;  // without the dot; matched ignoring case
    QString label;   // the file dialog's filter text
    // Takes on the GUI thread what reading needs of the program, and gives
    // the reader that runs beside it.
    std::function<PresetFormatReader()> reader;
    // The same for writing, for a file that keeps the secrets or leaves them out.
    std::function<PresetFormatWriter(SecretsWritten secrets)> writer;
};

// The registry, filled by modules at their init; GUI thread.
std::vector<PresetFormat>& presetFormats();

// The first format whose "." + suffix ends `path` (ignoring case), or null.
const PresetFormat* findPresetFormat(const QString& path);

}  // namespace kvn
