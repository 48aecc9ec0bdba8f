// The Input Settings window's Source panels of devices, streams, calls,
// colours, pictures, titles, web pages and Video Delay, and its Triggers,
// PTZ and Tally Lights tabs: the texts and choices they read out of an
// input (tables), and each panel on the program's store with an engine
// that is not started, the calls it sends seen by the engine's observers.
#include "app/call_hooks.h"
#include "app/input_settings_tabs.h"
#include "app/source_service_hooks.h"
#include "engine/engine.h"
#include "engine/engine_hooks.h"
#include "engine/input_list.h"
#include "model/input_records.h"
#include "model/input_state.h"
#include "model/json.h"
#include "model/layer_settings.h"
#include "model/production_state.h"
#include "model/store.h"
#include "support/ptz_takers.h"
#include "support/test_functions.h"
#include "tests/ui/input_settings_fixture.h"
#include "ui/inputsettings/input_settings_window.h"
#include "ui/inputsettings/ptz_rules.h"
#include "ui/inputsettings/serial_ports.h"
#include "ui/inputsettings/source_texts.h"
#include "ui/inputsettings/trigger_rows.h"
#include "ui/kit/settings_widgets.h"

#include <nlohmann/json.hpp>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <limits>

namespace kvn {
namespace {

// Checks the source, trigger, PTZ and tally settings, first as plain functions fed with small JSON
// records, then as panels in an open window. The window tests share a fixture that adds an input,
// finds widgets by their texts and notes the function calls that the engine reports. Their path is
// mostly the same: change a widget or patch the input, settle, then read the store, the widget or
// the noted calls. Hooks and probes that a test installs for the whole program are taken out again
// before it ends, because several of them refer to its local variables.
constexpr double kSourceNaN = std::numeric_limits<double>::quiet_NaN();

// The JSON is read over a default record, so a row names just the fields it needs and the others
// keep their defaults.
InputState inputFrom(const char* json)
{
    InputState in;
    from_json(parseJson(json), in);
    return in;
}

// --- Texts and choices ---

TEST(SourceTexts, CaptureSummaries)
{
    // A label is preferred to the plain value: keyLabel over keyDevice, and 59.94i over the frame
    // rate 60. A bare number gets "fps" after it, while 30p is shown as it is. Params that are a
    // list and not an object are passed over, and the rest of the summary still appears.
    const std::pair<const char*, const char*> rows[] = {
        {R"({"type":"Camera","source":{"deviceLabel":"Logi","resolution":"1920x1080","frameRate":"30",
             "videoFormat":"NV12"}})",
         "Device: Logi\nSelected when added: 1920x1080, 30 fps, Video Format NV12"},
        {R"({"type":"Camera","source":{"deviceLabel":"Logi","frameRate":"30p"}})",
         "Device: Logi\nSelected when added: 30p"},
        {R"({"type":"DeckLink","source":{"params":{"keyDevice":"Card 2"}}})", "Key from: Card 2 (its luma is the alpha)"},
        {R"({"type":"DeckLink","source":{"params":{"keyDevice":"Card 2","keyLabel":"Key"},"frameRate":"25"}})",
         "Key from: Key (its luma is the alpha)\nSelected when added: 25 fps"},
        {R"({"type":"DeckLink","source":{"params":[1,2],"frameRate":"50"}})", "Selected when added: 50 fps"},
        {R"({"type":"NDI","source":{"params":{"frameRateLabel":"59.94i"},"frameRate":"60"}})",
         "Selected when added: 59.94i"},
        {R"({"type":"AudioInput","source":{"audioDeviceLabel":"Mic","audioChannels":"1+2"}})", "Audio: Mic (1+2)"},
        {R"({"type":"Desktop","source":{"videoFormat":"NV12"}})", ""},
        {R"({"type":"Camera","error":"Device not found"})", "Device not found"},
    };
    for (const auto& [json, text] : rows)
        EXPECT_EQ(captureSummary(inputFrom(json)), QString::fromUtf8(text)) << json;
}

