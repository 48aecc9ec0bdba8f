#pragma once
// The Network Test window: the server choice, the start button, the last
// result with the stream formats the measured upload carries, and the
// monitor's switch and period (written to the settings at once). It only
// shows the engine's state; runs start through the named functions. GUI
// thread; one window at a time.
#include <QString>

#include <span>

class QLabel;
class QPushButton;

namespace kvn {

class Engine;

struct StreamFormatNeed {
    const char* name;
    double mbps;  // video bitrate needed
};
// The rows of the bandwidth table, in display order.
std::span<const StreamFormatNeed> streamFormatNeeds();

// Rich text: every stream format against an upload of `uploadMbps`, then
// the stream setting's verdict when `streamKbps` is 1 or more, then advice.
QString bandwidthTable(double uploadMbps, int streamKbps);

// Closes the window when it is open, else opens it over `engine`.
void openNetworkTest(Engine& engine);
// Refills the window's button and labels from the engine's state.
void refreshNetworkTest(Engine& engine, QPushButton* start, QLabel* status, QLabel* results);

}  // namespace kvn
