#include "sources/browser/page_host_launch.h"

#include "app/call_gate.h"
#include "app/log.h"
#include "model/folders.h"
#include "platform/runtime_folder.h"
#include "sources/browser/browser_proxy_dialog.h"
#include "sources/browser/page_budget.h"
#include "sources/browser/own_servers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvn {

namespace {

bool namespacesRefused = false;

const QString kHostProgram = QStringLiteral("kavren-page-host");
const QString kProcessProgram = QStringLiteral("kavren-page-process");
// Where a host in namespaces finds the engine's process program: bound
// read-only from beside kavren, wherever that lies (a home, /tmp), into
// its covered /run, so that neither the covering nor the program's folder
// changes what the host reaches.
const char* const kProcessInside = "/run/kavren-page-process";
// How far before the program the kernel's out-of-memory killer ends a
// host's processes (oom_score_adj's scale runs to 1000).
constexpr int kOutOfMemoryBefore = 500;

// A program of the host's: beside kavren, else (the tests' programs) where the build put it.
QString besideKavren(const QString& name, const QString& built)
{
    const QString beside = QCoreApplication::applicationDirPath() + u'/' + name;
    if (QFileInfo(beside).isExecutable())
        return beside;
    if (QFileInfo(built).isExecutable())
        return built;
    return {};
}

QString hostProgram()
{
    // The tests' stand-in for a host gone hostile, confined as a host is.
    if (harnessRunning() && qEnvironmentVariableIsSet("KVN_PAGE_HOST_PROGRAM"))
        return qEnvironmentVariable("KVN_PAGE_HOST_PROGRAM");
#ifdef KVN_PAGE_HOST_BUILT
    return besideKavren(kHostProgram, QStringLiteral(KVN_PAGE_HOST_BUILT));
#else
    return besideKavren(kHostProgram, {});
#endif
}

QString processProgram()
{
#ifdef KVN_PAGE_PROCESS_BUILT
    return besideKavren(kProcessProgram, QStringLiteral(KVN_PAGE_PROCESS_BUILT));
#else
    return besideKavren(kProcessProgram, {});
#endif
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

// What a page from the network needs beside: the name service's files and
// the certificates the engine trusts.
const char* const kNetworkFiles[] = {"/etc/resolv.conf", "/etc/hosts",    "/etc/host.conf", "/etc/gai.conf",
                                     "/etc/services",    "/etc/protocols", "/etc/ssl",       "/etc/ca-certificates",
                                     "/etc/pki"};

void addVariable(std::vector<std::string>& environment, const QString& name, const QString& value)
{
    environment.push_back((name + u'=' + value).toStdString());
}

// The host's environment: its own folders, the user's language and time
// zone, the engine drawing off screen on the processor.
std::vector<std::string> hostEnvironment(const QString& home, const QString& run, const QString& temp, bool ownShm,
                                         const QString& processes, const QString& moreFlags, bool engineSandbox)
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
    QString flags = ownShm ? QStringLiteral("--disable-gpu --log-level=3")
                           : QStringLiteral("--disable-gpu --log-level=3 --disable-dev-shm-usage");
    if (!moreFlags.isEmpty())
        flags += u' ' + moreFlags;
    addVariable(environment, QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), flags);
    addVariable(environment, QStringLiteral("QTWEBENGINEPROCESS_PATH"), processes);
    // The engine's own sandbox stays on where the kernel offers seccomp
    // filters: its filter for the page's processes stacks on the host's
    // (the host never runs as root, which the engine's sandbox refuses).
    // Its namespaces do not nest in the host's, whose stand in for them;
    // without seccomp filters the host's confinement alone holds.
    if (!engineSandbox)
        addVariable(environment, QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    return environment;
}

// Whether `folder` and a path the host is granted lie one within the other.
bool nearGrant(const QString& folder)
{
    QStringList granted = {QStringLiteral("/tmp"), QStringLiteral("/dev/shm"), QString::fromLatin1(kProcessInside)};
    for (const LandlockRule& rule : engineRules())
        granted << QString::fromStdString(rule.path);
    for (const char* path : kNetworkFiles)
        granted << QString::fromLatin1(path);
    for (const QString& path : granted)
        if (path == folder || path.startsWith(folder + u'/') || folder.startsWith(path + u'/'))
            return true;
    return false;
}

// Where sockets of this user's programs and the user's files live: covered
// by empty folders in the host's mount namespace. A folder of the
// program's below none of those (its data folder, the home, the run-time
// folder) is covered from its first folder that holds nothing the host is
// granted ("/opt" for /opt/shows/data), so that the mount's place, which
// the host reads in its /proc/self/mountinfo, names no more of it.
std::vector<std::string> coveredFolders()
{
    QStringList folders = {QStringLiteral("/tmp"), QStringLiteral("/var/tmp"), QStringLiteral("/run"),
                           QStringLiteral("/dev/shm"), QStringLiteral("/home"), QStringLiteral("/root"),
                           QStringLiteral("/mnt"), QStringLiteral("/media"), QStringLiteral("/srv")};
    const auto coveredAlready = [&folders](const QString& folder) {
        for (const QString& each : folders)
            if (folder == each || folder.startsWith(each + u'/'))
                return true;
        return false;
    };
    for (const QString& named : {QDir::homePath(), QDir::tempPath(), qEnvironmentVariable("XDG_RUNTIME_DIR"),
                                 privateRuntimeFolder(), dataFolder()}) {
        const QString folder = QDir::cleanPath(named);
        if (named.isEmpty() || !QDir::isAbsolutePath(folder) || folder == QLatin1String("/") || coveredAlready(folder))
            continue;
        QString cover = folder;
        for (qsizetype slash = folder.indexOf(u'/', 1);; slash = folder.indexOf(u'/', slash + 1)) {
            const QString above = slash < 0 ? folder : folder.left(slash);
            if (!nearGrant(above)) {
                cover = above;
                break;
            }
            if (slash < 0)
                break;
        }
        folders << cover;
    }
    std::vector<std::string> covered;
    for (const QString& folder : folders)
        covered.push_back(QFile::encodeName(folder).toStdString());
    return covered;
}

// The program's proxy switches, as they were set at its start
// (app/browser_proxy.h): the pages from the network go through it.
QString proxySwitches()
{
    QStringList switches;
    for (const QString& flag : qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").split(u' ', Qt::SkipEmptyParts))
        if (flag.startsWith(QLatin1String("--proxy-server=")) || flag.startsWith(QLatin1String("--proxy-bypass-list=")))
            switches << flag;
    return switches.join(u' ');
}

// The operator's profile folder, there and this host's alone: a child of
// root runs as an id of its own, which owns it; one another id owns is put
// aside (its pages' cookies stay in it) and a new one made.
bool prepareProfileFolder(const QString& folder, uid_t user, QString* why)
{
    const QByteArray path = QFile::encodeName(folder);
    const auto refused = [&](const char* what) {
        *why = QStringLiteral("Pages from the network need their profile folder %1, which %2").arg(folder, QLatin1String(what));
        return false;
    };
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return refused("could not be made");
    // The folder itself, never a link where it is named.
    int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0) {
        if (fd >= 0)
            ::close(fd);
        return refused("is no folder");
    }
    if (info.st_uid == user) {
        ::close(fd);
        return true;
    }
    if (::geteuid() != 0) {
        ::close(fd);
        return refused("is another user's");
    }
    if (!QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        ::close(fd);
        const QString aside = folder + QStringLiteral("-of-%1").arg(info.st_uid);
        if (::rename(path.constData(), QFile::encodeName(aside).constData()) != 0 ||
            ::mkdir(path.constData(), 0700) != 0 ||
            (fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)) < 0)
            return refused("could not be made theirs");
        logInfo(QStringLiteral("Web Browser: the profile of pages from the network was another id's: kept in %1, "
                               "and a new one made")
                    .arg(aside));
    }
    const bool given = ::fchown(fd, user, user) == 0 && ::fchmod(fd, 0700) == 0;
    ::close(fd);
    return given || refused("could not be made theirs");
}