TEST(SourceTexts, StreamLines)
{
    // The line is type, three spaces, address, so a record without a type starts with the spaces,
    // and an empty record is nothing else. For SRT the address is put together from host and port,
    // and the latency follows it. An error goes on a line of its own.
    const std::pair<const char*, const char*> rows[] = {
        {R"({"source":{"streamType":"SRT","srt":{"hostname":"10.0.0.5","port":9000,"latency":120}}})",
         "SRT   srt://10.0.0.5:9000  latency 120 ms"},
        {R"({"source":{"url":"rtmp://a/b"}})", "   rtmp://a/b"},
        {R"({"source":{"streamType":"SRT","srt":{"hostname":"h"}},"error":"Timed out"})",
         "SRT   srt://h:5000  latency 200 ms\nTimed out"},  // the record's own port and latency
        {R"({})", "   "},
    };
    for (const auto& [json, text] : rows)
        EXPECT_EQ(streamDescription(inputFrom(json)), QString::fromUtf8(text)) << json;
}

TEST(SourceTexts, DelaySpeedsAndWholeNumbers)
{
    // The result is the index of the nearest speed in the list, which starts at 100%. Rates
    // outside the list take its near end, 50 the first and -1 the last. NaN is nearest to nothing
    // and takes the first, normal speed.
    const std::pair<double, int> speeds[] = {{0.3, 3}, {1.2, 0}, {1, 0}, {0.1, 5}, {0.31, 3},
                                             {0.2, 4}, {50, 0}, {kSourceNaN, 0}, {-1, 5}};
    for (const auto& [rate, index] : speeds)
        EXPECT_EQ(delaySpeedIndex(rate), index) << rate;
    EXPECT_EQ(kDelaySpeeds[3].percent, 33);
    // The arguments are value, lowest, highest and the number used for NaN. Converting 1e300 to
    // int is undefined in C++, so the value has to be limited before it is converted. Fractions
    // are cut off and not rounded: 12.9 gives 12.
    EXPECT_EQ(wholeNumberIn(1e300, 1, 60, 10), 60);
    EXPECT_EQ(wholeNumberIn(-1e300, 1, 60, 10), 1);
    EXPECT_EQ(wholeNumberIn(kSourceNaN, 1, 60, 10), 10);
    EXPECT_EQ(wholeNumberIn(12.9, 1, 60, 10), 12);
    // Times stop at 600000 ms, ten minutes, and NaN counts as 0.
    EXPECT_EQ(editorMilliseconds(1e300), 600000);
    EXPECT_EQ(editorMilliseconds(kSourceNaN), 0);
    EXPECT_EQ(editorMilliseconds(499.9), 499);
}

TEST(PtzRules, GroupsPlaceholdersAndSpeeds)
{
    // The type names are matched exactly. A name that is not known, such as "visca", falls back to
    // the digital group and has no address to suggest.
    const struct {
        const char* type;
        PtzGroup group;
        const char* placeholder;
    } rows[] = {
        {"None", PtzGroup::Digital, ""},
        {"Sony VISCA over IP", PtzGroup::Network, "192.168.1.100:52381"},
        {"PTZ Optics VISCA UDP", PtzGroup::Network, "192.168.1.100:1259"},
        {"Panasonic CGI PTZ", PtzGroup::Network, "192.168.1.100"},
        {"Sony CGI PTZ", PtzGroup::Network, "192.168.1.100:52381"},
        {"NDI PTZ", PtzGroup::Ndi, ""},
        {"PTZ Optics ZCAM", PtzGroup::Digital, ""},
        {"visca", PtzGroup::Digital, ""},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(ptzGroup(QString::fromUtf8(row.type)), row.group) << row.type;
        EXPECT_EQ(ptzAddressPlaceholder(QString::fromUtf8(row.type)), QString::fromUtf8(row.placeholder)) << row.type;
    }
    // The slider counts in hundredths and the text drops trailing zeros: 50 gives 0.5 and 100
    // gives 1, not 1.00.
    EXPECT_EQ(ptzSpeedText(50), QStringLiteral("0.5"));
    EXPECT_EQ(ptzSpeedText(1), QStringLiteral("0.01"));
    EXPECT_EQ(ptzSpeedText(100), QStringLiteral("1"));
    EXPECT_EQ(ptzSpeedText(30), QStringLiteral("0.3"));
    EXPECT_EQ(ptzConnectedToast(QStringLiteral("Panasonic CGI PTZ"), QStringLiteral("192.168.1.100")),
              QStringLiteral("PTZ: Panasonic CGI PTZ commands go to 192.168.1.100"));
    EXPECT_EQ(ptzConnectedToast(QStringLiteral("None"), {}),
              QStringLiteral("PTZ: digital pan / tilt / zoom of the picture"));
    EXPECT_EQ(ptzConnectedToast(QStringLiteral("NDI PTZ"), {}), QStringLiteral("PTZ: the NDI source is controlled over NDI"));
}

TEST(PtzRules, TheShownPartOfTheFullFrame)
{
    const QRectF frame(10, 20, 320, 180);
    Position whole;
    EXPECT_EQ(ptzShownRect(frame, whole), frame);
    Position twice;
    twice.zoom = 2;
    // Zoom 2 shows half of each side, 160 x 90, around the middle of the frame at 170, 110, which
    // puts the corner at 90, 65.
    EXPECT_EQ(ptzShownRect(frame, twice), QRectF(90, 65, 160, 90));  // the centre half
    twice.panX = 1;                                                  // panned to the left edge
    // A pan moves the picture, so the shown part goes the other way: panX 1 takes it half its own
    // width to the left, from 90 to 10.
    EXPECT_EQ(ptzShownRect(frame, twice), QRectF(10, 65, 160, 90));
    twice.panX = 3;  // beyond the edge: clipped to nothing
    // At panX 3 the part would run from -150 to 10, and the frame begins at 10, so nothing is
    // left. This is still a rectangle, though an empty one; a zoom that cannot be divided by gives
    // no rectangle at all.
    EXPECT_TRUE(ptzShownRect(frame, twice)->isEmpty());
    Position none;
    none.zoom = 0;
    EXPECT_EQ(ptzShownRect(frame, none), std::nullopt);
    none.zoom = kSourceNaN;
    EXPECT_EQ(ptzShownRect(frame, none), std::nullopt);
}

// --- The panels and tabs on a window ---

class SourcePanelsTest : public InputSettingsFixture {
protected:
    SourcePanelsTest()
    {
        // The observer keeps a copy of every call it is told of. It holds a pointer to this
        // fixture, so it has to go before the fixture does.
        engine().hooks().functionObservers.push_back([this](const FunctionCall& call) { calls.push_back(call); });
    }
    // pop_back takes off the last observer, which is this one as long as a test leaves none of its
    // own behind it.
    ~SourcePanelsTest() override { engine().hooks().functionObservers.pop_back(); }
    std::string add(const std::string& type, const std::string& title, const char* json = "{}")
    {
        const std::string key = engine().inputList().addInput(type, InputSource{}, title).key;
        // The record is copied, changed and put back whole. Fields that the JSON does not name
        // thus keep the values that addInput gave them.
        InputState read = *store().inputByKey(key);
        from_json(parseJson(json), read);
        engine().patchInput(key, [&read](InputState& in) { in = read; });
        return key;
    }
    // Returns the first list that has an entry with exactly this text, or null. A caller therefore
    // has to name an entry that its wanted list has and an earlier one does not.
    static QComboBox* comboWith(QWidget* root, const QString& item)
    {
        for (QComboBox* box : root->findChildren<QComboBox*>())
            if (box->findText(item) >= 0)
                return box;
        return nullptr;
    }
    static void choose(QComboBox* combo, const QString& item)
    {
        const int index = combo->findText(item);
        // A failed assertion leaves this function but not the test that called it, which goes on
        // with the old choice.
        ASSERT_GE(index, 0) << item.toStdString();
        combo->setCurrentIndex(index);
        // Setting the index from code does not emit the two signals Qt sends for a choice by the
        // user. They are emitted by hand so that panels listening to either of them react.
        Q_EMIT combo->activated(index);
        Q_EMIT combo->textActivated(item);
    }
    // Looked up by key on each use, so a test reads the present record and not one from before a
    // patch.
    const InputState& in(const std::string& key) { return *store().inputByKey(key); }
    std::vector<std::string> functions() const
    {
        std::vector<std::string> names;
        // A call is written as its name, followed by a space and its value if it has one, for
        // example "PTZMoveUp 0.3" and "PTZMoveStop".
        for (const FunctionCall& call : calls)
            names.push_back(call.function() + (call.value().empty() ? "" : " " + call.value()));
        return names;
    }

    // The list grows for the whole test and is not emptied between steps, so the tests compare
    // either all of it or its last entry.
    std::vector<FunctionCall> calls;
};

TEST_F(SourcePanelsTest, TheTabsInTheirPlaces)
{
    InputSettingsWindow* window = open(add("Colour", "Red"));
    QStringList titles;
    for (const auto& tab : window->tabs)
        titles << tab.title;
    // The order counts as well as the names: a tab that is added or moved has to be put in here.
    EXPECT_EQ(titles, (QStringList{"General", "Colour Adjust", "Colour Key", "Mask", "Colour Correction", "Effects",
                                   "Position", "Layers", "Triggers", "Tally Lights", "PTZ", "Advanced"}));
}

TEST_F(SourcePanelsTest, FrameQueueIsStoredBothWaysAndOnlyOfferedToLiveCapture)
{
    const std::string camera = add("Camera", "Cam", R"({"source":{"deviceLabel":"Logi"}})");
    InputSettingsWindow* window = open(camera);
    EXPECT_NE(withText<QLabel>(window, QStringLiteral("Device: Logi")), nullptr);
    auto* queue = window->findChild<QCheckBox*>(QStringLiteral("frameQueue"));
    ASSERT_NE(queue, nullptr);
    // The record has no frame queue setting yet, and the box shows that as off.
    EXPECT_FALSE(queue->isChecked());
    queue->click();
    settle();
    EXPECT_EQ(in(camera).source.frameQueue, true);
    queue->click();
    settle();
    EXPECT_EQ(in(camera).source.frameQueue, false);  // not absent
    // These two types capture as well, but their panels must not have the box at all; the test
    // looks for its absence, not for a disabled one.
    for (const char* type : {"AudioInput", "Desktop"})
        EXPECT_EQ(open(add(type, type))->findChild<QCheckBox*>(QStringLiteral("frameQueue")), nullptr) << type;
    EXPECT_NE(open(add("NDI", "N"))->findChild<QCheckBox*>(QStringLiteral("frameQueue")), nullptr);
}

TEST_F(SourcePanelsTest, VideoDelayDefaultsSpeedsAndSaving)
{
    const std::string camera = add("Colour", "Cam");
    // The params are a string here, so the controls have to show their defaults and must not fail
    // on reading a key from it.
    const std::string delay = add("VideoDelay", "Delay", R"({"source":{"params":"not an object"}})");
    InputSettingsWindow* window = open(delay);
    QComboBox* source = comboWith(window, QStringLiteral("Output"));
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->currentText(), QStringLiteral("Output"));
    EXPECT_EQ(source->count(), 2);  // Output and the camera, not the delay itself
    auto* seconds = window->findChild<SliderBox*>();
    EXPECT_DOUBLE_EQ(seconds->value(), 2);
    EXPECT_TRUE(withText<QCheckBox>(window, QStringLiteral("Record (update the delay; off = replay the stored seconds "
                                                           "in a loop)"))
                    ->isChecked());
    QSpinBox* saveSeconds = nullptr;
    for (QSpinBox* box : window->findChildren<QSpinBox*>())
        if (box->suffix() == QStringLiteral(" s"))
            saveSeconds = box;
    ASSERT_NE(saveSeconds, nullptr);
    // With no readable params the save length is 10 seconds and the save target is List.
    EXPECT_EQ(saveSeconds->value(), 10);
    EXPECT_EQ(comboWith(window, QStringLiteral("Folder"))->currentText(), QStringLiteral("List"));

    QComboBox* speed = comboWith(window, QStringLiteral("33%"));
    // The list has fixed speeds, so it shows the nearest: 0.3 appears as 33% and 1.2 as 100%.
    for (const auto& [rate, shown] : {std::pair{0.3, "33%"}, {1.2, "100%"}, {0.5, "50%"}}) {
        engine().patchInput(delay, [rate](InputState& i) { i.rate = rate; });
        settle();
        EXPECT_EQ(speed->currentText(), QString::fromUtf8(shown)) << rate;
    }

    // The first setting written makes params an object; 1e300 reads as the longest clip.
    saveSeconds->setValue(20);
    settle();
    EXPECT_EQ(in(delay).source.params->get().value("delaySaveSeconds", 0), 20);
    engine().patchInput(delay, [](InputState& i) { i.source.params = JsonValue(Json{{"delaySaveSeconds", 1e300}}); });
    settle();
    EXPECT_EQ(saveSeconds->value(), 60);

    // Inputs are listed by number and title, but it is the key that is stored, so the choice does
    // not depend on either.
    choose(source, QStringLiteral("1 Cam"));
    settle();
    EXPECT_EQ(in(delay).source.delaySource, camera);
    // The stored key now belongs to no input. The list has no entry for it and keeps the one it
    // showed.
    engine().patchInput(delay, [](InputState& i) { i.source.delaySource = "removed"; });
    settle();
    EXPECT_EQ(source->currentText(), QStringLiteral("1 Cam"));  // kept what refilling chose

    QPushButton* save = withText<QPushButton>(window, QStringLiteral("Save"));
    bool saving = true;
    // The probe reads the local flag by reference, so the test can start and end a save without
    // making a file.
    setVideoDelaySavingProbe([&](const std::string& key) { return saving && key == delay; });
    window->refresh();
    EXPECT_EQ(save->text(), QStringLiteral("Saving…"));
    EXPECT_FALSE(save->isEnabled());
    saving = false;
    // Turning the flag changes nothing in the store, so the window has to be told to refresh.
    window->refresh();
    EXPECT_EQ(save->text(), QStringLiteral("Save"));
    EXPECT_TRUE(save->isEnabled());
    // Taken out before the flag and the key it refers to go out of scope.
    setVideoDelaySavingProbe({});
}

