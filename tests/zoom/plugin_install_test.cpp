// Getting the plug-in: the server's answer read as an offer, the update
// decision over a real (signed) exchange and a probed plug-in, the saved
// file's name, and the installation's unpacking and swap with what goes
// wrong on the way: not the plug-in, entries that leave the folder, a swap
// that fails, a plug-in that never answers, a window closed meanwhile.
#include "meetings/zoom/plugin_install.h"

#include "app/updater/update_signature.h"
#include "meetings/zoom/plugin_probe.h"
#include "model/beside_gui.h"
#include "model/folders.h"
#include "model/store.h"
#include "platform/zip_archive.h"
#include "update_peer.h"
#include "zoom_test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kvn::zoom {
namespace {

using test::spinUntil;

// Text that does not parse gives an empty object, so a typing error in a case would look like an
// answer without plug-ins.
QJsonObject json(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

// Reading goes by type: a size of 99.9 becomes 99, but "7" as text becomes 0 and a numeric version
// an empty string. Without an entry for this platform the version is dropped too, so no offer is
// left half filled.
TEST(PluginOfferReading, AnswersAndFailures)
{
    struct Case {
        const char* what;
        int status;
        const char* answer;
        PluginOffer expected;
    };
    const Case cases[] = {
        {"a whole offer, its digest lower-cased", 200,
         R"({"plugins":{"zoom":{"version":"1.2.0","linux-x64":{"url":"https://x/p.zip","sha256":"ABCDEF",
             "size":1234,"name":"p.zip"}}}})",
         {"1.2.0", "https://x/p.zip", "abcdef", "p.zip", "", 1234}},
        {"a fractional size truncated", 200,
         R"({"plugins":{"zoom":{"version":"1","linux-x64":{"url":"u","size":99.9}}}})", {"1", "u", "", "", "", 99}},
        {"no size, and members of other types", 200,
         R"({"plugins":{"zoom":{"version":2,"linux-x64":{"url":"u","size":"7","name":[]}}}})",
         {"", "u", "", "", "", 0}},
        {"a version but nothing for this platform", 200,
         R"({"plugins":{"zoom":{"version":"1.2.0","windows-x64":{"url":"u"}}}})",
         {"", "", "", "", "The Kavren server has no Zoom Plugin for this computer yet", 0}},
        {"no plug-ins at all", 200, R"({"plugins":[]})",
         {"", "", "", "", "The Kavren server has no Zoom Plugin for this computer yet", 0}},
        {"another status", 503, "{}", {"", "", "", "", "The Kavren server answered 503", 0}},
    };
    for (const Case& c : cases) {
        // The null string as third argument says that the exchange itself succeeded, leaving
        // status and answer to decide.
        const PluginOffer got = readPluginOffer(c.status, json(c.answer), QString());
        EXPECT_EQ(got.version, c.expected.version) << c.what;
        EXPECT_EQ(got.url, c.expected.url) << c.what;
        EXPECT_EQ(got.sha256, c.expected.sha256) << c.what;
        EXPECT_EQ(got.name, c.expected.name) << c.what;
        EXPECT_EQ(got.error, c.expected.error) << c.what;
        EXPECT_EQ(got.size, c.expected.size) << c.what;
    }
    // With a failure text the answer is not looked at, and the text is passed on behind a fixed
    // beginning.
    EXPECT_EQ(readPluginOffer(0, {}, QStringLiteral("the answer is not signed")).error,
              QStringLiteral("No answer from the Kavren server: the answer is not signed"));
}

// Both kinds of slash separate folders on every platform. When the last part is empty, "." or
// "..", as in "/etc/" or "a/.", a fixed name stands in, so the result is always a plain file name.
TEST(PluginOfferReading, TheSavedFileKeepsOnlyTheLastPartOfItsName)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Kavren-Zoom-Plugin-1.2.0.zip", "Kavren-Zoom-Plugin-1.2.0.zip"},
        {"..\\x.zip", "x.zip"},
        {"a/b.zip", "b.zip"},
        {"C:\\Users\\me\\..\\p.zip", "p.zip"},
        {"/etc/", "Kavren-Zoom-Plugin.zip"},
        {"..", "Kavren-Zoom-Plugin.zip"},
        {"a/.", "Kavren-Zoom-Plugin.zip"},
        {"", "Kavren-Zoom-Plugin.zip"},
    };
    for (const auto& [name, file] : cases)
        EXPECT_EQ(packageFileName(QString::fromUtf8(name)), QString::fromUtf8(file)) << name;
}

