// The Add Input dialog's pages of live sources, on an engine of its own
// (not started): Camera over the fake camera rig and a provider of the
// test's own, Audio Input over the Null sound devices, Stream / SRT, and
// NDI / OMT / Desktop Capture over network lists of the test's own.
#include "app/camera_device_providers.h"
#include "engine/engine.h"
#include "engine/simulated_frame_clock.h"
#include "model/input_state.h"
#include "model/store.h"
#include "sources/capture/camera_devices.h"
#include "sources/capture/rig_description.h"
#include "sources/network_source_lists.h"
#include "ui/inputselect/input_select_dialog.h"
#include "ui/inputselect/input_select_pages.h"
#include "input_pages_fixture.h"
#include "support/system_cameras_listed.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

namespace kvn {
namespace {

using Device = CameraDeviceRegistry::Device;
using test::named;
using Choices = CameraDeviceRegistry::Choices;

// The control beside the label `text` in a grid of `page`; null when none.
template <typename Control>
Control* beside(QWidget* page, const QString& text)
{
    // Looks through each grid below the page, nested ones too, for a label in column 0 and takes
    // the widget in column 1 of that row. The first match ends the search, and a control of
    // another type than asked for gives null.
    for (QGridLayout* grid : page->findChildren<QGridLayout*>())
        for (int row = 0; row < grid->rowCount(); ++row) {
            // itemAtPosition gives null for an empty cell, and an item that holds a layout has no
            // widget, so both are checked before use.
            QLayoutItem* label = grid->itemAtPosition(row, 0);
            QLayoutItem* control = grid->itemAtPosition(row, 1);
            auto* shown = label ? qobject_cast<QLabel*>(label->widget()) : nullptr;
            if (shown && shown->text() == text && control)
                return qobject_cast<Control*>(control->widget());
        }
    return nullptr;
}

// The list of the Network (0) or Local Desktop Capture (1) tab.
QListWidget* tabList(QWidget* page, int tab)
{
    // Takes the first stacked widget of the page without a check for null, so it suits only a page
    // that has one with a list in each of the tabs asked for.
    return page->findChild<QStackedWidget*>()->widget(tab)->findChild<QListWidget*>();
}

// The entries joined by "|", so that one comparison covers texts, order and count and a failure
// prints the whole list. An empty box gives an empty string.
std::string items(const QComboBox* box)
{
    std::string out;
    for (int i = 0; i < box->count(); ++i)
        out += (i ? "|" : "") + box->itemText(i).toStdString();
    return out;
}

// The same for a list widget.
std::string rows(const QListWidget* list)
{
    std::string out;
    for (int i = 0; i < list->count(); ++i)
        out += (i ? "|" : "") + list->item(i)->text().toStdString();
    return out;
}

// Two devices share a name to bring out the numbering, and the one between them is what a provider
// claims by "Blackmagic". The second "USB Cam" is at index 2 and differs from the first in its
// format, so the tests can tell which of the two was taken.
const char* kUsbRig = R"({"devices": [
    {"id": "rig#usb#1", "name": "USB Cam", "colour": "#FF0000",
     "formats": [{"subtype": "YUY2", "width": 640, "height": 360, "fps": 30}]},
    {"id": "rig#card#1", "name": "Blackmagic Card", "colour": "#00FF00", "formats": []},
    {"id": "rig#usb#2", "name": "USB Cam", "colour": "#0000FF", "mediaFoundation": false,
     "formats": [{"subtype": "YUY2", "width": 1280, "height": 720, "fps": 30}]}]})";

