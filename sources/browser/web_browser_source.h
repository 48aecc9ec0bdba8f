#pragma once
// The source of a "Browser" input. Every page is drawn by a page host
// (page_host.h), a process the kernel confines, whose pictures come back
// through shared memory and are copied off the GUI thread whenever the page
// drew a new one: a page from a file in a host of its folder's that has no
// network and reaches no file of the user's, a page from the network in
// the host of the operator's profile, or off the record (named by a caller
// from elsewhere) in a profile of its own. The program's own engine draws
// none. Its sound comes from a capture script in the page
// (browser_audio.cpp), its health from a watchdog (browser_supervision.cpp),
// and operators and functions drive it through browser_interaction.cpp.
// GUI thread.
#include "app/call_gate.h"
#include "sources/browser/browser_audio_mixer.h"
#include "sources/browser/refusal_log.h"
#include "sources/source.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QDialog;
class QEvent;
class QTimer;
class QWidget;

namespace kvn {

class LocalFolder;
class PageHost;
class Store;
class EngineHost;

class WebBrowserSource : public QObject, public Source {
public:
    WebBrowserSource(const InputState& input, EngineHost& host);
    ~WebBrowserSource() override;

    void start() override;
    void apply(const InputState& input) override;
    bool isLive() override { return true; }
    // Each frame of the engine's clock: the page's newest picture, once it
    // drew one since the last (one taken a frame, none passed over), and
    // the production's interval to its host when it changed.
    void tick(double, const InputState&) override;

    void fitView();
    // The page host's newest picture, once it drew one since the last.
    void grabFrame();

    // Sound (browser_audio.cpp): one message of the page's capture script.
    void onAudioMessage(QStringView message);

    // Supervision (browser_supervision.cpp).
    void onLoadFinished(bool ok);
    void checkAlive();
    void recoverPage(const QByteArray& cause);

    // Interaction (browser_interaction.cpp).
    bool forwardEvent(QEvent* event, std::pair<double, double> position);
    void openInteract();
    // Ends the page's render process.
    void killRenderProcess();
    // Ends the page's host.
    void killPageHost();
    // Runs `script` in the page and prints its result as "[browser] <text>".
    void evalPrint(const QString& script);
    // Prints "[browser] audible <0|1> muted <0|1>" of the page.
    void printAudible();
    // Runs `script` in the page's own world.
    void runScript(const QString& script);
    void reload();

    bool started() const { return started_; }
    // The page host of the input's page, or null.
    PageHost* pageHost() const { return pageHost_.get(); }
    QDialog* interactWindow() const { return interact_; }
    const QString& url() const { return url_; }
    void setUrl(const QString& url) { url_ = url; }
    // Loads `address` as named by `caller`: a page from the network (off
    // the record, in a profile of its own, when a caller from elsewhere
    // named it for the input: model/page_caller.h), a page from a file, its
    // folder opened as that caller may (local_page_scheme.h), in its
    // folder's host or, named from elsewhere, in a host of its own. Every
    // load of an address goes through here.
    void load(const QUrl& address, const Caller& caller);
    // The page's history, and past its ends the pages the program loaded
    // in another host (of another folder, of the network's, off the record).
    void goBack();
    void goForward();
    int pageWidth() const { return width_; }
    int pageHeight() const { return height_; }
    // The last picture of the page, for the Interact window.
    const std::shared_ptr<VideoFrame>& lastPicture() const { return lastPicture_; }

    bool mouseEnabled = true;
    bool keyboardEnabled = false;
    // Greys out an open Interact window unless mouse or keyboard is enabled.
    void updateInteractEnabled();

private:
    // A page the program loaded: to go back and forward to across hosts.
    // A page from a file keeps its folder held, so that going back to it
    // opens nothing again; who named it is kept for when it must.
    struct Visit {
        QUrl address;                               // as given
        std::shared_ptr<const LocalFolder> folder;  // a page from a file's, while held
        QUrl hosted;                                // its page host's address of it
        Caller caller;
        bool offTheRecord = false;                  // a page named from elsewhere
    };

    void sendLoadReport(bool ok);
    void addCssScript();
    void applyCss();
    void show(Visit visit);
    // Whether the host drawing now draws `visit` too, as the same page.
    bool drawnHere(const Visit& visit) const;
    bool startHost(QString* why);
    void restartHost();
    void stopHost();
    void hostEnded(int end, const QString& why);
    // A page that is not shown: nothing of it on the input, and why.
    void refuse(const QUrl& address, const QString& why);
    void hold(const QString& why);
    // The page shown now, to come back to from another host.
    Visit here() const;
    enum class Step { Back, Forward };
    void step(Step way);
    int frameIntervalMs() const;

    EngineHost& host_;
    bool started_ = false;
    std::unique_ptr<PageHost> pageHost_;
    // What the page host draws, kept to draw it again after the host ended.
    std::shared_ptr<const LocalFolder> hostFolder_;
    bool hostOffTheRecord_ = false;
    QUrl hostUrl_;
    Caller hostCaller_;
    bool hostDown_ = false;
    bool refused_ = false;
    bool held_ = false;
    bool killedSilent_ = false;  // its render process ended for silence, not yet answered since
    std::shared_ptr<VideoFrame> lastPicture_;
    QString consolePrefix_;
    QUrl shown_;  // the address the program loaded last, as given
    std::deque<Visit> backAcross_;
    std::deque<Visit> forwardAcross_;
    int hostIntervalMs_ = 0;  // the interval its host was told
    QTimer* watchdog_ = nullptr;
    QPointer<QDialog> interact_;
    QPointer<QWidget> interactPicture_;
    QString url_;
    QByteArray css_;
    int width_ = 0;
    int height_ = 0;
    QElapsedTimer clock_;
    std::int64_t lastAlive_ = 0;
    bool answered_ = false;  // the page answered or loaded since it was (re)started
    bool reloadPending_ = false;
    std::deque<std::int64_t> crashTimes_;
    BrowserAudioMixer mixer_;
    std::vector<float> mixBuffer_;
    int audioTraceCounter_ = 0;
    // Media reported as not capturable, at most kMostSkippedMedia of them.
    QSet<QString> skippedMedia_;
    PageLines lines_;
};

// The running browser sources by input key, in key order.
std::map<std::string, WebBrowserSource*>& browserSources();
// The running browser source of an input reference (number, key or title),
// or null.
WebBrowserSource* browserSourceFor(Store& store, const std::string& reference);

}  // namespace kvn
