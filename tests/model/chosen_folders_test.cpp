// Where a folder a file names may be made: the data folder, the recording
// folder, a folder the user chose here (links followed); the system
// folders no preset's path enters; and the private folders whose files no
// input reads for a caller from elsewhere.
#include "model/chosen_folders.h"
#include "model/folders.h"
#include "model/store.h"
#include "platform/runtime_folder.h"
#include "platform/seal.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace kvn {

// Each check asks writeFolders anew, so a folder chosen in between shows in the next verdict. The
// table runs before anything is chosen; what it refuses is the baseline for the choices that
// follow.
TEST(ChosenFolders, OnlyTheDataTheRecordingAndChosenFoldersAreAllowed)
{
    const QString home = test::freshFolder("chosen");
    setDataFolderOverride(home + "/data");
    Store store;
    store.settings.recording.folder = (home + "/recordings").toStdString();
    QDir().mkpath(home + "/elsewhere");
    // The target comes first and the link second. This link is chosen further down, where the
    // folder asked about is written as /etc/kavren, so that check passes only if the choice was
    // resolved to its target.
    QFile::link("/etc", home + "/chosen-link");
    // The third row begins with the recording folder's own text but leaves it by "..", so
    // comparing unresolved text would let it through. The recording folder itself counts as
    // allowed, and an empty path is refused.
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
        EXPECT_EQ(folderAllowed(writeFolders(store.settings, store.writeSetters), c.folder), c.allowed) << c.folder.toStdString();

    chooseFolder(store, home + "/elsewhere");
    EXPECT_TRUE(folderAllowed(writeFolders(store.settings, store.writeSetters), home + "/elsewhere/session")) << "inside one chosen";
    EXPECT_FALSE(folderAllowed(writeFolders(store.settings, store.writeSetters), home + "/elsewhere-too")) << "a name that only starts alike";
    chooseFolder(store, home + "/chosen-link");
    EXPECT_TRUE(folderAllowed(writeFolders(store.settings, store.writeSetters), "/etc/kavren")) << "chosen through a link: the folder it leads to";
    // With the two choices above this makes 72. Keeping 64 drops the oldest eight, elsewhere,
    // chosen-link and many/0 to many/5, and leaves many/6 to many/69.
    for (int i = 0; i < 70; ++i)
        chooseFolder(store, home + "/many/" + QString::number(i));
    EXPECT_FALSE(folderAllowed(writeFolders(store.settings, store.writeSetters), home + "/elsewhere/session")) << "the 64 latest are kept";
    EXPECT_TRUE(folderAllowed(writeFolders(store.settings, store.writeSetters), home + "/many/69"));
    // The override outlives this test's own objects, so it is emptied for tests that run later in
    // the same process.
    setDataFolderOverride({});
}

TEST(ChosenFolders, SystemFolders)
{
    const QString home = test::freshFolder("system-links");
    QFile::link("/proc", home + "/proc-link");
    for (const char* path : {"/etc", "/etc/passwd", "/proc/self", "/dev/zero", "/sys", "/usr/lib", "/root", "/var/log"})
        EXPECT_TRUE(inSystemFolder(path)) << path;
    // The path's own text lies in an ordinary folder, so only following the link can give true.
    EXPECT_TRUE(inSystemFolder(home + "/proc-link/self")) << "a link into one";
    // Whole names are compared: /etcetera shares its first letters with /etc but is another
    // folder.
    for (QString path : {home, QString("/run/media/usb/clip.mp4"), QString("/mnt/share"), QString("/media/disk"),
                         QString("/etcetera"), QString("/home/user")})
        EXPECT_FALSE(inSystemFolder(path)) << path.toStdString();
}

