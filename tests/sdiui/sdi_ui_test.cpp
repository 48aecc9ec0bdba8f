// The SDI windows' pieces on an engine of their own: what the status lines
// and pages show for given documents, what the settings section writes and
// runs, and the params the input page patches.
#include "devices/sdi/data/output_records.h"
#include "devices/sdi/data/production_snapshot.h"
#include "devices/sdi/data/sdi_functions.h"
#include "devices/sdi/data/sdi_settings.h"
#include "devices/sdi/ui/capabilities_window.h"
#include "devices/sdi/ui/input_page.h"
#include "devices/sdi/ui/sdi_ui_helpers.h"
#include "devices/sdi/ui/settings_section.h"
#include "engine/engine.h"
#include "engine/engine_hooks.h"
#include "engine/simulated_frame_clock.h"
#include "model/function_registry.h"
#include "model/store.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kvn::sdiui {
namespace {

TEST(SdiUiTexts, OutputStatusLines)
{
    EXPECT_EQ(outputStatusText(Json::object()), "No DeckLink output running (External with a DeckLink renderer).");
    // The three outputs differ in what they leave out: the second has an empty timecode and no
    // packets yet, the third has neither member and no capabilities at all.
    const Json status = Json::parse(R"({"outputs": [
        {"external": 1, "device": "Duo 1", "timecode": "10:00:00:00", "packets": {"6101": 5, "4105": 2},
         "caps": {"ancillary": true, "hdrMetadata": true, "tenBitFrames": false}},
        {"external": 3, "device": "Duo 3", "timecode": "", "packets": {}, "caps": {"ancillary": true, "tenBitFrames": true}},
        {"external": 2, "device": "Mini", "caps": {}}]})");
    // The lines keep the document's order (1, 3, 2), while the packet counts are sorted by key,
    // 4105 before 6101. An empty and a missing timecode both read "off". With no packets counted,
    // the "ancillary" capability decides between "none yet" and "not supported", and a missing
    // "hdrMetadata" counts as no.
    EXPECT_EQ(outputStatusText(status).toStdString(),
              "External Duo 1: timecode 10:00:00:00, packets 4105\u00D72 6101\u00D75\n"
              "External 3 Duo 3: timecode off, packets none yet, 10-bit frames, no HDR metadata\n"
              "External 2 Mini: timecode off, packets not supported, no HDR metadata");
}

TEST(SdiUiTexts, JsonTextAndValueText)
{
    const Json j = Json::parse(R"({"a": "x", "n": 3})");
    EXPECT_EQ(jsonText(j, "a"), "x");
    // Only a string member yields text. A number, a missing key and a document that is no object
    // all give the empty string instead of an exception, so callers need no check of their own.
    EXPECT_EQ(jsonText(j, "n"), "");
    EXPECT_EQ(jsonText(j, "missing"), "");
    EXPECT_EQ(jsonText(Json::array(), "a"), "");
    EXPECT_EQ(valueText("text"), "text");
    EXPECT_EQ(valueText(true), "yes");
    EXPECT_EQ(valueText(false), "no");
    EXPECT_EQ(valueText(45), "45");
    // Anything without a wording of its own is shown as compact JSON, with letters beyond ASCII
    // left readable instead of escaped.
    EXPECT_EQ(valueText(Json::parse(R"({"b": "é"})")), "{\"b\":\"é\"}");
}