class LivePagesTest : public test::InputPagesTest {
protected:
    // Settings outlast a test, so an address history left by an earlier one is dropped. The
    // system's camera list is awaited because it could otherwise arrive in the middle of a test
    // and change what the page shows.
    LivePagesTest()
    {
        QSettings().remove(QStringLiteral("streamHistory"));
        EXPECT_TRUE(test::awaitSystemCameras()) << "the media back end's first camera list";
    }
    // Providers, rig and network lists belong to the process and not to the fixture. The providers
    // have to go in any case, since addProvider's callback holds `this`.
    ~LivePagesTest() override
    {
        CameraDeviceRegistry::providers().clear();
        runRigCommand(R"({"reset": true})");
        setNetworkSourceLists(nullptr);
    }
    // A provider of `devices`, claiming descriptions with "Blackmagic"; its
    // inputs are "DeckLink" inputs titled by the device, and it keeps the
    // choices it was handed in `chosen`.
    void addProvider(std::vector<Device> devices, std::string status = {})
    {
        // The callbacks go by position: the devices, the input made from a device and its choices,
        // the claim on a system camera's name, and the status note. The last one is left empty.
        CameraDeviceRegistry::add({[devices] { return devices; },
                                   [this](const Device& device, const Choices& choices) {
                                       chosen = choices;
                                       return NewInput{"DeckLink", {}, device.name};
                                   },
                                   [](const std::string& name) { return name.find("Blackmagic") != std::string::npos; },
                                   [status] { return status; },
                                   {}});
    }

    // Overwritten each time a provider device is collected, so it has to be read before the next
    // collect().
    Choices chosen;
};

// Provider devices come first, then the cameras that no provider claims. A repeated name gets a
// number from the second on, and a provider device with a label shows it after its name.
TEST_F(LivePagesTest, CameraListClaimsAndNumbering)
{
    Device sdi{.id = "card:0", .name = "Card", .label = "SDI 1"};
    struct Case {
        const char* what;
        bool rig;
        std::vector<Device> provided;
        std::string items;
    };
    const Case cases[] = {
        {"cameras only: the claimed card listed as a camera", true, {}, "USB Cam|Blackmagic Card|USB Cam (2)"},
        {"a provider device: its card's system twin left out", true, {sdi}, "Card  —  SDI 1|USB Cam|USB Cam (2)"},
        {"a device without a label", false, {Device{.id = "x", .name = "Bare"}}, "Bare"},
        {"nothing at all", false, {}, ""},
    };
    // Rig and providers are set afresh for each case before its dialog is made, since they would
    // otherwise carry over from the case before.
    for (const Case& c : cases) {
        runRigCommand(c.rig ? kUsbRig : R"({"reset": true})");
        CameraDeviceRegistry::providers().clear();
        // With no provider registered nothing makes a claim, which is why the first case still
        // lists the Blackmagic card as a camera.
        if (!c.provided.empty())
            addProvider(c.provided);
        InputSelect dialog(*engine, "Camera", {});
        EXPECT_EQ(items(beside<QComboBox>(page(dialog, "Camera"), "Camera:")), c.items) << c.what;
    }
}

TEST_F(LivePagesTest, TheSecondOfTwoCamerasIsAddedByItsNumberedName)
{
    runRigCommand(kUsbRig);
    // Set before the dialog is made, because the page takes its first frame rate from the display
    // settings.
    store.settings.display.frameRate = "NTSC 29.97p";
    InputSelect dialog(*engine, "Camera", {});
    QWidget* camera = page(dialog, "Camera");
    auto* device = beside<QComboBox>(camera, "Camera:");
    device->setCurrentIndex(device->findText("USB Cam (2)"));
    EXPECT_EQ(beside<QComboBox>(camera, "Frame Rate:")->currentText(), "NTSC 29.97p") << "the display's rate";
    EXPECT_EQ(beside<QComboBox>(camera, "Resolution:")->currentText(), "1920x1080");
    EXPECT_FALSE(beside<QComboBox>(camera, "Input:")->isEnabled());
    // 1280x720 is the format of the second camera. The first one has 640x360, so this fails if the
    // page mixes the two up.
    EXPECT_NE(named<QLabel>(camera, "Supported: 1280x720 30.00fps"), nullptr) << "the formats the device reports";
    QString error;
    const std::vector<InputSpec> made = collect(dialog, error);
    ASSERT_EQ(made.size(), 1u) << error.toStdString();
    EXPECT_EQ(made[0].type, "Camera");
    EXPECT_EQ(made[0].title, "USB Cam (2)");
    // The title has the number, the device label is the plain name, and both cameras share the
    // latter. The id is what says which of them is meant.
    EXPECT_EQ(made[0].source.deviceId, listCaptureFormats()[2].id);
    EXPECT_EQ(made[0].source.deviceLabel, "USB Cam");
    // The number is taken out of the label for the source, "NTSC 29.97p" becoming "29.97", while
    // the label itself is kept in the params.
    EXPECT_EQ(made[0].source.frameRate, "29.97");
    EXPECT_EQ(made[0].source.audioDeviceLabel, std::nullopt) << "the Audio Device left at None";
    ASSERT_TRUE(made[0].source.params);
    EXPECT_EQ(dumpJson(made[0].source.params->get()), R"({"frameRateLabel":"NTSC 29.97p"})");

    // An unknown rate in the settings falls back to "PAL 50i". That counts 50 fields a second, two
    // to a frame, so the source gets 25.
    store.settings.display.frameRate = "Not A Rate";
    InputSelect other(*engine, "Camera", {});
    EXPECT_EQ(beside<QComboBox>(page(other, "Camera"), "Frame Rate:")->currentText(), "PAL 50i");
    EXPECT_EQ(collect(other, error).at(0).source.frameRate, "25");
}

