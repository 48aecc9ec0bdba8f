#pragma once
// What the DeckLink inputs, outputs, pages and the SDI data services read
// of the program's DeckLink devices: the records the device thread
// discovered (device_info.h), their names (device_names.h), the driver's
// state and the notice of a newly published list.
//
// On the GUI thread nothing here waits for the device thread: devices,
// findDevice, isAvailable, driverVersion and driverStatusText answer at
// once from the published list (asking for the first enumeration when none
// has completed), and devicesChanged tells the caller when a list has been
// published. Other threads wait for the first enumeration up to 5 s, unless
// the driver is stalled.
#include "devices/decklink/device_info.h"
#include "devices/decklink/device_names.h"

#include <functional>
#include <optional>
#include <vector>

class QObject;

namespace kvn::decklink {

// Starts the device thread once per process and registers exitGuard.
void startWorker();
// A copy of the published list; `refresh` asks for a new enumeration.
std::vector<DeviceInfo> devices(bool refresh = false);
// The device of a stored key (or a display name); nothing when none matches.
std::optional<DeviceInfo> findDevice(const QString& key);
bool isAvailable();
QString driverVersion();
// An enumeration has completed in this process: an empty answer above means none.
bool devicesKnown();
// The eager first discovery, unless the driver hung earlier in this boot.
void requestStart();
// Asked before every call into the driver: false while it hangs.
bool driverResponsive();
// The user text of the driver's state; empty when all is well.
QString driverStatusText();
// At process exit: ends the process at once (exit code 0) while the device
// thread is inside the driver, so that no exit handler waits on it.
void exitGuard();

// Calls `notice` on `context`'s thread, queued, each time the registry's
// answers may have changed (a list was published, or the driver went
// stalled), for as long as `context` lives.
void devicesChanged(QObject* context, std::function<void()> notice);

// What uses a device: "input 2, input 3 key, External 1" …; empty until the
// output module installs the answer.
QString deviceUsage(const QString& key);
void setDeviceUsage(std::function<QString(const QString& key)> usage);

}  // namespace kvn::decklink
