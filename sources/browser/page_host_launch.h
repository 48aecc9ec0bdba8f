#pragma once
// How a page host is started (page_host_process.h): the fence the kernel
// offers (platform/confined_child.h: namespaces first, else the socket
// filter where Landlock also holds the user's sockets), the host's program
// beside kavren, its environment (nothing of the program's: no display, no
// session bus, no settings), the little it may read (the engine's
// libraries, resources, fonts and locales), its private folder, and the
// user's folders covered. Where the kernel lacks what a page from a file
// needs, no host is started and the reason says so. The tests simulate a
// kernel without Landlock, namespaces or seccomp filters by the variable
// KVN_PAGE_HOST_KERNEL_LACKS ("landlock", "namespaces", "seccomp", joined
// by ","), honoured only while the harness runs. GUI thread.
#include "platform/confined_child.h"

#include <QString>
#include <optional>

namespace kvn {

struct PageHostLaunch {
    ConfinedCommand command;
    QString privateFolder;  // made for the host; removed once it has ended (empty: inside its namespace)
};

// The launch of a host for the folder of `host` with its channel's end
// `channel`; nullopt with the reason ("Pages from files need …").
std::optional<PageHostLaunch> pageHostLaunch(const QString& host, int channel, QString* why);

// A host found the kernel refusing this user its namespaces: later hosts
// take the socket filter where the kernel offers it.
void noteNamespacesRefused();

QString fenceName(NetworkFence fence);

}  // namespace kvn