TEST(SdiUiTexts, CapabilityRows)
{
    // Flattens each row to "name=value", with a star before the bold ones, so that one comparison
    // covers order, headings and texts.
    const auto rows = [](const char* text) {
        std::vector<std::string> out;
        for (const CapabilityRow& r : capabilityRows(Json::parse(text)))
            out.push_back((r.bold ? "*" : "") + r.name.toStdString() + "=" + r.value.toStdString());
        return out;
    };
    // Headings are the bold rows with an empty value. The one mode has only "output", so it is
    // listed under Playback, and the Capture row stays with nothing in it.
    EXPECT_EQ(rows(R"({"status": [{"name": "Temperature", "supported": true, "value": 45}],
                       "attributes": [{"name": "Keying", "supported": true, "value": false}],
                       "modes": [{"name": "1080p25", "output": true}]})"),
              (std::vector<std::string>{"*Status (now)=", "Temperature=45", "*Capabilities=", "Keying=no", "*Formats=",
                                        "Capture=", "Playback=1080p25"}));
    // An entry counts as reported only when "supported" is true: "Busy" lacks the member and is
    // left out despite its value, just like "Fan" with false. Both names are gathered in a closing
    // row, which the document above did not need. The status heading stays although no row follows
    // it.
    EXPECT_EQ(rows(R"({"status": [{"name": "Busy", "value": "x"}, {"name": "Fan", "supported": false}],
                       "attributes": [{"name": "Model", "supported": true, "value": "Duo"}],
                       "modes": [{"name": "1080i50", "input": true, "output": true}, {"name": "720p50", "input": true}]})"),
              (std::vector<std::string>{"*Status (now)=", "*Capabilities=", "Model=Duo", "*Formats=",
                                        "Capture=1080i50, 720p50", "Playback=1080i50",
                                        "Not reported by this card=Busy, Fan"}));
}

TEST(SdiUiTexts, InputStatusOfAnInputWithoutRecord)
{
    // Nearly every member is missing here, so each field has to fall back to its own placeholder.
    // The timecode shows a dash, unlike the "no timecode" of a document whose "timecode" is
    // present but empty.
    const InputStatusTexts t = inputStatusTexts(Json::parse(R"({"captureMode": "Auto", "capturing": false})"));
    EXPECT_EQ(t.timecode, "\u2014");
    EXPECT_FALSE(t.badgeShown);
    EXPECT_EQ(t.timecodes, "No timecode in the signal (cameras: switch on timecode output to SDI)");
    EXPECT_EQ(t.signal, "Not capturing.");
    EXPECT_EQ(t.captions, "No captions in the signal");
    EXPECT_EQ(t.events, "Nothing yet");
    EXPECT_TRUE(t.packets.empty());
}

