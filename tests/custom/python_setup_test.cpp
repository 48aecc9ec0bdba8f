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
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kvn::custom {
namespace {

QWidget* setupWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "pythonSetup" && w->isVisible())
            return w;
    return nullptr;
}

QPushButton* button(QWidget* window, const QString& text)
{
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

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
        if (QWidget* w = setupWindow())
            delete w;
        setSettingsExt(Store::instance(), "custom", nullptr);
    }
    void fakeInterpreter(int exitCode)
    {
        QFile f(python);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("#!/bin/sh\necho installing \"$@\"\nexit %1\n").arg(exitCode).toUtf8());
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    QString runInstall()
    {
        openPythonSetup(nullptr, QStringLiteral("scipy, numpy"));
        QWidget* window = setupWindow();
        EXPECT_NE(window, nullptr);
        if (!window)
            return {};
        QPushButton* install = button(window, "Install");
        install->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return install->isEnabled(); }, 10000));
        return window->findChild<QPlainTextEdit*>("log")->toPlainText();
    }
    QString python;
};

TEST_F(PythonSetup, OwnEnvironmentRunsThePackageStep)
{
    fakeInterpreter(0);
    setSettingsExt(Store::instance(), "custom",
                   Json{{"python", "/somewhere/python"}, {"packages", "numpy  opencv-python-headless"}, {"x", 1}});
    const QString log = runInstall();
    EXPECT_TRUE(log.contains("> " + python +
                             " -m pip install --disable-pip-version-check --upgrade numpy pillow numpy "
                             "opencv-python-headless scipy\n"))
        << log.toStdString();
    EXPECT_TRUE(log.contains("installing -m pip install")) << log.toStdString();
    EXPECT_TRUE(log.contains("Done. Custom inputs now use " + python)) << log.toStdString();
    EXPECT_EQ(settingsExt(Store::instance(), "custom"),
              (Json{{"packages", "numpy opencv-python-headless scipy"}, {"x", 1}}));
}

TEST_F(PythonSetup, FailedOrMissingStepLeavesTheSettings)
{
    fakeInterpreter(3);
    const Json before{{"python", "/somewhere/python"}, {"packages", "a"}};
    setSettingsExt(Store::instance(), "custom", before);
    EXPECT_TRUE(runInstall().contains("Failed (exit code 3)."));
    EXPECT_EQ(settingsExt(Store::instance(), "custom"), before);
    delete setupWindow();

    QFile(python).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);  // cannot run
    const QString log = runInstall();
    EXPECT_TRUE(log.contains("Cannot start: ")) << log.toStdString();
    EXPECT_EQ(settingsExt(Store::instance(), "custom"), before);
}

}  // namespace
}  // namespace kvn::custom
