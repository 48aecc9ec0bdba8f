// The writer's own judgement of the places a caller set: a place keeps the
// caller who set it (by its value, wherever it is copied), and a file it
// leads to is judged, when it is opened, as that caller's write.
#include "app/write_judge.h"
#include "app/call_gate.h"
#include "model/api_error.h"
#include "model/chosen_folders.h"
#include "model/function_call.h"
#include "model/function_registry.h"
#include "model/store.h"
#include "model/streaming_destination.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace kvn {
namespace {

const Caller kTcp{.origin = CallOrigin::Tcp, .peer = "10.77.0.2"};
const Caller kMacro{.origin = CallOrigin::Macro};
const Caller kThisUsersProgram{.origin = CallOrigin::Tcp, .peer = "127.0.0.1", .thisUser = true};

StreamingDestination streamTo(const std::string& url, const std::string& key = {})
{
    StreamingDestination destination;
    destination.destination = "Custom RTMP Server";
    destination.url = url;
    destination.key = key;
    return destination;
}

std::string privateText(const std::string& file, const char* way)
{
    return "Forbidden: " + file + " lies in a hidden, private or system folder, which Kavren writes to only for its "
                                  "own user on this computer, not from " +
           way;
}

std::string outsideText(const std::string& file, const char* way)
{
    return "Forbidden: " + file + " lies outside the recording folder and the folders chosen in Kavren's windows, the "
                                  "only ones Kavren writes to from " +
           way;
}

class WriteJudge : public ::testing::Test {
protected:
    WriteJudge()
    {
        home = test::homeFolder().toStdString();
        recordings = test::freshFolder("recordings").toStdString();
        ordinary = test::freshFolder("ordinary").toStdString();
        store.settings.recording.folder = recordings;
    }

    // `caller` sets stream 1 to `destination`, as a call that changes it does.
    std::string setStream(const StreamingDestination& destination, const Caller& caller)
    {
        const std::set<std::string> before = writtenPlaces(store.settings, store.state);
        store.state.streamingDestinations = {destination};
        store.writeSetters.recordNew(before, writtenPlaces(store.settings, store.state), caller);
        return streamTargetValue(destination);
    }

    std::string judged(const std::string& value, const std::string& file) const
    {
        return writeRefusal(store, {value}, file).value_or("written");
    }

    Store store;
    std::string home, recordings, ordinary;
};

TEST_F(WriteJudge, APlaceKeepsTheCallerWhoSetItsValue)
{
    const std::string toFile = setStream(streamTo(recordings + "/a.ts"), kTcp);
    EXPECT_EQ(store.writeSetters.setterOf(toFile), kTcp);
    // Copied into a streaming profile and back, it is still the one TCP set.
    store.settings.streaming.profiles.resize(1);
    store.settings.streaming.profiles[0].destinations = store.state.streamingDestinations;
    setStream(streamTo("rtmp://h/live"), Caller{});
    store.state.streamingDestinations = store.settings.streaming.profiles[0].destinations;
    EXPECT_EQ(store.writeSetters.setterOf(toFile), kTcp) << "copied by the window, set by TCP";

    setStream(streamTo(recordings + "/a.ts"), kThisUsersProgram);
    EXPECT_EQ(store.writeSetters.setterOf(toFile), kTcp) << "a value already held is not set anew";
    store.settings.streaming.profiles.clear();
    setStream(streamTo("rtmp://h/live"), Caller{});
    EXPECT_EQ(store.writeSetters.setterOf(toFile), Caller{}) << "held nowhere: forgotten";
    // The store changed by a window (no call to keep): the value set anew
    // by this user's own program is this user's.
    setStream(streamTo(recordings + "/a.ts"), kTcp);
    store.state.streamingDestinations = {streamTo("rtmp://h/live")};
    setStream(streamTo(recordings + "/a.ts"), kThisUsersProgram);
    EXPECT_EQ(store.writeSetters.setterOf(toFile), Caller{});
}

TEST_F(WriteJudge, AFileIsJudgedAsTheCallerWhoSetItsPlace)
{
    const struct {
        Caller caller;
        StreamingDestination destination;
        std::string file;  // what the stream writes
        std::string expected;
    } cases[] = {
        {kTcp, streamTo(home + "/.ssh/authorized_keys2"), home + "/.ssh/authorized_keys2",
         privateText(home + "/.ssh/authorized_keys2", "TCP")},
        {kTcp, streamTo(home + "/.config", "autostart/s1.desktop"), home + "/.config/autostart/s1.desktop",
         privateText(home + "/.config/autostart/s1.desktop", "TCP")},
        {kTcp, streamTo(ordinary + "/show.ts"), ordinary + "/show.ts", outsideText(ordinary + "/show.ts", "TCP")},
        {kTcp, streamTo(recordings + "/show.ts"), recordings + "/show.ts", "written"},
        {kMacro, streamTo(ordinary + "/show.ts"), ordinary + "/show.ts", "written"},
        {kMacro, streamTo(home + "/.ssh/x.ts"), home + "/.ssh/x.ts", privateText(home + "/.ssh/x.ts", "macro")},
        {Caller{}, streamTo(home + "/.ssh/x.ts"), home + "/.ssh/x.ts", "written"},
        {kThisUsersProgram, streamTo(home + "/.ssh/x.ts"), home + "/.ssh/x.ts", "written"},
    };
    for (const auto& c : cases) {
        const std::string value = setStream(c.destination, c.caller);
        EXPECT_EQ(judged(value, c.file), c.expected) << c.file;
        setStream(StreamingDestination{}, Caller{});
    }
}

// Judged when the file is opened: a folder of the recording folder that
// became a link to a hidden one since the call was judged leads nowhere.
TEST_F(WriteJudge, ALinkChangedSinceTheCallLeadsNowherePrivate)
{
    const QString link = QString::fromStdString(recordings + "/L");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(recordings + "/takes")));
    ASSERT_TRUE(QFile::link(QString::fromStdString(recordings + "/takes"), link));
    const std::string file = recordings + "/L/show.ts";
    const std::string value = setStream(streamTo(file), kTcp);
    EXPECT_EQ(judged(value, file), "written");
    QDir().mkpath(QString::fromStdString(home + "/.ssh"));
    ASSERT_TRUE(QFile::remove(link));
    ASSERT_TRUE(QFile::link(QString::fromStdString(home + "/.ssh"), link));
    EXPECT_EQ(judged(value, file), privateText(file, "TCP"));
}