TEST(SdiUiTexts, InputStatusOfALiveSignal)
{
    const InputStatusTexts t = inputStatusTexts(Json::parse(R"({"capturing": true, "timecode": "", "camRecording": true,
        "timecodes": [{"kind": "RP188 VITC1", "timecode": "10:00:00;02", "userBits": "00 00 00 01", "dropFrame": true,
                       "fieldMark": false, "colorFrame": true, "recording": false, "recordingTrigger": true}],
        "format": {"mode": "1080i59.94", "scan": "interlaced", "sampling": "YUV 4:2:2", "bitDepth": "10-bit",
                   "colorspace": "Rec.709", "dynamicRange": "SDR", "link": "", "packets": "read"},
        "colorspace": "Rec.2020", "psf": true, "payloadId": {"text": "SMPTE 352: 1080i"},
        "hdr": {"transfer": "HLG", "minMasteringLuminance": 0.0001, "maxMasteringLuminance": 1000, "maxCLL": 1000,
                "maxFALL": 400, "redX": 0.708, "redY": 0.292, "greenX": 0.17, "greenY": 0.797, "blueX": 0.131,
                "blueY": 0.046, "whiteX": 0.3127, "whiteY": 0.329},
        "captions": {"CC1": "HELLO\nWORLD", "CC3": "", "S1": "Hi", "active": ["CC1"], "teletext": "Sub", "teletextPage": 888},
        "afd": {"text": "AFD 9"}, "tally": {"text": "camera 1 programme"},
        "scte104": [{"text": "splice start", "ageMs": 1234}], "cameraControl": [{"text": "Iris 0.5", "ageMs": 50}],
        "anc": [{"did": 97, "sdid": 1, "name": "CDP", "standard": "SMPTE 334", "lines": [9, 12], "perSecond": 25.04,
                 "count": 100, "text": "captions", "bytes": "96 69"}, {"did": 160, "sdid": 10}]})"));
    EXPECT_EQ(t.timecode, "no timecode");
    // "camRecording" is true, yet no badge is shown: the input's timecode is empty and the only
    // timecode listed has "recording" false.
    EXPECT_FALSE(t.badgeShown);
    // Just the flags that are true add a word, so "fieldMark" and "recording" leave no trace in
    // the line.
    EXPECT_EQ(t.timecodes, "RP188 VITC1       10:00:00;02   user bits 00 00 00 01 drop colour-frame rec-trigger");
    // Empty members such as "link" are dropped without leaving a separator. The frame's colour
    // space is named beside that of the format, as the two differ here.
    EXPECT_EQ(t.signal.toStdString(),
              "1080i59.94 \u2014 interlaced, YUV 4:2:2, 10-bit, PsF\n"
              "Rec.709, frame: Rec.2020, SDR\n"
              "Ancillary packets: read\n"
              "SMPTE 352: 1080i\n"
              "HDR: HLG, mastering 0.0001\u20131000 cd/m\u00B2, MaxCLL 1000, MaxFALL 400, primaries R 0.708/0.292 G "
              "0.17/0.797 B 0.131/0.046 W 0.3127/0.329");
    // CC3 is empty and gets no line. A line break inside a caption becomes a visible sign, so that
    // each channel keeps to a single line.
    EXPECT_EQ(t.captions.toStdString(), "CC1 (CEA-608): HELLO \u23CE WORLD\nS1 (CEA-708): Hi\nTeletext p.888: Sub");
    // Entries without an age come first. Ages are turned from milliseconds into seconds with one
    // decimal: 1234 gives 1.2 and 50 gives 0.1.
    EXPECT_EQ(t.events.toStdString(), "AFD 9\ncamera 1 programme\n1.2 s ago  splice start\n0.1 s ago  Iris 0.5");
    ASSERT_EQ(t.packets.size(), 2u);
    // The two identifiers are decimal in the document and two-digit hexadecimal on the page: 97
    // and 1 become 61 01, and below 160 and 10 become A0 0A. The second packet has nothing but
    // these, so the other cells must cope with missing members.
    EXPECT_EQ(t.packets[0][0], "61 01");
    EXPECT_EQ(t.packets[0][3], "9, 12");
    EXPECT_EQ(t.packets[0][4], "25.0");
    EXPECT_EQ(t.packets[0][5], "100");
    EXPECT_EQ(t.packets[1][0], "A0 0A");
    const InputStatusTexts active = inputStatusTexts(Json::parse(R"({"captions": {"active": ["S1"]}})"));
    // A channel listed as active without any text is told apart from a signal that has no captions
    // at all.
    EXPECT_EQ(active.captions, "(caption channels present, nothing on screen)");
}

// An engine of the test's own with the SDI functions.
class SdiUi : public ::testing::Test {
protected:
    // Declared before `engine`, which is built on it, so the engine is destroyed first.
    Store store;
    std::unique_ptr<Engine> engine;
    std::vector<std::string> sent;

    SdiUi()
    {
        // Empties the list whatever a new store holds, so that the inputs a test adds are numbered
        // from 1.
        store.state.inputs.clear();
        engine = std::make_unique<Engine>(store, std::make_unique<test::SimulatedFrameClock>());
        // Notes each call as "Function value", or as the bare name when the value is empty. Tests
        // compare this list to see what a widget really ran, and in which order.
        engine->hooks().functionObservers.push_back([this](const FunctionCall& call) {
            sent.push_back(call.function() + (call.value().empty() ? "" : " " + call.value()));
        });
        static sdi::SdiFunctions* functions = nullptr;
        if (!functions) {
            functions = new sdi::SdiFunctions(store);
            functionRegistry().add("Output", sdi::sdiFunctionRegistrations(*functions));
        }
        // makeSettingsSection(), inputPage() and patchParams() are given no engine, so this one
        // has to be made the current one before a test calls them.
        setEngine(engine.get());
        // The settings and output records are shared by the whole process; without the reset a
        // test would start with what the one before it left.
        sdi::settings = SdiSettings{};
        sdi::outputs.clear();
    }
    ~SdiUi() override
    {
        // Withdrawn before the members are destroyed, so that nothing can reach the engine through
        // the global while it goes.
        setEngine(nullptr);
        sdi::outputs.clear();
    }
    // Looks a button up by its visible text and any other widget by its object name; the kind of W
    // decides at compile time, and the first match wins. A miss is recorded as a failure with the
    // text searched for and returns null, but does not end the test by itself.
    template <class W>
    W* find(QWidget* root, const QString& text)
    {
        for (W* w : root->findChildren<W*>())
            if constexpr (std::is_base_of_v<QAbstractButton, W>) {
                if (w->text() == text)
                    return w;
            } else if (w->objectName() == text) {
                return w;
            }
        ADD_FAILURE() << text.toStdString();
        return nullptr;
    }
    void addInput(const std::string& key, const std::string& title)
    {
        store.patch(
            [&](ProductionState& show) {
                InputState input;
                input.key = key;
                input.type = "DeckLink";
                input.title = title;
                // Counted before the push, so the first input gets 1 and the second 2.
                input.number = int(show.inputs.size()) + 1;
                show.inputs.push_back(input);
            },
            true);
    }
};

