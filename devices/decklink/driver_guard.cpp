/*
 * Detects a hanging driver by letting a child process touch it first, and turns the driver's state
 * into user text. probeDriver follows the child through start, the "loaded" line and its end, with
 * a time limit for each step. A child still running after "loaded" makes it call recordHungBoot,
 * which saves the boot's start time in the settings; storedHungBoot and sameBoot let a later run
 * recognise the same boot. driverStatusTextOf is independent of the probe and works from the state
 * it is given.
 */
#include "devices/decklink/driver_guard.h"

#include "platform/decklink/driver.h"
#include "platform/helper_process.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>

#include <csignal>
#include <ctime>
#include <sys/prctl.h>

namespace kvn::decklink {

namespace {

// Tolerance for comparing two computed boot times, which shift when the wall clock is adjusted.
constexpr qint64 kSameBootMs = 120000;
const char* const kHungBootKey = "decklinkHungBoot";

enum class Text { NotResponding, OlderDriver, TooOld, NoDevices, NotInstalled };
struct TextRow {
    Text text;
    const char* wording;  // %1: the driver's version
};
constexpr TextRow kTexts[] = {
    {Text::NotResponding,
     "The Blackmagic Desktop Video driver is not responding. Restart the computer (restarting Kavren does not help)."},
    {Text::OlderDriver,
     "Blackmagic Desktop Video is installed, but it is too old: Kavren needs version 12 or newer. Update it from the "
     "vendor's support page and restart the computer."},
    {Text::TooOld,
     "Blackmagic Desktop Video %1 is too old: Kavren needs version 12 or newer. Update it from the vendor's support "
     "page and restart the computer."},
    {Text::NoDevices,
     "Blackmagic Desktop Video %1 is installed, but it reports no devices. Check that the card appears in Desktop "
     "Video Setup and restart the computer."},
    {Text::NotInstalled,
     "Blackmagic Desktop Video is not installed. Install it from the vendor's support page (DeckLink, UltraStudio, "
     "Intensity) and restart Kavren."},
};

QString wording(Text text, const QString& version = {})
{
    for (const TextRow& row : kTexts)
        if (row.text == text) {
            const QString words = QString::fromUtf8(row.wording);
            // Texts without a placeholder skip arg(), which would log a warning about a missing
            // argument.
            return words.contains(QLatin1String("%1")) ? words.arg(version) : words;
        }
    return {};
}

// The user's native settings store of the program (~/.config/Kavren/app.conf).
const char* const kOrganisation = "Kavren";
const char* const kApplication = "app";

}  // namespace

bool isRegistered() { return driverRegistered(); }

bool probeDriver(const QString& program, const ProbeLimits& limits)
{
    // Without a registered driver there is nothing that could hang, so no child is started.
    if (!isRegistered())
        return true;
    QProcess child;
    // Keeps the child's error output out of the bytes searched for "loaded".
    child.setProcessChannelMode(QProcess::SeparateChannels);
    // The child never outlives this thread, also when the program ends at once.
    child.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    child.start(program, {QStringLiteral("--decklink-probe")}, QIODevice::ReadWrite);
    countWhileRunning(child);
    if (!child.waitForStarted(limits.startMs))
        return true;
    QElapsedTimer clock;
    clock.start();
    QByteArray output;
    // Waits in slices of at most 200 ms so that the limit and the child's end are noticed. Output
    // is accumulated because the word may arrive in pieces.
    while (!output.contains("loaded") && child.state() != QProcess::NotRunning && clock.elapsed() < limits.loadedMs) {
        child.waitForReadyRead(200);
        output += child.readAllStandardOutput();
    }
    // Picks up what the child wrote just before it ended, after the loop's last read.
    output += child.readAllStandardOutput();
    if (!output.contains("loaded")) {
        // The child is still stuck before the driver: it is killed, but the result stays true and
        // no boot is recorded.
        if (child.state() != QProcess::NotRunning) {
            child.kill();
            child.waitForFinished(limits.killMs);
        }
        return true;
    }
    // With the default limits, a child that is still running 3000 ms after its "loaded" was seen
    // falls through to the kill.
    if (child.state() == QProcess::NotRunning || child.waitForFinished(limits.endMs))
        return true;
    child.kill();
    child.waitForFinished(limits.killMs);
    qWarning("DeckLink: the Desktop Video driver did not answer within %d ms; DeckLink is off until Kavren restarts",
             limits.endMs);
    recordHungBoot();
    return false;
}

namespace {

// Milliseconds since boot, suspended time included (CLOCK_BOOTTIME); the
// clock's record type is the one clock_gettime takes.
template <class Time>
qint64 sinceBootMs(int (*read)(clockid_t, Time*))
{
    Time now{};
    read(CLOCK_BOOTTIME, &now);
    // 12 s and 345000000 ns give 12345.
    return qint64(now.tv_sec) * 1000 + qint64(now.tv_nsec) / 1000000;
}

}  // namespace

qint64 bootWallClockMs() { return QDateTime::currentMSecsSinceEpoch() - sinceBootMs(&::clock_gettime); }

// A missing record reads as 0 and matches no boot. A difference of 119999 ms in either direction
// still matches, 120000 does not.
bool sameBoot(qint64 stored, qint64 bootMs) { return stored != 0 && std::abs(bootMs - stored) < kSameBootMs; }

qint64 storedHungBoot()
{
    QSettings settings{QLatin1String(kOrganisation), QLatin1String(kApplication)};
    return settings.value(QLatin1String(kHungBootKey), 0).toLongLong();
}

void recordHungBoot()
{
    QSettings settings{QLatin1String(kOrganisation), QLatin1String(kApplication)};
    settings.setValue(QLatin1String(kHungBootKey), bootWallClockMs());
    // Writes the record out at once, so it survives if the program is ended abruptly after the
    // hang.
    settings.sync();
}

// "12.4.1" and "12" give 12; an empty text gives 0.
int majorVersion(const QString& version)
{
    bool ok = false;
    const int major = version.section(u'.', 0, 0).toInt(&ok);
    return ok ? major : 0;
}

// The order of the tests matters: with a driver that does not respond the other fields may be
// defaults or from an earlier list, and before the first enumeration they say nothing yet.
QString driverStatusTextOf(const DriverState& state)
{
    if (state.notResponding)
        return wording(Text::NotResponding);
    if (!state.enumerated)
        return {};
    if (state.olderDriver)
        return wording(Text::OlderDriver);
    // An empty version is excluded because majorVersion would turn it into 0 and report a working
    // driver as too old.
    if (state.available && !state.version.isEmpty() && majorVersion(state.version) < 12)
        return wording(Text::TooOld, state.version);
    if (state.available)
        return state.noDevices ? wording(Text::NoDevices, state.version) : QString();
    return wording(Text::NotInstalled);
}

}  // namespace kvn::decklink
