// Reaching the driver: discovery, what devices say of themselves, how
// strict the objects are, what the rig refuses, and a driver that hangs.
#include "sim_fixture.h"

#include <future>
#include <thread>

namespace kvn::decklink::test {

class Driver : public SimTest {
protected:
    json duo()
    {
        const json modes = json::array({modeJson("1080i50", 1920, 1080, "25", "i"), modeJson("NTSC", 720, 486, "30000/1001", "i"),
                                        modeJson("1080p25", 1920, 1080, "25")});
        return {{"driver", {{"version", "12.4.1"}}},
                {"devices", json::array({{{"name", "DeckLink Duo (1)"}, {"model", "DeckLink Duo 2"}, {"subDevice", 0},
                                          {"subDevices", 2}, {"persistentId", 7001}, {"keying", json::array({"internal"})},
                                          {"audioChannels", 8}, {"modes", modes}, {"inputs", json::array({"SDI", "HDMI"})},
                                          {"attributes", {{"vioY", true}, {"dtmp", 3}}}},
                                         {{"name", "DeckLink Duo (2)"}, {"model", "DeckLink Duo 2"}, {"subDevice", 1},
                                          {"subDevices", 2}, {"capture", false}, {"modes", modes}}})}};
    }
};

TEST_F(Driver, NoRigNoDriver)
{
    IDeckLinkIterator* iterator = reinterpret_cast<IDeckLinkIterator*>(1);
    EXPECT_EQ(createIterator(&iterator), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(iterator, nullptr);
    EXPECT_FALSE(driverRegistered());
    EXPECT_FALSE(olderDriverRegistered());
}

TEST_F(Driver, AnOlderDriverIsInstalledButMakesNoIterator)
{
    json rig = duo();
    rig["driver"]["olderDriver"] = true;
    install(rig);
    IDeckLinkIterator* iterator = nullptr;
    EXPECT_EQ(createIterator(&iterator), REGDB_E_CLASSNOTREG);
    EXPECT_FALSE(driverRegistered());
    EXPECT_TRUE(olderDriverRegistered());
}

TEST_F(Driver, DevicesSayWhatTheRigDescribes)
{
    install(duo());
    Ref<IDeckLinkIterator> iterator;
    ASSERT_EQ(createIterator(iterator.out()), S_OK);
    const auto information = queryInterface<IDeckLinkAPIInformation>(iterator.get());
    std::string version;
    ASSERT_TRUE(information);
    EXPECT_EQ(information->GetString(ApiInformationId::Version, &version), S_OK);
    EXPECT_EQ(version, "12.4.1");

    Ref<IDeckLink> first, second, none;
    ASSERT_EQ(iterator->Next(first.out()), S_OK);
    ASSERT_EQ(iterator->Next(second.out()), S_OK);
    EXPECT_EQ(iterator->Next(none.out()), S_FALSE);
    EXPECT_FALSE(none);
    std::string name, model;
    first->GetDisplayName(&name);
    first->GetModelName(&model);
    EXPECT_EQ(name, "DeckLink Duo (1)");
    EXPECT_EQ(model, "DeckLink Duo 2");

    const auto attributes = queryInterface<IDeckLinkProfileAttributes>(first.get());
    const auto other = queryInterface<IDeckLinkProfileAttributes>(second.get());
    std::int64_t value = 0;
    bool flag = false;
    EXPECT_EQ(attributes->GetInt(AttributeId::PersistentId, &value), S_OK);
    EXPECT_EQ(value, 7001);
    EXPECT_NE(other->GetInt(AttributeId::PersistentId, &value), S_OK) << "persistent id 0 is not answered";
    EXPECT_EQ(other->GetInt(AttributeId::SubDeviceIndex, &value), S_OK);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(attributes->GetInt(AttributeId::VideoIoSupport, &value), S_OK);
    EXPECT_EQ(value, VideoIoCapture | VideoIoPlayback);
    EXPECT_EQ(other->GetInt(AttributeId::VideoIoSupport, &value), S_OK);
    EXPECT_EQ(value, VideoIoPlayback);
    EXPECT_EQ(attributes->GetInt(AttributeId::VideoInputConnections, &value), S_OK);
    EXPECT_EQ(value, VideoConnectionSdi | VideoConnectionHdmi);
    EXPECT_EQ(attributes->GetInt(AttributeId::MaximumAudioChannels, &value), S_OK);
    EXPECT_EQ(value, 8);
    EXPECT_EQ(attributes->GetFlag(AttributeId::SupportsInternalKeying, &flag), S_OK);
    EXPECT_TRUE(flag);
    EXPECT_EQ(attributes->GetFlag(AttributeId::SupportsExternalKeying, &flag), S_OK);
    EXPECT_FALSE(flag);
    EXPECT_EQ(attributes->GetFlag(AttributeId::VancRequires10BitFrames, &flag), S_OK) << "a rig item";
    EXPECT_TRUE(flag);
    EXPECT_NE(attributes->GetFlag(AttributeId(fourcc("dtmp")), &flag), S_OK) << "an item read as another kind";
    EXPECT_TRUE(queryInterface<IDeckLinkKeyer>(first.get()));
    EXPECT_FALSE(queryInterface<IDeckLinkKeyer>(second.get())) << "a device that cannot key has no keyer";
    EXPECT_FALSE(queryInterface<IDeckLinkInput>(second.get())) << "a device that cannot capture has no input";

    // A mode has the same code on every device; its rate and field order as the rig gives them.
    const auto input = queryInterface<IDeckLinkInput>(first.get());
    const auto output = queryInterface<IDeckLinkOutput>(second.get());
    EXPECT_EQ(modeCode(input.get(), "NTSC"), modeCode(output.get(), "NTSC"));
    Ref<IDeckLinkDisplayModeIterator> modes;
    ASSERT_EQ(input->GetDisplayModeIterator(modes.out()), S_OK);
    std::vector<std::string> seen;
    Ref<IDeckLinkDisplayMode> mode;
    while (modes->Next(mode.out()) == S_OK) {
        std::int64_t duration = 0, scale = 0;
        mode->GetFrameRate(&duration, &scale);
        mode->GetName(&name);
        seen.push_back(name + " " + std::to_string(mode->GetWidth()) + "x" + std::to_string(mode->GetHeight()) + " " +
                       std::to_string(scale) + "/" + std::to_string(duration) + " " +
                       std::to_string(std::uint32_t(mode->GetFieldDominance())));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "1080i50 1920x1080 25000/1000 " + std::to_string(fourcc("uppr")),
                        "NTSC 720x486 30000/1001 " + std::to_string(fourcc("lowr")),
                        "1080p25 1920x1080 25000/1000 " + std::to_string(fourcc("prog"))}));
}