TEST_F(SourcePanelsTest, ACallWithoutTheServiceAndWithIt)
{
    const std::string key = add("VideoCall", "Guest");
    // Without a call record the panel has nothing to go by. The first choice in the list then has
    // to create the record, which is checked after it.
    engine().patchInput(key, [](InputState& i) { i.source.call.reset(); });
    InputSettingsWindow* window = open(key);
    QPushButton* reconnect = withText<QPushButton>(window, QStringLiteral("Reconnect guest"));
    ASSERT_NE(reconnect, nullptr);
    EXPECT_TRUE(reconnect->isEnabled());  // no record: the first state, every row there
    QComboBox* mode = comboWith(window, QStringLiteral("Connect to Call"));
    choose(mode, QStringLiteral("Host a Call"));
    settle();
    ASSERT_TRUE(in(key).source.call.has_value());
    EXPECT_NE(withText<QLabel>(window, QStringLiteral("Waiting for guest (black until a guest joins)")), nullptr);
    // In host mode there is nobody to reconnect until a guest has joined.
    EXPECT_FALSE(reconnect->isEnabled());
    QLineEdit* callId = nullptr;
    QLineEdit* password = nullptr;
    for (QLineEdit* field : window->findChildren<QLineEdit*>()) {
        // The two fields have no names of their own, so their placeholder texts tell them apart.
        if (field->placeholderText() == QStringLiteral("Call ID, or IP:port for a direct call"))
            callId = field;
        if (field->placeholderText() == QStringLiteral("password of its Video Call input"))
            password = field;
    }
    ASSERT_TRUE(callId && password);
    // isHidden asks whether the field itself was hidden, whatever the state of the widgets around
    // it.
    EXPECT_TRUE(callId->isHidden());
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    const QLabel* idLabel = nullptr;
    // The label with the Call ID is recognised by its text being selectable with the mouse.
    for (QLabel* label : window->findChildren<QLabel*>())
        if (label->textInteractionFlags() & Qt::TextSelectableByMouse)
            idLabel = label;
    ASSERT_NE(idLabel, nullptr);
    // No hook is set yet, so there is no ID to show and the label has to stay empty.
    EXPECT_EQ(idLabel->text(), QString());

    // The four hooks answer in place of a running call service. They belong to the program and not
    // to the window, so they are cleared further down.
    call::callIdHook = [] { return std::string("K-42"); };
    call::cloudStatusHook = [] { return std::string("online"); };
    call::guestLinkHook = [](const std::string& pass) { return "https://call.example/?p=" + pass; };
    call::inputStatusHook = [](const std::string&) { return std::string("Dialling"); };
    // The patch does two things: it makes the panel read the hooks again, and its password has to
    // turn up in the guest link.
    engine().patchInput(key, [](InputState& i) { i.source.call->password = "pw1"; });
    settle();
    EXPECT_EQ(idLabel->text(), QStringLiteral("Your Call ID: <b>K-42</b> (guests: online)"));
    EXPECT_NE(withText<QLineEdit>(window, QStringLiteral("https://call.example/?p=pw1")), nullptr);

    choose(mode, QStringLiteral("Connect to Call"));
    settle();
    // The mode is stored under the text of its entry, so that text is also data.
    EXPECT_EQ(in(key).source.call->tab, "Connect to Call");
    EXPECT_FALSE(callId->isHidden());
    // The guest link, the Call ID and the button's longer name belong to hosting. On the
    // connecting side the first is hidden, the second empty and the third shortened.
    EXPECT_TRUE(withText<QPushButton>(window, QStringLiteral("Copy Guest Link"))->isHidden());
    EXPECT_NE(withText<QLabel>(window, QStringLiteral("Dialling")), nullptr);
    EXPECT_EQ(idLabel->text(), QString());
    EXPECT_EQ(reconnect->text(), QStringLiteral("Reconnect"));
    EXPECT_TRUE(reconnect->isEnabled());
    // Spaces are removed inside the ID as well as around it, as an ID may be pasted in groups: "
    // ab 12 cd " is stored as ab12cd.
    callId->setText(QStringLiteral(" ab 12 cd "));
    // setText does not emit editingFinished, which is sent when a user leaves the field or presses
    // Enter.
    Q_EMIT callId->editingFinished();
    settle();
    EXPECT_EQ(in(key).source.call->connectId, "ab12cd");
    // With the hooks gone the refresh falls back to "Not connected" and does not keep the last
    // status.
    call::callIdHook = {};
    call::cloudStatusHook = {};
    call::guestLinkHook = {};
    call::inputStatusHook = {};
    window->refresh();
    EXPECT_NE(withText<QLabel>(window, QStringLiteral("Not connected")), nullptr);

    choose(comboWith(window, QStringLiteral("Bus D")), QStringLiteral("Bus D"));
    // The audio bus goes out as a function call and not as a direct write. The entry reads "Bus D"
    // and the value sent is BusD without the space.
    EXPECT_EQ(functions().back(), "VideoCallAudioSource BusD");
    engine().patchInput(key, [](InputState& i) {
        i.source.call->audioSource = "BusC";
        // 24 is none of the offered frame rates, so the list keeps showing 30 fps, while the bus
        // changed in the same patch is shown.
        i.source.call->returnFps = 24;
    });
    settle();
    EXPECT_EQ(comboWith(window, QStringLiteral("Bus D"))->currentText(), QStringLiteral("Bus C"));
    EXPECT_EQ(comboWith(window, QStringLiteral("15 fps"))->currentText(), QStringLiteral("30 fps"));  // left as it was
}