// Writes a plug-in program that answers "--caps" with `version` (or sleeps
// `sleepSeconds` first) and returns its path.
QString writePlugin(const QString& path, const QString& version, int sleepSeconds = 0)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // A shell script stands in for the program and, whatever its arguments, prints one line of
    // JSON such as {"plugin":"1.2.0","sdk":""}.
    file.write(QStringLiteral("#!/bin/sh\nsleep %1\necho '{\"plugin\":\"%2\",\"sdk\":\"\"}'\n")
                   .arg(sleepSeconds)
                   .arg(version)
                   .toUtf8());
    file.close();
    // The system starts the script by its "#!" line, which needs the execute permission that a
    // newly written file lacks.
    file.setPermissions(file.permissions() | QFile::ExeOwner);
    return path;
}

// The probe's result for the plug-in there now, once it ended.
PluginCaps probedCaps()
{
    // Forgetting comes first, as a remembered result would hide a changed program. The first
    // pluginCaps() sets the probe going and its value is dropped; the second one reads what the
    // probe found.
    forgetPluginCaps();
    pluginCaps();
    spinUntil([] { return !probePending(); }, 5000);
    return pluginCaps();
}

// Each test starts without an installed plug-in. Packages and their sources are made in `scratch`,
// outside the folder that installing changes.
class PluginInstall : public testing::Test {
protected:
    QTemporaryDir scratch;
    QString target = dataFolder() + QStringLiteral("/plugins/zoom");

    void SetUp() override
    {
        // The variable is process-wide and could point the probe at another program than the one
        // in `target`.
        qunsetenv("KVN_ZOOM_PLUGIN");
        QDir(dataFolder() + QStringLiteral("/plugins")).removeRecursively();
        forgetPluginCaps();
    }
    void TearDown() override
    {
        // The rename hook and the probe's time limit outlive a test, so they are put back here,
        // where a failed assertion cannot skip them.
        setFolderRename({});
        setProbeTimeout(5000);
        // The probe is ended before the folder goes, since its program may still be running, like
        // the one that sleeps for 9 seconds.
        shutdownPluginProbe();
        QDir(dataFolder() + QStringLiteral("/plugins")).removeRecursively();
        forgetPluginCaps();
    }
    // A ZIP of `entries` (name → the file whose bytes it holds).
    QString zip(const QString& name, const std::vector<std::pair<std::string, QString>>& entries)
    {
        const QString path = scratch.filePath(name);
        ZipWriter writer;
        EXPECT_TRUE(writer.create(path));
        // Entry names go in as given, which lets the tests build packages with "../x" or an
        // absolute path.
        for (const auto& [entry, source] : entries)
            EXPECT_TRUE(writer.addFileStored(entry, source));
        EXPECT_TRUE(writer.finish());
        return path;
    }
    QString plugin(const QString& version, int sleepSeconds = 0)
    {
        // The version is part of the folder's name, so sources of two versions can exist side by
        // side in one test.
        return writePlugin(scratch.filePath(QStringLiteral("src-") + version + QStringLiteral("/kvnzoom.exe")), version,
                           sleepSeconds);
    }
    // install() to its end: the error text, or "(no answer)".
    QString installed(const QString& package)
    {
        // Destroyed on return. If the wait below runs out, a late result is dropped with it and
        // never reaches the locals the callback refers to.
        QObject context;
        // Success is an empty string, so the starting value has to be something else to show an
        // answer that never came.
        QString result = QStringLiteral("(no answer)");
        bool done = false;
        install(package, &context, [&](const QString& error) {
            result = error;
            done = true;
        });
        spinUntil([&] { return done; }, 10000);
        return result;
    }
    // Empty when there is no program. Comparing before and after therefore says something only in
    // tests that installed one first.
    QByteArray installedBytes() const
    {
        QFile file(target + QStringLiteral("/kvnzoom.exe"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(PluginInstall, APackageIsUnpackedSwappedInAndProbed)
{
    // A staging folder an earlier run left is cleared first.
    QDir().mkpath(target + QStringLiteral(".new/stale"));
    const QString package = zip(QStringLiteral("p.zip"), {{"kvnzoom.exe", plugin(QStringLiteral("1.2.0"))},
                                                          {"lib/readme.txt", plugin(QStringLiteral("1.2.0"))}});
    // Installing covers unpacking to "zoom.new", swapping that folder in and probing the result;
    // the checks below follow these steps.
    EXPECT_EQ(installed(package), QString());
    EXPECT_TRUE(QFileInfo(target + QStringLiteral("/kvnzoom.exe")).isExecutable());
    EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral("/lib/readme.txt")));
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".new")));
    // The staging folder becomes the installed one, so leftovers in it would have been swapped in
    // along with the package.
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("/stale")));
    EXPECT_TRUE(QFileInfo::exists(package)) << "the package is the caller's";
    // Read without a new probe: install has already left the result of its own.
    const PluginCaps caps = pluginCaps();
    EXPECT_TRUE(caps.found);
    EXPECT_EQ(caps.plugin, "1.2.0");
}