// The name service's file where it lies under a covered folder (a link
// to the resolver's own, under /run): bound at the same place inside.
void bindNameService(ConfinedCommand& command)
{
    const QString real = QFileInfo(QStringLiteral("/etc/resolv.conf")).canonicalFilePath();
    if (real.isEmpty() || real == QLatin1String("/etc/resolv.conf"))
        return;
    for (const std::string& covered : command.covered) {
        const QString folder = QString::fromStdString(covered);
        if (!real.startsWith(folder + u'/'))
            continue;
        QStringList parts = real.mid(folder.size() + 1).split(u'/');
        parts.removeLast();
        QString made = folder;
        for (const QString& part : parts)
            command.made.push_back(QFile::encodeName(made += u'/' + part).toStdString());
        command.bound.push_back({QFile::encodeName(real).toStdString(), QFile::encodeName(real).toStdString(), true});
        command.rules.push_back({QFile::encodeName(real).toStdString(), LandlockGrant::Read});
        return;
    }
    command.rules.push_back({QFile::encodeName(real).toStdString(), LandlockGrant::Read});
}

KernelConfinement offered()
{
    KernelConfinement kernel = kernelConfinement();
    if (simulatedLack("landlock"))
        kernel.landlockAbi = 0;
    if (simulatedLack("namespaces") || namespacesRefused)
        kernel.namespaces = false;
    if (simulatedLack("seccomp"))
        kernel.seccomp = false;
    return kernel;
}