TEST_F(SourcePanelsTest, TheTriggerEditorsEdgeCases)
{
    const std::string self = add("Colour", "One");
    add("Colour", "Two");
    // The three triggers are a normal one aimed at input number 2, an element that is not an
    // object, and one with an unknown event, a mix of 0 and its tick off.
    engine().patchInput(self, [](InputState& i) {
        from_json(parseJson(R"({"triggers":[{"trigger":"OnTransitionIn","function":"Cut","input":"2"},
                                            7, {"trigger":"Nope","function":"Fade","mix":0,"enabled":false}]})"),
                  i);
    });
    InputSettingsWindow* window = open(self, QStringLiteral("Triggers"));
    QTableWidget* table = nullptr;
    // The trigger table is the one with eight columns; adding a column means changing this number
    // too.
    for (QTableWidget* candidate : window->findChildren<QTableWidget*>())
        if (candidate->columnCount() == 8)
            table = candidate;
    ASSERT_NE(table, nullptr);
    // The bad element still gets a row, so row numbers and indexes into the triggers stay the
    // same.
    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->item(0, 3)->text(), QStringLiteral("2 Two"));
    EXPECT_EQ(table->item(1, 1)->text(), QString());  // not an object: a default trigger
    EXPECT_EQ(table->item(2, 7)->text(), QStringLiteral("0"));
    EXPECT_EQ(table->item(2, 0)->checkState(), Qt::Unchecked);

    QComboBox* target = comboWith(window, QStringLiteral("Self"));
    QComboBox* mix = comboWith(window, QStringLiteral("16"));
    // Making a row current loads it into the editors below the table.
    table->setCurrentCell(0, 1);
    EXPECT_EQ(target->currentText(), QStringLiteral("Self"));  // no entry has the data "2"
    table->setCurrentCell(2, 1);
    // The stored mix is 0, but the list shows 1. Edit writes back what the editors show, so the
    // stored 0 becomes 1 although nobody chose it.
    EXPECT_EQ(mix->currentText(), QStringLiteral("1"));
    withText<QPushButton>(window, QStringLiteral("Edit"))->click();
    settle();
    EXPECT_EQ(in(self).triggers[2].mix, 1);
    EXPECT_FALSE(in(self).triggers[2].enabled);  // Edit keeps the tick

    // A rebuilt table would hold new items, so the same pointer shows that the refresh left it
    // alone. A rebuild would also disturb the selection.
    QTableWidgetItem* kept = table->item(0, 1);
    window->refresh();  // nothing changed: nothing rebuilt
    EXPECT_EQ(table->item(0, 1), kept);

    auto* function = comboWith(window, QStringLiteral("Fade"));
    ASSERT_TRUE(function->isEditable());
    const std::size_t before = in(self).triggers.size();
    // The function field can be typed in. Blanks alone must add no trigger, and blanks around a
    // name are cut off before it is stored.
    function->setCurrentText(QStringLiteral("   "));
    withText<QPushButton>(window, QStringLiteral("Add"))->click();
    settle();
    EXPECT_EQ(in(self).triggers.size(), before);
    function->setCurrentText(QStringLiteral(" Cut "));
    withText<QPushButton>(window, QStringLiteral("Add"))->click();
    settle();
    ASSERT_EQ(in(self).triggers.size(), before + 1);
    EXPECT_EQ(in(self).triggers.back().function, "Cut");

    // The tick in the table is an editor too: changing it writes to the trigger of that row
    // without the Edit button.
    table->item(0, 0)->setCheckState(Qt::Unchecked);
    settle();
    EXPECT_FALSE(in(self).triggers[0].enabled);
    EXPECT_EQ(table->item(0, 0)->checkState(), Qt::Unchecked);
}

