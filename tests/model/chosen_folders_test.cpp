// Where a folder a file names may be made: the data folder, the recording
// folder, a folder the user chose here (links followed); and the system
// folders no preset's path enters.
#include "model/chosen_folders.h"
#include "model/folders.h"
#include "model/store.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace kvn {

TEST(ChosenFolders, OnlyTheDataTheRecordingAndChosenFoldersAreAllowed)
{
    const QString home = test::freshFolder("chosen");
    setDataFolderOverride(home + "/data");
    Store store;
    store.settings.recording.folder = (home + "/recordings").toStdString();
    QDir().mkpath(home + "/elsewhere");
    QFile::link("/etc", home + "/chosen-link");
    const struct {
        QString folder;
        bool allowed;
    } before[] = {
        {home + "/data/Replay", true},
        {home + "/recordings", true},
        {home + "/recordings/../elsewhere", false},
        {home + "/elsewhere/session", false},
        {"/etc", false},
        {"", false},
    };
    for (const auto& c : before)
        EXPECT_EQ(folderAllowed(store.settings, c.folder), c.allowed) << c.folder.toStdString();

    chooseFolder(store, home + "/elsewhere");
    EXPECT_TRUE(folderAllowed(store.settings, home + "/elsewhere/session")) << "inside one chosen";
    EXPECT_FALSE(folderAllowed(store.settings, home + "/elsewhere-too")) << "a name that only starts alike";
    chooseFolder(store, home + "/chosen-link");
    EXPECT_TRUE(folderAllowed(store.settings, "/etc/kavren")) << "chosen through a link: the folder it leads to";
    for (int i = 0; i < 70; ++i)
        chooseFolder(store, home + "/many/" + QString::number(i));
    EXPECT_FALSE(folderAllowed(store.settings, home + "/elsewhere/session")) << "the 64 latest are kept";
    EXPECT_TRUE(folderAllowed(store.settings, home + "/many/69"));
    setDataFolderOverride({});
}

TEST(ChosenFolders, SystemFolders)
{
    const QString home = test::freshFolder("system-links");
    QFile::link("/proc", home + "/proc-link");
    for (const char* path : {"/etc", "/etc/passwd", "/proc/self", "/dev/zero", "/sys", "/usr/lib", "/root", "/var/log"})
        EXPECT_TRUE(inSystemFolder(path)) << path;
    EXPECT_TRUE(inSystemFolder(home + "/proc-link/self")) << "a link into one";
    for (QString path : {home, QString("/run/media/usb/clip.mp4"), QString("/mnt/share"), QString("/media/disk"),
                         QString("/etcetera"), QString("/home/user")})
        EXPECT_FALSE(inSystemFolder(path)) << path.toStdString();
}

}  // namespace kvn
