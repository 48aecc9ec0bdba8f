// The updater's rules that need no service: versions, the package's name
// and checks, the restart arguments, the changelog texts, the version
// memory, the result reports and the answer signature.
#include "app/updater/update_download.h"
#include "app/updater/update_install.h"
#include "app/updater/update_notices.h"
#include "app/updater/update_signature.h"
#include "app/updater/update_versions.h"
#include "support/test_env.h"
#include "update_peer.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <gtest/gtest.h>

namespace kvn::updater {

namespace {

// Replaces what the file held, which lets a test rewrite the same path. The file is closed when
// `file` goes out of scope, so a reader called afterwards sees all the bytes. A failed open ends
// this helper only, not the test that called it.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Text that does not parse, or whose top level is not an array, gives an empty array, so a typing
// error in a test's JSON looks like an empty changelog.
QJsonArray changelogOf(const char* json)
{
    return QJsonDocument::fromJson(json).array();
}

}  // namespace

TEST(UpdaterVersions, CompareAsListsOfNumbers)
{
    // The texts and results expected further down spell the running version as 1.0.39, so a build
    // with another version is named here first.
    ASSERT_EQ(runningVersion(), QStringLiteral("1.0.39"));
    struct Case {
        const char* a;
        const char* b;
        bool newer;
    };
    const Case cases[] = {
        {"1.0.40", "1.0.39", true},   {"1.0.39", "1.0.39", false}, {"1.1", "1.0.39", true},
        {"1.0.39.1", "1.0.39", true}, {"1.0.39.0", "1.0.39", true}, {"1.0.x", "1.0.0", false},
        {"1.0.38", "1.0.39", false},  {"1..2", "1.0.1", true},     {"", "0.0.0", false},
        {"1.0.10", "1.0.9", true},    {"2", "1.99.99", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isNewer(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.newer) << c.a << " > " << c.b;
    // A part that is not a number, or is empty, reads as 0 and keeps its place, which is why 1..2
    // is newer than 1.0.1 in the table above. An empty text gives three zeros, and a fourth part
    // is kept even when it is 0.
    EXPECT_EQ(parseVersion(QStringLiteral("1.0.x")), (QList<int>{1, 0, 0}));
    EXPECT_EQ(parseVersion(QStringLiteral("1..2")), (QList<int>{1, 0, 2}));
    EXPECT_EQ(parseVersion(QString()), (QList<int>{0, 0, 0}));
    EXPECT_EQ(parseVersion(QStringLiteral("1.0.39.0")), (QList<int>{1, 0, 39, 0}));
}

TEST(UpdaterPackage, NameAndVerification)
{
    const auto record = [](const char* json) { return QJsonDocument::fromJson(json).object(); };
    // The record's own name wins over the one in its address.
    EXPECT_EQ(packageName(record(R"({"name":"Kavren-1.0.40-portable.zip","url":"http://h/x.zip"})")),
              QStringLiteral("Kavren-1.0.40-portable.zip"));
    // Without a name the last part of the address's path is used. The query and fragment are cut
    // off first; otherwise the slash inside the token would make "b.exe" the name.
    EXPECT_EQ(packageName(record(R"({"url":"https://h/dl/Kavren-1.0.40.zip?token=a/b.exe#f"})")),
              QStringLiteral("Kavren-1.0.40.zip"));
    // A name never leaves the update folder.
    EXPECT_EQ(packageName(record(R"({"name":"../../bin/kavren","url":"http://h/p.zip"})")), QStringLiteral("kavren"));
    // ".." is no file name, and the address ends in a slash, so neither source gives a name and
    // the result is empty.
    EXPECT_EQ(packageName(record(R"({"name":"..","url":"http://h/"})")), QString());
    // Nor takes the path of the installer's own files.
    EXPECT_EQ(packageName(record(R"({"name":"install-update.sh","url":"http://h/install-update.sh"})")), QString());
    EXPECT_EQ(packageName(record(R"({"url":"http://h/update.log"})")), QString());
    // A refused name does not end the search: the address is tried next, and the result is empty
    // only when that is refused too, as in the two cases before.
    EXPECT_EQ(packageName(record(R"({"name":"setup.log","url":"http://h/p.zip"})")), QStringLiteral("p.zip"));
    EXPECT_TRUE(packagePath(record(R"({"url":"http://h/p.zip"})")).endsWith(QStringLiteral("/updates/p.zip")));

    const QByteArray bytes("package bytes");
    const QByteArray digest = test::sha256Hex(bytes);
    // A record as the service sends it, but with the digest in upper case, while sha256Hex gives
    // lower case.
    const QJsonObject upper{{"size", double(bytes.size())}, {"sha256", QString::fromLatin1(digest.toUpper())}};
    EXPECT_TRUE(packageMatches(bytes.size(), digest, upper)) << "an upper-case digest is accepted";
    EXPECT_FALSE(packageMatches(bytes.size() - 1, digest, upper)) << "one byte short";
    // Both texts are 13 bytes long, so the size matches and the digest alone has to refuse.
    EXPECT_FALSE(packageMatches(bytes.size(), test::sha256Hex("package bytez"), upper)) << "one byte changed";
    // A record that lacks either field matches nothing, even when the other field is right.
    EXPECT_FALSE(packageMatches(bytes.size(), digest, QJsonObject{{"size", double(bytes.size())}})) << "no digest";
    EXPECT_FALSE(packageMatches(bytes.size(), digest, QJsonObject{{"sha256", QString::fromLatin1(digest)}}))
        << "no size";
}

TEST(UpdaterRestart, ArgumentsCarryTheDataFolder)
{
    const QStringList twoParts{"/opt/kavren/kavren", "--user-data", "/tmp/my data", "show.kavr"};
    // Of the old command line only the data folder is carried over: the program path and the show
    // file are left out. Any count above 0 tried here adds --open-last in front, and 0 does not.
    EXPECT_EQ(restartArguments(twoParts, 3), (QStringList{"--open-last", "--user-data", "/tmp/my data"}));
    EXPECT_EQ(restartArguments(twoParts, 0), (QStringList{"--user-data", "/tmp/my data"}));
    const QStringList joined{"/opt/kavren/kavren", "--user-data=/a b", "--eval", "t.js"};
    // The joined form stays one argument, space included, and the --eval option goes together with
    // its script.
    EXPECT_EQ(restartArguments(joined, 1), (QStringList{"--open-last", "--user-data=/a b"}));
    // An option without its value is dropped; passed on alone, it could take the next argument as
    // its folder.
    EXPECT_EQ(restartArguments({"/opt/kavren/kavren", "--user-data"}, 0), QStringList());

    // Only the argument with spaces is put in quotes, and the quotes inside it get a backslash, so
    // that splitting the line again gives back the same three arguments.
    EXPECT_EQ(joinArguments({"--open-last", "--user-data", "/tmp/my \"quoted\" data"}),
              QStringLiteral("--open-last --user-data \"/tmp/my \\\"quoted\\\" data\""));
    EXPECT_EQ(joinArguments({}), QString());
}

TEST(UpdaterRestart, SetupProgramResults)
{
    // What is known after the setup program was launched, and the short result made from it. The
    // "failed:" and "cancelled" forms are the ones failureReport turns into text.
    struct Case {
        bool started;
        int code;
        const char* reason;
        const char* log;
        const char* result;
    };
    // The exit code counts only if the program started: in the last two rows it is 0 and the
    // reason decides instead, giving -1 for anything but the user's own refusal. After a
    // successful run the log is searched for the answer "Yes" to the restart question, which may
    // stand between other lines.
    const Case cases[] = {
        {true, 0, "", "Need to restart Windows? No", "ok"},
        {true, 0, "", "x\nNeed to restart Windows? Yes\n", "reboot"},
        {true, 5, "", "", "failed:5"},
        {false, 0, "The operation was cancelled by the user", "", "cancelled"},
        {false, 0, "file not found", "", "failed:-1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(setupResult(c.started, c.code, QString::fromLatin1(c.reason), QString::fromLatin1(c.log)),
                  QString::fromLatin1(c.result));
}

TEST(UpdaterChangelog, UpdateDialogListsNewerVersions)
{
    const QJsonArray changelog = changelogOf(R"([
        {"version":"1.0.41","date":"2026-12-01","en":["A <b>bold</b> fix"],"ru":["Исправление"]},
        {"version":"1.0.40","date":"2026-11-01","en":["Faster"],"ru":[]},
        {"version":"1.0.39","date":"2026-10-01","en":["Installed"]}])");
    const QString english = changelogHtml(changelog, QStringLiteral("en"));
    // Both entries above the running 1.0.39 are listed; the one equal to it is left out, as the
    // check for "Installed" shows.
    EXPECT_TRUE(english.contains(QStringLiteral("Kavren 1.0.41 <span style='color:#6B6B6B;font-weight:400'>2026-12-01")));
    // Changelog text is escaped before it goes into the HTML, so tags in an entry appear as
    // written.
    EXPECT_TRUE(english.contains(QStringLiteral("<li style='margin-bottom:3px'>A &lt;b&gt;bold&lt;/b&gt; fix</li>")));
    EXPECT_FALSE(english.contains(QStringLiteral("Installed")));
    const QString russian = changelogHtml(changelog, QStringLiteral("ru"));
    EXPECT_TRUE(russian.contains(QStringLiteral("Исправление")));
    EXPECT_TRUE(russian.contains(QStringLiteral(">Faster</li>"))) << "an empty ru list falls back to en";
    // With no entry newer than the running version, a general sentence stands in for the list.
    EXPECT_EQ(changelogHtml(changelogOf(R"([{"version":"1.0.39","en":["x"]}])"), QStringLiteral("en")),
              QStringLiteral("<p>Bug fixes and improvements.</p>"));
}

TEST(UpdaterChangelog, WhatsNewMarksAndSources)
{
    // One version above, one equal to and one below the running 1.0.39, to get each kind of mark
    // once. Unlike the update dialog, this page lists older versions as well.
    const QString body = whatsNewBody(changelogOf(R"([{"version":"1.0.40","en":["n"]},
        {"version":"1.0.39","en":["i"]},{"version":"1.0.38","en":["o"]}])"),
                                      QStringLiteral("en"));
    // Cuts out one version's heading, from its name to the next closing h3 tag, so that a mark on
    // one version cannot satisfy the check for another.
    const auto section = [&](const char* version) {
        const qsizetype at = body.indexOf(QStringLiteral("Kavren ") + QLatin1String(version));
        return body.mid(at, body.indexOf(QStringLiteral("</h3>"), at) - at);
    };
    EXPECT_TRUE(section("1.0.40").contains(QStringLiteral("· available")));
    EXPECT_TRUE(section("1.0.39").contains(QStringLiteral("· installed")));
    EXPECT_FALSE(section("1.0.38").contains(QStringLiteral("·")));
    EXPECT_TRUE(whatsNewBody({}, QStringLiteral("en")).contains(QStringLiteral("connect to the internet")));

    const QString folder = test::freshFolder(QStringLiteral("changelogs"));
    const QString cached = folder + QStringLiteral("/changelog.json");
    const QString builtin = folder + QStringLiteral("/builtin.json");
    // The cache starts out older than the built-in changelog, as it would be after installing a
    // newer program. The later rewrite to 1.0.40 turns the comparison round.
    writeFile(cached, R"([{"version":"1.0.38"}])");
    writeFile(builtin, R"([{"version":"1.0.39"}])");
    EXPECT_EQ(firstVersion(whatsNewChangelog(cached, builtin)), QStringLiteral("1.0.39")) << "older cache ignored";
    writeFile(cached, R"([{"version":"1.0.40"}])");
    EXPECT_EQ(firstVersion(whatsNewChangelog(cached, builtin)), QStringLiteral("1.0.40"));
    // Valid JSON, but an object at the top level; it reads as empty, just like the missing file
    // below.
    writeFile(cached, R"({"version":"1.0.40"})");
    EXPECT_TRUE(readJsonArray(cached).isEmpty()) << "not an array";
    EXPECT_TRUE(readJsonArray(folder + QStringLiteral("/missing.json")).isEmpty());
    // An empty list still gives a version that can be compared, and it is lower than any version
    // used here.
    EXPECT_EQ(firstVersion({}), QStringLiteral("0"));
    // The available version comes from outside the program, so it is escaped like the changelog
    // entries.
    EXPECT_EQ(whatsNewHeader(QStringLiteral("1.0.40<x>")),
              QStringLiteral("<span style='font-size:16px;font-weight:700'>Kavren 1.0.39</span><br><span "
                             "style='color:#9AA3AD'>Version 1.0.40&lt;x&gt; is available: Help ▸ Check for "
                             "Updates</span>"));
}

TEST(UpdaterNotices, VersionMemoryOpensWhatsNewAfterAnUpgradeOnly)
{
    // The version memory is a user setting that outlasts the process, so a value from an earlier
    // run has to go before a first start can be tested.
    QSettings(QSettings::IniFormat, QSettings::UserScope, "Kavren", "app").remove("lastVersion");
    const QStringList plain{"kavren"};
    EXPECT_FALSE(rememberRunningVersion({"kavren", "--eval", "t.js"}));
    EXPECT_EQ(lastVersion(), QString()) << "a harness run leaves it untouched";
    // The result is false because there is no older version to compare with, yet the running
    // version is stored for the next start.
    EXPECT_FALSE(rememberRunningVersion(plain)) << "first start";
    EXPECT_EQ(lastVersion(), QStringLiteral("1.0.39"));
    EXPECT_FALSE(rememberRunningVersion(plain)) << "same version";
    QSettings(QSettings::IniFormat, QSettings::UserScope, "Kavren", "app").setValue("lastVersion", "1.0.38");
    EXPECT_TRUE(rememberRunningVersion(plain)) << "after an update";
    QSettings(QSettings::IniFormat, QSettings::UserScope, "Kavren", "app").setValue("lastVersion", "1.0.50");
    EXPECT_FALSE(rememberRunningVersion(plain)) << "a downgrade";
    // The memory follows the running version on a downgrade too. Had 1.0.50 stayed, a later
    // upgrade to a version below it would not open What's New.
    EXPECT_EQ(lastVersion(), QStringLiteral("1.0.39"));
}

TEST(UpdaterNotices, FailureReportOffersWhatExists)
{
    const QString folder = test::freshFolder(QStringLiteral("updates-report"));
    // The folder is still empty, so the report has its text but neither an installer nor a log to
    // offer.
    ResultReport report = failureReport(QStringLiteral("failed:3"), folder);
    EXPECT_TRUE(report.text.startsWith(QStringLiteral("The update was not installed (installer exit code 3).")));
    EXPECT_TRUE(report.installer.isEmpty());
    EXPECT_TRUE(report.log.isEmpty());
    // Everything after the first colon is shown as it stands, without being read as a number.
    EXPECT_TRUE(failureReport(QStringLiteral("failed:x:y"), folder).text.contains(QStringLiteral("exit code x:y)")));
    EXPECT_TRUE(failureReport(QStringLiteral("failed:-1"), folder).text.contains(QStringLiteral("exit code -1)")));
    EXPECT_TRUE(failureReport(QStringLiteral("cancelled"), folder).text.contains(QStringLiteral("permission")));

    writeFile(folder + QStringLiteral("/Kavren-1.0.40-portable.zip"), "zip");
    writeFile(folder + QStringLiteral("/update.log"), "log");
    report = failureReport(QStringLiteral("failed:3"), folder);
    EXPECT_EQ(report.installer, folder + QStringLiteral("/Kavren-1.0.40-portable.zip"));
    EXPECT_EQ(report.log, folder + QStringLiteral("/update.log"));
    writeFile(folder + QStringLiteral("/setup.log"), "setup");
    // After a failure the setup program's log is preferred once it exists. A cancelled run still
    // points to update.log, although setup.log lies beside it.
    EXPECT_EQ(failureReport(QStringLiteral("failed:3"), folder).log, folder + QStringLiteral("/setup.log"));
    EXPECT_EQ(failureReport(QStringLiteral("cancelled"), folder).log, folder + QStringLiteral("/update.log"));
}

TEST(UpdaterSignature, OnlyTheTrustedKeySigns)
{
    test::UpdatePeer peer;
    const QByteArray answer(R"({"version":"1.0.40"})");
    const QByteArray signature = peer.sign(answer);
    qputenv("KVN_UPDATE_KEY", peer.publicKeyPath().toLocal8Bit());
    // The environment already names the right key and the signature is valid, so the flag alone
    // makes the difference between this refusal and the acceptance below.
    setTestKeyAllowed(false);
    EXPECT_FALSE(answerSigned(answer, signature)) << "the test key counts only while the harness runs";
    setTestKeyAllowed(true);
    EXPECT_TRUE(answerSigned(answer, signature));
    EXPECT_FALSE(answerSigned(R"({"version":"1.0.41"})", signature)) << "another answer";
    EXPECT_FALSE(answerSigned(answer, QByteArray())) << "no signature";
    EXPECT_FALSE(answerSigned(answer, signature.left(40))) << "a signature of the wrong length";
    // The encoding of 64 bytes has 88 characters, the last two being padding; one more "=" makes
    // 89, which is not valid base64.
    EXPECT_FALSE(answerSigned(answer, QByteArray(64, 'A').toBase64() + "=")) << "not base64";
    // Right encoding and right length, so only the signature check itself can refuse it.
    EXPECT_FALSE(answerSigned(answer, QByteArray(64, '\0').toBase64())) << "64 bytes of nothing";
    // Brings a key pair of its own, while the environment still names the first peer's key.
    test::UpdatePeer other;
    EXPECT_FALSE(answerSigned(answer, other.sign(answer))) << "another key";
    // The flag and the variable belong to the whole process and would otherwise reach the tests
    // that run afterwards.
    setTestKeyAllowed(false);
    qunsetenv("KVN_UPDATE_KEY");
}

}  // namespace kvn::updater