TEST_F(SourcePanelsTest, AHeldPtzButtonAlwaysStops)
{
    const test::ScopedFunctions module(test::ptzTakers(), "PTZ");  // the PTZ module is not in this program
    const std::string key = add("Colour", "Cam");
    InputSettingsWindow* window = open(key, QStringLiteral("PTZ"));
    QPushButton* up = withText<QPushButton>(window, QString::fromUtf8("↑"));
    ASSERT_NE(up, nullptr);
    auto* speed = window->findChild<QSlider*>();
    // The window may hold other sliders, and the speed slider is the one that runs to 100.
    for (QSlider* slider : window->findChildren<QSlider*>())
        if (slider->maximum() == 100)
            speed = slider;
    speed->setValue(30);  // by the keyboard: not stored, but sent
    Q_EMIT up->pressed();
    // The press sends the speed the slider shows, 30 as 0.3, even though the record has no PTZ
    // settings yet.
    EXPECT_EQ(functions(), (std::vector<std::string>{"PTZMoveUp 0.3"}));
    EXPECT_FALSE(in(key).ptz.has_value());
    // A hidden button gets no release, and without a stop sent here the camera would keep moving.
    window->showTab(QStringLiteral("Advanced"));  // the tab hides with the button down
    EXPECT_EQ(functions(), (std::vector<std::string>{"PTZMoveUp 0.3", "PTZMoveStop"}));
    Q_EMIT up->released();  // owed nothing more
    // The stop has already gone out, so the late release must not send a second one.
    EXPECT_EQ(calls.size(), 2u);

    window->showTab(QStringLiteral("PTZ"));
    Q_EMIT up->pressed();
    // Closing is the other way to lose the release. The count of four is two moves and two stops,
    // one for each press.
    window->close();
    settle();
    EXPECT_EQ(functions().back(), "PTZMoveStop");
    EXPECT_EQ(calls.size(), 4u);
}

