// The id a child of root runs as (confined_child.h): far above every
// account's and the usual ranges of containers' subordinate ids, named by
// no account, held by no process when it was chosen, and kept so that the
// folders given to such children stay theirs in the next run.
#include "platform/confined_child.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStringList>
#include <pwd.h>
#include <grp.h>

namespace kvn {

namespace {

constexpr unsigned kFirstId = 0x6B000000;  // 1795162112
constexpr unsigned kIdChoices = 0x100000;

std::string& idKeptIn()
{
    static std::string path;
    return path;
}

// Whether an account, a group or another process has `id`: the real,
// effective, saved and file-system ids of every process there is.
bool idTaken(unsigned id)
{
    passwd user{};
    passwd* found = nullptr;
    group grp{};
    group* groupFound = nullptr;
    char buffer[16384];
    if (getpwuid_r(id, &user, buffer, sizeof buffer, &found) == 0 && found)
        return true;
    if (getgrgid_r(id, &grp, buffer, sizeof buffer, &groupFound) == 0 && groupFound)
        return true;
    const QByteArray text = QByteArray::number(id);
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!entry.front().isDigit())
            continue;
        QFile status(QStringLiteral("/proc/") + entry + QStringLiteral("/status"));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : status.read(4096).split('\n'))
            if (line.startsWith("Uid:") || line.startsWith("Gid:"))
                for (const QByteArray& field : line.mid(4).simplified().split(' '))
                    if (field == text)
                        return true;
    }
    return false;
}

unsigned keptChildId()
{
    if (idKeptIn().empty())
        return 0;
    QFile file(QString::fromStdString(idKeptIn()));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    bool ok = false;
    const unsigned id = file.read(32).trimmed().toUInt(&ok);
    return ok && id >= kFirstId && id < kFirstId + kIdChoices ? id : 0;
}

void keepChildId(unsigned id)
{
    if (idKeptIn().empty())
        return;
    QFile file(QString::fromStdString(idKeptIn()));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QByteArray::number(id) + '\n');
}

}  // namespace

void keepChildOfRootIdIn(const std::string& path) { idKeptIn() = path; }

unsigned childOfRootId()
{
    static unsigned chosen = 0;
    if (chosen != 0)
        return chosen;
    unsigned id = keptChildId();
    if (id == 0 || idTaken(id)) {
        do
            id = kFirstId + QRandomGenerator::system()->bounded(kIdChoices);
        while (idTaken(id));
        keepChildId(id);
    }
    chosen = id;
    return chosen;
}

}  // namespace kvn