TEST_F(SdiUi, TheSectionWritesItsKeysAndRunsItsActions)
{
    std::unique_ptr<QWidget> section(makeSettingsSection());
    // User bits: Custom with an empty edit writes "Off" and enables the edit.
    auto combos = section->findChildren<QComboBox*>();
    QComboBox* userBits = nullptr;
    // The combo box is recognised by its "Custom" entry, not by its position among the section's
    // combo boxes.
    for (QComboBox* c : combos)
        if (c->findText(QStringLiteral("Custom")) >= 0)
            userBits = c;
    ASSERT_TRUE(userBits);
    // A value other than "Off" beforehand, so that the "Off" found below must have been written by
    // the section.
    sdi::settings.userBits = "Date";
    userBits->setCurrentIndex(2);
    // Qt sends textActivated only for a choice made by the user. Setting the index from code does
    // not, so the test sends the signal itself.
    Q_EMIT userBits->textActivated(QStringLiteral("Custom"));
    EXPECT_EQ(sdi::settingsCopy().userBits, "Off");
    // Return in an empty caption line sends nothing; a break of 0 s and 0 ms.
    QLineEdit* caption = find<QLineEdit>(section.get(), QStringLiteral("sdiCaption"));
    const auto result = [&](const char* row) { return find<QLabel>(section.get(), QString::fromLatin1(row))->text(); };
    Q_EMIT caption->returnPressed();
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(result("sdiCaptionResult"), "");
    {
        // The record for output 0 has to exist before the buttons are clicked. The block ends the
        // lock first, since code run by the clicks may want the same mutex.
        const std::lock_guard lock(sdi::outputsMutex);
        sdi::outputRecord(0);
    }
    auto spins = section->findChildren<QSpinBox*>();
    // The break's two fields are found by their units; both at zero give the "0,0" expected below.
    for (QSpinBox* s : spins)
        if (s->suffix() == QLatin1String(" s") || s->suffix() == QLatin1String(" ms"))
            s->setValue(0);
    find<QPushButton>(section.get(), QStringLiteral("Start Break"))->click();
    find<QPushButton>(section.get(), QStringLiteral("End Break"))->click();
    find<QPushButton>(section.get(), QStringLiteral("Clear"))->click();
    find<QLineEdit>(section.get(), QStringLiteral("sdiPacket"))->setText(QStringLiteral(" 51 54 01  @12"));
    find<QPushButton>(section.get(), QStringLiteral("Send Packet"))->click();
    // The packet text is passed on as typed: the second blank after DeckLinkAncSend is the leading
    // blank of the edit, following the one the observer adds, and the double blank inside is kept
    // too.
    EXPECT_EQ(sent, (std::vector<std::string>{"DeckLinkSpliceStart 0,0", "DeckLinkSpliceEnd 0,0", "DeckLinkCaptionClear",
                                              "DeckLinkAncSend  51 54 01  @12"}));
    // Each answer beside the buttons of its row.
    EXPECT_EQ(result("sdiBreakResult"), "Sent: DeckLinkSpliceEnd 0,0");
    EXPECT_EQ(result("sdiCaptionResult"), "Sent: DeckLinkCaptionClear");
    EXPECT_EQ(result("sdiPacketResult"), "Sent: DeckLinkAncSend  51 54 01  @12");
    EXPECT_EQ(result("sdiTimecodeResult"), "");
}

