// The data plane of a custom input without threads: the shared file's
// layout and its refusals, the sound clock, a port's priming and underruns,
// and the silence queued after output gaps.
#include "audio/audio_ring.h"
#include "audio/audio_tap.h"
#include "platform/runtime_folder.h"
#include "sources/custom/audio_exchange.h"
#include "sources/custom/custom_shared.h"
#include "sources/custom/shm_file.h"
#include "support/test_env.h"

#include <QDateTime>
#include <QFile>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kvn::custom {
namespace {

TEST(ShmLayout, SlotsInPortOrderThenTheResults)
{
    const auto layout = computeLayout(960, 540, {"a", "b"}, {"m"});
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->video.at("a"), 0u);
    EXPECT_EQ(layout->video.at("b"), 2073600u);
    EXPECT_EQ(layout->audio.at("m"), 4147200u);
    EXPECT_EQ(layout->out, 4531200u);
    EXPECT_EQ(layout->aout, 6604800u);
    EXPECT_EQ(layout->size, 6988800u);
    // 1,000 ports at the production size pass 32 bits and the cap.
    EXPECT_FALSE(computeLayout(1920, 1080, std::vector<std::string>(1000, "p"), {}));
    EXPECT_FALSE(computeLayout(960, 540, {}, std::vector<std::string>(3000, "m")));
    EXPECT_FALSE(computeLayout(0, 540, {}, {}));
}

TEST(ShmFile, MakesAPrivateFileAndRefusesOneThatExists)
{
    const QString path = shmFilePath("abcdefgh-1234", 7);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(path.endsWith(QStringLiteral("-abcdefgh-7.shm")));
    EXPECT_TRUE(path.startsWith(privateRuntimeFolder()));
    QFile::remove(path);
    ShmFile file;
    QString error;
    ASSERT_TRUE(file.create(path, 4096, error)) << error.toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(file.data()[4095], 0);
    EXPECT_TRUE(file.intact());
    // A child that truncates the file is caught before the next access.
    ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), 100), 0);
    EXPECT_FALSE(file.intact());
    EXPECT_TRUE(file.close());
    EXPECT_FALSE(QFile::exists(path));

    // Neither a file nor a link already at the name is taken over.
    const QString target = test::freshFolder("shm-target") + "/victim";
    QFile victim(target);
    ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
    victim.write("keep");
    victim.close();
    for (bool link : {false, true}) {
        ASSERT_TRUE(link ? QFile::link(target, path) : QFile::copy(target, path));
        ShmFile taken;
        EXPECT_FALSE(taken.create(path, 4096, error));
        EXPECT_EQ(QFileInfo(target).size(), 4);
        QFile::remove(path);
    }
}

// Files a run left behind go once they are ten minutes old; younger ones
// and other files stay.
TEST(ShmFile, StaleFilesOfEarlierRunsAreDeleted)
{
    const QString folder = test::freshFolder("shm-stale");
    auto make = [&](const QString& name, int ageSeconds) {
        QFile f(folder + "/" + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        f.open(QIODevice::ReadWrite);
        f.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime);
        f.close();
    };
    make("kavren-custom-1-abc-1.shm", 700);
    make("kavren-custom-1-abc-2.shm", 60);
    make("other.shm", 700);
    deleteStaleShmFiles(folder, 600);
    EXPECT_FALSE(QFile::exists(folder + "/kavren-custom-1-abc-1.shm"));
    EXPECT_TRUE(QFile::exists(folder + "/kavren-custom-1-abc-2.shm"));
    EXPECT_TRUE(QFile::exists(folder + "/other.shm"));
}

TEST(SampleClock, CountsDueFramesAndCatchesUpAfterAStall)
{
    SampleClock clock;
    // Times in 1/64 s (750 frames), exact in binary.
    EXPECT_EQ(clock.count(8.0), 0);
    EXPECT_EQ(clock.count(8.015625), 750);
    EXPECT_EQ(clock.count(8.03125), 750);
    EXPECT_EQ(clock.count(9.03125), 2400);  // a 1 s stall
    EXPECT_EQ(clock.count(9.046875), 750);
    EXPECT_EQ(clock.count(9.0), 0);  // a clock that went back carries nothing
    clock.restart();
    EXPECT_EQ(clock.count(50.0), 0);
    EXPECT_EQ(clock.count(50.0078125), 375);
}

// A tap that filled and then stops: primed once target + count frames wait,
// then one underrun that raises the target by 960 and silences the slot.
TEST(AudioSlot, PrimesThenCountsAnUnderrun)
{
    AudioFeed feed;
    feed.tap = std::make_shared<AudioTap>("ch:x", 2);
    std::vector<float> slot(2 * 800, 1.0f);
    const std::vector<float> sound(2 * 2000, 0.5f);

    feed.tap->ring.write(sound.data(), 2000);
    EXPECT_FALSE(fillAudioSlot(feed, 800, slot.data()));
    EXPECT_FALSE(feed.primed);  // 2000 < 1920 + 800
    EXPECT_EQ(slot[0], 0.0f);

    feed.tap->ring.write(sound.data(), 800);
    EXPECT_FALSE(fillAudioSlot(feed, 800, slot.data()));
    EXPECT_TRUE(feed.primed);
    EXPECT_EQ(slot[1599], 0.5f);
    EXPECT_EQ(feed.tap->ring.available(), 2000u);

    EXPECT_FALSE(fillAudioSlot(feed, 800, slot.data()));
    EXPECT_FALSE(fillAudioSlot(feed, 800, slot.data()));
    EXPECT_TRUE(fillAudioSlot(feed, 800, slot.data()));  // 400 < 800
    EXPECT_FALSE(feed.primed);
    EXPECT_EQ(feed.target, 2880u);
    EXPECT_EQ(slot[0], 0.0f);

    // A port without a tap is silent and never underruns.
    AudioFeed unwired;
    EXPECT_FALSE(fillAudioSlot(unwired, 800, slot.data()));
    EXPECT_EQ(unwired.target, 1920u);
}

TEST(AudioSlot, DropsWhatPilesUpBeyondTheTarget)
{
    AudioFeed feed;
    feed.tap = std::make_shared<AudioTap>("ch:x", 2);
    feed.primed = true;
    const std::vector<float> sound(2 * 20000, 0.25f);
    feed.tap->ring.write(sound.data(), 20000);
    std::vector<float> slot(2 * 800);
    fillAudioSlot(feed, 800, slot.data());
    EXPECT_EQ(feed.tap->ring.available(), 1920u);
}

TEST(OutputSound, EachGapQueuesLongerSilence)
{
    AudioRing ring(2, 96000);
    OutputSound out;
    const std::vector<float> block(2 * 800, 0.5f);
    EXPECT_TRUE(out.write(ring, block.data(), 800));
    EXPECT_EQ(ring.available(), 1920u + 800u);
    EXPECT_FALSE(out.write(ring, block.data(), 800));
    ring.discardWaiting();
    EXPECT_TRUE(out.write(ring, block.data(), 800));
    EXPECT_EQ(ring.available(), 2880u + 800u);
    for (int i = 0; i < 20; ++i) {
        ring.discardWaiting();
        out.write(ring, block.data(), 800);
    }
    EXPECT_EQ(out.prefill(), 12000u);
}

}  // namespace
}  // namespace kvn::custom
