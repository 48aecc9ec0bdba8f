#pragma once
// The Audio Bus Manager: one window with a grid of the show's inputs that
// have sound against the buses that play on a device (the master always),
// every cell a toggle running "AudioBus". A filter narrows the rows to one
// kind of input or one category; the grid follows the store, rebuilding its
// widgets only when its signature (filter, shown buses, the inputs' order,
// keys, titles, categories and sound) changed. One window at a time. GUI
// thread.
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace kvn {

class Engine;
class Window;
struct AppSettings;
struct InputState;

// Opens the window, or raises the open one.
void openAudioBusManager(Engine& engine);
// The open window, or null.
Window* audioBusManagerWindow();

// The filter's entries: the fixed kinds, then the names of categories 1 to 6
// (the show's names where it has them, else the default ones).
QStringList busManagerFilters(const std::vector<std::string>& categoryNames);
// Whether the filter shows a row of the input (inputs without sound never).
bool busManagerShows(const QString& filter, const InputState& input, const std::vector<std::string>& categoryNames);
// 'M', then each bus A to G whose device is neither empty nor "None".
std::string busManagerBuses(const AppSettings& settings);

}  // namespace kvn