TEST_F(SdiUi, TheInputListsFollowTheNumberOfInputs)
{
    addInput("A", "Cam A");
    std::unique_ptr<QWidget> section(makeSettingsSection());
    auto* table = section->findChild<QTableWidget*>();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->rowCount(), 1);
    EXPECT_EQ(table->item(0, 0)->text(), "1 Cam A  (DeckLink)");
    addInput("B", "Cam B");
    QCoreApplication::processEvents();  // the store's changed signal
    EXPECT_EQ(table->rowCount(), 2);
    // The title changes but the number of inputs does not, and that number is what makes the
    // section rebuild its lists. A rebuild for every change would replace the cell widgets, even
    // one being edited.
    store.patch([&](ProductionState&) { store.inputByKey("A")->title = "Renamed"; }, true);
    QCoreApplication::processEvents();
    EXPECT_EQ(table->item(0, 0)->text(), "1 Cam A  (DeckLink)");  // a rename alone keeps the lists
    // Row 1 is the second input, "B", and column 1 holds its camera number.
    auto* number = qobject_cast<QSpinBox*>(table->cellWidget(1, 1));
    ASSERT_TRUE(number);
    number->setValue(4);
    EXPECT_EQ(sdi::cameraNumberOf(store, "B"), 4);
    // Going back to 0 has to be stored as well; otherwise the 4 would remain.
    number->setValue(0);
    EXPECT_EQ(sdi::cameraNumberOf(store, "B"), 0);
}

TEST_F(SdiUi, PatchedParamsKeepTheirOtherMembers)
{
    addInput("A", "Cam A");
    patchParams("A", {{"sdiTileCamRecBlink", true}});
    EXPECT_EQ(store.inputByKey("A")->source.params->get(), Json::parse(R"({"sdiTileCamRecBlink": true})"));
    // Puts a member in place that patchParams() is not told about, to see that it merges into the
    // object instead of replacing it.
    store.patch([&](ProductionState&) { store.inputByKey("A")->source.params = JsonValue(Json{{"other", 1}}); }, true);
    patchParams("A", {{"sdiData", "Timecode"}});
    EXPECT_EQ(store.inputByKey("A")->source.params->get(), Json::parse(R"({"other": 1, "sdiData": "Timecode"})"));
    // Params that are no object cannot be merged into: the text is dropped and a new object with
    // just the patched member takes its place.
    store.patch([&](ProductionState&) { store.inputByKey("A")->source.params = JsonValue(Json("text")); }, true);
    patchParams("A", {{"sdiTileTimecode", false}});
    EXPECT_EQ(store.inputByKey("A")->source.params->get(), Json::parse(R"({"sdiTileTimecode": false})"));
    // An unknown key must change nothing, and above all must not create an input.
    patchParams("gone", {{"x", 1}});  // an input deleted meanwhile
    EXPECT_EQ(store.inputByKey("gone"), nullptr);
}

TEST_F(SdiUi, BuildingThePageWritesNothing)
{
    addInput("A", "Cam A");
    // The empty string has no entry in the combo box, so the box shows its first one instead. If
    // filling the box counted as a choice, "Auto" would overwrite the stored value as soon as the
    // page was opened.
    store.patch([&](ProductionState&) { store.inputByKey("A")->source.params = JsonValue(Json{{"sdiData", ""}}); }, true);
    std::unique_ptr<QWidget> page(inputPage("A"));
    auto* read = page->findChild<QComboBox*>();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->currentText(), "Auto");  // no item for "": the first
    EXPECT_EQ(store.inputByKey("A")->source.params->get(), Json::parse(R"({"sdiData": ""})"));
}

TEST_F(SdiUi, NoCapabilitiesWindowForADeviceThatIsGone)
{
    // Counts the application's top-level widgets, hidden ones included. The test compares before
    // and after rather than expecting zero, as others may exist already.
    const auto windows = [] { return QApplication::topLevelWidgets().size(); };
    const auto before = windows();
    // Neither a name that matches no device nor an empty identifier may open a window.
    openDeviceCapabilities(QStringLiteral("name:Removed Card#1"));
    openDeviceCapabilities(QString());
    EXPECT_EQ(windows(), before);
}

}  // namespace
}  // namespace kvn::sdiui
