#include "sources/browser/page_host_launch.h"

#include "app/call_gate.h"
#include "model/folders.h"
#include "platform/runtime_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <unistd.h>

namespace kvn {

namespace {

bool namespacesRefused = false;

const QString kHostProgram = QStringLiteral("kavren-page-host");

// The host's program: beside kavren, else (the tests' programs) where the build put it.
QString hostProgram()
{
    const QString beside = QCoreApplication::applicationDirPath() + u'/' + kHostProgram;
    if (QFileInfo(beside).isExecutable())
        return beside;
#ifdef KVN_PAGE_HOST_BUILT
    if (QFileInfo(QStringLiteral(KVN_PAGE_HOST_BUILT)).isExecutable())
        return QStringLiteral(KVN_PAGE_HOST_BUILT);
#endif
    return {};
}

// What the tests say this kernel lacks.
bool simulatedLack(const char* what)
{
    if (!harnessRunning())
        return false;
    const QStringList lacks = qEnvironmentVariable("KVN_PAGE_HOST_KERNEL_LACKS").split(u',', Qt::SkipEmptyParts);
    return lacks.contains(QLatin1String(what));
}

// What the engine reads: its libraries and programs, resources, locales and
// fonts, and the system's few files it needs; nothing of any user's.
std::vector<LandlockRule> engineRules()
{
    std::vector<LandlockRule> rules;
    for (const char* path : {"/usr", "/lib", "/lib64", "/lib32", "/bin", "/sbin"})
        rules.push_back({path, LandlockGrant::ReadExecute});
    for (const char* path : {"/etc/fonts", "/etc/ld.so.cache", "/etc/localtime", "/etc/machine-id", "/etc/passwd",
                             "/etc/group", "/etc/nsswitch.conf", "/etc/xdg", "/etc/mime.types",
                             "/sys/devices/system/cpu", "/sys/fs/cgroup", "/var/cache/fontconfig"})
        rules.push_back({path, LandlockGrant::Read});
    rules.push_back({"/proc", LandlockGrant::Read});
    for (const char* path : {"/dev/null", "/dev/zero", "/dev/full", "/dev/random", "/dev/urandom"})
        rules.push_back({path, LandlockGrant::Device});
    return rules;
}

void addVariable(std::vector<std::string>& environment, const QString& name, const QString& value)
{
    environment.push_back((name + u'=' + value).toStdString());
}

// The host's environment: its own folders, the user's language and time
// zone, the engine drawing off screen on the processor.
std::vector<std::string> hostEnvironment(const QString& home, const QString& run, const QString& temp, bool ownShm)
{
    std::vector<std::string> environment;
    addVariable(environment, QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    addVariable(environment, QStringLiteral("HOME"), home);
    addVariable(environment, QStringLiteral("XDG_RUNTIME_DIR"), run);
    addVariable(environment, QStringLiteral("TMPDIR"), temp);
    addVariable(environment, QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    addVariable(environment, QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    addVariable(environment, QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    const QProcessEnvironment own = QProcessEnvironment::systemEnvironment();
    for (const QString& name : own.keys())
        if (name == QLatin1String("LANG") || name == QLatin1String("LANGUAGE") || name == QLatin1String("TZ") ||
            name.startsWith(QLatin1String("LC_")))
            addVariable(environment, name, own.value(name));
    addVariable(environment, QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    addVariable(environment, QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    // Its shared memory in its own folder where /dev/shm is everyone's.
    addVariable(environment, QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"),
                ownShm ? QStringLiteral("--disable-gpu --log-level=3")
                       : QStringLiteral("--disable-gpu --log-level=3 --disable-dev-shm-usage"));
    // The engine's own sandbox would map its processes' users in /proc,
    // which the host may not write: the kernel's confinement is the host's.
    addVariable(environment, QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    return environment;
}

// Where sockets of this user's programs and the user's files live: covered
// by empty folders in the host's mount namespace.
std::vector<std::string> coveredFolders()
{
    QStringList folders = {QStringLiteral("/tmp"), QStringLiteral("/var/tmp"), QStringLiteral("/run"),
                           QStringLiteral("/dev/shm"), QStringLiteral("/home"), QStringLiteral("/root"),
                           QStringLiteral("/mnt"), QStringLiteral("/media"), QStringLiteral("/srv")};
    for (const QString& folder : {QDir::homePath(), QDir::tempPath(), qEnvironmentVariable("XDG_RUNTIME_DIR"),
                                  privateRuntimeFolder(), dataFolder()})
        if (!folder.isEmpty() && QDir::isAbsolutePath(folder) && !folders.contains(folder))
            folders << folder;
    std::vector<std::string> covered;
    for (const QString& folder : folders)
        covered.push_back(QFile::encodeName(folder).toStdString());
    return covered;
}

}  // namespace

void noteNamespacesRefused() { namespacesRefused = true; }

QString fenceName(NetworkFence fence)
{
    return fence == NetworkFence::Namespaces ? QStringLiteral("namespaces") : QStringLiteral("socket filter");
}

std::optional<PageHostLaunch> pageHostLaunch(const QString& host, int channel, QString* why)
{
    KernelConfinement kernel = kernelConfinement();
    if (simulatedLack("landlock"))
        kernel.landlockAbi = 0;
    if (simulatedLack("namespaces") || namespacesRefused)
        kernel.namespaces = false;
    if (simulatedLack("seccomp"))
        kernel.seccomp = false;
    if (kernel.landlockAbi <= 0) {
        *why = QStringLiteral("Pages from files need Landlock, which this kernel does not offer: the page is not shown");
        return std::nullopt;
    }
    // Without namespaces the filter holds the network, and Landlock 9 the
    // user's pathname sockets, which only a mount namespace covers otherwise.
    if (!kernel.namespaces && (!kernel.seccomp || kernel.landlockAbi < 9)) {
        *why = QStringLiteral("Pages from files need user namespaces, or seccomp filters and Landlock 9, which this "
                              "kernel does not offer: the page is not shown");
        return std::nullopt;
    }
    PageHostLaunch launch;
    ConfinedCommand& command = launch.command;
    command.program = QFile::encodeName(hostProgram()).toStdString();
    if (command.program.empty()) {
        *why = QStringLiteral("Pages from files need %1 beside kavren, which is missing").arg(kHostProgram);
        return std::nullopt;
    }
    command.arguments = {host.toStdString()};
    command.descriptors = {channel};
    command.landlockAbi = kernel.landlockAbi;
    command.rules = engineRules();
    command.socketFilter = kernel.seccomp;
    if (kernel.namespaces) {
        command.fence = NetworkFence::Namespaces;
        command.covered = coveredFolders();
        command.made = {"/tmp/home", "/tmp/run"};
        command.workingFolder = "/tmp/home";
        command.rules.push_back({"/tmp", LandlockGrant::ReadWrite});
        command.rules.push_back({"/dev/shm", LandlockGrant::ReadWrite});
        command.environment = hostEnvironment(QStringLiteral("/tmp/home"), QStringLiteral("/tmp/run"),
                                           QStringLiteral("/tmp"), true);
        return launch;
    }
    command.fence = NetworkFence::SocketFilter;
    // Its own folder: in the run-time folder, which only this user reaches;
    // a child of root runs as nobody, who reaches none of root's, so its
    // folder is made in the temporary folder and given to it.
    const bool leavesRoot = ::geteuid() == 0;
    const QString base = leavesRoot ? QDir::tempPath() : privateRuntimeFolder();
    QTemporaryDir made(base + QStringLiteral("/kavren-page-host-XXXXXX"));
    if (base.isEmpty() || !made.isValid()) {
        *why = QStringLiteral("Pages from files need a private folder for their host, which could not be made");
        return std::nullopt;
    }
    made.setAutoRemove(false);
    launch.privateFolder = made.path();
    for (const QString& folder : {QString(), QStringLiteral("/home"), QStringLiteral("/run"), QStringLiteral("/tmp")}) {
        const QByteArray path = QFile::encodeName(launch.privateFolder + folder);
        if (!folder.isEmpty())
            ::mkdir(path.constData(), 0700);
        if (leavesRoot && ::chown(path.constData(), kChildOfRoot, kChildOfRoot) != 0) {
            *why = QStringLiteral("Pages from files need a private folder for their host, which could not be made");
            QDir(launch.privateFolder).removeRecursively();
            return std::nullopt;
        }
    }
    command.workingFolder = QFile::encodeName(launch.privateFolder + QStringLiteral("/home")).toStdString();
    command.rules.push_back({QFile::encodeName(launch.privateFolder).toStdString(), LandlockGrant::ReadWrite});
    command.environment = hostEnvironment(launch.privateFolder + QStringLiteral("/home"),
                                       launch.privateFolder + QStringLiteral("/run"),
                                       launch.privateFolder + QStringLiteral("/tmp"), false);
    return launch;
}

}  // namespace kvn