TEST_F(SourcePanelsTest, PtzSettingsAndTheFullFrameView)
{
    const std::string key = add("Colour", "Cam");
    InputSettingsWindow* window = open(key, QStringLiteral("PTZ"));
    QLineEdit* address = nullptr;
    // The address field has no name to search for; it is taken as the last line edit that is
    // visible and can be written in.
    for (QLineEdit* field : window->findChildren<QLineEdit*>())
        if (field->isVisible() && !field->isReadOnly() && field->parentWidget()->isVisible()
            && comboWith(window, QStringLiteral("NDI PTZ")))
            address = field;
    QComboBox* type = comboWith(window, QStringLiteral("NDI PTZ"));
    QLabel* frame = withText<QLabel>(window, QStringLiteral("Full frame"));
    // Without a PTZ type the picture itself is moved, so the view of the full frame is there. A
    // network type hides it and suggests an address instead.
    EXPECT_FALSE(frame->isHidden());
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(address->placeholderText(), QString());  // "None" has none
    choose(type, QStringLiteral("Sony VISCA over IP"));
    settle();
    // The first choice creates the PTZ record, and its speed starts at 0.5.
    ASSERT_TRUE(in(key).ptz.has_value());
    EXPECT_EQ(in(key).ptz->deviceType, "Sony VISCA over IP");
    EXPECT_DOUBLE_EQ(in(key).ptz->speed, 0.5);
    EXPECT_TRUE(frame->isHidden());
    EXPECT_EQ(address->placeholderText(), QStringLiteral("192.168.1.100:52381"));
    // The text is set without an editing signal, so it is the choice of a type that stores it,
    // with the blanks around it cut off.
    address->setText(QStringLiteral(" 10.1.1.1 "));
    choose(type, QStringLiteral("Panasonic CGI PTZ"));
    settle();
    EXPECT_EQ(in(key).ptz->address, "10.1.1.1");

    // A type no list entry has (a preset's): the list and the view stay as they were.
    engine().patchInput(key, [](InputState& i) { i.ptz->deviceType = "Foo"; });
    settle();
    EXPECT_EQ(type->currentText(), QStringLiteral("Panasonic CGI PTZ"));
    EXPECT_TRUE(frame->isHidden());
}