TEST_F(LivePagesTest, ProviderDevicesOfferTheirOwnChoices)
{
    // The rates hang on the resolution: 25 and 50 for 1920x1080, 59.94 alone for 1280x720. The
    // second device has no key sources and no rates, to see the page drop what the first one
    // offered.
    Device keyed{.id = "card:0",
                 .name = "Card",
                 .inputs = {"SDI", "HDMI"},
                 .resolutions = {"1920x1080", "1280x720"},
                 .pixelFormats = {"8-bit YUV"},
                 .audioInputs = {"Embedded"},
                 .frameRates = {{"1920x1080", {"25", "50"}}, {"1280x720", {"59.94"}}},
                 .keySources = {{"sdi2", "SDI 2"}}};
    Device plain{.id = "card:1", .name = "Plain", .inputs = {"SDI"}, .resolutions = {"720x576"}};
    addProvider({keyed, plain});
    InputSelect dialog(*engine, "Camera", {});
    QWidget* camera = page(dialog, "Camera");
    auto* resolution = beside<QComboBox>(camera, "Resolution:");
    auto* key = beside<QComboBox>(camera, "Key from:");
    EXPECT_EQ(items(beside<QComboBox>(camera, "Frame Rate:")), "25|50");
    EXPECT_EQ(items(key), "None|SDI 2");
    EXPECT_FALSE(key->isHidden());
    // A provider device brings its own audio inputs, so the separate choice of a sound device is
    // hidden.
    EXPECT_TRUE(beside<QComboBox>(camera, "Audio Device:")->isHidden());
    // setCurrentIndex doesn't emit activated(), which Qt keeps for a choice by the user, so the
    // rates stay those of 1920x1080.
    resolution->setCurrentIndex(1);
    EXPECT_EQ(items(beside<QComboBox>(camera, "Frame Rate:")), "25|50") << "a change not made by the operator";
    // The box already stands on the last entry, where Down would change nothing. Up goes to
    // 1920x1080 and Down back to 1280x720, this time as a choice that refills the rates.
    QTest::keyClick(resolution, Qt::Key_Up);  // the operator's choice: 1920x1080 again
    QTest::keyClick(resolution, Qt::Key_Down);
    EXPECT_EQ(items(beside<QComboBox>(camera, "Frame Rate:")), "59.94");
    named<QCheckBox>(camera, "Audio Enabled")->setChecked(false);
    EXPECT_FALSE(beside<QComboBox>(camera, "Audio Input:")->isEnabled());
    QString error;
    ASSERT_EQ(collect(dialog, error).at(0).type, "DeckLink");
    EXPECT_EQ(chosen.input, "SDI");
    EXPECT_EQ(chosen.resolution, "1280x720");
    EXPECT_EQ(chosen.frameRate, "59.94");
    EXPECT_FALSE(chosen.audioEnabled);
    // "None" is handed on as an empty key source. Once a source is chosen it is its id, "sdi2",
    // and not the text "SDI 2".
    EXPECT_EQ(chosen.keySource, "") << "Key from left at None";
    key->setCurrentIndex(1);
    collect(dialog, error);
    EXPECT_EQ(chosen.keySource, "sdi2");

    auto* device = beside<QComboBox>(camera, "Camera:");
    // The new device has no key sources, so the "sdi2" chosen before must not be passed on with
    // it.
    device->setCurrentIndex(1);
    EXPECT_TRUE(key->isHidden()) << "a device without key sources";
    collect(dialog, error);
    EXPECT_EQ(chosen.keySource, "");
}

