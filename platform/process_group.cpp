/*
 * Finds the processes below one from /proc and kills them by group and by mark. processesBelow has
 * to run while the tree still stands: once a parent dies, its children get another parent and are
 * no longer found from `pid`.
 */
#include "platform/process_group.h"

#include <QDir>
#include <QFile>
#include <csignal>
#include <map>
#include <sys/prctl.h>
#include <unistd.h>

namespace kvn {

namespace {

struct Stat {
    long long parent = 0;
    unsigned long long started = 0;
};

// Fields 4 (parent) and 22 (start time) of /proc/<pid>/stat; the name in
// field 2 may hold spaces and brackets, so the fields are read after its last ")".
bool readStat(long long pid, Stat& stat)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = file.read(4096);
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0)
        return false;
    // Skips the bracket and the space, so field n lands at index n - 3: the parent (4) at 1, the
    // start time (22) at 19.
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    // fields[0] is field 3 (state).
    if (fields.size() < 20)
        return false;
    stat.parent = fields[1].toLongLong();
    stat.started = fields[19].toULongLong();
    return true;
}

}  // namespace

// setsid makes the child's own id the group's id, which lets killGroup address the group by that
// pid.
void leadOwnGroup()
{
    ::setsid();
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
}

std::vector<ProcessMark> processesBelow(long long pid)
{
    std::map<long long, std::vector<ProcessMark>> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        const long long id = entry.toLongLong(&number);
        Stat stat;
        if (number && readStat(id, stat))
            children[stat.parent].push_back({id, stat.started});
    }
    std::vector<ProcessMark> below;
    // Ids whose children are still to be collected; `pid` itself does not enter the result.
    std::vector<long long> open{pid};
    while (!open.empty()) {
        const long long parent = open.back();
        open.pop_back();
        for (const ProcessMark& child : children[parent]) {
            below.push_back(child);
            open.push_back(child.pid);
        }
    }
    return below;
}

void killGroup(long long leader, const std::vector<ProcessMark>& below)
{
    // kill(-1) would signal every process we may reach, and kill(0) our own group.
    if (leader <= 1 || leader == ::getpid() || leader == ::getpgrp())
        return;
    ::kill(pid_t(-leader), SIGKILL);
    for (const ProcessMark& mark : below) {
        Stat stat;
        // A different start time means the id was taken again.
        if (mark.pid > 1 && mark.pid != ::getpid() && readStat(mark.pid, stat) && stat.started == mark.started)
            ::kill(pid_t(mark.pid), SIGKILL);
    }
}

}  // namespace kvn