TEST_F(SourcePanelsTest, TallyPortsAndNumbers)
{
    // The lister answers with two fixed names, so the test does not depend on the ports of the
    // machine.
    setSerialPortLister([] { return QStringList{QStringLiteral("ttyKVN0"), QStringLiteral("ttyKVN1")}; });
    const std::string key = add("Colour", "Cam", R"({"tallyNumber":40})");
    InputSettingsWindow* window = open(key, QStringLiteral("Tally Lights"));
    // The page has read its ports while opening, so the lister can be put back at once and the
    // list keeps both names.
    setSerialPortLister({});
    QComboBox* port = comboWith(window, QStringLiteral("ttyKVN1"));
    QComboBox* number = comboWith(window, QStringLiteral("16"));
    ASSERT_TRUE(port && number);
    EXPECT_EQ(port->currentText(), QStringLiteral("None"));
    EXPECT_EQ(number->currentText(), QStringLiteral("1"));  // 40 is none of the numbers
    EXPECT_NE(withText<QLabel>(window, QStringLiteral("Disabled")), nullptr);
    choose(port, QStringLiteral("ttyKVN1"));
    settle();
    EXPECT_EQ(in(key).comPort, "ttyKVN1");
    // The list shows 1 for the stored 40. Choosing a port must not write that 1 back; the number
    // changes only when one is chosen.
    EXPECT_EQ(in(key).tallyNumber, 40);
    EXPECT_NE(withText<QLabel>(window, QStringLiteral("Enabled")), nullptr);
    choose(number, QStringLiteral("3"));
    choose(port, QStringLiteral("None"));
    settle();
    // The entry None is stored as no port at all and not as a port of that name.
    EXPECT_EQ(in(key).comPort, std::nullopt);
    EXPECT_EQ(in(key).tallyNumber, 3);
}

