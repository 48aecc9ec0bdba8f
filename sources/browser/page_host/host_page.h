#pragma once
// One page a page host draws (host_pages.h): an off-screen view in the
// profile it is given, laid out at the page's size and grabbed into the
// picture block the program handed over each time the page has painted
// anew, as often as the host's pace lets it (HostPace; once the program's
// interval where the view tells no paints). It does what the program's packets for its
// number say (sources/browser/page_wire.h) and tells the program what the
// page did, under that number. GUI thread.
#include <QObject>
#include <QString>
#include <QElapsedTimer>
#include <QTimer>
#include <QUrl>
#include "sources/browser/page_host/drawn_picture.h"
#include <functional>
#include <memory>
#include <vector>

class QWebEngineProfile;
class QQuickWidget;
class QWebEngineView;

namespace kvn {

class HostWebPage;
struct HostPace;
class PageMemory;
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

    // `pace` is the host's: how far apart its pages' pictures are (host_pages.h).
    HostPage(PacketChannel& channel, std::uint32_t number, QWebEngineProfile* profile, MayLoad mayLoad,
             ProxyLogin proxyLogin, HostPace& pace);
    ~HostPage() override;

    void handle(const pagewire::Packet& packet, std::vector<int> descriptors);

protected:
    // The page's widget paints only into its pictures: a paint for the
    // host's own window, which nobody sees, is not made.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void tell(const pagewire::Packet& packet);
    void grab();
    void setStarting(bool starting);
    void firstPictureDrawn();
    bool due() const;
    bool drawWhenDue(QEvent* event);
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
    HostPace& pace_;
    QWebEngineView* view_ = nullptr;
    HostWebPage* page_ = nullptr;
    std::shared_ptr<SharedBlock> block_;
    SlotWriter writer_;
    int width_ = 0;
    int height_ = 0;
    std::uint64_t sequence_ = 0;
    int intervalMs_ = 40;
    QTimer grabTimer_;  // the pictures where the view tells no paints
    PageMemory* memory_ = nullptr;  // its render process's memory budget
    QElapsedTimer clock_;
    qint64 nextDueMs_ = 0;        // on clock_
    bool firstSinceLoad_ = false;  // a new page's first picture waits for no pace
    std::uint64_t waitingSince_ = 0;  // 1 + the host's pictures when its first asked to be drawn
    QElapsedTimer sinceLoad_;
    QTimer startingTimer_;
    bool grabbing_ = false;
    bool rendered_ = false;
    // From its render process's end to the next load's end: what the view
    // draws then is no picture of the page (its input keeps the last one).
    bool rendererGone_ = false;
    QQuickWidget* watched_ = nullptr;
};

}  // namespace kvn
