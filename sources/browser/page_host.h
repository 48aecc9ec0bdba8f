#pragma once
// One Browser input's page in a page host (page_host_process.h): a page
// from a file in its folder's host, a page from the network in the host of
// the operator's profile or, off the record, in a profile of its own in
// the host of such pages. Pictures come back through a sealed shared block
// the size of the page, copied off the GUI thread once the page drew a new
// one; everything else as packets (page_wire.h). Its end (its host's, or
// only its page's render process) is told at once. GUI thread.
#include "sources/browser/refusal_log.h"

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QString>
#include <QUrl>
#include <atomic>
#include <functional>
#include <map>
#include <memory>

namespace kvn {

class HostProcess;
class LocalFolder;
class SharedBlock;
struct VideoFrame;

namespace pagewire {
struct Packet;
}

class PageHost final : public QObject {
public:
    enum class End : std::uint8_t {
        Renderer,     // the page's render process ended; the host is up
        Budget,       // its render process passed its memory budget and was ended; the host is up
        Host,         // the host ended, or stopped answering
        Confinement,  // it could not be confined: its program never ran
        Held,         // the host broke the wire or went past its share: ended and held
    };
    struct Events {
        std::function<void(bool ok)> loaded;
        std::function<void()> moved;  // the address or the history changed
        std::function<void(QStringView message)> console;
        std::function<void()> answered;  // a ping came back
        std::function<void(End end, const QString& why)> ended;
    };
    // What a page shows: a folder's page (in the folder's host, or off the
    // record in a host of its own), or a page from the network, in the
    // operator's profile or off the record.
    struct Source {
        std::shared_ptr<const LocalFolder> folder;
        bool offTheRecord = false;
    };

    // The page in its host (a running one where pages share it); null with
    // the reason (page_host_launch.h).
    static std::unique_ptr<PageHost> start(Source source, Events events, QString* why);
    ~PageHost() override;  // the page goes; its host with its last page
    // Ends the page once the event loop comes back (it may be telling an
    // event now), telling nothing more meanwhile.
    static void retire(std::unique_ptr<PageHost> page);

    const std::shared_ptr<const LocalFolder>& folder() const;
    bool offTheRecord() const { return offTheRecord_; }
    long long pid() const;
    // The page's render process, by its id outside the host (0: not known).
    long long rendererPid() const;
    QString fence() const;
    // Its latest load's first picture, as the host told it: the other
    // pages' pictures drawn while it waited to be drawn, and the ms from the
    // load (-1 both: not drawn yet).
    int firstPictureBehind() const { return firstPictureBehind_; }
    int firstPictureMs() const { return firstPictureMs_; }
    // As the host last told.
    const QUrl& url() const { return url_; }
    bool canGoBack() const { return canGoBack_; }
    bool canGoForward() const { return canGoForward_; }

    void load(const QUrl& address);
    void back();
    void forward();
    void reload();
    // Runs `script` in the page's world or the program's; `answer` gets its result as text.
    void runScript(const QString& script, bool programWorld, std::function<void(const QString&)> answer = {});
    // A script for every document from now on, in place of one of that name.
    void addScript(const QString& name, const QString& source, int injectionPoint, bool programWorld, bool subFrames);
    void removeScript(const QString& name);
    void setCapturePrefix(const QString& prefix);
    // The page's size in pixels (a new picture block) and the time between pictures.
    bool resize(int width, int height);
    void setInterval(int milliseconds);
    void mouse(int type, int button, int buttons, int modifiers, double x, double y);
    void wheel(QPoint pixels, QPoint angle, int buttons, int modifiers, int phase, bool inverted, double x, double y);
    void key(int type, int key, int modifiers, const QString& text, bool autoRepeat, int count);
    void ping();
    void killRenderer();
    // The page's "audible 0|1 muted 0|1".
    void audible(std::function<void(const QString&)> answer);
    // When the page drew a picture since the last one taken, it is copied
    // off the GUI thread, of the page's size, and `deliver` gets it on the
    // GUI thread (unless this page has gone). One copy at a time.
    void pickUpPicture(std::function<void(std::shared_ptr<VideoFrame>)> deliver);
    // No picture is taken until the next load asked of the page has
    // finished and it drew one since with anything in it (at most
    // kMostHeldMs): while a page comes back from its crash, or its host's,
    // its input keeps the picture it showed, not the empty ones of the
    // page's start (a new render process may draw some after the load).
    void holdPicturesUntilLoaded();
    static constexpr int kMostHeldMs = 10000;

    // From the host (page_host_process.cpp).
    void received(const pagewire::Packet& packet);
    void hostEnded(End end, const QString& why);

private:
    PageHost(std::shared_ptr<HostProcess> host, Events events, bool offTheRecord);
    void send(pagewire::Packet& packet, const std::vector<int>& descriptors = {});
    // A page's collections of what it asked are bounded: past this the oldest goes.
    static constexpr std::size_t kMostAnswers = 256;

    std::shared_ptr<HostProcess> host_;
    std::uint32_t number_ = 0;
    Events events_;
    const bool offTheRecord_;
    std::shared_ptr<SharedBlock> block_;
    int width_ = 0;
    int height_ = 0;
    std::uint64_t taken_ = 0;
    bool holding_ = false;
    std::uint32_t holds_ = 0;  // one more at each hold: a picture judged for an earlier one ends no later one
    bool loadAskedSinceHold_ = false;
    bool loadedSinceHold_ = false;
    std::uint64_t drawnBeforeLoaded_ = 0;  // as the host told with the load's end
    QElapsedTimer heldFor_;
    std::shared_ptr<std::atomic<bool>> copying_;
    std::uint32_t nextId_ = 0;
    std::map<std::uint32_t, std::function<void(const QString&)>> answers_;
    long long rendererPid_ = 0;  // inside the host
    int firstPictureBehind_ = -1;
    int firstPictureMs_ = -1;
    QUrl url_;
    bool canGoBack_ = false;
    bool canGoForward_ = false;
    PageLines lines_;
    bool ended_ = false;
};

}  // namespace kvn
