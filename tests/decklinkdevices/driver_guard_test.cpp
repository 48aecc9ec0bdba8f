// The driver guard: the status texts, the boot record, and the probe child
// (this test program itself, started with "--decklink-probe") on rigs
// whose driver answers, hangs, or is reached by a child that never says
// it loaded.
#include "devices/decklink/decklink_devices.h"
#include "devices/decklink/device_registry.h"
#include "devices/decklink/driver_guard.h"
#include "sim_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>

#include <cstdlib>
#include <fstream>
#include <future>

namespace kvn::decklink::test {
namespace {

const QString kTextA = QStringLiteral(
    "The Blackmagic Desktop Video driver is not responding. Restart the computer (restarting Kavren does not help).");

TEST(DriverStatus, Texts)
{
    // An enumerated driver that is present; the cases vary only its version and whether it has
    // devices.
    const auto state = [](QString version, bool devices) {
        DriverState s;
        s.enumerated = true;
        s.available = true;
        s.version = std::move(version);
        s.noDevices = !devices;
        return s;
    };
    DriverState older;
    older.enumerated = true;
    older.olderDriver = true;
    DriverState none;
    none.enumerated = true;
    DriverState hung = state("12.4", true);
    hung.notResponding = true;
    // The cases fix which text wins. Version 11.7 has major 11, below 12, and is too old; "abc"
    // has major 0 and is too old as well, but an empty version is not judged and gives no text. A
    // driver that does not respond is reported even with a good version, and before an enumeration
    // there is nothing to say.
    const struct {
        DriverState state;
        QString text;
    } cases[] = {
        {state("11.7", true), QStringLiteral("Blackmagic Desktop Video 11.7 is too old: Kavren needs version 12 or newer. "
                                             "Update it from the vendor's support page and restart the computer.")},
        {state("12.0", true), QString()},
        {state("12.0", false), QStringLiteral("Blackmagic Desktop Video 12.0 is installed, but it reports no devices. "
                                              "Check that the card appears in Desktop Video Setup and restart the computer.")},
        {state("abc", true), QStringLiteral("Blackmagic Desktop Video abc is too old: Kavren needs version 12 or newer. "
                                            "Update it from the vendor's support page and restart the computer.")},
        {state("", true), QString()},
        {none, QStringLiteral("Blackmagic Desktop Video is not installed. Install it from the vendor's support page "
                              "(DeckLink, UltraStudio, Intensity) and restart Kavren.")},
        {older, QStringLiteral("Blackmagic Desktop Video is installed, but it is too old: Kavren needs version 12 or "
                               "newer. Update it from the vendor's support page and restart the computer.")},
        {hung, kTextA},
        {DriverState{}, QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(driverStatusTextOf(c.state), c.text) << c.state.version.toStdString();
    EXPECT_EQ(majorVersion("12.4.1"), 12);
    EXPECT_EQ(majorVersion("abc"), 0);
}

class DriverStatusOfRigs : public SimTest {
protected:
    // A registry answers later questions from the list it already has, so each rig gets a new one.
    // The question is put from a thread of its own because that caller may wait for the first
    // list.
    QString statusOn(const json& rig)
    {
        if (!rig.is_null())
            install(rig);
        DeviceRegistry registry({});
        return std::async(std::launch::async, [&] { return registry.driverStatusText(); }).get();
    }
};

TEST_F(DriverStatusOfRigs, ReadFromTheDriver)
{
    // Has to come first: statusOn(nullptr) installs nothing, and after the next call a rig would
    // be in place.
    EXPECT_TRUE(statusOn(nullptr).contains("is not installed")) << "no rig: no driver";
    EXPECT_TRUE(statusOn({{"driver", {{"olderDriver", true}}}, {"devices", json::array()}})
                    .startsWith("Blackmagic Desktop Video is installed, but it is too old"));
    // This rig has no devices either, so the old version is reported ahead of the missing devices.
    EXPECT_TRUE(statusOn({{"driver", {{"version", "11.7"}}}, {"devices", json::array()}})
                    .startsWith("Blackmagic Desktop Video 11.7 is too old"));
    EXPECT_TRUE(statusOn({{"driver", {{"version", "12.0"}}}, {"devices", json::array()}})
                    .startsWith("Blackmagic Desktop Video 12.0 is installed, but it reports no devices"));
    const json one = {{"name", "Cam"}, {"capture", true}, {"modes", json::array({modeJson("p25", 64, 36, "25")})}};
    EXPECT_EQ(statusOn({{"driver", {{"version", "12.0"}}}, {"devices", json::array({one})}}), "");
}

TEST(HungBoot, SameBootWithinTwoMinutes)
{
    const qint64 boot = 1'700'000'000'000;
    // The difference counts in both directions: 90'000 ms is a minute and a half and still the
    // same boot, 150'000 ms is two and a half minutes and another one. A stored 0 stands for no
    // record and matches no boot.
    const struct {
        qint64 stored;
        bool same;
    } cases[] = {{boot, true}, {boot + 90'000, true}, {boot - 90'000, true}, {boot + 150'000, false},
                 {boot - 150'000, false}, {0, false}};
    for (const auto& c : cases)
        EXPECT_EQ(sameBoot(c.stored, boot), c.same) << c.stored - boot;
    // Two readings may differ by a few milliseconds, which is far within the tolerance of
    // sameBoot.
    EXPECT_LE(std::abs(bootWallClockMs() - bootWallClockMs()), 5) << "the boot time stands still";
}

// The probe's child is this program; its rig is the file KVN_DECKLINK_SIM
// names (the parent's own rig is installed in process, so the parent
// counts the driver as registered).
class DriverProbe : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        install({{"devices", json::array()}});
        // Settings outlive the process. A boot recorded by an earlier test or run has to go, or
        // the checks for a record of 0 would fail.
        QSettings(QStringLiteral("Kavren"), QStringLiteral("app")).remove(QStringLiteral("decklinkHungBoot"));
    }
    // The environment belongs to the whole process and is inherited by its children, so a rig
    // named here would also reach the probe child of a later test.
    void TearDown() override
    {
        ::unsetenv("KVN_DECKLINK_SIM");
        SimTest::TearDown();
    }
    // Call it before probeDriver, since a child gets its environment when it starts. The stream is
    // a temporary and closes at the end of its statement, so the file is complete by then.
    void childRig(const json& rig)
    {
        const std::string path = folder + "/child-rig.json";
        std::ofstream(path) << rig.dump();
        ::setenv("KVN_DECKLINK_SIM", path.c_str(), 1);
    }
    static QString self() { return QCoreApplication::applicationFilePath(); }
    static qint64 record() { return storedHungBoot(); }
    // The 500 is the time named in the warning that ChildHungInTheDriver compares word for word,
    // so the two have to change together.
    ProbeLimits limits{5000, 10000, 500, 2000};
};

TEST_F(DriverProbe, ChildThatMakesTheIterator)
{
    childRig({{"devices", json::array()}});
    EXPECT_TRUE(probeDriver(self(), limits));
    EXPECT_EQ(record(), 0);
}

TEST_F(DriverProbe, ChildHungInTheDriver)
{
    childRig({{"driver", {{"hang", "iterator"}}}, {"devices", json::array()}});
    // A message handler is a plain function pointer, so its lambda cannot capture, and the list
    // has to be static. It keeps its content when the test is repeated in one process, hence the
    // clear().
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtWarningMsg)
            warnings << text;
    });
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(probeDriver(self(), limits));
    // Put back before the checks, so that their own messages are not swallowed.
    qInstallMessageHandler(previous);
    EXPECT_GE(clock.elapsed(), limits.endMs) << "the child got its time to end";
    // The whole list is compared: a second warning during the probe would fail the test too.
    EXPECT_EQ(warnings, QStringList({"DeckLink: the Desktop Video driver did not answer within 500 ms; DeckLink is off "
                                     "until Kavren restarts"}));
    EXPECT_TRUE(sameBoot(record(), bootWallClockMs())) << "the boot is recorded";
}

TEST_F(DriverProbe, ChildThatNeverReachesTheDriverIsNoHang)
{
    const QString script = QString::fromStdString(folder + "/silent.sh");
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // exec puts sleep in the place of the shell, so killing the child ends the sleep itself. It
    // writes no line and runs for 30 seconds, far beyond the 5000 ms allowed below.
    file.write("#!/bin/sh\nexec sleep 30\n");
    // Closed before it is run: the script must be fully written, and a file still open for writing
    // may be refused for execution.
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Shortened so that the wait for the child's first line ends quickly. Running out of this wait
    // gives true and records no boot, unlike a child that loaded and then hung.
    limits.loadedMs = 600;
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(probeDriver(script, limits));
    EXPECT_LT(clock.elapsed(), 5000) << "killed once the wait for its first line ran out";
    EXPECT_TRUE(probeDriver(QString::fromStdString(folder + "/missing"), limits)) << "a child that does not start";
    EXPECT_EQ(record(), 0);
}

TEST_F(DriverProbe, NoProbeWithoutDriver)
{
    // SetUp installed a rig, which makes the driver count as registered; taking it away leaves the
    // probe nothing to ask.
    sim::uninstall();
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(probeDriver(QStringLiteral("/nonexistent/program"), limits));
    EXPECT_FALSE(isRegistered());
}

// The program's registry on the GUI thread: answered at once, told by a
// queued notice when the list (probed by this program as a child) is there.
TEST(DeckLinkDevicesProgram, NoticeOfThePublishedList)
{
    std::string error;
    ASSERT_TRUE(sim::install(json{{"devices", json::array({{{"name", "Cam"}, {"capture", true},
                                                              {"modes", json::array({modeJson("p25", 64, 36, "25")})}}})}}
                                 .dump(),
                             ".", &error))
        << error;
    QObject context;
    int notices = 0;
    // Subscribed before the first devices() call starts the work, so the notice cannot be missed.
    devicesChanged(&context, [&] { ++notices; });
    // Holds only if nothing earlier in this process has asked these functions for a list, because
    // they take no registry and share the program's own.
    EXPECT_FALSE(devicesKnown());
    EXPECT_TRUE(devices().empty()) << "the GUI thread does not wait for the first list";
    QElapsedTimer clock;
    clock.start();
    // The notice is delivered while events are processed on this thread, so `notices` needs no
    // lock. The limit of 20 seconds turns a missing notice into a failure.
    while (notices == 0 && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    ASSERT_GT(notices, 0);
    EXPECT_TRUE(devicesKnown());
    ASSERT_EQ(devices().size(), 1u);
    // The size check above stops the test when there is no device, before this result is
    // dereferenced.
    EXPECT_EQ(findDevice("name:Cam#1")->displayName, "Cam");
    EXPECT_EQ(driverStatusText(), "");
    EXPECT_TRUE(driverResponsive());
}

}  // namespace
}  // namespace kvn::decklink::test
