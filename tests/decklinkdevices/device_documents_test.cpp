// The description and status documents of a device over the simulated
// driver: the item tables, merged modes, bytes, the reference, and a record
// without a driver object.
#include "devices/decklink/device_documents.h"
#include "devices/decklink/enumeration.h"
#include "sim_fixture.h"

namespace kvn::decklink::test {
namespace {

// Describes a device as JSON for the simulated driver, enumerates it into a record and compares
// the documents that deviceJson() and statusJson() build from that record. Both ask the driver
// object behind the record, so a changed description takes effect after enumerating again. An item
// the driver does not answer stays in its table, marked as unsupported, which keeps the tables'
// sizes and order fixed. Bare records cover the value rules and the case without a driver object.
class DeviceDocuments : public SimTest {
protected:
    DeviceInfo enumerated(json device)
    {
        // Installs a driver with exactly this device.
        install({{"devices", json::array({device})}});
        std::vector<DeviceInfo> list;
        bool available = false;
        QString version;
        enumerate(list, available, version);
        EXPECT_EQ(list.size(), 1u);
        // The size check above does not end the test, so an empty list has to be caught before its
        // first element is read.
        return list.empty() ? DeviceInfo{} : list[0];
    }
    // The result points into the given array and is valid as long as that document lives; null
    // means that no entry has the id.
    static const json* item(const json& items, const std::string& id)
    {
        for (const json& entry : items)
            if (entry["id"] == id)
                return &entry;
        return nullptr;
    }
    json card()
    {
        // The status values come back in the documents: temperature 45, and link width 4 with
        // generation 2 as "x4 Gen 2".
        return {{"name", "Duo (1)"},
                {"model", "DeckLink Duo 2"},
                {"capture", true},
                {"playback", true},
                {"modes", json::array({modeJson("1080p25", 1920, 1080, "25")})},
                {"status", {{"dtmp", 45}, {"pwid", 4}, {"plnk", 2}}}};
    }
};

TEST_F(DeviceDocuments, TablesInOrder)
{
    EXPECT_EQ(attributeItems().size(), 58u);
    EXPECT_EQ(statusItems().size(), 22u);
    EXPECT_EQ(configurationItems().size(), 21u);
    // An index in the middle and the last entries are pinned along with the sizes, so an exchange
    // or shift of items shows even when the count stays the same.
    EXPECT_STREQ(attributeItems()[35].label, "Clock timing adjustment");
    EXPECT_STREQ(statusItems().back().label, "Received EDID");
    EXPECT_STREQ(configurationItems().back().label, "Default output mode");
}

TEST_F(DeviceDocuments, ValueRules)
{
    // An empty record without modes or driver: the texts come from the code and the value alone.
    DeviceInfo d;
    // Bit sets become lists, so "vios" 3 = 1 + 2 is capture and playback. Known codes get words,
    // unknown ones such as "xyz1" show their four characters, and a value without a rule, "mach"
    // 16, stays a number.
    const struct {
        const char* code;
        std::int64_t value;
        json shown;
    } cases[] = {
        {"vios", 3, "capture + playback"}, {"vios", 2, "playback"},         {"vios", 1, "capture"},
        {"vicn", 3, "SDI, HDMI"},          {"aicn", 1 | 2, "Embedded, AES/EBU"}, {"busy", 0, "free"},
        {"dbus", fourcc("pci "), "PCI"},   {"dbus", fourcc("xyz1"), "xyz1"}, {"dupx", fourcc("dxha"), "half"},
        {"icpt", fourcc("npnl"), "none"},  {"plnk", 3, "Gen 3"},            {"pwid", 8, "x8"},
        {"dsdr", 0, "SDR"},                {"cvip", fourcc("v210"), "v210"}, {"mach", 16, 16},
        {"cvim", 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(valueJson(d, fourcc(c.code), c.value), c.shown) << c.code;
}

TEST_F(DeviceDocuments, DescriptionOfADevice)
{
    std::vector<std::uint8_t> edid(300);
    // The bytes count 00 to ff and start over, so the 256th value shown has to be ff.
    for (std::size_t i = 0; i < edid.size(); ++i)
        edid[i] = std::uint8_t(i);
    json device = card();
    device["modes"].push_back(modeJson("720p50", 1280, 720, "50"));
    device["status"]["edid"] = edid;
    device["attributes"] = {{"vndr", "Vendor X"}, {"vigm", -1.5}};
    // The output's mode list fails while the rest of the device works, so the modes below carry an
    // input mark alone.
    device["refuse"] = {"IDeckLinkOutput::GetDisplayModeIterator"};
    const json doc = deviceJson(enumerated(device));
    EXPECT_EQ(doc["id"], "name:Duo (1)#1");
    EXPECT_EQ(doc["attributes"].size(), 58u);
    EXPECT_EQ(doc["status"].size(), 22u);
    EXPECT_EQ(doc["configuration"].size(), 21u);
    EXPECT_EQ(*item(doc["attributes"], "vndr"), (json{{"name", "Vendor"}, {"id", "vndr"}, {"value", "Vendor X"},
                                                      {"supported", true}}));
    EXPECT_EQ((*item(doc["attributes"], "vigm"))["value"], -1.5);
    EXPECT_EQ((*item(doc["attributes"], "vios"))["value"], "capture + playback");
    EXPECT_EQ(*item(doc["attributes"], "slpn"), (json{{"name", "Serial port"}, {"id", "slpn"},
                                                      {"value", "\u2014"}, {"supported", false}}));
    const std::string shown = (*item(doc["status"], "edid"))["value"];
    EXPECT_EQ(shown.substr(0, 22), "300 bytes: 00 01 02 03");
    // Two spaces belong to "300 bytes: " and 255 stand between 256 values, 257 in all. Uncut, the
    // 300 bytes would give 2 + 299 = 301.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), ' '), 2 + 255) << "only the first 256 values";
    EXPECT_EQ(shown.substr(shown.size() - 3), " ff");
    EXPECT_EQ((*item(doc["configuration"], "vicn"))["value"], "SDI");
    EXPECT_EQ(doc["modes"], (json::array({{{"name", "1080p25"}, {"input", true}},
                                          {{"name", "720p50"}, {"input", true}}})))
        << "the output modes failed to list";
}

TEST_F(DeviceDocuments, ModesMergedAndEmptyBytes)
{
    json device = card();
    device["status"]["edid"] = json::array();
    DeviceInfo info = enumerated(device);
    // The copy keeps the size and rate of the input mode and differs in its name, so the entry of
    // its own below shows that the modes are merged by name.
    info.outputModes.push_back(info.inputModes[0]);
    info.outputModes.back().name = "2160p25";
    const json doc = deviceJson(info);
    EXPECT_EQ(doc["modes"], (json::array({{{"name", "1080p25"}, {"input", true}, {"output", true}},
                                          {{"name", "2160p25"}, {"output", true}}})));
    EXPECT_FALSE((*item(doc["status"], "edid"))["supported"]) << "an empty EDID is not answered";
}

TEST_F(DeviceDocuments, Status)
{
    json device = card();
    device["attributes"] = {{"hrin", true}};
    device["status"]["refl"] = true;
    // No mode of the device has this code, so its four characters are shown instead of a mode
    // name.
    device["status"]["refm"] = std::int64_t(fourcc("nope"));
    const json status = statusJson(enumerated(device));
    EXPECT_EQ(status["state"], "free");
    EXPECT_EQ(status["user"], "");
    EXPECT_EQ(status["temperature"], 45);
    EXPECT_EQ(status["pcie"], "x4 Gen 2");
    EXPECT_EQ(status["reference"], (json{{"locked", true}, {"mode", "nope"}}));
    EXPECT_FALSE(status.contains("detected")) << "nothing detected while the input is off";
    EXPECT_FALSE(status.contains("inputLocked"));

    // The status still reports a locked reference; it is the attribute that decides whether the
    // reference appears at all.
    device["attributes"] = {{"hrin", false}};
    EXPECT_FALSE(statusJson(enumerated(device)).contains("reference")) << "no reference input, no reference";
}

TEST_F(DeviceDocuments, RecordWithoutDriver)
{
    DeviceInfo d;
    d.key = "pid:5";
    d.displayName = "Cam";
    d.label = "Cam";
    d.model = "Model";
    d.card = "card 1";
    // Without a driver object the description ends after the identity fields: no tables and no
    // modes. The status leaves out the card and keeps state and user as empty texts.
    EXPECT_EQ(deviceJson(d), (json{{"id", "pid:5"}, {"name", "Cam"}, {"label", "Cam"}, {"model", "Model"},
                                   {"card", "card 1"}}));
    EXPECT_EQ(statusJson(d), (json{{"id", "pid:5"}, {"name", "Cam"}, {"label", "Cam"}, {"model", "Model"},
                                   {"state", ""}, {"user", ""}}));
}

}  // namespace
}  // namespace kvn::decklink::test
