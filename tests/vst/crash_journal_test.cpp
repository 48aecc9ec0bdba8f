// The crash journal: what a run leaves in its file, which plug-ins the next
// start holds from it, a real crash inside a plug-in's process call traced
// to that plug-in, and the holds kept beside it.
#include "audio/vst/crash_journal.h"
#include "audio/vst/plugin_holds.h"
#include "audio/vst/vst_plugin.h"
#include "model/audio_processing.h"
#include "model/settings_test_support.h"
#include "support/test_env.h"
#include "vst_test_support.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace kvn::vst {

namespace {
using kvn::test::fileBytes;

// A journal file in a folder the test process and its death-test child
// share (each has a home of its own).
QString sharedJournal()
{
    const pid_t owner = ::testing::internal::InDeathTestChild() ? getppid() : getpid();
    const QString folder = QDir::tempPath() + "/kvn-journal-test-" + QString::number(owner);
    QDir().mkpath(folder);
    return folder + "/vst3-running";
}
}  // namespace

TEST(CrashJournal, WhatARunLeavesAndWhatTheNextStartHolds)
{
    const QString path = kvn::test::freshFolder("journal") + "/vst3-running";
    CrashJournal& journal = CrashJournal::instance();
    EXPECT_TRUE(journal.open(path).entries.empty()) << "nothing left before";
    const int idle = journal.add("master", "s-1", "UID1", "Idle\tName");
    const int busy = journal.add("k-mic", "s-2", "UID2", "Busy");
    const int gone = journal.add("bus:A", "s-3", "UID3", "Gone");
    ASSERT_GE(idle, 0);
    journal.remove(gone);
    std::optional<CrashJournal::Call> inside;
    inside.emplace(busy);

    // As a killed run leaves it: no signal seen, one call under way.
    CrashNotes notes = readCrashNotes(fileBytes(path));
    EXPECT_FALSE(notes.signalled);
    ASSERT_EQ(notes.entries.size(), 2u);
    EXPECT_EQ(notes.entries[0].name, "Idle Name") << "a tab in a name stays one field";
    EXPECT_EQ(notes.entries[1].owner, "k-mic");
    EXPECT_EQ(notes.entries[1].calls, 1);
    std::vector<CrashNote> held = pluginsToHold(notes);
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].slotId, "s-2");
    inside.reset();
    EXPECT_TRUE(pluginsToHold(readCrashNotes(fileBytes(path))).empty()) << "no call under way";

    // A signal seen holds its culprits only, none when it came from elsewhere.
    notes.signalled = true;
    notes.entries[0].culprit = true;
    held = pluginsToHold(notes);
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].slotId, "s-1");
    notes.entries[0].culprit = false;
    EXPECT_TRUE(pluginsToHold(notes).empty());

    for (const QByteArray& junk : {QByteArray(), QByteArray("KVNVSTR1"), QByteArray(70000, 'x'),
                                   fileBytes(path).left(100)})
        EXPECT_TRUE(readCrashNotes(junk).entries.empty()) << "no journal: nothing held";
    journal.close();
    EXPECT_FALSE(QFile::exists(path)) << "a clean quit leaves no file";
}

TEST(CrashJournalDeathTest, ACrashInAProcessCallNamesThatPlugIn)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QString path = sharedJournal();
    QFile::remove(path);
    EXPECT_EXIT(
        {
            CrashJournal& journal = CrashJournal::instance();
            journal.open(path);
            journal.add("master", "bystander", "UID0", "Bystander");
            std::string error;
            const std::shared_ptr<VstPlugin> plugin = VstPlugin::load("k-mic", test::slotOf("KvnSegv", "s-9"), &error);
            if (!plugin)
                std::_Exit(3);
            plugin->setJournalEntry(journal.add("k-mic", "s-9", plugin->uid, plugin->name()));
            plugin->setParameter(1, 1.0);
            float left[480] = {};
            float right[480] = {};
            for (int block = 0; block < 100000; ++block)
                plugin->process(left, right, 480);
            std::_Exit(4);
        },
        [](int status) {
            // A sanitizer catches the signal after the journal's handler and exits.
            return WIFSIGNALED(status) ? WTERMSIG(status) == SIGSEGV
                                       : kvn::test::kSlowBuildFactor > 1 && WIFEXITED(status) && WEXITSTATUS(status) == 1;
        },
        "");
    const CrashNotes notes = readCrashNotes(fileBytes(path));
    EXPECT_TRUE(notes.signalled);
    const std::vector<CrashNote> held = pluginsToHold(notes);
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].name, "KvnSegv");
    EXPECT_EQ(held[0].slotId, "s-9");
    QDir(QFileInfo(path).path()).removeRecursively();
}

TEST(PluginHolds, KeptBesideAndMatchedBySlotOrClass)
{
    const QString path = kvn::test::freshFolder("holds") + "/vst3-held.json";
    PluginHolds holds;
    holds.open(path);
    EXPECT_TRUE(holds.all().empty()) << "no file: nothing held";
    holds.add({{"k-mic", "s-1", "4b564e54", "KvnSegv", 1, true}});
    holds.add({{"k-mic", "s-1", "4b564e54", "KvnSegv", 1, true}});
    ASSERT_EQ(holds.all().size(), 1u) << "each once";
    EXPECT_TRUE(holds.holds("k-mic", "s-1", ""));
    EXPECT_TRUE(holds.holds("master", "other", "4B564E54")) << "every slot of the class";
    EXPECT_FALSE(holds.holds("master", "s-1", "")) << "the slot id of another owner";
    EXPECT_EQ(readHolds(holdsText(holds.all())), holds.all()) << "the file reads back";
    for (const char* junk : {"", "[]", "{\"held\": 3}", "{\"held\": [1, {\"name\": \"no slot, no class\"}]}"})
        EXPECT_TRUE(readHolds(junk).empty()) << junk;
}

}  // namespace kvn::vst
