#pragma once
// The Channel Mixer and Channel Matrix pages of an input's Audio Settings
// window. The mixer gives each source channel a fader (through
// "SetVolumeChannelMixer"), a meter and a solo button that puts that one
// channel alone on the headphones (the audio engine's listen channel, never
// saved); the matrix routes source channels to the left and right of the
// master, the headphones and the buses, cell by cell (a store patch) or by
// preset ("AudioChannelMatrixApplyPreset"). Channel counts are read when the
// page is built. An input removed under the window makes every control
// change nothing. GUI thread.
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <string>
#include <vector>

class QVBoxLayout;
class QWidget;

namespace kvn {

class Btn;
class Engine;
class Store;
struct StripMeters;

inline constexpr int kMatrixRows = 18;
// Pages with more channels than this scroll sideways.
inline constexpr int kDirectChannelColumns = 16;
inline constexpr int kMatrixColumns = 64;
// The destination of each matrix row, in row order.
extern const std::array<const char*, kMatrixRows> kMatrixRowLabels;

// The source's channel count limited to 2..64 (2 for an input that is gone).
int pageChannelCount(const Store& store, const std::string& inputKey);
// The help text under the faders for n channels.
QString channelMixerHelp(int channels);
// The preset combo's entries for n channels.
QStringList matrixPresetNames(int channels);

// Runs "SetVolumeChannelMixer" with "<channel>,<volume with one decimal>".
void setChannelMixerVolume(Engine& engine, const std::string& inputKey, int channel, double volume);
// Solos source channel `channel` (from 1) of the input, or ends that solo.
void toggleChannelSolo(Engine& engine, const std::string& inputKey, int channel);
// Ends the input's solo once its window is hidden, and marks the soloed
// channel's button (buttons[i] is channel i + 1).
void refreshChannelSolo(Engine& engine, const std::string& inputKey, const QWidget* page,
                        const std::vector<Btn*>& buttons);
// Switches cell (row, column) of the input's matrix (an input without a full
// matrix first gets the default one) and marks it "Current".
void toggleMatrixCell(Store& store, const std::string& inputKey, int row, int column);
// Sets each cell button (cells[row][column]) from the stored matrix.
void refreshMatrixButtons(const Store& store, const std::string& inputKey, const std::vector<std::vector<Btn*>>& cells);
// Runs "AudioChannelMatrixApplyPreset"; "Current" runs nothing.
void applyMatrixPreset(Engine& engine, const std::string& inputKey, const QString& preset);

// Adds a page's row of channel columns to `layout`: directly up to
// kDirectChannelColumns channels, else in a frameless area that scrolls
// sideways only.
void addChannelRow(QVBoxLayout* layout, QWidget* row, int channels);

QWidget* buildChannelMixerPage(Engine& engine, const std::string& inputKey, std::shared_ptr<StripMeters> meters);
QWidget* buildChannelMatrixPage(Engine& engine, const std::string& inputKey);

}  // namespace kvn
