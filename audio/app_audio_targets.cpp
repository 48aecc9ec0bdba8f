// Which processes App Audio captures: names, the process tree and the search
// for a program by name.
#include "audio/app_audio_pulse.h"

#include "model/text.h"
#include "platform/process_files.h"
#include "platform/pulse_monitor.h"

#include <QDir>
#include <QFile>
#include <unistd.h>

namespace kvn::appaudio {

namespace {

// Bounds the walks up the tree. The parents are read one process after another, not as one
// snapshot, so the map is not certain to be free of loops.
constexpr int kMaxSteps = 64;

// The file name without a final ".exe" in any letter case (only when longer than four characters).
std::string nameFromPath(const std::string& path)
{
    // Without a separator find_last_of gives npos, and npos + 1 is 0, so the whole text is kept.
    // "C:\Games\play.EXE" becomes "play", while a bare ".exe" stays as it is.
    std::string name = path.substr(path.find_last_of("/\\") + 1);
    if (name.size() > 4 && endsWithIgnoreCase(name, ".exe"))
        name.resize(name.size() - 4);
    return name;
}

// The name the process was started under (the first word of its command
// line): a tool reached through a link keeps its own name (paplay is pacat).
std::string startName(std::uint32_t pid)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    std::string first = file.read(4096).toStdString();
    // The kernel separates the arguments with NUL bytes; when none is found, find gives npos and
    // the whole text stays.
    first = first.substr(0, first.find('\0'));
    return first.substr(0, first.find(' '));
}

}  // namespace

std::string processName(std::uint32_t pid)
{
    static std::mutex mutex;
    // The start name is part of the key because one executable can run under several names. The
    // pid is not, so a reused pid cannot bring back the name of an earlier process.
    static std::map<std::string, std::string> cache;  // executable path and start name → name, never emptied
    const std::string path = processExePath(pid);
    if (path.empty())
        return {};
    // Read before the lock is taken, so other threads do not wait on the file.
    const std::string started = startName(pid);
    std::lock_guard lock(mutex);
    auto [it, added] = cache.try_emplace(path + '\n' + started);
    // An empty start name, from a command line that is empty or cannot be read, falls back to the
    // executable's path.
    if (added)
        it->second = nameFromPath(started.empty() ? path : started);
    return it->second;
}

ProcessTree processTree()
{
    ProcessTree tree;
    const QStringList entries = QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        const std::uint32_t pid = entry.toUInt(&number);
        // Entries such as "self" are not processes; one that exits before its stat file is opened
        // is skipped as well.
        if (!number)
            continue;
        QFile stat("/proc/" + entry + "/stat");
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (comm) state ppid ...": the name may hold blanks and parentheses.
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        if (close < 0)
            continue;
        // Skipping ") " puts the state at index 0 and the parent at index 1: "812 (a) b) S 1 812"
        // is cut to "S 1 812", which gives parent 1.
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (fields.size() > 1)
            tree[pid] = fields[1].toUInt();
    }
    return tree;
}

// Empty both when nothing plays and when the server cannot be reached; findTarget then goes on to
// search all processes.
std::set<std::uint32_t> audioProcessIds()
{
    std::set<std::uint32_t> ids;
    auto client = pulse::MonitorClient::connect("Kavren", nullptr);
    if (!client)
        return ids;
    if (const auto inputs = client->sinkInputs())
        for (const pulse::SinkInput& input : *inputs)
            if (input.pid != 0)
                ids.insert(input.pid);
    return ids;
}

// Compares before it looks up, so `root` itself need not be in the tree. With 30→20→1, pid 30 is
// in the tree of 20 at the second step. A pid missing from the tree ends the walk with false.
bool inTreeOf(std::uint32_t pid, std::uint32_t root, const ProcessTree& tree)
{
    for (int step = 0; step <= kMaxSteps && pid != 0; ++step) {
        if (pid == root)
            return true;
        const auto it = tree.find(pid);
        if (it == tree.end() || it->second == pid)
            return false;
        pid = it->second;
    }
    return false;
}

// Stops at the first parent with another name. With 42→41→40, where 42 and 41 are "player" and 40
// is "bash", the result is 41, so the capture run also covers the other children of 41. A pid that
// is not in the tree is returned unchanged.
std::uint32_t sameNameRoot(std::uint32_t pid, const std::string& name, const ProcessTree& tree, const NameOf& nameOf)
{
    for (int step = 0; step < kMaxSteps; ++step) {
        const auto it = tree.find(pid);
        if (it == tree.end() || it->second == 0 || it->second == pid || nameOf(it->second) != name)
            break;
        pid = it->second;
    }
    return pid;
}

std::uint32_t findTarget(const CaptureState& state, const ProcessTree& tree, const std::set<std::uint32_t>& playing,
                         std::uint32_t ownPid, const NameOf& nameOf)
{
    const auto matches = [&](std::uint32_t pid) {
        // The name comes last because by default it is read from /proc, while the other two tests
        // need only memory.
        return pid != 0 && !inTreeOf(pid, ownPid, tree) && nameOf(pid) == state.targetName;
    };
    for (std::uint32_t pid : playing)
        if (matches(pid))
            return sameNameRoot(pid, state.targetName, tree, nameOf);
    // Finds a program that runs but plays nothing yet, so that captureProcess is already watching
    // when its first stream appears.
    for (const auto& [pid, parent] : tree)
        if (matches(pid))
            return sameNameRoot(pid, state.targetName, tree, nameOf);
    return 0;
}

bool supported(std::string* error)
{
    if (pulse::serverAnswers())
        return true;
    if (error)
        *error = std::string(kNeedsServer);
    return false;
}

std::vector<std::string> listPulseLabels()
{
    auto client = pulse::MonitorClient::connect("Kavren", nullptr);
    if (!client)
        return {};
    std::vector<std::string> labels{std::string(kAllSoundLabel)};
    const ProcessTree tree = processTree();
    const auto ownPid = std::uint32_t(getpid());
    std::set<std::uint32_t> playing;
    if (const auto inputs = client->sinkInputs())
        for (const pulse::SinkInput& input : *inputs)
            if (input.pid != 0)
                playing.insert(input.pid);
    // A set, so that several processes of one name give one label, and the labels come out sorted.
    std::set<std::string> names;
    for (std::uint32_t pid : playing) {
        if (inTreeOf(pid, ownPid, tree))
            continue;
        std::string name = processName(pid);
        if (!name.empty())
            names.insert(std::move(name));
    }
    for (const std::string& name : names)
        labels.push_back(std::string(kLabelPrefix) + name);
    return labels;
}

}  // namespace kvn::appaudio
