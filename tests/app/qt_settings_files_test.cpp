// Qt's settings files that are no plain files are moved aside before Qt's
// first read could wait on them; plain ones stay and read as before.
#include "app/qt_settings_files.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace kvn {

TEST(QtSettingsFiles, WhatIsNoPlainFileIsMovedAside)
{
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    const QString savedOrganisation = QCoreApplication::organizationName();
    const QString config = test::freshFolder("qt-settings");
    qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
    QCoreApplication::setOrganizationName(QStringLiteral("Kavren"));
    const QString folder = config + QStringLiteral("/Kavren");
    QDir().mkpath(folder + QStringLiteral("/layout.conf/inside"));
    for (const char* pipe : {"/app.conf", "/app.ini", "/layout.ini", "/layout.ini.lock"})
        ASSERT_EQ(::mkfifo(QFile::encodeName(folder + QLatin1String(pipe)).constData(), 0600), 0);
    QFile::link(QStringLiteral("/dev/zero"), config + QStringLiteral("/Kavren.conf"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(config + QStringLiteral("/QtProject.conf")).constData(), 0600), 0);
    QFile plain(folder + QStringLiteral("/Kavren.conf"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("[General]\nkept=yes\n");
    plain.close();

    QStringList moved = setAsideQtSettingsThatAreNoFiles();
    moved.sort();
    EXPECT_EQ(moved, (QStringList{config + "/Kavren.conf", folder + "/app.conf", folder + "/app.ini", folder + "/layout.conf",
                                  folder + "/layout.ini", folder + "/layout.ini.lock", config + "/QtProject.conf"}));
    for (const QString& path : moved)
        EXPECT_TRUE(QFileInfo(path + ".bad").exists() || QFileInfo(path + ".bad").isSymLink()) << path.toStdString();
    // Qt reads what is left without waiting on anything.
    EXPECT_EQ(QSettings(folder + "/Kavren.conf", QSettings::IniFormat).value("kept").toString(), "yes");
    EXPECT_EQ(QSettings(folder + "/app.conf", QSettings::IniFormat).value("x").toString(), "");
    {
        // A save takes its lock file, which a pipe in its place would hold.
        QSettings layout(folder + "/layout.ini", QSettings::IniFormat);
        layout.setValue("saved", "yes");
        layout.sync();
        EXPECT_EQ(layout.status(), QSettings::NoError);
    }
    EXPECT_EQ(QSettings(folder + "/layout.ini", QSettings::IniFormat).value("saved").toString(), "yes");
    EXPECT_TRUE(setAsideQtSettingsThatAreNoFiles().isEmpty());

    QCoreApplication::setOrganizationName(savedOrganisation);
    qputenv("XDG_CONFIG_HOME", savedConfig);
}

}  // namespace kvn
