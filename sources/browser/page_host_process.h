#pragma once
// A page host: the process that draws one Browser input's page from a
// file (page_host/main.cpp), started for it confined by the kernel
// (page_host_launch.h) with the page's folder held here: the host reaches
// no file of the user's and asks each of its folder of this object, which
// opens it from the held folder (local_folder.h) and hands the open file
// over. Pictures come back through a sealed shared block the size of the
// page, everything else as packets (page_wire.h), which are read as any
// outside bytes. Its end (the process, or only its page's render process)
// is told at once. GUI thread, but for the reading thread, which hands the
// file requests to a pool of its own.
#include <QImage>
#include <QObject>
#include <QString>
#include <QUrl>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <thread>

class QSocketNotifier;

namespace kvn {

class LocalFolder;
class PacketChannel;
class SharedBlock;

namespace pagewire {
struct Packet;
}

class PageHost final : public QObject {
public:
    enum class End : std::uint8_t {
        Renderer,     // the page's render process ended; the host is up
        Host,         // the host ended, or stopped reading
        Confinement,  // it could not be confined: its program never ran
    };
    struct Events {
        std::function<void(bool ok)> loaded;
        std::function<void()> moved;  // the address or the history changed
        std::function<void(QStringView message)> console;
        std::function<void()> answered;  // a ping came back
        std::function<void(End end, const QString& why)> ended;
    };

    // A host for `folder`; null with the reason (page_host_launch.h).
    static std::unique_ptr<PageHost> start(std::shared_ptr<const LocalFolder> folder, Events events, QString* why);
    ~PageHost() override;  // the host and everything it started end
    // Ends the host once the event loop comes back (it may be telling an
    // event now), telling nothing more meanwhile.
    static void retire(std::unique_ptr<PageHost> host);

    const std::shared_ptr<const LocalFolder>& folder() const { return folder_; }
    long long pid() const { return pid_; }
    long long rendererPid() const { return rendererPid_; }
    QString fence() const { return fence_; }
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
    // The newest picture since the last one taken, of the page's size.
    std::optional<QImage> newPicture();

private:
    PageHost(std::shared_ptr<const LocalFolder> folder, Events events);
    void send(const pagewire::Packet& packet, const std::vector<int>& descriptors = {});
    void readPackets();
    void answerOpen(const pagewire::Packet& packet);
    void received(const pagewire::Packet& packet);
    void readOutput();
    void processEnded();
    void failureReported();
    void tellEnd(End end, const QString& why);

    const std::shared_ptr<const LocalFolder> folder_;
    Events events_;
    std::shared_ptr<PacketChannel> channel_;  // the file pool's answers hold it too
    std::thread reader_;
    std::atomic<int> handed_{0};  // packets given to the GUI thread, not yet taken
    std::atomic<bool> ending_{false};
    long long pid_ = 0;
    int pidfd_ = -1;
    int output_ = -1;
    int failure_ = -1;
    QSocketNotifier* pidWatch_ = nullptr;
    QSocketNotifier* outputWatch_ = nullptr;
    QSocketNotifier* failureWatch_ = nullptr;
    QString privateFolder_;
    QString fence_;
    QByteArray outputLine_;
    std::unique_ptr<SharedBlock> block_;
    int width_ = 0;
    int height_ = 0;
    std::uint64_t shown_ = 0;
    std::uint32_t nextId_ = 0;
    std::map<std::uint32_t, std::function<void(const QString&)>> answers_;
    long long rendererPid_ = 0;
    QUrl url_;
    bool canGoBack_ = false;
    bool canGoForward_ = false;
    bool ended_ = false;
};

}  // namespace kvn
