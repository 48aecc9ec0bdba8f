// The settings of a first start, checked against the reviewed golden file.
#include "model/settings_file.h"
#include "settings_test_support.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

namespace kvn {

namespace {

// The golden file holds the format of a PAL territory; the machine's own
// default takes its place.
QByteArray goldenFirstStartFile()
{
    QByteArray golden = test::fileBytes(KVN_TEST_DATA "/settings/default_settings.json");
    return golden.replace("\"PAL 50p\"", ("\"" + defaultVideoFormat() + "\"").c_str());
}

}  // namespace

TEST(DefaultSettings, FirstStartFileEqualsTheGoldenFile)
{
    const QString path = test::freshFolder("first-start") + "/settings.json";
    AppSettings s;
    ASSERT_EQ(readSettingsFile(path, test::kDocuments, s), SettingsRead::Missing);
    EXPECT_EQ(s, [] {
        AppSettings d = defaultSettings(test::kDocuments);
        d.normalize(test::kDocuments);
        return d;
    }());
    ASSERT_TRUE(writeSettingsFile(path, s));
    const QByteArray golden = goldenFirstStartFile();
    ASSERT_FALSE(golden.isEmpty());
    EXPECT_EQ(test::fileBytes(path).toStdString(), golden.toStdString());
}

TEST(DefaultSettings, GoldenFileReadsBackAsTheDefaults)
{
    AppSettings expected = defaultSettings(test::kDocuments);
    expected.normalize(test::kDocuments);
    EXPECT_EQ(test::loadSettings(goldenFirstStartFile().toStdString()), expected);
}

TEST(DefaultSettings, NormalizingTwiceChangesNothingMore)
{
    const std::string docs[] = {
        "{}",
        R"({"display": {"fullscreen": [{"limitedRange": true}]}, "decoders": {"deintVideo": "Blend"},
            "external": {"outputs": [{"audioChannels": "Master"}]}, "recording": {"recorders": []},
            "options": {"language": "русский"}, "streaming": {"profiles": [{"destinations": []}]},
            "outputs": {"slots": [{"overlays": [false]}], "multiView": [{"slots": [{}]}]}})",
        test::fileBytes(KVN_TEST_DATA "/settings/legacy_settings.json").toStdString(),
    };
    for (const std::string& doc : docs) {
        const AppSettings once = test::loadSettings(doc);
        AppSettings twice = once;
        twice.normalize(test::kDocuments);
        EXPECT_EQ(twice, once) << doc;
    }
}

TEST(DefaultSettings, ConstructedDefaultsDifferFromFirstStartWhereTheyShould)
{
    const AppSettings fresh = test::loadSettings("{}");
    const AppSettings first = [] {
        AppSettings d = defaultSettings(test::kDocuments);
        d.normalize(test::kDocuments);
        return d;
    }();
    // A file read successfully starts from the constructor: no external output streams.
    for (const ExternalOutput& out : fresh.external.outputs)
        EXPECT_FALSE(out.videoStreaming);
    EXPECT_TRUE(first.external.outputs[0].videoStreaming);
    // Otherwise the repair gives an empty document what a first start has.
    AppSettings aligned = fresh;
    aligned.external.outputs[0].videoStreaming = true;
    EXPECT_EQ(aligned, first);
}

TEST(DefaultSettings, SmallDefaults)
{
    const MultiViewConfig layout = defaultMultiView();
    ASSERT_EQ(layout.slots.size(), 8u);
    EXPECT_EQ(layout.slots[0], (MultiViewSlot{"Input", "1"}));
    EXPECT_EQ(layout.slots[7], (MultiViewSlot{"Input", "8"}));
    EXPECT_EQ(layout.mix, 1);

    EXPECT_TRUE(recorderSettings(true).enabled);
    EXPECT_EQ(recorderSettings(false), RecorderSettings{});
    EXPECT_EQ(storageFolder("/d"), "/d/KavrenStorage");

    StreamingQualitySettings q;
    EXPECT_EQ(qualityName(q), "H264 720p 2.5mbps AAC 128kbps");
    q.videoKbps = 3000;
    q.profile = "Main";
    q.audioKbps = 160;
    EXPECT_EQ(qualityName(q), "H264 1280x720 3000kbps Main AAC 160kbps");
    q = {};
    q.width = 720;
    q.height = 1280;
    q.profile = "Main";
    EXPECT_EQ(qualityName(q), "Vertical H264 1280p 2.5mbps Main AAC 128kbps");
}

}  // namespace kvn
