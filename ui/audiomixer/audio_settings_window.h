#pragma once
// The Audio Settings window of one mixer strip (an input, the master or a
// bus): its pages, the strip's meter column and a bottom strip with the
// output or headphones controls and Close. One window per strip key, raised
// when opened again; modeless, deleted when closed. The window keeps no state
// of its own: controls read the store when built and write through patches
// or the engine's functions. GUI thread.
#include <QString>
#include <QStringList>

#include <string>

namespace kvn {

class Engine;
class TabbedWindow;

// Opens the strip's window, or raises its open one. An input key that no
// input has, and a key beginning with "bus:" that names no bus, open nothing.
void openAudioSettings(Engine& engine, const std::string& stripKey);
// The open window of the strip, or null.
TabbedWindow* audioSettingsWindow(const std::string& stripKey);
// The page titles a strip's window shows, in order.
QStringList audioSettingsPages(const std::string& stripKey);

}  // namespace kvn