// A recording folder a caller from elsewhere set is none of the places it
// may write to: only the folders chosen in the windows remain.
TEST_F(WriteJudge, ARecordingFolderSetFromElsewhereIsNotAPlaceOfItsOwn)
{
    const std::set<std::string> before = writtenPlaces(store.settings, store.state);
    store.settings.recording.folder = ordinary;
    store.writeSetters.recordNew(before, writtenPlaces(store.settings, store.state), kTcp);
    const std::string value = folderValue(ordinary);
    EXPECT_EQ(judged(value, ordinary + "/Capture.mp4"), outsideText(ordinary + "/Capture.mp4", "TCP"));
    chooseFolder(store, QString::fromStdString(ordinary));
    EXPECT_EQ(judged(value, ordinary + "/Capture.mp4"), "written") << "chosen in the windows";
    EXPECT_EQ(judged(folderValue(recordings), ordinary + "/Capture.mp4"), "written") << "set by this user";
}

// The folder is judged as the kernel opened it and held: a link on the way
// that another account points elsewhere after the judgement leads nowhere,
// and one that leads to a hidden folder when the folder is held is refused.
TEST_F(WriteJudge, TheHeldFolderIsWhatIsJudgedAndWritten)
{
    const QString link = QString::fromStdString(recordings + "/L");
    const QString ssh = QString::fromStdString(home + "/.ssh");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(recordings + "/takes")) && QDir().mkpath(ssh));
    ASSERT_TRUE(QFile::link(QString::fromStdString(recordings + "/takes"), link));
    const std::string file = recordings + "/L/show.ts";
    const std::string value = setStream(streamTo(file), kTcp);

    const HeldFile held = holdFile(store, {value}, file);
    ASSERT_TRUE(held.folder);
    EXPECT_EQ(held.name, "show.ts");
    ASSERT_TRUE(QFile::remove(link) && QFile::link(ssh, link));
    ASSERT_TRUE(held.folder->writeWhole(held.name, "TS", 0644));
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(recordings + "/takes/show.ts")));
    EXPECT_TRUE(QDir(ssh).isEmpty());

    std::string refused;
    try {
        holdFile(store, {value}, file);
    } catch (const ApiError& error) {
        refused = error.what();
    }
    EXPECT_EQ(refused, privateText(file, "TCP"));
    EXPECT_TRUE(QDir(ssh).isEmpty());
}

// A file is never one of the folders themselves: a stream whose address is
// the recording folder would write "<folder> 2" beside it.
TEST_F(WriteJudge, AFileIsNeverTheFolderItself)
{
    const std::string value = setStream(streamTo(recordings), kTcp);
    EXPECT_EQ(judged(value, recordings), outsideText(recordings, "TCP"));
    EXPECT_EQ(judged(value, recordings + "/show.ts"), "written");
}

// The gate and the writer read one list of folders: a recording folder set
// from elsewhere is no place for a call from elsewhere to write to either,
// until it is chosen in the windows.
TEST_F(WriteJudge, TheGateAndTheWriterReadOneList)
{
    functionRegistry().add("Write judge test",
                           {{.name = "WriteJudgeTestSave", .runCall = [](const FunctionCall&) {}, .files = valueFileWritten}});
    const std::set<std::string> before = writtenPlaces(store.settings, store.state);
    store.settings.recording.folder = ordinary;
    store.writeSetters.recordNew(before, writtenPlaces(store.settings, store.state), kTcp);
    const std::string file = ordinary + "/lan.kavr";
    const auto gate = [&] {
        return callRefusal(makeFunctionCall("WriteJudgeTestSave", "", file), kTcp, store.settings, store.writeSetters)
            .value_or("written");
    };
    EXPECT_EQ(gate(), outsideText(file, "TCP"));
    EXPECT_EQ(judged(folderValue(ordinary), file), outsideText(file, "TCP"));
    chooseFolder(store, QString::fromStdString(ordinary));
    EXPECT_EQ(gate(), "written");
    EXPECT_EQ(judged(folderValue(ordinary), file), "written");
    functionRegistry().remove("WriteJudgeTestSave");
}

}  // namespace
}  // namespace kvn