TEST_F(Driver, ConfigurationRefusesAConnectionTheDeviceLacks)
{
    install(duo());
    const auto configuration = port<IDeckLinkConfiguration>("DeckLink Duo (1)");
    std::int64_t connection = 0;
    EXPECT_EQ(configuration->GetInt(ConfigurationId::VideoInputConnection, &connection), S_OK);
    EXPECT_EQ(connection, VideoConnectionSdi);
    EXPECT_EQ(configuration->SetInt(ConfigurationId::VideoInputConnection, VideoConnectionHdmi), S_OK);
    EXPECT_EQ(configuration->SetInt(ConfigurationId::VideoInputConnection, VideoConnectionComponent), E_INVALIDARG);
    EXPECT_EQ(configuration->GetInt(ConfigurationId::VideoInputConnection, &connection), S_OK);
    EXPECT_EQ(connection, VideoConnectionHdmi);
    EXPECT_EQ(configuration->SetFlag(ConfigurationId::LowLatencyVideoOutput, true), S_OK);
    EXPECT_EQ(configuration->SetInt(ConfigurationId::LowLatencyVideoOutput, 1), E_INVALIDARG) << "a flag is no integer";
}

using DriverDeathTest = Driver;

TEST_F(DriverDeathTest, AReleaseBelowZeroAborts)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    install(duo());
    EXPECT_DEATH(
        {
            IDeckLink* device = this->device().detach();
            device->Release();
            device->Release();
        },
        "Release below zero of a device");
}