TEST_F(LivePagesTest, WithoutDevicesTheLabelExplainsAndOkRefuses)
{
    struct Case {
        const char* what;
        std::string status;
        bool noted;
    };
    const Case cases[] = {
        {"no provider note", "", false},
        {"a missing driver is not mentioned", "Desktop Video is not installed", false},
        {"another note follows a blank line", "Driver 12.4 needs a restart", true},
    };
    for (const Case& c : cases) {
        CameraDeviceRegistry::providers().clear();
        // The provider has a note but no devices, so the list stays empty and the note can only
        // show in the label.
        addProvider({}, c.status);
        InputSelect dialog(*engine, "Camera", {});
        QWidget* camera = page(dialog, "Camera");
        QString info;
        // Searched by its beginning, as the end differs from case to case. If no label fits,
        // `info` stays empty and the first check fails.
        for (QLabel* label : camera->findChildren<QLabel*>())
            if (label->text().startsWith("No cameras"))
                info = label->text();
        EXPECT_TRUE(info.startsWith("No cameras found. Connect a camera or capture card")) << c.what;
        EXPECT_EQ(info.endsWith("\n\nDriver 12.4 needs a restart"), c.noted) << c.what;
        EXPECT_FALSE(info.contains("not installed")) << c.what;
        QString error;
        EXPECT_TRUE(collect(dialog, error).empty()) << c.what;
        // The refusal is the same in each case: the provider's note belongs to the label and not
        // to the error.
        EXPECT_EQ(error, "Please select a Camera.") << c.what;
    }
}

// A driver that answers after the page opened: its devices join the list
// when the provider says so; a notice that changes nothing leaves the
// operator's choices, and a new note reaches the label.
TEST_F(LivePagesTest, ProviderDevicesArriveAfterThePageOpened)
{
    runRigCommand(kUsbRig);
    // Shared with the provider's callbacks, which copy the pointer and not the list. What the test
    // changes later is what the provider reports when it is asked again.
    auto devices = std::make_shared<std::vector<Device>>();
    auto status = std::make_shared<std::string>();
    CameraDeviceRegistry::add({[devices] { return *devices; }, {},
                               [](const std::string& name) { return name.find("Blackmagic") != std::string::npos; },
                               [status] { return *status; }, {}});
    InputSelect dialog(*engine, "Camera", {});
    QWidget* camera = page(dialog, "Camera");
    auto* device = beside<QComboBox>(camera, "Camera:");
    auto* rate = beside<QComboBox>(camera, "Frame Rate:");
    device->setCurrentIndex(device->findText("USB Cam (2)"));
    // A rate other than the one the page starts with, so that a page filled anew for no reason
    // would lose it and be noticed.
    rate->setCurrentText("PAL 25p");
    CameraDeviceRegistry::devicesChanged();
    EXPECT_EQ(rate->currentText(), "PAL 25p") << "nothing changed, the choice stands";

    devices->push_back(Device{.id = "card:0", .name = "Card", .resolutions = {"1920x1080"}});
    // Makes open pages ask the providers again; changing the shared list alone tells nobody.
    CameraDeviceRegistry::devicesChanged();
    EXPECT_EQ(items(device), "Card|USB Cam|USB Cam (2)") << "the card joined, its system twin claimed away";
    EXPECT_EQ(device->currentText(), "USB Cam (2)") << "the chosen camera stays chosen";

    devices->clear();
    // Device and cameras are both gone before the second dialog opens, so its page starts with the
    // "No cameras" label and the note can be seen to arrive in it later.
    runRigCommand(R"({"reset": true})");
    InputSelect empty(*engine, "Camera", {});
    QWidget* bare = page(empty, "Camera");
    *status = "The driver is not responding.";
    CameraDeviceRegistry::devicesChanged();
    // Found by its full text: the standing sentence, a blank line and the note, which came after
    // the page was made.
    EXPECT_NE(named<QLabel>(bare, "No cameras found. Connect a camera or capture card (and allow camera access in "
                                  "System Settings \u25B8 Privacy).\n\nThe driver is not responding."),
              nullptr)
        << "the provider's new note";
}