// The process program copied for a host of root's under the socket filter,
// into `folder`'s "program" (root's, 0755), itself root's and 0555: the
// host may run it and change neither (its rule holds for that file alone,
// and no file of its own may run). Empty when it could not be.
QString processProgramCopy(const QString& folder)
{
    const QString into = folder + QStringLiteral("/program");
    const QString copy = into + u'/' + kProcessProgram;
    if (!QDir().mkdir(into) || !QFile::setPermissions(into, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                                QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                                                QFile::ExeOther) ||
        !QFile::copy(processProgram(), copy) ||
        !QFile::setPermissions(copy, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                                         QFile::ReadOther | QFile::ExeOther))
        return {};
    return copy;
}

// The namespaces fence's folders, rules and environment.
void inNamespaces(ConfinedCommand& command, const QString& moreFlags)
{
    command.fence = NetworkFence::Namespaces;
    command.covered = coveredFolders();
    command.made = {"/tmp/home", "/tmp/run"};
    command.workingFolder = "/tmp/home";
    command.rules.push_back({"/tmp", LandlockGrant::ReadWrite});
    command.rules.push_back({"/dev/shm", LandlockGrant::ReadWrite});
    command.bound.push_back({QFile::encodeName(processProgram()).toStdString(), kProcessInside, true});
    command.rules.push_back({kProcessInside, LandlockGrant::ReadExecute});
    command.environment = hostEnvironment(QStringLiteral("/tmp/home"), QStringLiteral("/tmp/run"), QStringLiteral("/tmp"),
                                          true, QString::fromLatin1(kProcessInside), moreFlags, command.socketFilter);
}

// A host of pages from the network: the program's network, the operator's
// profile bound in (off the record, none), the name service's files.
std::optional<PageHostLaunch> networkLaunch(const PageSource& source, PageHostLaunch launch, QString* why)
{
    const KernelConfinement kernel = offered();
    if (kernel.landlockAbi < 6) {
        *why = QStringLiteral("Pages from the network need Landlock 6, which this kernel does not offer: the page is "
                              "not shown");
        return std::nullopt;
    }
    if (!kernel.namespaces || !kernel.seccomp) {
        *why = QStringLiteral("Pages from the network need user namespaces and seccomp filters, which this kernel does "
                              "not offer: the page is not shown");
        return std::nullopt;
    }
    ConfinedCommand& command = launch.command;
    command.landlockAbi = kernel.landlockAbi;
    command.socketFilter = true;
    command.reachesNetwork = true;
    inNamespaces(command, proxySwitches());
    for (const char* path : kNetworkFiles)
        command.rules.push_back({path, LandlockGrant::Read});
    bindNameService(command);
    QString inside = QStringLiteral("-");
    if (source.kind == PageSource::Kind::Network) {
        if (!prepareProfileFolder(operatorProfileFolder(), launch.user, why))
            return std::nullopt;
        // A copy of the profile bound in, never the profile: a bind's source
        // path shows inside (page_profile.h).
        launch.profile = profileCopyForHost(launch.user, why);
        if (!launch.profile)
            return std::nullopt;
        const std::string copy = QFile::encodeName(launch.profile->folder).toStdString();
        if (launch.profile->fresh)
            command.copied.push_back({QFile::encodeName(operatorProfileFolder()).toStdString(), copy, kMostProfileBytes});
        inside = QStringLiteral("/tmp/home/profile");
        command.bound.push_back({copy, inside.toStdString()});
    }
    command.arguments = {"network", inside.toStdString()};
    pagewire::Packet ports;
    ports.kind = pagewire::Kind::OwnPorts;
    QStringList numbers;
    for (const int port : currentOwnServerPorts())
        numbers << QString::number(port);
    ports.text = numbers.join(u',').toUtf8();
    launch.first.push_back(ports);
    const auto [user, password] = browserProxyLogin();
    if (!user.isEmpty() || !password.isEmpty()) {
        pagewire::Packet login;
        login.kind = pagewire::Kind::ProxyLogin;
        login.text = user.toUtf8() + '\n' + password.toUtf8();
        launch.first.push_back(login);
    }
    return launch;
}

}  // namespace