TEST(ChosenFolders, PrivateFoldersLinksFollowed)
{
    const QString home = test::freshFolder("private");
    setDataFolderOverride(home + "/data");  // a data folder without a dot in its path
    const QString config = QFileInfo(sealKeyPath()).absolutePath();
    const QString run = privateRuntimeFolder();
    ASSERT_FALSE(run.isEmpty());
    for (const QString& folder : {home + "/show/sub", home + "/.ssh/keys", config, home + "/.graphics/css"})
        QDir().mkpath(folder);
    QFile::link(config + "/seal.key", home + "/show/key");
    QFile::link(run, home + "/show/run");
    QFile::link(home + "/.ssh/keys", home + "/show/keys");
    // A path through this link ends in the ordinary show folder, yet it counts as private: hidden
    // names passed on the way are judged as well as the place reached.
    QFile::link(home + "/show", home + "/.graphics/show");
    // chain0 leads to page.html through 41 links, one more than the kernel follows.
    for (int i = 0; i <= 40; ++i)
        QFile::link(i == 40 ? QString("page.html") : QString("chain%1").arg(i + 1),
                    home + QString("/show/chain%1").arg(i));
    // page.html is never made here, so the verdicts rest on the path and its links, not on the
    // file being there. In show/keys/../page.html the link is followed before "..": keys leads to
    // .ssh/keys, whose parent is .ssh, so the file is .ssh/page.html; tidying the text first would
    // give show/page.html and miss it. The 2100 repeats of /sub/.. add 14700 characters and lead
    // back to show, yet a path too long to follow counts as private.
    const struct {
        QString path;
        bool isPrivate;
        const char* what;
    } cases[] = {
        {home + "/show/page.html", false, "an ordinary folder"},
        {home + "/show/sub/../page.html", false, "\"..\" within it"},
        {home + "/show/../.ssh/id_rsa", true, "\"..\" into a hidden folder"},
        {home + "/.ssh/id_rsa", true, "a hidden folder"},
        {home + "/show/.env", true, "a hidden file"},
        {config + "/seal.key", true, "the seal key"},
        {home + "/show/key", true, "a link to the seal key"},
        {home + "/show/run/zoom.pipe", true, "a link to the run-time folder, a file not made yet"},
        {run + "/livelan/index.m3u8", true, "the run-time folder"},
        {home + "/data/settings.json", true, "the data folder"},
        {home + "/show/keys/../page.html", true, "\"..\" after a link leaves the folder it leads to"},
        {home + "/.graphics/show/page.html", true, "through a hidden folder to an ordinary one"},
        {"relative/.hidden/clip.mp4", true, "a relative path into a hidden folder"},
        {home + "/show/chain1", false, "40 links"},
        {home + "/show/chain0", true, "41 links: what no reader opens is not judged"},
        {home + "/show" + QString("/sub/..").repeated(2100) + "/page.html", true, "more names than any path has"},
        {"", false, "no path"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(inPrivateFolder(c.path), c.isPrivate) << c.what << ": " << c.path.toStdString();

    // An address by every file it names, as its reader takes them.
    const struct {
        QString address;
        bool isPrivate;
    } addresses[] = {
        {"file://localhost" + home + "/show/key", true},
        {"concat:" + home + "/show/page.html|" + run + "/livelan/a.ts", true},
        {"cache:file://" + home + "/show/page.html", false},
        {"https://example.com" + config + "/seal.key", false},
        {QString::fromUtf8("\u00A0file://") + home + "/show/page.html", true},  // refused: not judged
    };
    // The concat: address is split at the bar, and one private part makes the whole address
    // private. The cache: address is unwrapped to the ordinary page, while the https one names no
    // local file even though its text ends in the seal key's path.
    for (const auto& a : addresses)
        EXPECT_EQ(namesPrivateFile(a.address.toStdString()), a.isPrivate) << a.address.toStdString();

    setDataFolderOverride({});
}

// A write a caller from elsewhere names: in the recording folder, a chosen
// folder or the function's own, never a private or system one, links
// followed (the file itself a link too).
TEST(ChosenFolders, WritesFromElsewhere)
{
    const QString home = test::freshFolder("writes");
    setDataFolderOverride(home + "/data");
    Store store;
    store.settings.recording.folder = (home + "/recordings").toStdString();
    for (const QString& folder : {home + "/recordings", home + "/chosen", home + "/exports", home + "/elsewhere"})
        QDir().mkpath(folder);
    chooseFolder(store, home + "/chosen");
    // The hidden target is never made here, but a write through the link would create it, so a
    // link that leads to nothing yet must still be followed.
    QFile::link(home + "/.bashrc", home + "/recordings/rc.config");
    QFile::link("/etc", home + "/recordings/etc");
    QFile::link(home + "/elsewhere", home + "/recordings/out");
    const QString exports = home + "/exports";
    const struct {
        QString path;
        // Empty when the function has no folder of its own. It counts for that one question only:
        // exports/list.m3u is Allowed with it and Elsewhere without.
        QString ownFolder;
        // Private wins over Allowed: the data folder is among the write folders, and /etc is
        // passed as the function's own, yet both come out Private.
        WritePlace place;
        const char* what;
    } cases[] = {
        {home + "/recordings/show.config", {}, WritePlace::Allowed, "the recording folder"},
        {home + "/recordings/new/show.config", {}, WritePlace::Allowed, "a folder not made yet in it"},
        {home + "/chosen/report.json", {}, WritePlace::Allowed, "a chosen folder"},
        {exports + "/list.m3u", exports, WritePlace::Allowed, "the function's own folder"},
        {exports + "/list.m3u", {}, WritePlace::Elsewhere, "another function's own folder"},
        {home + "/elsewhere/show.config", exports, WritePlace::Elsewhere, "an ordinary folder"},
        {home + "/recordings/../elsewhere/x.csv", {}, WritePlace::Elsewhere, "\"..\" out of the recording folder"},
        {home + "/recordings/out/x.csv", {}, WritePlace::Elsewhere, "a link out of it"},
        {"/tmp/show.config", {}, WritePlace::Elsewhere, "the temporary folder"},
        {home + "/data/settings.json", {}, WritePlace::Private, "the data folder, allowed for the program's own"},
        {home + "/recordings/.profile", {}, WritePlace::Private, "a hidden file in the recording folder"},
        {home + "/recordings/../.config/autostart/x.desktop", {}, WritePlace::Private, "\"..\" into a hidden one"},
        {home + "/recordings/rc.config", {}, WritePlace::Private, "a link to a hidden file"},
        {home + "/recordings/etc/cron.d/x", {}, WritePlace::Private, "a link into /etc"},
        {"/etc/kavren.config", "/etc", WritePlace::Private, "a system folder, even as the function's own"},
        {"", {}, WritePlace::Elsewhere, "no path"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(writePlaceFromElsewhere(writeFolders(store.settings, store.writeSetters), c.path, c.ownFolder), c.place)
            << c.what << ": " << c.path.toStdString();
    setDataFolderOverride({});
}

}  // namespace kvn
