// The set-up window against a fake interpreter in the own environment: the
// step it runs, what a success stores and what a failure leaves alone.
#include "model/folders.h"
#include "model/settings_ext.h"
#include "model/store.h"
#include "sources/custom/python_env.h"
#include "sources/custom/python_setup.h"
#include "support/test_env.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kvn::custom {
namespace {

// Finds the window by its object name among the visible top-level widgets, and gives nullptr when
// there is none. With two open windows the first in Qt's list wins, so tests delete one before
// they open the next.
QWidget* setupWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "pythonSetup" && w->isVisible())
            return w;
    return nullptr;
}

// Matches the exact text on the button, so a new label in the window needs the same change in the
// tests.
QPushButton* button(QWidget* window, const QString& text)
{
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// SetUp() makes the environment's bin folder but no interpreter in it. fakeInterpreter() or a
// derived fixture supplies one, and runInstall() then drives the window as a user would.
class PythonSetup : public ::testing::Test {
protected:
    void SetUp() override
    {
        setDataFolderOverride(test::freshFolder(QStringLiteral("setup-data")));
        python = pythonEnvFolder() + "/bin/python3";
        QDir().mkpath(pythonEnvFolder() + "/bin");
    }
    void TearDown() override
    {
        // Deleted at once rather than closed, so that setupWindow() cannot find it again in the
        // next test.
        if (QWidget* w = setupWindow())
            delete w;
        setSettingsExt(Store::instance(), "custom", nullptr);
    }
    // The script prints "installing" and its arguments, then ends with the given code, so the log
    // shows what was asked of it and the test picks success or failure.
    void fakeInterpreter(int exitCode)
    {
        QFile f(python);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("#!/bin/sh\necho installing \"$@\"\nexit %1\n").arg(exitCode).toUtf8());
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    // Opens the window for an input that asks for scipy and numpy, presses Install and returns the
    // whole log. The window stays open, so a test that calls this twice deletes the window in
    // between.
    QString runInstall()
    {
        openPythonSetup(nullptr, QStringLiteral("scipy, numpy"));
        QWidget* window = setupWindow();
        // ASSERT_NE cannot be used in a function that returns a value, so the check is followed by
        // an early return with an empty log.
        EXPECT_NE(window, nullptr);
        if (!window)
            return {};
        QPushButton* install = button(window, "Install");
        install->click();
        // qWaitFor() keeps the event loop running, which the window needs to hear from its
        // process. The button being enabled again is taken as the end of the run; a refusal that
        // starts nothing passes at once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return install->isEnabled(); }, 10000));
        return window->findChild<QPlainTextEdit*>("log")->toPlainText();
    }
    // The interpreter path inside the own environment, built from the data folder that SetUp() has
    // just set.
    QString python;
};

TEST_F(PythonSetup, OwnEnvironmentRunsThePackageStep)
{
    fakeInterpreter(0);
    // Each key tests one thing: the chosen python must go, the double space in the packages must
    // not produce an empty name, and the unrelated "x" must survive.
    setSettingsExt(Store::instance(), "custom",
                   Json{{"python", "/somewhere/python"}, {"packages", "numpy  opencv-python-headless"}, {"x", 1}});
    const QString log = runInstall();
    // The command joins numpy and pillow, the stored packages and the requested ones that are not
    // stored yet. That is why numpy stands twice: once from the fixed part and once from the
    // settings, while the requested numpy adds no third.
    EXPECT_TRUE(log.contains("> " + python +
                             " -m pip install --disable-pip-version-check --upgrade numpy pillow numpy "
                             "opencv-python-headless scipy\n"))
        << log.toStdString();
    // This text comes from the script itself, so the step really ran and its output reached the
    // log.
    EXPECT_TRUE(log.contains("installing -m pip install")) << log.toStdString();
    EXPECT_TRUE(log.contains("Done. Custom inputs now use " + python)) << log.toStdString();
    // Without the "python" key the own environment is used. Only the stored and requested packages
    // are saved, separated by single spaces; pillow from the fixed part is not.
    EXPECT_EQ(settingsExt(Store::instance(), "custom"),
              (Json{{"packages", "numpy opencv-python-headless scipy"}, {"x", 1}}));
}

TEST_F(PythonSetup, FailedOrMissingStepLeavesTheSettings)
{
    fakeInterpreter(3);
    // The value is kept for comparison: a failure must neither drop the chosen interpreter nor add
    // scipy and numpy to the packages.
    const Json before{{"python", "/somewhere/python"}, {"packages", "a"}};
    setSettingsExt(Store::instance(), "custom", before);
    EXPECT_TRUE(runInstall().contains("Failed (exit code 3)."));
    EXPECT_EQ(settingsExt(Store::instance(), "custom"), before);
    delete setupWindow();

    QFile(python).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);  // cannot run
    // A process that never starts has no exit code, so this failure has its own message. The
    // settings must survive it just the same.
    const QString log = runInstall();
    EXPECT_TRUE(log.contains("Cannot start: ")) << log.toStdString();
    EXPECT_EQ(settingsExt(Store::instance(), "custom"), before);
}

