#pragma once
// How a page host is started (page_host_process.h): the fence the kernel
// offers (platform/confined_child.h), the host's program beside kavren,
// its environment (nothing of the program's: no display, no session bus,
// no settings), the little it may read (the engine's libraries,
// resources, fonts and locales, and for pages from the network the
// system's name service and certificates), its private folder, and the
// user's folders covered.
//
// A host of pages from files takes namespaces first (its own network with
// no interface up), else the socket filter where Landlock also holds the
// user's sockets. A host of pages from the network keeps the program's
// network, so it needs its own mount, IPC and PID namespaces, the socket
// filter (the Internet's sockets, the routing tables' netlink and pairs of
// Unix sockets only) and Landlock 6, which
// keeps it from the abstract Unix sockets (the display's, the session
// bus's) its network namespace would reach; the operator's profile folder
// is bound into its namespace, read and written by it alone. Where the
// kernel lacks what a page needs, no host is started and the reason says
// so. The tests simulate a kernel without Landlock, namespaces or seccomp
// filters by the variable KVN_PAGE_HOST_KERNEL_LACKS ("landlock",
// "namespaces", "seccomp", joined by ","), and a host gone hostile by
// KVN_PAGE_HOST_PROGRAM (a program started in the host's place), each
// honoured only while the harness runs. GUI thread.
#include "platform/confined_child.h"
#include "sources/browser/page_profile.h"
#include "sources/browser/page_wire.h"

#include <QString>
#include <optional>
#include <sys/types.h>
#include <vector>

namespace kvn {

// What a host draws: one folder's pages (by its host name), or pages from
// the network in the operator's profile or off the record.
struct PageSource {
    enum class Kind : std::uint8_t { Files, Network, OffTheRecord };
    Kind kind = Kind::Files;
    QString folderHost;
};

struct PageHostLaunch {
    ConfinedCommand command;
    QString privateFolder;  // made for the host; removed once it has ended (empty: inside its namespace)
    uid_t user = 0;         // the id it runs as
    std::vector<pagewire::Packet> first;  // what the host is told before anything
    std::optional<ProfileCopy> profile;   // the operator's profile's copy it uses (profileHostEnded once it ended)
};

// The launch of a host for `source` with its channel's end `channel`;
// nullopt with the reason ("Pages from files need …").
std::optional<PageHostLaunch> pageHostLaunch(const PageSource& source, int channel, QString* why);

// A host found the kernel refusing this user its namespaces: later hosts
// of pages from files take the socket filter where the kernel offers it.
void noteNamespacesRefused();

QString fenceName(NetworkFence fence);

// The operator's profile of pages from the network: cookies, storage and
// logins, kept across runs in the data folder's "browser".
QString operatorProfileFolder();

}  // namespace kvn
