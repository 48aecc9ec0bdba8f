#pragma once
// The two dialogs the Outputs page opens by name: the Output Settings of one
// numbered output and the Customise Layout of one MultiView. While a
// Settings window is open they edit its copy (settingsEditTarget) and OK
// refreshes it; otherwise OK stores the change with one settings patch.
// Both are modal and return when closed. GUI thread.
#include <QString>

namespace kvn {

struct ModuleContext;
class Store;

// Output `output` (0-7; other numbers open nothing).
void openOutputSettings(Store& store, int output);
// MultiView `index`, clamped to 0-1.
void openCustomiseLayout(Store& store, int index);

// "outputSettings:0" … "outputSettings:7", "customiseLayout:0", "customiseLayout:1" and "customiseLayout".
void registerOutputDialogs(const ModuleContext& context, Store& store);

// "H264 2mbps AAC 128kbps": the codec, the video rate (kbps below 1000,
// else mbps with up to four significant digits) and the audio rate.
QString srtQualityName(const QString& codec, int videoKbps, int audioKbps);

}  // namespace kvn
