#pragma once
// The Zoom Setup window: which meeting every Zoom input shares and how
// (join by ID and passcode, typed or pasted from an invite, or host one of
// the logged-in user's meetings), the name, capture mode, resolution,
// return feed and microphone mode; the login and the plug-in's state.
// One at a time; GUI thread.
#include <QString>
#include <string>

class QLabel;

namespace kvn::zoom {

// Raises the open window, else builds one for that input (empty: the
// first Zoom input).
void openSetup(const std::string& inputKey);

QString loginStatusText();
QString pluginStatusText();
// The info mark in Zoom's blue with `text` as its wrapping tool tip.
QLabel* infoBadge(const QString& text);
// A grey word-wrapped note.
QLabel* hintLabel(const QString& text);

}  // namespace kvn::zoom
