// The update as a user meets it: a copy of the program in a program folder
// of its own finds the update at a stand-in service, downloads and checks
// it, quits, and the installer script replaces the folder with the
// package's files and starts the program again; the stub program in the
// package records how it was started.
#include "support/own_ports.h"
#include "support/test_env.h"
#include "update_peer.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <functional>
#include <gtest/gtest.h>

namespace kvn::update_run {

namespace {

// An upper bound for slow machines; a wait ends as soon as its condition holds.
constexpr int kWaitMs = 60000;

bool waitUntil(const std::function<bool()>& done)
{
    return test::waitFor(done, kWaitMs);
}

// Finds 1.0.40, changes the show, and clicks "Update and Restart".
const char kUpdateScript[] = R"(
function expectEqual(actual, expected, what) {
    if (actual !== expected)
        throw new Error(what + ": expected " + JSON.stringify(expected) + ", got " + JSON.stringify(actual));
}
kvn.checkUpdate();
for (let i = 0; i < 150 && kvn.updateAvailable() === ""; ++i)
    kvn.sleep(100);
expectEqual(kvn.updateAvailable(), "1.0.40", "the offered version");
kvn.addInput("Colour");
kvn.openUpdate();
for (let i = 0; i < 50 && !kvn.clickButton("Kavren Update", "Update and Restart"); ++i)
    kvn.sleep(100);
"clicked";
)";

}  // namespace

class UpdateProgram : public ::testing::Test {
protected:
    // The members below are initialised in this order, and the paths build on root and cache, so
    // those must stay ahead of what uses them.
    test::UpdatePeer peer;
    QString root = test::freshFolder(QStringLiteral("update-run"));
    QString programDir = root + QStringLiteral("/program");
    // The space and the quotes check that the folder's name gets through the installer script and
    // the restart unharmed.
    QString data = root + QStringLiteral("/my \"show\" data");
    QString cache = root + QStringLiteral("/cache");
    QString updates = cache + QStringLiteral("/Kavren/Kavren/updates");
    QString record = root + QStringLiteral("/restarted.txt");
    QProcess program;
    QByteArray output;

    void SetUp() override
    {
        QDir().mkpath(programDir);
        QDir().mkpath(data);
        // The update replaces the program's folder, so the test works on a copy and leaves the
        // built program alone.
        ASSERT_TRUE(QFile::copy(QStringLiteral(KVN_KAVREN_BIN), programDir + QStringLiteral("/kavren")));
        // The endpoint is the peer's address, whose port differs from run to run, so the settings
        // have to be written after the peer is up and before the program starts.
        const QJsonObject settings{
            {"options", QJsonObject{{"multipleInstances", true}}},
            {"web", QJsonObject{{"enabled", false}, {"tcpEnabled", false}}},
            {"ext", QJsonObject{{"updater", QJsonObject{{"endpoint", peer.address()}}}}}};
        ASSERT_TRUE(test::writeOwnPortsSettings(data, QJsonDocument(settings).toJson()));
    }

    void TearDown() override
    {
        // A failed assertion leaves the test early, possibly with the program still running.
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
    }