// A provider that fails to list its devices counts as having none. Its other callbacks are empty,
// so it claims nothing either, and the Blackmagic card stays among the cameras.
TEST_F(LivePagesTest, AProviderThatThrowsLeavesTheCameras)
{
    runRigCommand(kUsbRig);
    CameraDeviceRegistry::add({[]() -> std::vector<Device> { throw std::runtime_error("driver gone"); }, {}, {}, {}, {}});
    InputSelect dialog(*engine, "Camera", {});
    EXPECT_EQ(items(beside<QComboBox>(page(dialog, "Camera"), "Camera:")), "USB Cam|Blackmagic Card|USB Cam (2)");
}

TEST_F(LivePagesTest, AudioInputChannelsFollowTheDevice)
{
    // The output device is there to be left out, as the page offers inputs. "Stereo In" gives no
    // channel count and is treated as having two.
    runNullAudioCommand(R"([{"name": "Null Output", "playback": true, "default": true},
                            {"name": "Stereo In", "default": true}, {"name": "Six In", "channels": 6}])");
    InputSelect dialog(*engine, "Audio Input", {});
    QWidget* audio = page(dialog, "Audio Input");
    auto* device = beside<QComboBox>(audio, "Audio Device");
    auto* channels = beside<QComboBox>(audio, "Audio Channels");
    EXPECT_EQ(device->currentText(), "Stereo In") << "the first device is chosen";
    EXPECT_EQ(items(channels), "1 + 2|1|2");
    device->setCurrentIndex(device->findText("Six In"));
    // Pairs first, then single channels, then "All": six channels make three pairs and six
    // singles. The stereo device is offered no "All", since "1 + 2" already covers it.
    EXPECT_EQ(items(channels), "1 + 2|3 + 4|5 + 6|1|2|3|4|5|6|All");
    channels->setCurrentText("3 + 4");
    QString error;
    std::vector<InputSpec> made = collect(dialog, error);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].type, "AudioInput");
    EXPECT_EQ(made[0].title, "Six In");
    EXPECT_EQ(made[0].source.audioDeviceLabel, "Six In");
    EXPECT_EQ(made[0].source.audioChannels, "3 + 4");
    // Left unticked the setting is absent and not false, and there is no customise callback, so it
    // has to be tested before it is called.
    EXPECT_EQ(made[0].source.muteInHeadphones, std::nullopt);
    EXPECT_FALSE(made[0].customise);

    named<QCheckBox>(audio, "Mute in Headphones")->setChecked(true);
    made = collect(dialog, error);
    EXPECT_EQ(made.at(0).source.muteInHeadphones, true);
    InputState input;
    // Muting has two parts: the flag kept in the source, and this callback, which switches the
    // headphones off in the input's audio state when it is applied.
    made[0].customise(input);
    EXPECT_FALSE(input.audio.headphones);

    // Index 0 is "None", ahead of the real devices. It can be chosen, but collecting with it is
    // refused.
    device->setCurrentIndex(0);
    EXPECT_EQ(items(channels), "1 + 2|1|2") << "None keeps stereo";
    EXPECT_TRUE(collect(dialog, error).empty());
    EXPECT_EQ(error, "Please select an Audio Device.");
}