TEST_F(PluginInstall, PackagesThatAreNotThePluginLeaveNothing)
{
    // The installed program is 1.0.0 and the packages carry 9.0.0, so even a partial swap would
    // change the bytes compared below.
    writePlugin(target + QStringLiteral("/kvnzoom.exe"), QStringLiteral("1.0.0"));
    const QByteArray before = installedBytes();
    const QString exe = plugin(QStringLiteral("9.0.0"));
    QFile junk(scratch.filePath(QStringLiteral("junk.zip")));
    junk.open(QIODevice::WriteOnly);
    junk.write("not a zip");
    junk.close();
    struct Case {
        const char* what;
        QString package;
        QString prefix;
    };
    // In the first package the program is not at the top level, so the ZIP unpacks but is not
    // accepted. In the next three a good program comes first, followed by an entry that leaves the
    // folder, so one bad entry is enough to refuse the whole package.
    const Case cases[] = {
        {"the plug-in a folder down", zip(QStringLiteral("nested.zip"), {{"Kavren-Zoom-Plugin/kvnzoom.exe", exe}}),
         QStringLiteral("This ZIP is not the Zoom Plugin for Kavren")},
        {"an entry above the folder", zip(QStringLiteral("up.zip"), {{"kvnzoom.exe", exe}, {"../x", exe}}),
         QStringLiteral("Unpacking failed: ")},
        {"an absolute entry", zip(QStringLiteral("abs.zip"), {{"kvnzoom.exe", exe}, {"/tmp/x", exe}}),
         QStringLiteral("Unpacking failed: ")},
        {"a backslashed entry", zip(QStringLiteral("back.zip"), {{"kvnzoom.exe", exe}, {"a\\..\\..\\x", exe}}),
         QStringLiteral("Unpacking failed: ")},
        {"no ZIP at all", junk.fileName(), QStringLiteral("Unpacking failed: ")},
    };
    for (const Case& c : cases) {
        const QString error = installed(c.package);
        EXPECT_TRUE(error.startsWith(c.prefix)) << c.what << ": " << error.toStdString();
        // The fixed beginning alone would leave the user without a cause, so something must follow
        // it.
        if (c.prefix.startsWith(QStringLiteral("Unpacking")))
            EXPECT_GT(error.size(), c.prefix.size()) << c.what << ": the reason is given";
        EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".new"))) << c.what;
        // From "plugins/zoom.new", both "../x" and "a\..\..\x" would end up as "plugins/x".
        EXPECT_FALSE(QFileInfo::exists(dataFolder() + QStringLiteral("/plugins/x"))) << c.what;
        EXPECT_EQ(installedBytes(), before) << c.what << ": the installed plug-in stays";
    }
}

TEST_F(PluginInstall, PackagesPastTheCapsAreRefusedBeforeOrWhileTheyUnpack)
{
    const QString exe = plugin(QStringLiteral("1.0.0"));
    // Small caps keep the test files small: 1 MiB in total and three entries.
    constexpr UnpackCaps caps{.bytes = qint64(1) << 20, .entries = 3};
    // A deflated entry whose headers say 10 bytes: it would stream 4 MiB,
    // and is cut at the eleventh.
    const QString lying = scratch.filePath(QStringLiteral("lying.zip"));
    {
        ZipWriter writer;
        ASSERT_TRUE(writer.create(lying));
        // 4 MiB of zeros deflate to very little, so the size of the file gives no hint of what it
        // unpacks to.
        ASSERT_TRUE(writer.addBufferDeflated("kvnzoom.exe", QByteArray(4 << 20, '\0')));
        ASSERT_TRUE(writer.finish());
        QFile file(lying);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        // Writes 10 as four little-endian bytes. The length is given because the literal contains
        // zero bytes and would otherwise end at the first.
        const auto claim = [&](qsizetype at) { bytes.replace(at, 4, QByteArray("\x0a\0\0\0", 4)); };
        claim(22);                              // the local header's uncompressed size
        // The size is stated twice in a ZIP, and both places are changed so that the headers agree
        // with each other. Only the data itself then shows that 10 is wrong.
        claim(bytes.indexOf("PK\x01\x02") + 24);  // the central directory's
        file.seek(0);
        // The replacements keep the length, so writing over the file from its start leaves the
        // archive's offsets valid.
        file.write(bytes);
    }
    const QString large = scratch.filePath(QStringLiteral("large.bin"));
    {
        QFile file(large);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // One byte more than the cap, so this file alone is already too large.
        file.write(QByteArray((1 << 20) + 1, 'x'));
    }
    // The first two packages are refused by what their headers state. The third states 10 bytes
    // and passes such a check, so it can be caught only while it unpacks.
    const struct {
        const char* what;
        QString package;
        QString error;
    } cases[] = {
        {"more entries than the cap",
         zip(QStringLiteral("many.zip"), {{"kvnzoom.exe", exe}, {"a", exe}, {"b", exe}, {"c", exe}}),
         QStringLiteral("Unpacking failed: the package holds 4 entries, more than the 3 a plug-in may have")},
        {"more bytes than the cap, by its headers", zip(QStringLiteral("large.zip"), {{"kvnzoom.exe", exe}, {"big", large}}),
         QStringLiteral("Unpacking failed: the package unpacks to more than 1 MB, more than a plug-in may take")},
        {"headers that lie", lying,
         QStringLiteral("Unpacking failed: kvnzoom.exe holds more than the 10 bytes the archive states")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(unpackPlugin(c.package, caps), c.error) << c.what;
        EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".new"))) << c.what << ": no staging folder";
    }
    // The counter-check: one small entry passes under the same caps.
    EXPECT_EQ(unpackPlugin(zip(QStringLiteral("fits.zip"), {{"kvnzoom.exe", exe}}), caps), QString());
}

