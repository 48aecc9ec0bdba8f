#pragma once
// The Signal Monitor window (dialogs "signalMonitor" and "watchdog"): the
// on/off switch, the six checks' controls, the alarm sound and the event
// log. Every control writes straight into the monitor. GUI thread.
#include <QObject>
#include <QString>

#include <array>
#include <memory>
#include <string>

class QWidget;

namespace kvn {
class DialogRegistry;
class Window;
}  // namespace kvn

namespace kvn::automation {

class Monitor;

class WdWindow final : public QObject {
public:
    struct Row;
    WdWindow(Window* window, Monitor& monitor);
    ~WdWindow() override;

    void loadFromMonitor();
    void refresh();
    void updateRowEnabling();

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

// Raises the one window, or makes and shows it.
void openSignalMonitor();
// Writes the monitor's log to a chosen file; a failed write warns.
void exportLog(QWidget* parent);
// Writes the log text to `path` through a temporary file; false when it cannot.
bool writeLogFile(const QString& path, const QString& text);
// The dialogs and the click hooks of the window's buttons.
void registerSignalMonitorWindow(DialogRegistry& dialogs);

}  // namespace kvn::automation