TEST_F(Driver, ObjectsNeverReleasedAreReported)
{
    install(duo());
    IDeckLink* kept = device().detach();
    IDeckLinkInput* input = nullptr;
    ASSERT_EQ(kept->QueryInterface(IDeckLinkInput::iid, reinterpret_cast<void**>(&input)), S_OK);
    EXPECT_EQ(sim::uninstall(), "never released: 1 device, 1 input");
    input->Release();
    kept->Release();
}

TEST_F(Driver, RefusedCallsAndInterfacesFail)
{
    json rig = duo();
    rig["devices"][0]["refuse"] = json::array({"IDeckLinkStatus", "EnableAudioInput", "IDeckLinkInput::StartStreams"});
    install(rig);
    const auto first = device("DeckLink Duo (1)");
    EXPECT_FALSE(queryInterface<IDeckLinkStatus>(first.get()));
    EXPECT_TRUE(queryInterface<IDeckLinkConfiguration>(first.get()));
    const auto input = queryInterface<IDeckLinkInput>(first.get());
    EXPECT_EQ(input->EnableVideoInput(modeCode(input.get(), "1080p25"), PixelFormat::Yuv8Bit, 0), S_OK);
    EXPECT_EQ(input->EnableAudioInput(48000, AudioSampleType::Int32, 2), E_FAIL);
    EXPECT_EQ(input->StartStreams(), E_FAIL);
    EXPECT_EQ(input->DisableVideoInput(), S_OK);
}

TEST_F(Driver, CaptureIsRefusedAsACardRefusesIt)
{
    json rig = duo();
    rig["devices"][1]["capture"] = true;
    rig["devices"][1]["inUse"] = true;
    rig["devices"][1]["formatDetection"] = false;
    install(rig);
    const auto input = port<IDeckLinkInput>("DeckLink Duo (1)");
    const auto again = port<IDeckLinkInput>("DeckLink Duo (1)");
    const DisplayMode ntsc = modeCode(input.get(), "NTSC");
    struct Case {
        const char* what;
        HRESULT (*call)(IDeckLinkInput*, DisplayMode);
        HRESULT result;
    };
    const Case cases[] = {
        {"an unknown mode", [](IDeckLinkInput* i, DisplayMode) { return i->EnableVideoInput(DisplayMode(fourcc("Hp99")), PixelFormat::Yuv8Bit, 0); }, E_INVALIDARG},
        {"a pixel format the card lacks", [](IDeckLinkInput* i, DisplayMode m) { return i->EnableVideoInput(m, PixelFormat(fourcc("r210")), 0); }, E_INVALIDARG},
        {"4 channels of sound", [](IDeckLinkInput* i, DisplayMode) { return i->EnableAudioInput(48000, AudioSampleType::Int32, 4); }, E_INVALIDARG},
        {"16 channels on an 8-channel card", [](IDeckLinkInput* i, DisplayMode) { return i->EnableAudioInput(48000, AudioSampleType::Int32, 16); }, E_INVALIDARG},
        {"44.1 kHz", [](IDeckLinkInput* i, DisplayMode) { return i->EnableAudioInput(44100, AudioSampleType::Int32, 2); }, E_INVALIDARG},
        {"streams without video", [](IDeckLinkInput* i, DisplayMode) { return i->StartStreams(); }, E_FAIL},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.call(input.get(), ntsc), c.result) << c.what;

    ASSERT_EQ(input->EnableVideoInput(ntsc, PixelFormat::Yuv8Bit, 0), S_OK);
    EXPECT_EQ(again->EnableVideoInput(ntsc, PixelFormat::Yuv8Bit, 0), E_ACCESSDENIED) << "another input object owns it";
    EXPECT_EQ(input->DisableVideoInput(), S_OK);
    EXPECT_EQ(again->EnableVideoInput(ntsc, PixelFormat::Yuv8Bit, 0), S_OK) << "free again";
    EXPECT_EQ(again->DisableVideoInput(), S_OK);

    const auto busy = port<IDeckLinkInput>("DeckLink Duo (2)");
    EXPECT_EQ(busy->EnableVideoInput(modeCode(busy.get(), "NTSC"), PixelFormat::Yuv8Bit, 0), E_ACCESSDENIED)
        << "in use by another application";
    EXPECT_EQ(busy->EnableVideoInput(modeCode(busy.get(), "NTSC"), PixelFormat::Yuv8Bit, VideoInputEnableFormatDetection),
              E_INVALIDARG)
        << "format detection on a card without it";
    std::int64_t bits = 0;
    EXPECT_EQ(port<IDeckLinkStatus>("DeckLink Duo (2)")->GetInt(StatusId::Busy, &bits), S_OK);
    EXPECT_EQ(bits, BusyCapture | BusyPlayback);
}