TEST_F(PluginInstall, TheOldPluginGoesBesideTheGuiThread)
{
    writePlugin(target + QStringLiteral("/kvnzoom.exe"), QStringLiteral("1.0.0"));
    // Opening for writing creates each empty file. 2000 of them make removing the old folder a
    // long job.
    for (int i = 0; i < 2000; ++i)
        QFile(target + QStringLiteral("/old-%1").arg(i)).open(QIODevice::WriteOnly);
    // An old folder a crash left behind goes with the next installation.
    QDir().mkpath(target + QStringLiteral(".old-1-1/lib"));
    EXPECT_EQ(installed(zip(QStringLiteral("p.zip"), {{"kvnzoom.exe", plugin(QStringLiteral("2.0.0"))}})), QString());
    // The new version answers before the wait below, so it does not depend on the old folder being
    // gone.
    EXPECT_EQ(probedCaps().plugin, "2.0.0");
    // The old folder is removed on another thread, so looking for it is meaningful only after that
    // work has ended.
    waitForReaders();
    // The pattern covers both the folder this swap moved aside and the ".old-1-1" from before.
    EXPECT_EQ(QDir(dataFolder() + QStringLiteral("/plugins")).entryList({QStringLiteral("zoom.old*")}, QDir::Dirs),
              QStringList());
}

TEST_F(PluginInstall, AFailedSwapKeepsTheOldPlugin)
{
    writePlugin(target + QStringLiteral("/kvnzoom.exe"), QStringLiteral("1.0.0"));
    const QByteArray before = installedBytes();
    // Refuses only the step that moves the new folder into place. Moving the old plug-in aside and
    // back still works, so the way back is tested too.
    setFolderRename([](const QString& from, const QString& to) {
        return from.endsWith(QStringLiteral(".new")) ? false : QDir().rename(from, to);
    });
    const QString error = installed(zip(QStringLiteral("p.zip"), {{"kvnzoom.exe", plugin(QStringLiteral("2.0.0"))}}));
    EXPECT_EQ(error, QStringLiteral("Cannot replace ") + QDir::toNativeSeparators(target));
    EXPECT_EQ(installedBytes(), before);
    // Nothing may remain under an ".old" name: the old folder has been renamed back, not copied.
    EXPECT_EQ(QDir(dataFolder() + QStringLiteral("/plugins")).entryList({QStringLiteral("zoom.old*")}, QDir::Dirs),
              QStringList());
    setFolderRename({});
    EXPECT_EQ(probedCaps().plugin, "1.0.0") << "the old plug-in still runs";
}

TEST_F(PluginInstall, APluginThatDoesNotAnswerDoesNotStart)
{
    // The program sleeps for 9 seconds and the probe waits 0.3, so it gives up long before an
    // answer.
    setProbeTimeout(300);
    const QString error =
        installed(zip(QStringLiteral("slow.zip"), {{"kvnzoom.exe", plugin(QStringLiteral("3.0.0"), 9)}}));
    EXPECT_EQ(error, QStringLiteral("The plug-in does not start on this computer"));
    // The probe runs after the swap, so its failure is reported but does not bring back what was
    // there before.
    EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral("/kvnzoom.exe"))) << "the new folder stays";
}

