// The outputs façade across its families: the kinds' one table, and a family
// the program does not have, plugged in by registering one controller.
#include "outputs/encoder/sink.h"
#include "model/production_state.h"
#include "model/store.h"
#include "outputs/encoder/session.h"
#include "outputs/output_family.h"
#include "outputs/outputs.h"
#include "controller_fixture.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace kvn::test {

// The rows are checked in both directions, so a text shared by two kinds would fail on the way
// back for at least one of them. The table is written out by hand, so a kind added to the enum is
// covered only once it has a row here.
TEST(OutputKinds, EveryKindHasOneTextThatNamesItBack)
{
    const struct {
        OutputKind kind;
        const char* name;
        bool sinksByDestination;
    } kinds[] = {
        {OutputKind::Recording, "record", false},      {OutputKind::Recording2, "record2", false},
        {OutputKind::WavRecording, "wav", false},      {OutputKind::Stream, "stream", true},
        {OutputKind::LiveLan, "livelan", false},       {OutputKind::Srt, "srt", false},
        {OutputKind::External, "external", false},     {OutputKind::MultiCorder, "multicorder", false},
        {OutputKind::InputRecording, "inputrec", false},
    };
    for (const auto& k : kinds) {
        EXPECT_EQ(outputKindName(k.kind), k.name);
        EXPECT_EQ(outputKindNamed(k.name), k.kind) << k.name;
        EXPECT_EQ(sinksByDestination(k.kind), k.sinksByDestination) << k.name;
    }
    // Lookup is by letter case too, and an unknown or empty text gives no value instead of falling
    // back to some default kind.
    EXPECT_EQ(outputKindNamed("Record"), std::nullopt) << "exact texts only";
    EXPECT_EQ(outputKindNamed(""), std::nullopt);
    EXPECT_EQ(outputKindName(OutputKind(200)), "200") << "a kind outside the table is written as its number";
}

namespace {

// Beacons: an output family of a test's own, which runs sessions of its own
// kind and shows them as the External output's flag.
class Beacons final : public OutputFamily {
public:
    // This number has no row in the kinds' table, so the family cannot lean on anything built in.
    // It shows up as text below: the session id starts with "200-" and the statistics give the
    // kind as "200".
    static constexpr OutputKind kBeacon = OutputKind(200);

    std::string name() const override { return "beacons"; }
    std::vector<OutputKind> kinds() const override { return {kBeacon}; }
    void stopAll() override { ++stops; }
    // The flag is combined with what is already there, because writing plain has() would wipe a
    // true set by another family. The index -1 stands for any index: the test raises the flag with
    // beacon 0.
    void writeStatus(OutputsStatus& status) const override
    {
        status.external = status.external || sessions->has(kBeacon, -1);
    }
    bool checkConnections() override
    {
        ++checks;
        return false;
    }
    bool sessionFailed(const std::shared_ptr<OutputEntry>& entry, const std::string& message, int) override
    {
        failures.push_back(entry->name + ": " + message);
        return false;  // the façade stops it
    }
    void sessionFinished(const OutputEntry& entry, const enc::SessionStats&) override
    {
        finished.push_back(entry.name);
    }

    // Makes the cheapest real session: software MJPEG at 64x36, no sound, one Matroska sink. The
    // index counts from zero and the label from one, so index 0 becomes "Beacon 1". The caller
    // supplies the path, which decides whether the sink can open.
    std::shared_ptr<OutputEntry> start(int index, const std::string& file)
    {
        enc::VideoSpec video;
        video.codec = "mjpeg";
        video.hardware = false;
        video.width = 64;
        video.height = 36;
        enc::AudioSpec audio;
        audio.enabled = false;
        enc::SinkSpec sink;
        sink.url = sink.target = file;
        enc::holdFileOf(sink, file);
        sink.format = "matroska";
        const std::string label = "Beacon " + std::to_string(index + 1);
        auto entry = sessions->create(kBeacon, index, label, video, audio, {}, ViewKind{}, {sink});
        entry->target = file;
        return entry;
    }

    // Borrowed from the façade and null until the fixture sets it. Both start() and writeStatus()
    // go through it, so neither may run earlier.
    OutputSessions* sessions = nullptr;
    int stops = 0;
    int checks = 0;
    std::vector<std::string> failures;
    std::vector<std::string> finished;
};

}  // namespace

class AFamilyOfItsOwn : public testing::Test {
protected:
    AFamilyOfItsOwn() : outputs(OutputsServices{&captures, &taps, &store})
    {
        // The session list is handed over before registration, since a registered family can be
        // asked for its status, and that reads the pointer.
        beacons.sessions = &outputs.sessionList();
        EXPECT_TRUE(outputs.addFamily(beacons));
    }

    QJsonArray stats() const { return QJsonDocument::fromJson(outputs.statsJson().toUtf8()).array(); }

    QTemporaryDir dir;
    NoCaptures captures;
    Taps taps;
    Store store;
    Beacons beacons;  // outlives the façade it is registered with
    // Declared last, so it is built after the captures, taps and store whose addresses it takes,
    // and is destroyed before them.
    Outputs outputs;
};

TEST_F(AFamilyOfItsOwn, TakesPartInWhatTheFacadeDoesAcrossFamilies)
{
    EXPECT_FALSE(outputs.addFamily(beacons)) << "one registration a name";
    EXPECT_EQ(outputs.familyOf(Beacons::kBeacon), &beacons);

    // Starting succeeds although the folder does not exist; the failure arrives later, while
    // events are pumped. The flag, statistics and link checks below therefore still see a listed
    // session.
    const auto beacon = beacons.start(0, "/nonexistent-folder/beacon.mkv");
    EXPECT_EQ(beacon->id, "200-0-1");
    outputs.refreshFlags();
    EXPECT_TRUE(store.state.outputsStatus.external) << "its flag";
    const QJsonArray listed = stats();
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0].toObject()["name"].toString(), "Beacon 1") << "the statistics document";
    EXPECT_EQ(listed[0].toObject()["kind"].toString(), "200");

    outputs.checkConnections();
    EXPECT_EQ(beacons.checks, 1) << "the link checks";

    // Its sink cannot be opened: the failure is the family's to judge, the end its to hear.
    ASSERT_TRUE(pumpFor([&] { return !beacons.finished.empty(); }));
    ASSERT_EQ(beacons.failures.size(), 1u);
    EXPECT_TRUE(beacons.failures[0].starts_with("Beacon 1: Unable to open /nonexistent-folder/beacon.mkv"))
        << beacons.failures[0];
    EXPECT_EQ(beacons.finished, std::vector<std::string>{"Beacon 1"});
    EXPECT_FALSE(store.state.outputsStatus.external);

    // This path can be opened, so the second beacon ends by being stopped, not by failing. No
    // events are pumped after stopAll(true): the list must be empty, the end reported and the flag
    // down by the time it returns.
    beacons.start(1, dir.path().toStdString() + "/beacon.mkv");
    outputs.stopAll(true);
    EXPECT_EQ(beacons.stops, 1) << "stopping everything";
    EXPECT_TRUE(outputs.sessions().empty());
    EXPECT_EQ(beacons.finished, (std::vector<std::string>{"Beacon 1", "Beacon 2"}));
    EXPECT_FALSE(store.state.outputsStatus.external);
}

}  // namespace kvn::test