void noteNamespacesRefused() { namespacesRefused = true; }

QString fenceName(NetworkFence fence)
{
    return fence == NetworkFence::Namespaces ? QStringLiteral("namespaces") : QStringLiteral("socket filter");
}

QString operatorProfileFolder() { return dataFolder() + QStringLiteral("/browser"); }

std::optional<PageHostLaunch> pageHostLaunch(const PageSource& source, int channel, QString* why)
{
    PageHostLaunch launch;
    ConfinedCommand& command = launch.command;
    command.program = QFile::encodeName(hostProgram()).toStdString();
    const QString processes = processProgram();
    if (command.program.empty() || processes.isEmpty()) {
        *why = QStringLiteral("Browser pages need %1 and %2 beside kavren, which are missing")
                   .arg(kHostProgram, kProcessProgram);
        return std::nullopt;
    }
    command.descriptors = {channel};
    command.rules = engineRules();
    // Its pages' processes bounded, and ended before the program's when
    // memory runs out.
    command.mostData = std::uint64_t(kHostProcessMostBytes);
    command.outOfMemoryBefore = kOutOfMemoryBefore;
    launch.user = ::geteuid() == 0 ? childOfRootId() : ::geteuid();
    if (source.kind != PageSource::Kind::Files)
        return networkLaunch(source, std::move(launch), why);

    const KernelConfinement kernel = offered();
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
    command.arguments = {"files", source.folderHost.toStdString()};
    command.landlockAbi = kernel.landlockAbi;
    command.socketFilter = kernel.seccomp;
    if (kernel.namespaces) {
        inNamespaces(command, {});
        return launch;
    }
    command.fence = NetworkFence::SocketFilter;
    // Its own folder: in the run-time folder, which only this user reaches;
    // a child of root runs as an id of its own, who reaches none of root's,
    // so its folder is made in the temporary folder and given to it.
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
        if (leavesRoot && ::chown(path.constData(), launch.user, launch.user) != 0) {
            *why = QStringLiteral("Pages from files need a private folder for their host, which could not be made");
            QDir(launch.privateFolder).removeRecursively();
            return std::nullopt;
        }
    }
    // No mount namespace and so no covering: the process program where it
    // lies, which a child of root's id may not reach (root's home): then a
    // copy of it, root's and not to be written, in a folder of root's.
    const QString program = leavesRoot ? processProgramCopy(launch.privateFolder) : processes;
    if (program.isEmpty()) {
        *why = QStringLiteral("Pages from files need %1 in their host's folder, where it could not be copied")
                   .arg(kProcessProgram);
        QDir(launch.privateFolder).removeRecursively();
        return std::nullopt;
    }
    command.workingFolder = QFile::encodeName(launch.privateFolder + QStringLiteral("/home")).toStdString();
    command.rules.push_back({QFile::encodeName(launch.privateFolder).toStdString(), LandlockGrant::ReadWrite});
    command.rules.push_back({QFile::encodeName(program).toStdString(), LandlockGrant::ReadExecute});
    command.environment = hostEnvironment(launch.privateFolder + QStringLiteral("/home"),
                                          launch.privateFolder + QStringLiteral("/run"),
                                          launch.privateFolder + QStringLiteral("/tmp"), false, program, {},
                                          command.socketFilter);
    return launch;
}

}  // namespace kvn