TEST_F(PluginInstall, AClosedWindowDropsTheResult)
{
    writePlugin(target + QStringLiteral("/kvnzoom.exe"), QStringLiteral("1.0.0"));
    const QByteArray before = installedBytes();
    bool called = false;
    {
        // Stands for the window. It is destroyed at the end of this block, before the event loop
        // runs again, so no result can have been delivered by then.
        QObject context;
        install(zip(QStringLiteral("p.zip"), {{"kvnzoom.exe", plugin(QStringLiteral("2.0.0"))}}), &context,
                [&](const QString&) { called = true; });
    }
    // Time for the unpacking to end and for a wrongly kept callback to run. Without it, the checks
    // would pass simply by being early.
    test::spinFor(500);
    EXPECT_FALSE(called);
    EXPECT_EQ(installedBytes(), before) << "nothing swapped";
}

// The update decision over the exchange: the offer's version against what
// the installed plug-in reports.
TEST_F(PluginInstall, UpdateDecision)
{
    // The peer signs its answers, and its public key has to be allowed as a test key before they
    // are accepted.
    kvn::test::UpdatePeer peer;
    qputenv("KVN_UPDATE_KEY", peer.publicKeyPath().toLocal8Bit());
    updater::setTestKeyAllowed(true);
    Json& ext = Store::instance().settings.ext.editObject();
    ext["updater"]["endpoint"] = peer.address().toStdString();
    const QString exe = dataFolder() + QStringLiteral("/plugins/zoom/kvnzoom.exe");
    struct Case {
        const char* offer;
        const char* installed;  // nullptr: none
        bool update;
    };
    const Case cases[] = {
        {"1.4", "1.4.0", false},   {"1.4.0.1", "1.4.0", true}, {"1.10.0", "1.9.9", true},
        {"1.2.0", "1.3.0", false}, {"0.0.1", "", true},        {"0.0.0", "", false},
        {"9.0.0", nullptr, false},
    };
    for (const Case& c : cases) {
        // The program of the previous row must go, or the row without a plug-in would still find
        // one.
        QFile::remove(exe);
        if (c.installed)
            writePlugin(exe, QString::fromUtf8(c.installed));
        // The decision uses the remembered probe result, so it is renewed for each row before the
        // offer arrives.
        probedCaps();
        peer.answerSigned(QStringLiteral(R"({"plugins":{"zoom":{"version":"%1","linux-x64":{"url":"u"}}}})")
                              .arg(QString::fromUtf8(c.offer))
                              .toUtf8());
        bool answered = false;
        fetchPluginOffer([&](const PluginOffer&) { answered = true; });
        // Stops the test when no answer comes; the checks below would otherwise read the offer of
        // the previous row.
        ASSERT_TRUE(spinUntil([&] { return answered; }, 10000));
        EXPECT_EQ(cachedPluginOffer().version, QString::fromUtf8(c.offer));
        EXPECT_EQ(pluginUpdateAvailable(), c.update) << c.offer << " over " << (c.installed ? c.installed : "none");
    }
    // This is the request of the last row. It has to name the platform and carry a version that is
    // not empty.
    const QJsonObject request = QJsonDocument::fromJson(peer.lastRequest()).object();
    EXPECT_EQ(request.value(QStringLiteral("platform")).toString(), QStringLiteral("linux-x64"));
    EXPECT_FALSE(request.value(QStringLiteral("version")).toString().isEmpty());

    // An unsigned answer is no offer, and replaces the stored one.
    peer.answer(R"({"plugins":{"zoom":{"version":"5.0.0","linux-x64":{"url":"u"}}}})", QByteArray());
    bool answered = false;
    fetchPluginOffer([&](const PluginOffer&) { answered = true; });
    ASSERT_TRUE(spinUntil([&] { return answered; }, 10000));
    // The 9.0.0 of the last row is gone: a failed exchange clears the version and stores its
    // reason instead of keeping the older offer.
    EXPECT_EQ(cachedPluginOffer().version, QString());
    EXPECT_TRUE(cachedPluginOffer().error.startsWith(QStringLiteral("No answer from the Kavren server: ")));
    // A failed exchange counts as fetched too, so this tells only that an attempt has ended, not
    // that there is an offer.
    EXPECT_TRUE(pluginOfferFetched());

    // The endpoint, the permission for the test key and the key's path are process-wide and would
    // reach later tests.
    ext.erase("updater");
    updater::setTestKeyAllowed(false);
    qunsetenv("KVN_UPDATE_KEY");
}

}  // namespace
}  // namespace kvn::zoom
