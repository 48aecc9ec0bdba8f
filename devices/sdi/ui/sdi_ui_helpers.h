#pragma once
// What every SDI window shares: a help label and a log view of one look, a
// safe text accessor for the SDI documents, the runner of one named
// function that reports on a status label, and the live output timecode
// with one status line per running DeckLink output, read from the status
// document the "sdi" route serves. GUI thread.
#include "model/json.h"

#include <QString>

#include <string>

class QLabel;
class QPlainTextEdit;

namespace kvn {

class Engine;
class Store;

namespace sdiui {

// The engine the windows run functions on and read the show of; set by
// the module start.
void setEngine(Engine* engine);
Engine& engine();
Store& store();

QLabel* helpLabel(const QString& text);
QPlainTextEdit* logView(int height);
// The member `key` of `value` when that is an object holding a text there;
// empty otherwise.
QString jsonText(const Json& value, const char* key);

// Runs `function` with `value` and `input` (each left out when empty)
// through the engine, then "Sent: <function>[ <value>]" in green on
// `status`, or the failure's text in red. `status` may be null.
void runAndShow(const std::string& function, const std::string& value, QLabel* status, const std::string& input = {});

// The status lines of the running outputs, from the status document:
// "External[ n] <device>: timecode <tc|off>, packets <key×count …|none
// yet|not supported>[, 10-bit frames][, no HDR metadata]"; the "none
// running" text without any.
QString outputStatusText(const Json& status);
void refreshOutputStatus(QLabel* timecode, QLabel* status);

}  // namespace sdiui
}  // namespace kvn
