#pragma once
// Keeping the program safe from a DeckLink driver that stops answering:
// the probe that creates the driver's iterator in a child process before
// the program touches the driver itself, the record of the boot in which
// the driver hung, and the user texts that describe the driver's state.
// The responsiveness test and the exit guard sit with the registry
// (decklink_devices.h).
#include <QString>
#include <QtGlobal>

namespace kvn::decklink {

// How long the probe waits for each step, in milliseconds.
struct ProbeLimits {
    int startMs = 5000;    // for the child to start
    int loadedMs = 30000;  // for its "loaded" line
    int endMs = 3000;      // for it to end after that line
    int killMs = 2000;     // for it to end once killed
};

// Device thread, once per process: starts `program --decklink-probe` and
// watches it. False only when the child reached the driver and did not
// finish: then it is killed, the warning logged and the boot recorded. A
// child that does not start or never reaches the driver is no hang.
bool probeDriver(const QString& program, const ProbeLimits& limits = {});
// A driver of the current generation is installed (here: a rig is named).
bool isRegistered();

// When the running boot began on the wall clock, in ms since the epoch:
// the wall clock minus the time since boot (CLOCK_BOOTTIME).
qint64 bootWallClockMs();
// A stored boot time names the running boot: not 0 and within two minutes of it.
bool sameBoot(qint64 stored, qint64 bootMs);
// The record "decklinkHungBoot" in QSettings("Kavren", "app"): read, and written after a hang.
qint64 storedHungBoot();
void recordHungBoot();

// What the status text is made from, read under the registry's lock.
struct DriverState {
    bool enumerated = false;
    bool notResponding = false;  // hung, or busy for more than 4999 ms
    bool olderDriver = false;
    bool available = false;
    QString version;
    bool noDevices = true;
};
// The user text of the driver's state; empty when all is well (and, on the
// GUI thread, while the first enumeration is still under way).
QString driverStatusTextOf(const DriverState& state);
// The integer before the version's first "."; 0 when it is not a number.
int majorVersion(const QString& version);

}  // namespace kvn::decklink
