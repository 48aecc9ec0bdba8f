#pragma once
// One page a page host draws (host_pages.h): an off-screen view in the
// profile it is given, laid out at the page's size and grabbed into the
// picture block the program handed over each time the page has painted
// anew, at most once the program's interval (and once that interval where
// the view tells no paints). It does what the program's packets for its
// number say (sources/browser/page_wire.h) and tells the program what the
// page did, under that number. GUI thread.
#include <QObject>
#include <QString>
#include <QElapsedTimer>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>
#include <vector>

class QWebEngineProfile;
class QWebEngineView;

namespace kvn {

class HostWebPage;
class PacketChannel;
class SharedBlock;

namespace pagewire {
struct Packet;
}

class HostPage final : public QObject {
public:
    // Whether the program may have the page load an address.
    using MayLoad = std::function<bool(const QUrl& address)>;
    // A proxy's user and password, as the program last told them.
    using ProxyLogin = std::function<std::pair<QString, QString>()>;

    // `pace` is the host's: how many of the program's intervals lie between
    // two pictures while the host is behind (host_pages.h).
    HostPage(PacketChannel& channel, std::uint32_t number, QWebEngineProfile* profile, MayLoad mayLoad,
             ProxyLogin proxyLogin, const int& pace);
    ~HostPage() override;

    void handle(const pagewire::Packet& packet, std::vector<int> descriptors);

protected:
    // The page's widget paints only into its pictures: a paint for the
    // host's own window, which nobody sees, is not made.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void tell(const pagewire::Packet& packet);
    void grab();
    // The view drew a new frame: a picture at once, or once the interval is up.
    void painted();
    void watchPaints();
    void resize(int width, int height, int block);
    void addScript(const pagewire::Packet& packet);
    void runScript(const pagewire::Packet& packet);
    void mouse(const pagewire::Packet& packet);
    void wheel(const pagewire::Packet& packet);
    void key(const pagewire::Packet& packet);
    void sendUrl();

    PacketChannel& channel_;
    const std::uint32_t number_;
    const MayLoad mayLoad_;
    const int& pace_;
    QWebEngineView* view_ = nullptr;
    HostWebPage* page_ = nullptr;
    std::unique_ptr<SharedBlock> block_;
    int width_ = 0;
    int height_ = 0;
    std::uint64_t sequence_ = 0;
    int intervalMs_ = 40;
    QTimer grabTimer_;  // the pictures where the view tells no paints
    QTimer nextGrab_;   // a paint within the interval: its picture when it is up
    QElapsedTimer sinceGrab_;
    bool firstSinceLoad_ = true;  // a new page's first picture waits for no pace
    bool grabbing_ = false;
    QObject* watched_ = nullptr;
};

}  // namespace kvn