TEST_F(LivePagesTest, StreamFormsFollowTheType)
{
    InputSelect dialog(*engine, "Stream / SRT", {});
    QWidget* stream = page(dialog, "Stream / SRT");
    // Relies on the type box being the first combo box found on the page.
    auto* type = stream->findChild<QComboBox*>();
    auto* forms = stream->findChild<QStackedWidget*>();
    // The field belongs to the SRT form, which is not in front yet. It can be found all the same,
    // because the stack keeps both forms as children.
    auto* hostname = beside<QLineEdit>(stream, "Hostname");
    ASSERT_EQ(type->currentText(), "RTSP over UDP");
    EXPECT_EQ(forms->currentIndex(), 0);
    struct Case {
        const char* type;
        int form;
        const char* placeholder;
    };
    // The order matters: the last row leaves the type at "SRT (Caller)", and the check after the
    // loop uses it to show that a caller needs a host.
    const Case cases[] = {
        {"SRT (Listener)", 1, "(listen on all interfaces)"},
        {"SRT (Rendezvous)", 1, ""},
        {"RTSP over TCP", 0, ""},
        {"SRT (Caller)", 1, ""},
    };
    for (const Case& c : cases) {
        type->setCurrentText(c.type);
        // setCurrentText does nothing in a box that can't be edited if the text is not in its
        // list. This catches a misspelt type before the form is judged.
        ASSERT_EQ(type->currentText(), c.type);
        EXPECT_EQ(forms->currentIndex(), c.form) << c.type;
        EXPECT_EQ(hostname->placeholderText(), c.placeholder) << c.type;
    }
    QString error;
    EXPECT_TRUE(collect(dialog, error).empty());
    EXPECT_EQ(error, "Please enter a Hostname.") << "a caller without a host";

    type->setCurrentText("SRT (Listener)");
    hostname->setText("   ");
    beside<QComboBox>(stream, "Key Length")->setCurrentText("16");
    std::vector<InputSpec> made = collect(dialog, error);
    ASSERT_EQ(made.size(), 1u) << error.toStdString();
    EXPECT_EQ(made[0].title, "SRT 0.0.0.0:5000");
    EXPECT_EQ(made[0].source.streamType, "SRT (Listener)");
    ASSERT_TRUE(made[0].source.srt);
    const SrtSourceSettings& srt = *made[0].source.srt;
    EXPECT_EQ(srt.hostname, "");
    EXPECT_EQ(srt.port, 5000);
    EXPECT_EQ(srt.latency, 200);
    EXPECT_EQ(srt.keyLength, 16);
    EXPECT_EQ(srt.audioTrack, "All");
    EXPECT_TRUE(srt.hwDecoder);
    // An SRT input is described by its `srt` settings alone and has no URL.
    EXPECT_EQ(made[0].source.url, std::nullopt);
    EXPECT_EQ(made[0].source.lowLatency, false) << "present, not absent";
    EXPECT_EQ(made[0].source.buffer, 300.0);
    EXPECT_FALSE(QSettings().contains("streamHistory")) << "SRT keeps no history";

    hostname->setText(" 10.0.0.5 ");
    beside<QSpinBox>(stream, "Port")->setValue(7001);
    EXPECT_EQ(collect(dialog, error).at(0).title, "SRT 10.0.0.5:7001");
}

TEST_F(LivePagesTest, AddressesGoToTheFrontOfTheHistoryOnce)
{
    // Written before the dialog is made, because the page fills its address box from the history
    // when it is built.
    QSettings().setValue("streamHistory", QStringList{"udp://b", "rtsp://kvn:pw@cam/x"});
    InputSelect dialog(*engine, "Stream / SRT", {});
    QWidget* stream = page(dialog, "Stream / SRT");
    auto* address = beside<QComboBox>(stream, "URL");
    EXPECT_EQ(items(address), "udp://b|rtsp://kvn:pw@cam/x");
    // The history is offered but not chosen, so pressing OK on an untouched page asks for a URL.
    EXPECT_EQ(address->currentText(), "");
    QString error;
    EXPECT_TRUE(collect(dialog, error).empty());
    EXPECT_EQ(error, "Please enter a URL.");
    stream->findChild<QSlider*>()->setValue(0);
    // Trimmed before it is compared, so it counts as the entry already there and moves to the
    // front: the history still has two addresses and not three.
    address->setEditText("  rtsp://kvn:pw@cam/x ");
    const std::vector<InputSpec> made = collect(dialog, error);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].source.url, "rtsp://kvn:pw@cam/x");
    EXPECT_EQ(made[0].source.buffer, 0.0);
    EXPECT_EQ(made[0].title, "");
    EXPECT_EQ(QSettings().value("streamHistory").toStringList(), (QStringList{"rtsp://kvn:pw@cam/x", "udp://b"}));
    // An address can contain a name and password, like the one here, and the history writes it to
    // the settings file. The group and others must therefore have no rights to it.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                      QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFile::permissions(QSettings().fileName()) & others, QFile::Permissions())
        << "the settings file is the owner's alone";
}

