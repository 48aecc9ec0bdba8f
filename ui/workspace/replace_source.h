#pragma once
// Replace Source: a placeholder becomes the real thing (a camera or
// capture card, a video or image file, an NDI source, a web page or a
// colour) in place, keeping its key, number, layers, shortcuts and
// triggers, so everything that shows it now shows the new source. Several
// dialogs may be open, one per input. GUI thread.
#include "model/input_source.h"

#include <QString>

#include <optional>
#include <string>

namespace kvn {

class Engine;
class NetworkSourceLists;

// The kinds the dialog offers, in its order.
enum class ReplaceKind { Camera, File, Ndi, WebBrowser, Colour };

struct Replacement {
    std::string type;
    InputSource source;
    std::string title;  // what the input is called unless it keeps its name
};

// The replacement a file, NDI source, address or colour ("#RRGGBB") text
// gives; none with the dialog's warning in `error` when the text is empty.
// Files ending in a picture format become Image inputs, others Video; an
// address without "://" gets "https://".
std::optional<Replacement> textReplacement(ReplaceKind kind, const QString& text, QString& error);

// The title after the replacement.
std::string replacedTitle(bool keepName, const std::string& current, const std::string& replacement);

// Replaces the input's type, source and title in place, keeping its other
// settings; false when no input has the key any more (nothing is added).
bool applyReplacement(Engine& engine, const std::string& key, const Replacement& replacement, bool keepName);

// Opens the dialog for the input; nothing when no input has the key.
void openReplaceDialog(Engine& engine, const NetworkSourceLists* networkLists, const std::string& key);

}  // namespace kvn
