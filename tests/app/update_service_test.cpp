// The update check and the package download against a stand-in service on
// loopback: what a signed, tampered, failing or empty answer leaves behind,
// and what reaches the package path.
#include "app/updater/update_check.h"
#include "app/updater/update_download.h"
#include "app/updater/update_signature.h"
#include "model/json.h"
#include "model/store.h"
#include "update_peer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <optional>

namespace kvn::updater {

namespace {

// One limit for the waits of these tests. Where the result is asserted, a condition that does not
// come true in time fails the test.
bool waitUntil(const std::function<bool()>& done)
{
    return test::waitFor(done, 20000);
}

// Builds the text of the service's answer, still unsigned. Size and digest are worked out from
// `package` itself, so they agree with a download as long as the peer serves the same bytes; tests
// break that agreement by serving or signing something else. The default changelog has one entry,
// for 1.0.40, and passing "[]" gives an answer with an empty one.
QByteArray answerFor(const QString& version, const QString& platform, const QString& url, const QByteArray& package,
                     const char* changelog = R"([{"version":"1.0.40","date":"2026-12-01","en":["New"]}])")
{
    QJsonObject files;
    // An empty platform leaves `files` an empty object instead of adding an entry under an empty
    // key.
    if (!platform.isEmpty())
        files[platform] = QJsonObject{{"url", url},
                                      {"size", double(package.size())},
                                      {"sha256", QString::fromLatin1(test::sha256Hex(package))}};
    const QJsonObject answer{{"version", version},
                             {"date", "2026-12-01"},
                             {"page", "https://kavren.example/1.0.40"},
                             {"files", files},
                             {"changelog", QJsonDocument::fromJson(changelog).array()}};
    // The signature is made over these bytes, not over the JSON values, so it fits only the exact
    // text it was made from.
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

// The check's shows, recorded.
class UpdateCheck : public ::testing::Test {
protected:
    test::UpdatePeer peer;
    Store store;  // the settings that name the service
    // Texts in the order they were shown. They pile up over several checks until the test clears
    // them.
    QStringList warnings;
    QStringList toasts;
    int dialogs = 0;

    // Points the process-wide updater state at this fixture. What an earlier test left behind has
    // to go as well: a remembered update or a cached changelog file could make a check that did
    // nothing look like a success.
    void SetUp() override
    {
        // Naming the peer's key in the environment is not enough: without the flag set on the next
        // line, an answer signed with that key is refused.
        qputenv("KVN_UPDATE_KEY", peer.publicKeyPath().toLocal8Bit());
        setTestKeyAllowed(true);
        setStore(&store);
        store.settings.ext.editObject()["updater"]["endpoint"] = peer.address().toStdString();
        updateInfo() = UpdateInfo{};
        QFile::remove(cachedChangelogPath());
        CheckHooks& hooks = checkHooks();
        hooks = CheckHooks{};
        hooks.showWarning = [this](const QString& text, const QString&) { warnings << text; };
        hooks.showToast = [this](const QString& text, int) { toasts << text; };
        hooks.showUpdateDialog = [this] { ++dialogs; };
    }

    // The check is stopped first, while the hooks and the store it may use are still valid. The
    // hooks hold `this` and the updater was given the address of `store`; both end with the
    // fixture, so they are cleared before it is destroyed.
    void TearDown() override
    {
        stopCheck();
        checkHooks() = CheckHooks{};
        setStore(nullptr);
        setTestKeyAllowed(false);
        qunsetenv("KVN_UPDATE_KEY");
    }

    // check() can return before the answer has arrived, so results are read only after the wait. A
    // failed ASSERT leaves this helper, not the calling test, which then goes on to its own
    // expectations.
    void runCheck(bool manual)
    {
        check(manual);
        ASSERT_TRUE(waitUntil([] { return !checkRunning(); }));
    }

    // Leaves a remembered 1.0.40 whose record in updateInfo().file carries the address, size and
    // digest of `package`. A test can afterwards serve other bytes at the same address, and the
    // record still describes the original ones. The check is silent, so no dialog is counted.
    void offer(const QByteArray& package)
    {
        peer.serve("/p/Kavren-1.0.40-portable.zip", package);
        peer.answerSigned(answerFor("1.0.40", platformName(), peer.address() + "/p/Kavren-1.0.40-portable.zip", package));
        runCheck(false);
        ASSERT_EQ(availableVersion(), QStringLiteral("1.0.40"));
    }
};

}  // namespace

TEST_F(UpdateCheck, SignedAnswerOffersTheUpdateAndCachesTheChangelog)
{
    peer.answerSigned(answerFor("1.0.40", platformName(), peer.address() + "/p.zip", "zip"));
    runCheck(true);
    EXPECT_EQ(availableVersion(), QStringLiteral("1.0.40"));
    EXPECT_EQ(updateInfo().page, QStringLiteral("https://kavren.example/1.0.40"));
    EXPECT_EQ(dialogs, 1) << "a manual check opens the update dialog";
    EXPECT_TRUE(warnings.isEmpty());
    EXPECT_EQ(QJsonDocument::fromJson(test::fileBytes(cachedChangelogPath())).array().first()["version"].toString(),
              QStringLiteral("1.0.40"));
    // The request itself is JSON and tells the service which version is running and on which
    // platform.
    const QJsonObject request = QJsonDocument::fromJson(peer.lastRequest()).object();
    EXPECT_EQ(request["version"].toString(), QStringLiteral("1.0.39"));
    EXPECT_EQ(request["platform"].toString(), platformName());

    // The running version itself clears the remembered update; an empty
    // changelog leaves the cached one as it was.
    const QByteArray cached = test::fileBytes(cachedChangelogPath());
    // The offered version equals the running one, so it is not newer even though the answer has a
    // package for this platform.
    peer.answerSigned(answerFor("1.0.39", platformName(), peer.address() + "/p.zip", "zip", "[]"));
    runCheck(true);
    EXPECT_EQ(availableVersion(), QString());
    EXPECT_EQ(toasts, QStringList{"Kavren 1.0.39 is up to date"});
    EXPECT_EQ(test::fileBytes(cachedChangelogPath()), cached);
}

// Each case starts from a remembered 1.0.40 and runs its answer through a silent and then a manual
// check. The cases fall into two groups: an answer that cannot be used warns and leaves the
// remembered update alone, while a valid answer with nothing to install shows a toast and clears
// it.
TEST_F(UpdateCheck, AnswersThatOfferNothing)
{
    struct Case {
        const char* what;
        std::function<void()> serve;
        const char* warning;  // of a manual check; empty: a toast instead
        const char* toast;
    };
    const QByteArray good = answerFor("1.0.40", platformName(), peer.address() + "/p.zip", "zip");
    const QByteArray otherVersion = answerFor("1.0.41", platformName(), peer.address() + "/p.zip", "zip");
    // "zap" is as long as "zip", so this answer differs from the good one in the digest alone.
    const QByteArray otherDigest = answerFor("1.0.40", platformName(), peer.address() + "/p.zip", "zap");
    // Each answer is wrong in one respect, so that one check has to catch it. The status 500
    // answer is correctly signed. The large one is the good answer plus 1048576 spaces, which is
    // still valid JSON with a valid signature, so only its size can refuse it. "1.0.x" reads as
    // 1.0.0 and an empty version as 0.0.0, both below the running 1.0.39.
    const Case cases[] = {
        {"unsigned", [&] { peer.answer(good, QByteArray()); }, "Unable to check for updates: the answer is not signed",
         ""},
        {"another version, the old signature", [&] { peer.answer(otherVersion, peer.sign(good)); },
         "Unable to check for updates: the answer is not signed", ""},
        {"another digest, the old signature", [&] { peer.answer(otherDigest, peer.sign(good)); },
         "Unable to check for updates: the answer is not signed", ""},
        {"a short signature", [&] { peer.answer(good, peer.sign(good).left(20)); },
         "Unable to check for updates: the answer is not signed", ""},
        {"status 500", [&] { peer.answer(good, peer.sign(good), 500); }, "No update information is available.", ""},
        {"not JSON", [&] { peer.answerSigned("not json"); }, "Unable to check for updates: the answer is not a JSON object",
         ""},
        {"an answer over 1 MiB", [&] { peer.answerSigned(good + QByteArray(1 << 20, ' ')); },
         "Unable to check for updates: the answer is larger than 1048576 bytes", ""},
        {"no entry for this platform", [&] { peer.answerSigned(answerFor("1.0.40", "windows-x64", "http://h/p", "x")); },
         "", "Kavren 1.0.40 has no package for this computer yet"},
        {"an entry without url", [&] { peer.answerSigned(answerFor("1.0.40", platformName(), "", "x")); }, "",
         "Kavren 1.0.40 has no package for this computer yet"},
        {"version 1.0.x", [&] { peer.answerSigned(answerFor("1.0.x", platformName(), "http://h/p", "x")); }, "",
         "Kavren 1.0.39 is up to date"},
        {"empty version", [&] { peer.answerSigned(answerFor("", platformName(), "http://h/p", "x")); }, "",
         "Kavren 1.0.39 is up to date"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cases that end in a toast clear the remembered update, so it is put back before every
        // case.
        peer.answerSigned(good);
        runCheck(false);
        ASSERT_EQ(availableVersion(), QStringLiteral("1.0.40"));
        c.serve();
        runCheck(false);
        EXPECT_TRUE(warnings.isEmpty() && toasts.isEmpty()) << "a silent check shows nothing";
        // The peer still gives the answer set by c.serve(), so the manual check meets the same one
        // as the silent check before it.
        runCheck(true);
        // True when the text has at least one character: the first character of an empty literal
        // is the terminating zero.
        if (*c.warning) {
            EXPECT_EQ(warnings, QStringList{QString::fromUtf8(c.warning)});
            EXPECT_EQ(availableVersion(), QStringLiteral("1.0.40")) << "no answer keeps the remembered update";
        } else {
            EXPECT_EQ(toasts, QStringList{QString::fromUtf8(c.toast)});
            EXPECT_EQ(availableVersion(), QString());
        }
        // The next case expects both lists to be empty after its silent checks.
        warnings.clear();
        toasts.clear();
    }
    // Covers the silent checks as well: those that found 1.0.40 did not open the dialog by
    // themselves.
    EXPECT_EQ(dialogs, 0);
}

TEST_F(UpdateCheck, NoServiceAndChecksThatAreDropped)
{
    // Port 1 on loopback stands for a service that cannot be reached. The reason after the prefix
    // is left open below, because its wording is not fixed here.
    store.settings.ext.editObject()["updater"]["endpoint"] = "http://127.0.0.1:1";
    runCheck(true);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith(QStringLiteral("Unable to check for updates: "))) << warnings[0].toStdString();
    warnings.clear();

    // A manual check asked for while a silent one runs is dropped; a check
    // stopped (at quit) delivers nothing.
    store.settings.ext.editObject()["updater"]["endpoint"] = peer.address().toStdString();
    // A manual check that met this status would warn, as the case above shows, so an empty list
    // proves that the second check was dropped and not merely merged into the first.
    peer.answer("{}", QByteArray(), 500);
    // The delay keeps the first check running when the second is asked for.
    peer.delayAnswers(1500);
    check(false);
    check(true);
    ASSERT_TRUE(waitUntil([] { return !checkRunning(); }));
    EXPECT_TRUE(warnings.isEmpty());
    check(true);
    stopCheck();
    EXPECT_FALSE(checkRunning());
    // The condition comes true by itself after 300 ms, so the result of this wait is not asserted.
    QDeadlineTimer settle(300);
    waitUntil([&] { return settle.hasExpired(); });
    EXPECT_TRUE(warnings.isEmpty());
}

TEST_F(UpdateCheck, DownloadKeepsOnlyAVerifiedPackage)
{
    const QByteArray package(200000, 'k');
    offer(package);
    struct Case {
        const char* what;
        QByteArray served;
        PackageDownload::Outcome outcome;
        const char* message;
    };
    QByteArray changed = package;
    // Writing through the index detaches the copy from the data it shares with `package`, which
    // keeps its bytes. The size stays 200000, so only the digest can tell the two apart.
    changed[1000] = 'x';
    // The right package comes last because it leaves a file at the package path, where the cases
    // before it expect none. The oversized one begins with the complete right package, so a
    // download that only looked at the first 200000 bytes would accept it.
    const Case cases[] = {
        {"one byte short", package.left(package.size() - 1), PackageDownload::Outcome::Damaged,
         "The downloaded file is damaged (size / SHA-256 do not match). Try again."},
        {"one byte changed", changed, PackageDownload::Outcome::Damaged,
         "The downloaded file is damaged (size / SHA-256 do not match). Try again."},
        {"sixty-four megabytes more", package + QByteArray(64 << 20, 'k'), PackageDownload::Outcome::Damaged,
         "The downloaded file is damaged (size / SHA-256 do not match). Try again."},
        {"the right one", package, PackageDownload::Outcome::Verified, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        peer.serve("/p/Kavren-1.0.40-portable.zip", c.served);
        PackageDownload download(updateInfo().file, nullptr);
        // Empty until `finished` arrives. The message could not serve as the signal, since it is
        // empty for a verified package.
        std::optional<PackageDownload::Outcome> outcome;
        QString message;
        QObject::connect(&download, &PackageDownload::finished,
                         [&](PackageDownload::Outcome o, const QString& m) { outcome = o, message = m; });
        ASSERT_TRUE(download.start());
        ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
        EXPECT_EQ(*outcome, c.outcome);
        EXPECT_EQ(message, QString::fromLatin1(c.message));
        // The part file has to be gone after every outcome, while the final path exists for a
        // verified package only.
        EXPECT_FALSE(QFileInfo::exists(download.partPath()));
        EXPECT_EQ(QFileInfo::exists(download.path()), c.outcome == PackageDownload::Outcome::Verified);
    }
    // Read after the last download object is destroyed: its destructor must not take the verified
    // package with it.
    EXPECT_EQ(test::fileBytes(packagePath(updateInfo().file)), package);
}

TEST_F(UpdateCheck, DownloadFailuresAndCancelling)
{
    offer("zip");
    // A copy of the offered record with only the address changed, so the request itself fails
    // before size or digest matter.
    QJsonObject missing = updateInfo().file;
    missing["url"] = peer.address() + "/nothing.zip";
    PackageDownload failed(missing, nullptr);
    QString message;
    QObject::connect(&failed, &PackageDownload::finished, [&](PackageDownload::Outcome, const QString& m) { message = m; });
    ASSERT_TRUE(failed.start());
    // A non-empty message is the signal that the download ended, which works because both endings
    // tested here come with a text.
    ASSERT_TRUE(waitUntil([&] { return !message.isEmpty(); }));
    EXPECT_TRUE(message.startsWith(QStringLiteral("Download failed: "))) << message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(failed.partPath()));

    // Without this the next wait would end at once on the text of the failed download.
    message.clear();
    PackageDownload cancelled(updateInfo().file, nullptr);
    QObject::connect(&cancelled, &PackageDownload::finished,
                     [&](PackageDownload::Outcome, const QString& m) { message = m; });
    ASSERT_TRUE(cancelled.start());
    // Nothing waits between start and cancel, so the cancel meets a transfer that has only just
    // begun.
    cancelled.cancel();
    ASSERT_TRUE(waitUntil([&] { return !message.isEmpty(); }));
    EXPECT_EQ(message, QStringLiteral("Download cancelled."));
    EXPECT_FALSE(QFileInfo::exists(cancelled.partPath()));

    // Destroyed mid-transfer (the program quits): no part file stays.
    QString part;
    {
        PackageDownload dropped(updateInfo().file, nullptr);
        ASSERT_TRUE(dropped.start());
        // Kept outside the block because the object can no longer be asked for its path once it is
        // destroyed.
        part = dropped.partPath();
        // Shows that the file was there, so that its absence below is the destructor's work.
        EXPECT_TRUE(QFileInfo::exists(part));
    }
    EXPECT_FALSE(QFileInfo::exists(part));
}

}  // namespace kvn::updater