    // The package: a folder holding the stub `kavren` and one more file.
    QByteArray makePackage()
    {
        // The stub is a shell script that writes its arguments to the record file, one per line.
        // Its executable bit is stored in the zip, and the restart after the installation depends
        // on it.
        const QString stage = root + QStringLiteral("/stage/Kavren-1.0.40");
        test::writeBytes(stage + QStringLiteral("/kavren"),
                         QByteArray("#!/bin/bash\nprintf '%s\\n' \"$@\" > '") + record.toUtf8() + "'\n");
        QFile::setPermissions(stage + QStringLiteral("/kavren"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        test::writeBytes(stage + QStringLiteral("/NEWS.txt"), "1.0.40\n");
        QProcess zip;
        // Zipping from the stage folder makes the entries begin with Kavren-1.0.40/ instead of a
        // long path. The zip tool must be installed.
        zip.setWorkingDirectory(root + QStringLiteral("/stage"));
        zip.start(QStringLiteral("zip"), {QStringLiteral("-qr"), root + QStringLiteral("/package.zip"),
                                          QStringLiteral("Kavren-1.0.40")});
        EXPECT_TRUE(zip.waitForFinished(20000) && zip.exitCode() == 0) << "zip";
        return test::fileBytes(root + QStringLiteral("/package.zip"));
    }

    // Answers with 1.0.40 for the portable copy, the package at /dl/.
    void offer(const QByteArray& package)
    {
        // The query is there on purpose: the peer ignores it when it looks up the package, and the
        // downloaded file must be named without it.
        const QString url = peer.address() + QStringLiteral("/dl/Kavren-1.0.40-portable.zip?t=1");
        // The checksum is sent in upper case although sha256Hex() gives lower case, so the updater
        // has to compare without regard to case.
        const QJsonObject answer{
            {"version", "1.0.40"},
            {"date", "2026-12-01"},
            {"files", QJsonObject{{"linux-x64-portable",
                                   QJsonObject{{"url", url},
                                               {"size", double(package.size())},
                                               {"sha256", QString::fromLatin1(test::sha256Hex(package).toUpper())}}}}},
            {"changelog", QJsonDocument::fromJson(R"([{"version":"1.0.40","en":["Faster"]}])").array()}};
        // The signature covers exact bytes, so the JSON is turned into text once and that text is
        // both signed and sent.
        peer.answerSigned(QJsonDocument(answer).toJson(QJsonDocument::Compact));
    }

    // May be called again within a test once the previous process has ended; the script file is
    // then overwritten.
    void start(const QByteArray& script, const QStringList& extra = {})
    {
        ASSERT_TRUE(test::writeBytes(root + QStringLiteral("/test.js"), script));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), cache);
        environment.insert(QStringLiteral("KVN_AUDIO_BACKEND"), QStringLiteral("null"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // Gives the program the peer's public key, against which the peer's answers are checked.
        environment.insert(QStringLiteral("KVN_UPDATE_KEY"), peer.publicKeyPath());
        program.setProcessEnvironment(environment);
        // Joins both streams, so a result or a box is found in the output whichever stream it was
        // printed to.
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(programDir + QStringLiteral("/kavren"),
                      QStringList{QStringLiteral("--user-data"), data, QStringLiteral("--eval"),
                                  root + QStringLiteral("/test.js")} +
                          extra);
        ASSERT_TRUE(program.waitForStarted(kWaitMs));
    }

    bool waitForOutput(const QByteArray& text)
    {
        // Each read empties the process's buffer, so the text is collected in output and found
        // even when it arrives in two pieces. A test that starts the program twice must clear
        // output in between, or the old text would match at once.
        return waitUntil([&] {
            output += program.readAll();
            return output.contains(text);
        });
    }

    QStringList partFiles() const
    {
        // Searches the whole cache folder, so an unfinished download is noticed wherever in it the
        // file was left.
        QStringList parts;
        QDirIterator it(cache, {QStringLiteral("*.part")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            parts << it.next();
        return parts;
    }
};

TEST_F(UpdateProgram, UpdatesAndRestartsWithTheSameDataFolder)
{
    const QByteArray package = makePackage();
    peer.serve("/dl/Kavren-1.0.40-portable.zip", package);
    offer(package);
    start(kUpdateScript);
    ASSERT_TRUE(waitForOutput("[eval] clicked")) << output.constData();
    // Nothing here asks the program to end: it has to quit by itself after the click, since the
    // installer waits for that.
    ASSERT_TRUE(program.waitForFinished(kWaitMs)) << "the program quits for the installer";
    output += program.readAll();
    EXPECT_EQ(program.exitCode(), 0) << output.constData();

    // The shell creates the record before printf fills it, so its existence is not enough. The
    // second wait looks for the last argument, and after it the whole list can be compared.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(record); })) << test::fileBytes(updates + "/update.log").constData();
    ASSERT_TRUE(waitUntil([&] { return test::fileBytes(record).endsWith("--update-result=ok\n"); }));
    // The restart keeps the data folder and adds --open-last, but does not repeat --eval;
    // otherwise the script would run a second time.
    EXPECT_EQ(QString::fromUtf8(test::fileBytes(record)).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              (QStringList{"--open-last", "--user-data", data, "--update-result=ok"}));
    const QString log = QString::fromUtf8(test::fileBytes(updates + QStringLiteral("/update.log")));
    EXPECT_TRUE(log.contains(QStringLiteral(" == ") + updates + QStringLiteral("/Kavren-1.0.40-portable.zip -> ") +
                             programDir))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral(" start ") + programDir + QStringLiteral("/kavren"))) << log.toStdString();
    // The extra file shows that the package's whole content was put in place, not just the
    // program.
    EXPECT_EQ(test::fileBytes(programDir + QStringLiteral("/NEWS.txt")), "1.0.40\n");
    EXPECT_FALSE(QFileInfo::exists(updates + QStringLiteral("/Kavren-1.0.40-portable.zip"))) << "the package is deleted";
    EXPECT_TRUE(partFiles().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(data + QStringLiteral("/last.kavr"))) << "the changed show was saved";
}

TEST_F(UpdateProgram, ADamagedPackageIsRefusedAndTheProgramRuns)
{
    const QByteArray package = makePackage();
    QByteArray changed = package;
    // Flips one bit in the middle, which keeps the size right, so the checksum alone can catch it.
    // The other damaged package is one byte short and already fails on its size.
    changed[changed.size() / 2] = char(changed[changed.size() / 2] ^ 1);
    const QByteArray served[] = {package.left(package.size() - 1), changed};
    offer(package);
    const QByteArray before = test::fileBytes(programDir + QStringLiteral("/kavren"));
    for (const QByteArray& bytes : served) {
        peer.serve("/dl/Kavren-1.0.40-portable.zip", bytes);
        // Swaps the script's final value for a loop that waits up to ten seconds for the notice
        // and then yields 'refused'. The text must match the program's message letter for letter.
        start(QByteArray(kUpdateScript).replace(
            "\"clicked\";",
            "const damaged = 'The downloaded file is damaged (size / SHA-256 do not match). Try again.';\n"
            "for (let i = 0; i < 100 && kvn.widgetTexts('Kavren Update').indexOf(damaged) < 0; ++i) kvn.sleep(100);\n"
            "expectEqual(kvn.widgetTexts('Kavren Update').indexOf(damaged) >= 0, true, 'the damaged notice');\n"
            "'refused';"));
        // Waits for the prefix alone, so a different result is reported by the next check with its
        // text and does not use up the whole wait.
        ASSERT_TRUE(waitForOutput("[eval] ")) << output.constData();
        EXPECT_TRUE(output.contains("[eval] refused")) << output.constData();
        EXPECT_EQ(program.state(), QProcess::Running);
        EXPECT_TRUE(partFiles().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(updates + QStringLiteral("/Kavren-1.0.40-portable.zip")));
        // The process must be gone before the next round starts it again, and the output cleared,
        // or the first round's "refused" would pass for the second's.
        program.terminate();
        program.waitForFinished(kWaitMs);
        output.clear();
    }
    EXPECT_EQ(test::fileBytes(programDir + QStringLiteral("/kavren")), before) << "the program folder is untouched";
    EXPECT_FALSE(QFileInfo::exists(record));
}

TEST_F(UpdateProgram, ATamperedAnswerOffersNothing)
{
    // Another version with the signature of the genuine answer.
    const QByteArray genuine = R"({"version":"1.0.40","files":{}})";
    // The signature is genuine and made with the right key, but for other bytes. That is the case
    // in which checking just the key or the presence of the header would not be enough.
    peer.answer(R"({"version":"1.0.41","files":{}})", peer.sign(genuine));
    // answerModal() comes before openUpdate() because the box that opens is modal and needs its
    // answer arranged beforehand.
    start(R"(
kvn.checkUpdate();
kvn.sleep(2500);
if (kvn.updateAvailable() !== "") throw new Error("offered " + kvn.updateAvailable());
kvn.answerModal("OK", 1500);
kvn.openUpdate();
kvn.sleep(3000);
"nothing offered";
)");
    ASSERT_TRUE(waitForOutput("[eval] ")) << output.constData();
    EXPECT_TRUE(output.contains("[eval] nothing offered")) << output.constData();
    // A signature that does not fit is reported in the same words as a missing one.
    EXPECT_TRUE(output.contains("[modal] Kavren | Unable to check for updates: the answer is not signed"))
        << output.constData();
}

TEST_F(UpdateProgram, TheRestartedProgramReportsTheResult)
{
    // The updates folder gets a log but no package, and the box must accordingly offer Open Log
    // and not Run Installer.
    test::writeBytes(updates + QStringLiteral("/update.log"), "2026-12-18 09:00:00 == x -> y\n");
    start(R"(
kvn.answerModal("Close", 1500);
kvn.sleep(2500);
"reported";
)",
          {QStringLiteral("--update-result=failed:3")});
    ASSERT_TRUE(waitForOutput("[eval] ")) << output.constData();
    // Cuts the output at the box's line. Without a box indexOf() gives -1, mid() returns
    // everything, and the check of the beginning fails with the full output.
    const QByteArray modal = output.mid(output.indexOf("[modal] "));
    EXPECT_TRUE(modal.startsWith("[modal] Kavren Update | The update was not installed (installer exit code 3)."))
        << output.constData();
    // Looks at the first line alone, so that later output cannot supply or spoil a button's name.
    EXPECT_TRUE(modal.left(modal.indexOf('\n')).contains("| Open Log,")) << modal.constData();
    EXPECT_FALSE(modal.left(modal.indexOf('\n')).contains("Run Installer")) << modal.constData();
    program.terminate();
    program.waitForFinished(kWaitMs);

    output.clear();
    // The script may start before the main window has its status line.
    start(R"(
var texts = "";
for (var i = 0; i < 100 && texts.indexOf("Updated to") < 0; ++i) {
    kvn.sleep(100);
    texts = kvn.widgetTexts("Kavren");
}
texts;
)",
          {QStringLiteral("--update-result=ok")});
    ASSERT_TRUE(waitForOutput("[eval] ")) << output.constData();
    // Nothing is offered or installed in this test, so 1.0.39 is the version of the program under
    // test, and this text has to change along with it.
    EXPECT_TRUE(output.contains("Updated to 1.0.39")) << output.constData();
}

}  // namespace kvn::update_run
