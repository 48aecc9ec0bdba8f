#pragma once
// The pages a page host draws (host_page.h), by the numbers the program
// gives them, and the profiles they draw in. A host of pages from files
// draws one folder's pages in one profile off the record, each file asked
// of the program (host_files.h); a host of pages from the network draws
// them in the operator's profile, kept in the folder the program bound in
// (cookies, storage and logins survive), or each in a profile of its own
// off the record (pages a caller from elsewhere named). Packets of page 0
// are the host's own: its heartbeat, the program's ports, the proxy's
// login, the files the program hands over. Each page draws the engine's
// frames on its own schedule (host_page.h), spaced as the host's GUI thread
// has room for them (HostPace). GUI thread.
#include "sources/browser/page_host/pace_rule.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class QWebEngineProfile;

namespace kvn {

class HostFiles;
class HostPage;
class PacketChannel;

namespace pagewire {
struct Packet;
}

// How far apart the pages' pictures are, in halves of the program's
// interval: where the GUI thread has room (one half), a page draws each
// frame the engine makes as it comes, so that what it changes shows in the
// next picture the program takes (held to a grid, a frame waited up to a
// spacing and the frame after it as long again); busy, once an interval;
// busier still, up to once in eight of them. While a page waits for its
// first picture the others' are twice as far apart (with room, once an
// interval), leaving the GUI thread to the new page's load. Its moves:
// pace_rule.h.
struct HostPace {
    int halves = 1;
    int starting = 0;             // pages waiting for their first picture
    std::uint64_t pictures = 0;   // every page's, drawn since the host started
};

class HostPages final : public QObject {
public:
    // "files <host>" or "network <profile folder>" ("network -": off the
    // record only); null for anything else.
    static std::unique_ptr<HostPages> fromArguments(PacketChannel& channel, const QStringList& arguments);
    ~HostPages() override;

    void handle(const pagewire::Packet& packet, std::vector<int> descriptors);

private:
    enum class Kind : std::uint8_t { Files, Network };
    HostPages(PacketChannel& channel, Kind kind, const QString& argument);
    void handleOwn(const pagewire::Packet& packet, std::vector<int>& descriptors);
    void open(std::uint32_t number, bool offTheRecord);
    void close(std::uint32_t number);
    QWebEngineProfile* networkProfile(bool offTheRecord);
    void refused(const QString& line);
    void keepPace();

    struct Open {
        std::unique_ptr<HostPage> page;
        QWebEngineProfile* ownProfile = nullptr;  // a page off the record's, deleted after it
    };

    PacketChannel& channel_;
    const Kind kind_;
    const QString argument_;
    QWebEngineProfile* profile_ = nullptr;  // the folder's, or the operator's
    HostFiles* files_ = nullptr;
    std::map<std::uint32_t, Open> pages_;
    std::vector<int> ownPorts_;
    QString proxyUser_;
    QString proxyPassword_;
    qint64 refusalSecond_ = 0;
    int refusalsThisSecond_ = 0;
    HostPace pace_;
    QTimer paceTimer_;
    QElapsedTimer sincePace_;
    qint64 busySince_ = 0;  // the GUI thread's processor time at the last tick, in microseconds
    PaceTicks paceTicks_;
};

}  // namespace kvn
