#pragma once
// The two pages of the custom inputs: the "Custom (Python)" page of the Add
// Input dialog and the "Custom" tab of the Input Settings window (script,
// size, rate, port wiring, controls, status and log). They keep no state:
// every edit is a patch of the input's params, every refresh reads them
// back. GUI thread.
#include "app/input_pages.h"

#include <string>

class QWidget;

namespace kvn::custom {

// A new parentless page; `maker` gets its creator.
QWidget* inputPage(InputPageMaker& maker);
// A new scroll area holding the input's tab.
QWidget* settingsTab(const std::string& key);

// The tab's port and interpreter operations (dialogs over `parent`).
void addPort(const std::string& key, const std::string& kind, QWidget* parent);
void removePort(const std::string& key, const std::string& name, const std::string& kind);
void chooseInterpreter(QWidget* parent);

}  // namespace kvn::custom