class NetworkLists : public LivePagesTest {
protected:
    NetworkLists()
    {
        // The callbacks read the fixture's vectors when they are called, so a test changes what
        // the network shows by assigning to `ndi` or `omt`.
        lists.add({"NDI", [this] { return ndi; }});
        lists.add({"OMT", [this] { return omt; }});
        setNetworkSourceLists(&lists);
    }
    NetworkSourceLists lists;
    std::vector<std::string> ndi{"HOST (Output 1)", "HOST (Output 2)"};
    std::vector<std::string> omt{"studio"};
};

TEST_F(NetworkLists, TypedNamesAndListedSources)
{
    InputSelect dialog(*engine, "NDI / OMT / Desktop Capture", {});
    QWidget* desktop = page(dialog, "NDI / OMT / Desktop Capture");
    auto* list = tabList(desktop, 0);
    auto* address = desktop->findChild<QLineEdit*>();
    // Each line has the kind, two blanks and the name, in the order the lists were added. The kind
    // is there for display: the input made from a line has the name alone.
    EXPECT_EQ(rows(list), "NDI  HOST (Output 1)|NDI  HOST (Output 2)|OMT  studio");
    QString error;
    EXPECT_TRUE(collect(dialog, error).empty());
    EXPECT_EQ(error, "No NDI or OMT source selected. No sources were found on the network.");

    list->setCurrentRow(2);
    std::vector<InputSpec> made = collect(dialog, error);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].type, "OMT");
    EXPECT_EQ(made[0].title, "studio");
    EXPECT_EQ(made[0].source.deviceLabel, "studio");
    EXPECT_EQ(made[0].source.ndiLowBandwidth, std::nullopt) << "absent, not false";
    EXPECT_EQ(made[0].source.ndiAudioOnly, std::nullopt);

    struct Case {
        const char* typed;
        const char* type;
    };
    for (const Case& c : {Case{"OMT://studio:6400", "OMT"}, Case{" CAMERA 1 (Output 1) ", "NDI"}}) {
        address->setText(c.typed);
        made = collect(dialog, error);
        ASSERT_EQ(made.size(), 1u) << c.typed;
        EXPECT_EQ(made[0].type, c.type) << c.typed << ": a typed name wins over the selected item";
        EXPECT_EQ(made[0].title, QString(c.typed).trimmed().toStdString());
        EXPECT_EQ(made[0].source.deviceLabel, made[0].title);
    }
    // The typed NDI name is still in the field, so the two options apply to an NDI input and are
    // present once ticked.
    named<QCheckBox>(desktop, "Low Bandwidth")->setChecked(true);
    named<QCheckBox>(desktop, "Audio Only")->setChecked(true);
    made = collect(dialog, error);
    EXPECT_EQ(made.at(0).source.ndiLowBandwidth, true);
    EXPECT_EQ(made.at(0).source.ndiAudioOnly, true);
}

TEST_F(NetworkLists, TheRefreshKeepsTheSelectedSource)
{
    // Set before the dialog opens so that its page refreshes at this pace and the test needn't
    // wait for seconds. It holds beyond this dialog, hence the return to 3000 further down.
    setNetworkRefreshMs(20);
    InputSelect dialog(*engine, "NDI / OMT / Desktop Capture", {});
    QWidget* desktop = page(dialog, "NDI / OMT / Desktop Capture");
    auto* list = tabList(desktop, 0);
    list->setCurrentRow(1);
    ndi = {"NEW (Output 9)", "HOST (Output 2)"};
    // QTRY_COMPARE keeps the event loop running until the texts agree or its time is up, so the
    // refresh can come at its own moment.
    QTRY_COMPARE(rows(list), std::string("NDI  NEW (Output 9)|NDI  HOST (Output 2)|OMT  studio"));
    EXPECT_EQ(list->currentItem()->text(), "NDI  HOST (Output 2)") << "still selected after moving up";
    ndi.clear();
    QTRY_COMPARE(rows(list), std::string("OMT  studio"));
    // The selection doesn't pass to a neighbour when its source disappears: "studio" is still
    // listed but was never chosen.
    EXPECT_EQ(list->currentItem(), nullptr) << "gone from the network, gone from the selection";
    setNetworkRefreshMs(3000);

    // The two boxes filter by kind. With both off the list shows its placeholder, although `omt`
    // still has a source.
    named<QCheckBox>(desktop, "NDI")->setChecked(false);
    named<QCheckBox>(desktop, "OMT")->setChecked(false);
    EXPECT_EQ(rows(list), "No NDI or OMT sources were found on the network.");
    list->setCurrentRow(0);
    QString error;
    EXPECT_TRUE(collect(dialog, error).empty()) << "the placeholder line is no source";
    EXPECT_EQ(error, "No NDI or OMT source selected. No sources were found on the network.");
}

