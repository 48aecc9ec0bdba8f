// Shared main of every test program: one private home per process, so tests
// never see the user's files nor each other's, and a QCoreApplication so
// timers, queued calls and QSignalSpy work. Built a second time with
// KVN_TEST_GUI for programs that need a QGuiApplication (GL contexts,
// windows), with the OpenGL 3.3 core default surface the program uses, and
// a third time with KVN_TEST_WIDGETS for programs that need a QApplication.
#include "test_env.h"

#include <QCoreApplication>
#ifdef KVN_TEST_GUI
#include <QGuiApplication>
#include <QSurfaceFormat>
#endif
#ifdef KVN_TEST_WIDGETS
#include <QApplication>
#endif
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

namespace {
std::unique_ptr<QTemporaryDir> home;
}

namespace kvn::test {

QString homeFolder() { return home->path(); }

QString freshFolder(const QString& name)
{
    QDir dir(homeFolder() + "/" + name);
    dir.removeRecursively();
    QDir().mkpath(dir.path());
    return dir.path();
}

int fileMode(const QString& path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

}  // namespace kvn::test

int main(int argc, char** argv)
{
    const char* root = std::getenv("KVN_TEST_ROOT");
    const QString base = root ? QString::fromLocal8Bit(root) : QDir::tempPath();
    QDir().mkpath(base);
    home = std::make_unique<QTemporaryDir>(base + "/home-XXXXXX");
    const QByteArray h = home->path().toLocal8Bit();
    setenv("HOME", h.constData(), 1);
    setenv("XDG_DATA_HOME", (h + "/.local/share").constData(), 1);
    setenv("XDG_CONFIG_HOME", (h + "/.config").constData(), 1);
    setenv("XDG_CACHE_HOME", (h + "/.cache").constData(), 1);
    setenv("XDG_RUNTIME_DIR", (h + "/run").constData(), 1);
    setenv("APPDATA", (h + "/AppData/Roaming").constData(), 1);
    QDir().mkpath(home->path() + "/run");
    QFile::setPermissions(home->path() + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

#ifdef KVN_TEST_GUI
    // Monitor views sample the compositor's textures in their own contexts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    QSurfaceFormat::setDefaultFormat(format);
    // ctest pins the platform for every test, but listing the tests runs
    // without it; with no X display only the offscreen platform starts.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef KVN_TEST_WIDGETS
    QApplication app(argc, argv);
#else
    QGuiApplication app(argc, argv);
#endif
#else
    QCoreApplication app(argc, argv);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    home.reset();
    return rc;
}