TEST_F(SourcePanelsTest, WebPageSizeWaitsForApplyAndEnterNavigates)
{
    const std::string key = add("Browser", "Page", R"({"source":{"url":"http://a/"}})");
    InputSettingsWindow* window = open(key);
    QLineEdit* url = withText<QLineEdit>(window, QStringLiteral("http://a/"));
    ASSERT_NE(url, nullptr);
    // Enter on an empty address must not create browser settings; the check before Apply would
    // find them.
    url->clear();
    Q_EMIT url->returnPressed();
    QSpinBox* width = nullptr;
    // The width box is recognised by its upper limit of 7680.
    for (QSpinBox* box : window->findChildren<QSpinBox*>())
        if (box->maximum() == 7680)
            width = box;
    ASSERT_NE(width, nullptr);
    EXPECT_EQ(width->value(), 1920);
    width->setValue(640);
    window->refresh();
    EXPECT_EQ(width->value(), 640);  // loaded once: the typed value stays
    // Typing a size stores nothing by itself, so a half-typed number does not reach the page.
    EXPECT_FALSE(in(key).source.browser.has_value());
    withText<QPushButton>(window, QStringLiteral("Apply"))->click();
    settle();
    ASSERT_TRUE(in(key).source.browser.has_value());
    EXPECT_EQ(in(key).source.browser->width, 640);
    // Apply stores both sides together: the height that nobody touched goes in with its shown
    // default, 1080.
    EXPECT_EQ(in(key).source.browser->height, 1080);
}

TEST_F(SourcePanelsTest, ColoursBarsAndNotes)
{
    // The record has a colour of its own, red, which the bars do not use: the colour button has to
    // be grey and disabled, and the mode list is locked on the type's name.
    InputSettingsWindow* bars = open(add("ColourBars", "Bars", R"({"source":{"colour":"#FF0000"}})"));
    QComboBox* mode = comboWith(bars, QStringLiteral("Transparent"));
    EXPECT_FALSE(mode->isEnabled());
    EXPECT_EQ(mode->currentText(), QStringLiteral("ColourBars"));
    bool grey = false;
    // One button that is both grey and disabled is enough, and the loop keeps a hit once it has
    // one.
    for (QPushButton* button : bars->findChildren<QPushButton*>())
        grey |= button->styleSheet().contains(QStringLiteral("#7A7A7A")) && !button->isEnabled();
    EXPECT_TRUE(grey);

    const std::string colour = add("Colour", "Plain");
    InputSettingsWindow* window = open(colour);
    choose(comboWith(window, QStringLiteral("Transparent")), QStringLiteral("Transparent"));
    settle();
    EXPECT_EQ(in(colour).source.colourMode, "Transparent");
    EXPECT_NE(withText<QLabel>(open(add("Blank", "B")),
                               QStringLiteral("Blank inputs have no source. Use Layers to build a composition on top "
                                              "of it.")),
              nullptr);
    const std::string photos = add("Photos", "P");
    // The text is the present picture and the number of pictures; without a source the first still
    // shows as 1 and the second as 0.
    EXPECT_NE(withText<QLabel>(open(photos), QStringLiteral("1 / 0")), nullptr);  // no running source
    // A single Image has nothing to step through, so the button is absent and not just disabled.
    EXPECT_EQ(withText<QPushButton>(open(add("Image", "I")), QStringLiteral("Next")), nullptr);
}

}  // namespace
}  // namespace kvn
