#pragma once
// The source of a "Browser" input. A page from the network is a Qt WebEngine
// view of the program's own that is never shown on screen, laid out at the
// input's size with a transparent background and grabbed once a frame
// interval. A page from a file is drawn by a page host instead
// (page_host_process.h), a process the kernel keeps off every network and
// away from the user's files, whose pictures come back through shared
// memory. Its sound comes from a capture script in the page
// (browser_audio.cpp), its health from a watchdog (browser_supervision.cpp),
// and operators and functions drive it through browser_interaction.cpp.
// GUI thread only.
#include "app/call_gate.h"
#include "sources/browser/browser_audio_mixer.h"
#include "sources/source.h"

#include <QElapsedTimer>
#include <QImage>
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
class QWebEngineProfile;
class QWebEngineView;
class QWidget;

namespace kvn {

class BrowserPage;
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
    void tick(double, const InputState&) override {}

    void fitView();
    void grabFrame();

    // Sound (browser_audio.cpp): one message of the page's capture script.
    void onAudioMessage(QStringView message);

    // Supervision (browser_supervision.cpp).
    void onLoadFinished(bool ok);
    void onRenderProcessEnded(int status, int exitCode);
    void checkAlive();
    void recoverPage(const QByteArray& cause);

    // Interaction (browser_interaction.cpp).
    bool forwardEvent(QEvent* event, std::pair<double, double> position);
    void openInteract();
    // Ends the page's render process (the page host's page's, for a page from a file).
    void killRenderProcess();
    // Ends the page host of a page from a file.
    void killPageHost();
    // Runs `script` in the page and prints its result as "[browser] <text>".
    void evalPrint(const QString& script);
    // Runs `script` in the page's own world.
    void runScript(const QString& script);
    void reload();

    bool started() const { return started_; }
    // The view of a page from the network; null while a page host draws the page.
    QWebEngineView* view() const { return pageHost_ ? nullptr : view_; }
    BrowserPage* page() const { return pageHost_ ? nullptr : page_; }
    // The page host of a page from a file, or null.
    PageHost* pageHost() const { return pageHost_.get(); }
    QDialog* interactWindow() const { return interact_; }
    const QString& url() const { return url_; }
    void setUrl(const QString& url) { url_ = url; }
    // Loads `address` as named by `caller`: a page from the network into
    // the view (off the record, in a profile of its own, when a caller from
    // elsewhere named it for the input: model/page_caller.h), a page from a
    // file into a page host, its folder opened as that caller may
    // (local_page_scheme.h). Every load of an address goes through here.
    void load(const QUrl& address, const Caller& caller);
    // The page's history, and past its ends the pages the program loaded
    // in the other engine (the view, or a host of another folder).
    void goBack();
    void goForward();
    int pageWidth() const { return width_; }
    int pageHeight() const { return height_; }
    // The last picture of a page host's page.
    const QImage& hostedPicture() const { return hostedPicture_; }

    bool mouseEnabled = true;
    bool keyboardEnabled = false;
    // Greys out an open Interact window unless mouse or keyboard is enabled.
    void updateInteractEnabled();

private:
    // A page the program loaded: to go back and forward to across engines.
    // A page from a file keeps its folder held, so that going back to it
    // opens nothing again; who named it is kept for when it must.
    struct Visit {
        QUrl address;                               // as given
        std::shared_ptr<const LocalFolder> folder;  // a page from a file's, while held
        QUrl hosted;                                // its page host's address of it
        Caller caller;
        bool offTheRecord = false;                  // a page of the network named from elsewhere
    };

    void sendLoadReport(bool ok);
    void returnViewOffScreen();
    // The view, made when the first page of the network shows, with a page
    // of `profile` (a new page for a new profile).
    void ensureView(QWebEngineProfile* profile);
    void dropView();
    // A new page of `profile` in the view in place of the old one, with the
    // page's scripts, settings and connections.
    void makePage(QWebEngineProfile* profile);
    void addCssScript();
    void applyCss();
    void show(Visit visit);
    bool startHost(std::shared_ptr<const LocalFolder> folder, QString* why);
    void restartHost();
    void stopHost();
    void hostEnded(int end, const QString& why);
    // A page that is not shown: nothing of it on the input, and why.
    void refuse(const QUrl& address, const QString& why);
    // The page shown now, to come back to from the other engine.
    Visit here() const;
    enum class Step { Back, Forward };
    void step(Step way);
    int frameIntervalMs() const;

    EngineHost& host_;
    bool started_ = false;
    QWebEngineView* view_ = nullptr;
    BrowserPage* page_ = nullptr;
    std::unique_ptr<PageHost> pageHost_;
    // The page host's page, kept to draw it again after the host ended.
    std::shared_ptr<const LocalFolder> hostFolder_;
    QUrl hostUrl_;
    Caller hostCaller_;
    bool hostDown_ = false;
    bool refused_ = false;
    QImage hostedPicture_;
    QString consolePrefix_;
    QUrl shown_;  // the address the program loaded last, as given
    std::vector<Visit> backAcross_;
    std::vector<Visit> forwardAcross_;
    QTimer* grabTimer_ = nullptr;
    QTimer* watchdog_ = nullptr;
    QPointer<QDialog> interact_;
    QPointer<QWidget> interactPicture_;
    QString url_;
    QByteArray css_;
    int width_ = 0;
    int height_ = 0;
    double pixelRatio_ = 1.0;
    QElapsedTimer clock_;
    std::int64_t lastAlive_ = 0;
    bool answered_ = false;  // the page answered or loaded since it was (re)started
    bool reloadPending_ = false;
    std::deque<std::int64_t> crashTimes_;
    BrowserAudioMixer mixer_;
    std::vector<float> mixBuffer_;
    int audioTraceCounter_ = 0;
    QSet<QString> skippedMedia_;
};

// The running browser sources by input key, in key order.
std::map<std::string, WebBrowserSource*>& browserSources();
// The running browser source of an input reference (number, key or title),
// or null.
WebBrowserSource* browserSourceFor(Store& store, const std::string& reference);

}  // namespace kvn