TEST_F(LivePagesTest, UnsetOrFailingListsFindNothing)
{
    // A finder that throws and no lists at all must look alike to the page: an empty result, not a
    // failed dialog.
    NetworkSourceLists failing;
    failing.add({"NDI", []() -> std::vector<std::string> { throw std::runtime_error("finder died"); }});
    // The casts give both entries one type, without which the braced list could not be deduced.
    for (const NetworkSourceLists* lists : {static_cast<const NetworkSourceLists*>(nullptr),
                                            static_cast<const NetworkSourceLists*>(&failing)}) {
        setNetworkSourceLists(lists);
        InputSelect dialog(*engine, "NDI / OMT / Desktop Capture", {});
        QWidget* desktop = page(dialog, "NDI / OMT / Desktop Capture");
        EXPECT_EQ(rows(tabList(desktop, 0)), "No NDI or OMT sources were found on the network.");
        desktop->findChild<QLineEdit*>()->setText("HOST (Output 1)");
        QString error;
        EXPECT_EQ(collect(dialog, error).at(0).type, "NDI") << "a typed name still makes an input";
    }
}

TEST_F(LivePagesTest, DesktopTabListsScreensOnFirstUse)
{
    InputSelect dialog(*engine, "NDI / OMT / Desktop Capture", {});
    QWidget* desktop = page(dialog, "NDI / OMT / Desktop Capture");
    auto* tabs = desktop->findChild<QTabBar*>();
    auto* screens = tabList(desktop, 1);
    EXPECT_EQ(screens->count(), 0) << "empty until the tab is shown";
    // Showing the tab is what fills the list, so a dialog opened for a network source doesn't list
    // the screens.
    tabs->setCurrentIndex(1);
    ASSERT_GE(screens->count(), 1);
    EXPECT_TRUE(screens->item(0)->text().startsWith("Display1 ("));
    EXPECT_FALSE(screens->item(0)->icon().isNull());
    const QString screen = screens->item(0)->text();
    // Used as a mark: listing the screens again would overwrite this text.
    screens->item(0)->setText("not listed again");
    // To the other tab and back, because setting the index a tab bar already has sends no signal.
    tabs->setCurrentIndex(0);
    tabs->setCurrentIndex(1);
    EXPECT_EQ(screens->item(0)->text(), "not listed again") << "a filled list is kept when the tab comes back";
    screens->clear();
    tabs->setCurrentIndex(0);
    tabs->setCurrentIndex(1);
    ASSERT_GE(screens->count(), 1) << "an empty list is filled again";
    EXPECT_EQ(screens->item(0)->text(), screen);
    QString error;
    const std::vector<InputSpec> made = collect(dialog, error);
    // The test has chosen no row, so filling the list must have selected its first one.
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].type, "Desktop");
    EXPECT_EQ(made[0].title, screens->item(0)->text().toStdString());
    EXPECT_TRUE(made[0].source.desktopSourceId->starts_with("screen:"));
    EXPECT_EQ(made[0].source.captureMethod, "Default");
    // Without a current item nothing is collected, even though the list has entries.
    screens->setCurrentItem(nullptr);
    EXPECT_TRUE(collect(dialog, error).empty());
    EXPECT_EQ(error, "Please select a Display or Window to capture.");
}

}  // namespace
}  // namespace kvn