TEST_F(Driver, AHangingIteratorReturnsOnlyWhenReleased)
{
    json rig = duo();
    rig["driver"]["hang"] = "iterator";
    install(rig);
    EXPECT_TRUE(driverRegistered()) << "a hanging driver is installed all the same";
    auto created = std::async(std::launch::async, [] {
        IDeckLinkIterator* iterator = nullptr;
        const HRESULT result = createIterator(&iterator);
        if (iterator)
            iterator->Release();
        return result;
    });
    EXPECT_EQ(created.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    sim::releaseHangs();
    EXPECT_EQ(created.get(), S_OK);
}

TEST_F(Driver, AHangingEnumerationStopsAtTheFirstDevice)
{
    json rig = duo();
    rig["driver"]["hang"] = "enumeration";
    install(rig);
    Ref<IDeckLinkIterator> iterator;
    ASSERT_EQ(createIterator(iterator.out()), S_OK) << "the iterator itself answers";
    auto next = std::async(std::launch::async, [&] {
        Ref<IDeckLink> device;
        return iterator->Next(device.out());
    });
    EXPECT_EQ(next.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    sim::releaseHangs();
    EXPECT_EQ(next.get(), S_OK);
}

// "hang": "status" with "hangWhile": status reads hang while the file holds
// text, every other call answers; emptying the file lets a hung read go on.
TEST_F(Driver, AHangingStatusReadHoldsWhileItsFileHoldsText)
{
    json rig = duo();
    rig["driver"]["hang"] = "status";
    rig["driver"]["hangWhile"] = "gate";
    install(rig);
    writeFile("gate", {});
    const Ref<IDeckLinkStatus> status = port<IDeckLinkStatus>("DeckLink Duo (2)");
    std::int64_t bits = 0;
    EXPECT_EQ(status->GetInt(StatusId::Busy, &bits), S_OK) << "an empty file: no hang";
    writeFile("gate", {'1'});
    auto read = std::async(std::launch::async, [&] {
        bool locked = false;
        return status->GetFlag(StatusId::VideoInputSignalLocked, &locked);
    });
    EXPECT_EQ(read.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    std::int64_t value = 0;
    EXPECT_EQ(port<IDeckLinkProfileAttributes>("DeckLink Duo (2)")->GetInt(AttributeId::MaximumAudioChannels, &value),
              S_OK)
        << "only the status reads hang";
    writeFile("gate", {});
    EXPECT_EQ(read.wait_for(std::chrono::seconds(5)), std::future_status::ready);
}

}  // namespace kvn::decklink::test