// Without a Python on this computer: the interpreter comes from the feed in
// the settings, over HTTPS only, and is unpacked only when its SHA-256 is the
// pinned one. The feed is a loopback server with a certificate of its own
// (curl trusts it through CURL_CA_BUNDLE); the package holds a fake
// interpreter that makes a fake environment.
class PythonDownload : public PythonSetup {
protected:
    void SetUp() override
    {
        // Must come first: pythonEnvFolder() lies in the data folder that the base SetUp()
        // chooses.
        PythonSetup::SetUp();
        path = qgetenv("PATH");
        // Takes away the bin folder made by the base, so the environment has to be created by the
        // downloaded interpreter.
        QDir(pythonEnvFolder()).removeRecursively();
        const QString root = test::freshFolder("feed");
        tools = root + "/tools";
        QDir().mkpath(tools);
        // PATH will hold only this folder. The links supply the programs for fetching, checking
        // and unpacking without bringing a python3 along.
        for (const char* tool : {"curl", "sha256sum", "bsdtar"})
            QFile::link(QStringLiteral("/usr/bin/") + tool, tools + "/" + tool);
        cert = root + "/cert.pem";
        const QString key = root + "/key.pem";
        ASSERT_EQ(QProcess::execute("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                                                "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                                                key, "-out", cert}),
                  0);
        // The package: bin/python3 that answers "-m venv … <folder>" with an
        // environment whose python3 prints what it is asked.
        const QString content = root + "/content/bin";
        QDir().mkpath(content);
        QFile fake(content + "/python3");
        ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
        // The empty loop leaves the last argument in $last, which is the environment's folder in a
        // venv call. The script sets its own PATH because mkdir and chmod are not among the linked
        // tools.
        fake.write("#!/bin/sh\nPATH=/usr/bin:/bin\nfor last; do :; done\nmkdir -p \"$last/bin\"\n"
                   "printf '#!/bin/sh\\necho installing \"$@\"\\n' >\"$last/bin/python3\"\n"
                   "chmod +x \"$last/bin/python3\"\necho made \"$last\"\n");
        fake.close();
        fake.setPermissions(fake.permissions() | QFileDevice::ExeOwner);
        // The folders repeat the path of the download URL, so the server can hand out the package
        // as a plain file.
        const QString served = root + "/served/api/v2/package/python";
        QDir().mkpath(served);
        package = served + "/3.12.10";
        // With -C the names in the archive start at bin/, without the temporary folder in front.
        ASSERT_EQ(QProcess::execute("bsdtar", {"-czf", package, "-C", root + "/content", "bin"}), 0);
        QProcess sum;
        sum.start("sha256sum", {package});
        ASSERT_TRUE(sum.waitForFinished());
        // sha256sum prints the digest, then spaces and the file name; the first section is the
        // digest alone.
        digest = QString::fromLatin1(sum.readAll()).section(' ', 0, 0);

