#pragma once
// One page host process (page_host/main.cpp) and its channel, drawing the
// pages (page_host.h) that joined it: a folder's pages from files, which
// share one host for that folder, or pages from the network, which share
// one host for the operator's profile and one for pages off the record. A
// host draws only pages of what it was confined to. It is started
// confined by the kernel (page_host_launch.h); a host of pages from files
// asks each file of this object, which opens it from the held folder
// (local_folder.h) and hands the open file over. Its packets are read as
// any outside bytes, and held to its share: what waits for the GUI thread
// is bounded in bytes and file requests are bounded in number, and a host
// past either, or that sends what is no packet, is ended and held, its
// pages told why, never started again by itself. Its own heartbeat finds a
// host that stopped answering. It ends with its last page. GUI thread, but
// for the reading thread, which hands the file requests to a pool.
#include "platform/helper_cgroup.h"
#include "sources/browser/page_profile.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <sys/types.h>
#include <thread>

class QSocketNotifier;
class QTimer;

namespace kvn {

class LocalFolder;
class PacketChannel;
class PageHost;

namespace pagewire {
struct Packet;
}

class HostProcess final : public QObject {
public:
    enum class Kind : std::uint8_t { Files, Network, OffTheRecord };
    // How a host ended, as its pages are told.
    enum class End : std::uint8_t {
        Host,         // it ended, or stopped answering
        Confinement,  // it could not be confined: its program never ran
        Held,         // it broke the wire or went past its share: ended, and not started again
    };

    // The running host of `kind` (for pages from files, of `folder`'s
    // pages), or a new one. Null with the reason.
    static std::shared_ptr<HostProcess> forPages(Kind kind, std::shared_ptr<const LocalFolder> folder, QString* why);
    // A new host of `folder`'s pages that no other page joins: for a page
    // a caller from elsewhere named, apart from the operator's pages of
    // the folder and what they keep. Null with the reason.
    static std::shared_ptr<HostProcess> ofItsOwn(std::shared_ptr<const LocalFolder> folder, QString* why);
    ~HostProcess() override;  // the host and everything it started end

    // `page` joins under a number of its own; its packets go to it until it leaves.
    std::uint32_t join(PageHost* page);
    void leave(std::uint32_t number);
    // False when the channel did not take it (the host stopped reading).
    bool send(const pagewire::Packet& packet, const std::vector<int>& descriptors = {});

    Kind kind() const { return kind_; }
    const std::shared_ptr<const LocalFolder>& folder() const { return folder_; }
    long long pid() const { return pid_; }
    QString fence() const { return fence_; }
    bool ended() const { return ended_; }
    // The id outside the host's PID namespace of its process `inside`, or 0.
    long long outsidePid(long long inside) const;

    // What a host may have waiting for the GUI thread, and file requests it may have open.
    static constexpr std::size_t kMostWaitingBytes = 8 * 1024 * 1024;
    static constexpr int kMostOpenFiles = 4096;

private:
    HostProcess(Kind kind, std::shared_ptr<const LocalFolder> folder);
    static std::shared_ptr<HostProcess> started(Kind kind, std::shared_ptr<const LocalFolder> folder, QString* why);
    void readPackets();
    void answerOpen(const pagewire::Packet& packet);
    void received(const pagewire::Packet& packet);
    void readOutput();
    void processEnded();
    void failureReported();
    void heartbeat();
    void tellEnd(End end, const QString& why);
    void boundMemory();  // its cgroup's bound for the pages it draws

    const Kind kind_;
    const std::shared_ptr<const LocalFolder> folder_;
    std::shared_ptr<PacketChannel> channel_;  // the file pool's answers hold it too
    std::thread reader_;
    std::atomic<std::size_t> waitingBytes_{0};  // handed to the GUI thread, not yet taken
    std::shared_ptr<std::atomic<int>> openFiles_;
    std::atomic<bool> ending_{false};
    long long pid_ = 0;
    int pidfd_ = -1;
    int output_ = -1;
    int failure_ = -1;
    QSocketNotifier* pidWatch_ = nullptr;
    QSocketNotifier* outputWatch_ = nullptr;
    QSocketNotifier* failureWatch_ = nullptr;
    QTimer* heartbeat_ = nullptr;
    qint64 sinceAnswer_ = 0;  // heartbeats since the host last answered
    bool answeredOnce_ = false;
    QString privateFolder_;
    HelperCgroup cgroup_;  // its own, where one could be made (path empty: none)
    std::optional<ProfileCopy> profile_;  // the operator's profile's copy it uses
    uid_t user_ = 0;                      // the id it runs as
    bool ran_ = false;                    // its program ran (it was confined)
    QString fence_;
    QByteArray outputLine_;
    std::map<std::uint32_t, PageHost*> pages_;
    std::uint32_t nextPage_ = 0;
    bool ended_ = false;
};

}  // namespace kvn
