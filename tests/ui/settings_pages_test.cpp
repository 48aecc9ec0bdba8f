// The Audio, Audio Outputs, Options, Performance, Decoders, Recording,
// Tally Lights and Web Controller pages over a store of the test's own: the
// file-name example at a fixed time, the addresses shown for a given list,
// the cable list order, the Arduino pin map buttons and list lengths, the
// numbers a file or the keyboard gives kept in range, the cable list over
// real PulseAudio null sinks where a server can run, and
// the rules (advanced rows, greyed controls, the language note) following
// the edited copy at once.
#include "app/call_address_hook.h"
#include "app/call_hooks.h"
#include "model/default_settings.h"
#include "model/store.h"
#include "platform/audio_backend.h"
#include "tests/ui/modal_helpers.h"
#include "ui/settings/audio_output_items.h"
#include "ui/settings/recording_example.h"
#include "ui/settings/settings_values.h"
#include "ui/settings/settings_window.h"
#include "ui/settings/web_addresses.h"
#include "ui/settings/window_sections.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace kvn {
namespace {

using Pins = std::vector<ArduinoTally>;

// Covers date groups, text outside groups and broken groups. The loop below prints the pattern
// with each mismatch, so a failing row can be told apart.
TEST(FileNameExample, FollowsThePatternAtTheGivenTime)
{
    // 21:07:03 makes the hour forms differ: with "tt" in the group, "hh" gives 09 and PM, while a
    // bare "HH" gives 21. The single-digit day, month, minute and second show the zero padding.
    const QDateTime at(QDate(2026, 3, 5), QTime(21, 7, 3));
    const struct {
        const char* pattern;
        const char* example;
    } cases[] = {
        {"{0} - {1:dd MMMM yyyy - hh-mm-ss tt}", "Example - 05 March 2026 - 09-07-03 PM"},
        {"plain name", "plain name"},
        {"{1:yyyy}{1:MM}", "202603"},
        {"{0} {1:yyyy", "Example {1:yyyy"},  // unclosed: kept as typed
        {"tt {0} {1:HH}", "tt Example 21"},   // "tt" outside a group stays
        {"{0}{0} {1:}", "ExampleExample {1:}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fileNameExample(QString::fromUtf8(c.pattern), at), QString::fromUtf8(c.example)) << c.pattern;
}

TEST(WebAddresses, FirstAddressOnTheButtonTheOthersInTheNote)
{
    const WebAddressTexts two = webAddressTexts({"192.168.1.5", "10.0.0.7"}, 9000);
    EXPECT_EQ(two.button, "http://192.168.1.5:9000");
    EXPECT_EQ(two.also, "Also available at: http://10.0.0.7:9000");
    EXPECT_EQ(webAddressTexts({"192.168.1.5"}, 9000).also, "");
    EXPECT_EQ(tallyPageAddress("10.0.0.7", 8088), "http://10.0.0.7:8088/tally");

    // Mixes loopback, IPv6 and ordinary IPv4 entries. Only the two ordinary IPv4 addresses may
    // remain, in the order given, since the first one ends up on the button.
    const QList<QHostAddress> all{QHostAddress("127.0.0.1"), QHostAddress("::1"), QHostAddress("192.168.1.5"),
                                  QHostAddress("fe80::1"), QHostAddress("10.0.0.7")};
    EXPECT_EQ(localIpv4Addresses(all), (QStringList{"192.168.1.5", "10.0.0.7"}));
    // With nothing but loopback to offer, the IPv4 loopback is returned instead of an empty list.
    // The web page test further down calls front() on this function's result and needs at least
    // one entry.
    EXPECT_EQ(localIpv4Addresses(QList<QHostAddress>{QHostAddress("127.0.0.1"), QHostAddress("::1")}),
              QStringList{"127.0.0.1"});
}

TEST(AudioOutputItems, CableLikeDevicesComeFirstAndWideDevicesNameTheirChannels)
{
    // Cable-like and ordinary names alternate, and their letter case varies, so the expected list
    // proves both the name match and that device order is kept inside each of the two groups.
    const std::vector<AudioDeviceInfo> devices{
        {"Speakers", 2}, {"CABLE Input", 2}, {"Studio 4", 4}, {"VoiceMeeter Aux", 8}, {"my Virtual sink", 2}};
    QStringList cables;
    for (const auto& [value, text] : virtualCableItems(devices))
        cables << text;
    // The cable list shows "Studio 4" and "VoiceMeeter Aux" without a channel count; the "(4 ch)"
    // suffix belongs to the output device list only.
    EXPECT_EQ(cables, (QStringList{"No virtual cable", "CABLE Input", "VoiceMeeter Aux", "my Virtual sink", "Speakers",
                                   "Studio 4"}));
    const OutputItems bus = outputDeviceItems(devices, true);
    // Three fixed entries come before the five devices, so device n sits at index 3 + n:
    // "Speakers" at 3 and "Studio 4", the third device, at 5.
    ASSERT_EQ(bus.size(), 8u);
    EXPECT_EQ(bus[0], (std::pair<QString, QString>{"default", "Default Linux Playback Device"}));
    EXPECT_EQ(bus[2].second, "Enabled (no device \u2014 internal routing only)");
    // The second argument changes the wording of the no-device entry, which is there even when the
    // device list is empty.
    EXPECT_EQ(outputDeviceItems({}, false)[2].second, "Enabled (no device)");
    EXPECT_EQ(bus[3].second, "Speakers");
    EXPECT_EQ(bus[5], (std::pair<QString, QString>{"Studio 4", "Studio 4 (4 ch)"}));
    const QStringList channels = outputChannelTexts();
    // Sixteen stereo pairs come first, ending with "31 + 32" at index 15, then the 32 single
    // channels starting at index 16: 16 + 32 = 48.
    ASSERT_EQ(channels.size(), 48);
    EXPECT_EQ(channels[15], "31 + 32");
    EXPECT_EQ(channels[16], "1");
}

TEST(LoadedNumbers, PinsStayOnTheBoardAndPortsInRange)
{
    AppSettings s;
    // Each row has one pin out of range or on the limit: -3 rises to 0, 70 drops to 69, and 69 and
    // 0 stay. The list keeps its two rows here; normalize does not complete it.
    s.tally.arduino = {{1, -3, 70}, {2, 69, 0}};
    s.web.port = 0;
    s.web.tcpPort = 70000;
    s.web.callPort = 9000;
    s.normalize("/tmp");
    EXPECT_EQ(s.tally.arduino, (Pins{{1, 0, 69}, {2, 69, 0}}));
    EXPECT_EQ(s.web.port, 1);
    EXPECT_EQ(s.web.tcpPort, 65535);
    EXPECT_EQ(s.web.callPort, 9000);
}

// Gives each test its own store and one settings window over it. Tests patch the store before
// open(), then change the window's edited copy and call refreshAll(), or work the widgets
// directly, and compare widgets, copy and store.
class SettingsPagesTest : public ::testing::Test {
protected:
    SettingsPagesTest()
    {
        // Set before the first patch, so that the long delay is already in force when the settings
        // change.
        store.setSettingsSaveDelay(60000);
        store.patchSettings([](AppSettings& s) { normaliseSettings(s, "/tmp"); });
    }
    // The body runs before the members are destroyed, so the window is closed while the store it
    // was built over still exists. The QPointer is null if no window was opened or it is already
    // deleted.
    ~SettingsPagesTest() override
    {
        if (window)
            window->close();
        test::settleAndDelete();
    }
    // Values a test wants in the window from the start must be in the store before this call.
    SettingsWindow& open(const QString& tab)
    {
        window = new SettingsWindow(store);
        window->show();
        window->showTab(tab);
        return *window;
    }
    // Looks a widget up by type and object name together. It uses EXPECT because ASSERT cannot be
    // used in a function that returns a value, so after a failed lookup the caller receives null
    // and the test runs on.
    template <class Widget>
    Widget* find(const char* name)
    {
        auto* widget = window->findChild<Widget*>(QString::fromLatin1(name));
        EXPECT_TRUE(widget) << name;
        return widget;
    }
    // QPushButton::click() does nothing on a disabled button, so a button that is wrongly greyed
    // shows up in the checks that follow the click.
    void click(const char* name)
    {
        if (auto* button = find<QPushButton>(name))
            button->click();
    }
    // Reads the pins from the table's own widgets, not from the edited copy, so that comparing the
    // two proves the page followed the change. Columns 1 and 2 must hold spin boxes, because the
    // casts are unchecked. A missing table gives an empty list.
    Pins tablePins()
    {
        Pins shown;
        auto* table = find<QTableWidget>("arduinoPins");
        for (int row = 0; table && row < table->rowCount(); ++row)
            shown.push_back({table->item(row, 0)->text().toInt(),
                             static_cast<QSpinBox*>(table->cellWidget(row, 1))->value(),
                             static_cast<QSpinBox*>(table->cellWidget(row, 2))->value()});
        return shown;
    }
    Store store;
    // Becomes null by itself when the window is deleted, which the destructor relies on.
    QPointer<SettingsWindow> window;
};

TEST_F(SettingsPagesTest, TallyMapButtonsEditTheCopyAndTheTableFollows)
{
    // Shortened in the store before the window opens, so the page meets a list that is too short.
    store.patchSettings([](AppSettings& s) { s.tally.arduino.resize(6); });
    open("Tally Lights");
    EXPECT_EQ(tablePins().size(), 10u) << "six stored rows are completed to ten";
    EXPECT_EQ(tablePins()[8], (ArduinoTally{9, 0, 0}));

    click("tallyDefault");
    click("tallySwap");
    // The default map gives tallies 1 to 6 consecutive pins, {1, 2, 3} up to {6, 12, 13}. The swap
    // exchanges the two pins of a row, so {1, 2, 3} becomes {1, 3, 2}, and the rows with two zeros
    // look the same afterwards.
    const Pins swapped{{1, 3, 2},  {2, 5, 4},  {3, 7, 6},  {4, 9, 8}, {5, 11, 10},
                       {6, 13, 12}, {7, 0, 0}, {8, 0, 0}, {9, 0, 0}, {10, 0, 0}};
    EXPECT_EQ(window->edited().tally.arduino, swapped);
    EXPECT_EQ(tablePins(), swapped);
    click("tallySwap");
    EXPECT_EQ(window->edited().tally.arduino, defaultArduinoTable()) << "swapping twice restores the map";

    click("tallyLegacy");
    // In the rows checked, the legacy map leaves the first pin at 0 and sets the second to the
    // tally number plus one: 1 gives 2 and 10 gives 11.
    EXPECT_EQ(tablePins()[0], (ArduinoTally{1, 0, 2}));
    EXPECT_EQ(tablePins()[9], (ArduinoTally{10, 0, 11}));
    // Row index 3, column 1 is the preview pin of the fourth tally. Typing 90 must reach the copy
    // as 69 without a refresh.
    auto* pin = static_cast<QSpinBox*>(find<QTableWidget>("arduinoPins")->cellWidget(3, 1));
    pin->setValue(90);
    EXPECT_EQ(window->edited().tally.arduino[3].preview, 69) << "a pin stays on the board";
    EXPECT_NE(store.settings.tally.arduino[3].preview, 69) << "nothing stored before OK";

    // Writing through edited() bypasses the widgets, so refreshAll() has to run before the page is
    // read. A list longer than ten is shown whole until a reset.
    window->edited().tally.arduino.resize(12, ArduinoTally{12, 1, 1});
    window->refreshAll();
    EXPECT_EQ(tablePins().size(), 12u);
    click("tallyDefault");
    EXPECT_EQ(tablePins().size(), 10u) << "a reset cuts twelve rows to ten";
    // The host part depends on the machine, so only the port and path are compared.
    const QString port = QString::number(window->edited().web.port);
    EXPECT_TRUE(find<QLineEdit>("tallyAddress")->text().endsWith(":" + port + "/tally"));
}

TEST_F(SettingsPagesTest, AdvancedRowsFollowTheSwitchAtOnce)
{
    open("Audio");
    window->showTab("Performance");
    auto* audio = find<QWidget>("audio.advanced");
    auto* performance = find<QWidget>("performance.advanced");
    ASSERT_TRUE(audio && performance);
    // isHidden() reports whether the widget itself was hidden, not whether it is on screen, so the
    // Audio row can be checked while the Performance tab is in front.
    EXPECT_TRUE(audio->isHidden());
    EXPECT_TRUE(performance->isHidden());
    auto* confidence = find<QLabel>("audio.voice.confidence");
    EXPECT_EQ(confidence->text(), "90 %");
    EXPECT_FALSE(confidence->isEnabled()) << "the voice block takes no input";
    window->edited().showAdvanced = true;
    window->refreshAll();
    EXPECT_FALSE(audio->isHidden());
    EXPECT_FALSE(performance->isHidden());

    window->edited().performance.previewSkip = 3;
    window->refreshAll();
    auto* skip = find<QComboBox>("performance.previewSkip");
    // Checked at count() - 1, so the test does not depend on how many values the page normally
    // lists.
    EXPECT_EQ(skip->itemText(skip->count() - 1), "3") << "an unlisted value is one more item at the end";
    EXPECT_EQ(skip->currentText(), "3");
}

TEST_F(SettingsPagesTest, LanguageNoteAndMultipleInstancesFollowTheCopy)
{
    open("Options");
    auto* language = find<QComboBox>("options.language");
    auto* note = find<QLabel>("languageNote");
    auto* instances = find<QCheckBox>("options.multipleInstances");
    ASSERT_TRUE(language && note && instances);
    EXPECT_TRUE(note->isHidden());
    language->setCurrentIndex(language->findText("Русский"));
    // Qt emits activated only for a choice by the user, not for setCurrentIndex(), so the signal
    // is sent by hand to act as a real pick.
    Q_EMIT language->activated(language->currentIndex());
    EXPECT_EQ(window->edited().options.language, "Русский");
    EXPECT_FALSE(note->isHidden());
    // The note depends on the exact spelling "English". Any other text keeps it visible, and the
    // box shows that text as it stands.
    window->edited().options.language = "english";  // as a file may hold it before the load repair
    window->refreshAll();
    EXPECT_FALSE(note->isHidden());
    EXPECT_EQ(language->currentText(), "english");
    window->edited().options.language = "English";
    window->refreshAll();
    EXPECT_TRUE(note->isHidden());

    EXPECT_FALSE(instances->isEnabled());
    window->edited().showAdvanced = true;
    window->refreshAll();
    EXPECT_TRUE(instances->isEnabled());
}

TEST_F(SettingsPagesTest, RecordingPageGreysInterlacedForProgressiveRates)
{
    // All the values are stored before the window opens, including the blocked list that is read
    // later on the Decoders tab.
    store.patchSettings([](AppSettings& s) {
        s.display.frameRate = "PAL 25p";
        s.recording.filenameFormat = "plain";
        s.recording.memoryBuffer = 60;
        s.decoders.blocked = {"a", "b", "c"};
    });
    open("Recording");
    auto* interlaced = find<QCheckBox>("recording.interlaced");
    ASSERT_TRUE(interlaced);
    EXPECT_FALSE(interlaced->isEnabled());
    window->edited().display.frameRate = "PAL 50i";
    window->refreshAll();
    EXPECT_TRUE(interlaced->isEnabled());
    // A pattern without groups gives the same example at any time, so this check does not depend
    // on the clock.
    EXPECT_EQ(find<QLabel>("fileNameExample")->text(), "plain");
    // The range is 4 to 8 MB per frame: 60 x 4 = 240 and 60 x 8 = 480.
    EXPECT_EQ(find<QLabel>("memoryBufferText")->text(), "60 Frames (Between 240 MB and 480 MB for 1080p)");
    EXPECT_FALSE(find<QLabel>("ffmpegReport")->text().isEmpty());

    window->showTab("Decoders");
    EXPECT_EQ(find<QLabel>("blockedCount")->text(), "3 filter(s) blocked");
}

TEST_F(SettingsPagesTest, AudioOutputChannelsNeedADevice)
{
    open("Audio Outputs");
    auto* channels = find<QComboBox>("busA.channels");
    ASSERT_TRUE(channels);
    EXPECT_FALSE(channels->isEnabled()) << "a new bus has no device";
    window->edited().audioOutputs.buses.A.device = "default";
    window->refreshAll();
    EXPECT_TRUE(channels->isEnabled());
    // "Enabled" routes without a device, so it greys the channel box just as an unset device does.
    window->edited().audioOutputs.buses.A.device = "Enabled";
    window->refreshAll();
    EXPECT_FALSE(channels->isEnabled());
    // Calls findChild directly because find() would record a failure for a widget that is meant to
    // be absent.
    EXPECT_FALSE(window->findChild<QComboBox*>("headphones.virtualCable")) << "headphones have no cable";
    // A stored device that is not in the current list stays selected with a note, so the choice is
    // not lost while the card is away.
    window->edited().audioOutputs.master.device = "Gone Card";
    window->refreshAll();
    EXPECT_EQ(find<QComboBox>("master.device")->currentText(), "Gone Card (not connected)");
}

TEST_F(SettingsPagesTest, WebPageRulesAndTheLoginFreeList)
{
    store.patchSettings([](AppSettings& s) { s.web.allowWithoutLogin = {"controller", "Nope"}; });
    open("Web Controller");
    auto* pages = find<QListWidget>("web.allowWithoutLogin");
    ASSERT_TRUE(pages);
    ASSERT_EQ(pages->count(), 7);
    EXPECT_EQ(pages->item(4)->text(), "API");
    EXPECT_EQ(pages->item(0)->checkState(), Qt::Checked) << "matched without regard to case";
    pages->item(3)->setCheckState(Qt::Checked);
    // Ticking one item rebuilds the list from the ticked items in page order and spelling:
    // "controller" becomes "Controller", "Nope" matches no page and drops out, and "Tally" joins
    // from row 3.
    EXPECT_EQ(window->edited().web.allowWithoutLogin, (std::vector<std::string>{"Controller", "Tally"}));

    auto* source = find<QComboBox>("web.telestratorSource");
    EXPECT_FALSE(source->isEnabled());
    // Three separate rules are checked after one refresh: the telestrator switch frees its source,
    // the TCP switch greys its LAN option, and the web switch greys the address button, which
    // still shows its address.
    window->edited().web.telestrator = true;
    window->edited().web.tcpEnabled = false;
    window->edited().web.enabled = false;
    window->refreshAll();
    EXPECT_TRUE(source->isEnabled());
    EXPECT_FALSE(find<QCheckBox>("web.tcpLanOnly")->isEnabled());
    auto* address = find<QPushButton>("webAddress");
    EXPECT_FALSE(address->isEnabled());
    EXPECT_TRUE(address->text().endsWith(":" + QString::number(window->edited().web.port)));
    EXPECT_EQ(find<QLineEdit>("web.password")->placeholderText(), "(no password)");
    EXPECT_EQ(find<QLabel>("callId")->text(), "") << "no call module here";

    auto* port = find<QSpinBox>("web.port");
    // The limits match those applied on load. 9000 comes last because the address check after the
    // loop expects that port on the button.
    for (const auto& [typed, kept] : {std::pair{0, 1}, std::pair{70000, 65535}, std::pair{9000, 9000}}) {
        port->setValue(typed);
        EXPECT_EQ(window->edited().web.port, kept) << typed;
    }
    EXPECT_EQ(address->text(), "http://" + localIpv4Addresses().front() + ":9000");
}

// A PulseAudio server of this test's own with a stereo "Speakers", a
// "CABLE Input" and a four-channel "Studio 4" null sink, in that order.
class PulseSinks {
public:
    // Every way this can fail leaves running_ false and raises no test failure, so the caller can
    // skip on a machine without a usable server.
    PulseSinks()
    {
        if (QStandardPaths::findExecutable("pulseaudio").isEmpty())
            return;
        // The server stays in the foreground so that QProcess can watch and stop it, and does not
        // exit when idle. "-n" leaves out the default script, so only the modules named here are
        // loaded.
        QStringList args{"--daemonize=no", "--exit-idle-time=-1", "-n", "--use-pid-file=no",
                         "--load=module-native-protocol-unix"};
        const struct {
            const char* name;
            const char* description;
            int channels;
        } sinks[] = {{"kvn_speakers", "Speakers", 2}, {"kvn_cable", "CABLE Input", 2}, {"kvn_four", "Studio 4", 4}};
        // Each module is one argument and no shell is involved. The quotes are for PulseAudio's
        // own parser, which needs them because "CABLE Input" contains a space.
        for (const auto& sink : sinks)
            args << QStringLiteral("--load=module-null-sink sink_name=%1 rate=48000 channels=%2 "
                                   "sink_properties=\"device.description='%3'\"")
                        .arg(sink.name)
                        .arg(sink.channels)
                        .arg(sink.description);
        server_.start("pulseaudio", args);
        if (!server_.waitForStarted(5000))
            return;
        const QString socket = qEnvironmentVariable("XDG_RUNTIME_DIR") + "/pulse/native";
        // waitForFinished(100) serves as a pause that ends early if the server dies. A hundred
        // rounds give the socket about ten seconds to appear.
        for (int i = 0; i < 100 && server_.state() == QProcess::Running && !QFile::exists(socket); ++i)
            server_.waitForFinished(100);
        // The backend is chosen last, so it is switched only when the server is up and its socket
        // exists.
        running_ = server_.state() == QProcess::Running && QFile::exists(socket) && selectAudioBackend("system");
    }
    // Switches to the null backend before the server is stopped, so later tests do not run on a
    // server that is gone. This also happens when the constructor gave up early.
    ~PulseSinks()
    {
        selectAudioBackend("null");
        if (server_.state() != QProcess::NotRunning) {
            server_.terminate();
            if (!server_.waitForFinished(5000))
                server_.kill();
        }
    }
    bool running() const { return running_; }

private:
    QProcess server_;
    bool running_ = false;
};

TEST_F(SettingsPagesTest, CableListOfRealPlaybackDevices)
{
    // Must come before open(), so that the sinks exist when the page fills its lists. As a local
    // it is destroyed at the end of the test body, before the fixture closes the window.
    PulseSinks pulse;
    if (!pulse.running())
        GTEST_SKIP() << "no PulseAudio server can run here";
    open("Audio Outputs");
    auto* cable = find<QComboBox>("busB.virtualCable");
    auto* device = find<QComboBox>("busB.device");
    ASSERT_TRUE(cable && device);
    QStringList cables;
    for (int i = 0; i < cable->count(); ++i)
        cables << cable->itemText(i);
    // The "No virtual cable" entry and the three sinks make four; more devices are allowed.
    ASSERT_GE(cables.size(), 4) << cables.join("|").toStdString();
    EXPECT_EQ(cables[0], "No virtual cable");
    EXPECT_EQ(cables[1], "CABLE Input") << "cable-like names first: " << cables.join("|").toStdString();
    EXPECT_LT(cables.indexOf("Speakers"), cables.indexOf("Studio 4")) << "then the others in device order";
    EXPECT_GE(device->findText("Studio 4 (4 ch)"), 0);
    EXPECT_GE(device->findText("Speakers"), 0);

    // The page's advice is this platform's: its command makes a cable that
    // Refresh Devices lists among the cables; no Windows driver is offered.
    auto* note = find<QLabel>("cableNote");
    ASSERT_TRUE(note);
    EXPECT_FALSE(note->text().contains("VB-CABLE")) << note->text().toStdString();
    EXPECT_FALSE(window->findChild<QPushButton*>("getCable"));
    // The note has three lines, with the command alone on the second and the name of the recording
    // side on the third.
    const QStringList lines = note->text().split('\n');
    ASSERT_EQ(lines.size(), 3) << note->text().toStdString();
    // Splitting at spaces works only while the command has no quoted argument with a space in it.
    // takeFirst() then removes the program name and leaves just the arguments.
    QStringList command = lines[1].split(' ');
    ASSERT_EQ(command.takeFirst(), "pactl");
    QProcess pactl;
    pactl.start("pactl", command);
    ASSERT_TRUE(pactl.waitForFinished(10000)) << "pactl";
    ASSERT_EQ(pactl.exitCode(), 0) << pactl.readAllStandardError().toStdString();
    find<QPushButton>("refreshDevices")->click();
    cables.clear();
    for (int i = 0; i < cable->count(); ++i)
        cables << cable->itemText(i);
    // The new sink follows the existing cable in device order and still goes ahead of "Speakers":
    // index 0 is "No virtual cable", 1 is "CABLE Input", 2 is the new one. The refresh refills the
    // same combo box, so the earlier pointer is still used.
    EXPECT_EQ(cables.indexOf("KavrenCable"), 2) << cables.join("|").toStdString();
    EXPECT_TRUE(lines[2].contains("\u201CMonitor of KavrenCable\u201D")) << lines[2].toStdString();
}

TEST_F(SettingsPagesTest, CallTextsComeFromTheGuestCallService)
{
    // The hooks are set before the window opens, so the page can read them when it first fills its
    // labels.
    call::callIdHook = [] { return std::string("kv-42"); };
    call::cloudStatusHook = [] { return std::string("connected"); };
    call::serverAddressHook = [](const WebSettings& web) { return "203.0.113.7:" + std::to_string(web.callPort); };
    open("Web Controller");
    EXPECT_EQ(find<QLabel>("callId")->text(), "kv-42");
    EXPECT_EQ(find<QLabel>("callStatus")->text(), "connected");
    // The address hook is handed the web settings it should use, so the new port shows up only if
    // the page passes its edited copy and not the stored settings.
    window->edited().web.callPort = 9100;
    window->refreshAll();
    EXPECT_EQ(find<QLabel>("callDirectAddress")->text(), "203.0.113.7:9100") << "made from the edited copy";
    // The hooks outlive the fixture, so they are cleared here; the web page test expects an empty
    // call id when none is set.
    call::callIdHook = nullptr;
    call::cloudStatusHook = nullptr;
    call::serverAddressHook = nullptr;
}

}  // namespace
}  // namespace kvn