        server.start("/usr/bin/python3", {KVN_TEST_DATA "/https_feed.py", root + "/served", cert, key});
        // The server's first line is its port, and the feed address cannot be built before that
        // line arrives.
        ASSERT_TRUE(server.waitForReadyRead(10000));
        feed = "https://127.0.0.1:" + QString::fromLatin1(server.readLine()).trimmed();
        // Narrowed only now, because openssl is started by name above and is not among the linked
        // tools.
        qputenv("PATH", tools.toUtf8());  // no python3 to be found
        qputenv("CURL_CA_BUNDLE", cert.toUtf8());
    }
    void TearDown() override
    {
        // Environment variables belong to the whole process, so later tests would search the
        // narrowed PATH if it were not put back.
        qputenv("PATH", path);
        qunsetenv("CURL_CA_BUNDLE");
        server.kill();
        server.waitForFinished();
        PythonSetup::TearDown();
    }
    // The digest is bare hex, and the feed has no slash at its end.
    QString tools, cert, package, digest, feed;
    QByteArray path;
    QProcess server;
};

TEST_F(PythonDownload, FetchesChecksAndUnpacksThePinnedInterpreter)
{
    ASSERT_TRUE(findSystemPython().isEmpty());
    // The feed is given with a slash at its end here, yet the URL expected below has no double
    // slash.
    setSettingsExt(Store::instance(), "custom", Json{{"feed", feed.toStdString() + "/"}, {"sha256", digest.toStdString()}});
    const QString log = runInstall();
    const QString nupkg = dataFolder() + "/python.nupkg";
    // The two proto options hold curl to HTTPS for the first request and for redirects, and --fail
    // turns an HTTP error into a failed step instead of a saved error page.
    EXPECT_TRUE(log.contains("> curl -L --fail -sS --proto =https --proto-redir =https -o " + nupkg + " " + feed +
                             "/api/v2/package/python/3.12.10\n"))
        << log.toStdString();
    // The unpacked interpreter is used only to make the environment; the packages are then
    // installed with the environment's own python.
    EXPECT_TRUE(log.contains("> " + pythonBasePath() + " -m venv --system-site-packages " + pythonEnvFolder()));
    EXPECT_TRUE(log.contains("Done. Custom inputs now use " + python)) << log.toStdString();
    EXPECT_TRUE(QFileInfo(pythonBasePath()).isExecutable());
    // The package is only a step on the way and must not stay in the data folder.
    EXPECT_FALSE(QFile::exists(nupkg));
}

TEST_F(PythonDownload, RefusesAnotherDigestOrAPlainFeed)
{
    // A digest of the right length but for other content, so the run gets past the form check and
    // is stopped by sha256sum after the download.
    const Json wrong{{"feed", feed.toStdString()}, {"sha256", std::string(64, 'a')}};
    setSettingsExt(Store::instance(), "custom", wrong);
    QString log = runInstall();
    EXPECT_TRUE(log.contains("> sha256sum -c --strict")) << log.toStdString();
    EXPECT_TRUE(log.contains("Failed (exit code 1).")) << log.toStdString();
    // The digest is checked before anything is unpacked, so a mismatch leaves no interpreter
    // behind.
    EXPECT_FALSE(QFile::exists(pythonBasePath()));
    EXPECT_EQ(settingsExt(Store::instance(), "custom"), wrong);
    delete setupWindow();

    struct Case {
        Json settings;
        const char* text;
    };
    // Each of the first two cases has one wrong value and a good one beside it, so its message can
    // only come from that value. Empty settings lead to the general message.
    const Case cases[] = {
        {{{"feed", "http://127.0.0.1:1"}, {"sha256", digest.toStdString()}},
         "The Python download needs an https:// feed address."},
        {{{"feed", feed.toStdString()}, {"sha256", "abc"}},
         "The Python download needs the package's SHA-256 in the settings."},
        {Json::object(), "Python was not found on this computer."},
    };
    for (const Case& c : cases) {
        setSettingsExt(Store::instance(), "custom", c.settings);
        log = runInstall();
        EXPECT_TRUE(log.startsWith(c.text)) << log.toStdString();
        // Each command is logged after "> ", so a log without it shows that the refusal came
        // before any process was started.
        EXPECT_FALSE(log.contains("> "));
        delete setupWindow();
    }
}

}  // namespace
}  // namespace kvn::custom
