#pragma once
// The source of a "Browser" input: a Qt WebEngine view that is never shown
// on screen, laid out at the input's size with a transparent background and
// grabbed once a frame interval. Its sound comes from a capture script in the
// page (browser_audio.cpp), its health from a watchdog
// (browser_supervision.cpp), and operators and functions drive it through
// browser_interaction.cpp. GUI thread only.
#include "sources/browser/browser_audio_mixer.h"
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
class QWebEngineProfile;
class QWebEngineView;

namespace kvn {

class BrowserPage;
class LocalFolder;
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
    // Ends the page's render process when it is a separate process.
    void killRenderProcess();
    // Runs `script` in the page and prints its result as "[browser] <text>".
    void evalPrint(const QString& script);

    QWebEngineView* view() const { return view_; }
    BrowserPage* page() const { return page_; }
    QDialog* interactWindow() const { return interact_; }
    const QString& url() const { return url_; }
    void setUrl(const QString& url) { url_ = url; }
    // Loads `address` into the view as the program's own page, in the
    // profile of its kind (browser_profiles.h): a page from a file through
    // the program's scheme, its folder held (local_page_scheme.h); a page
    // of the network that a caller from elsewhere named for the input
    // (model/page_caller.h) in a profile of its own, off the record. Every
    // load of an address goes through here.
    void load(const QUrl& address);
    // The view's history, and past its ends the pages the program loaded
    // in the other profile.
    void goBack();
    void goForward();
    int pageWidth() const { return width_; }
    int pageHeight() const { return height_; }

    bool mouseEnabled = true;
    bool keyboardEnabled = false;
    // Greys out an open Interact window unless mouse or keyboard is enabled.
    void updateInteractEnabled();

private:
    // A load the program made: the address, and whether it opens off the
    // record (named from elsewhere), as it goes back and forth.
    struct Load {
        QUrl address;
        bool offTheRecord = false;
    };

    void sendLoadReport(bool ok);
    void returnViewOffScreen();
    // A new page of `profile` in the view in place of the old one, with the
    // page's scripts, settings and connections.
    void makePage(QWebEngineProfile* profile);
    void addCssScript();
    // Loads without touching the history across the profiles.
    void show(const Load& load);
    // The address shown now, to come back to from the other profile.
    Load here() const;
    // Whether `load` needs a page of another profile than the one shown:
    // every page off the record has a profile of its own.
    bool movesPage(const Load& load) const;
    enum class Step { Back, Forward };
    void step(Step way);

    EngineHost& host_;
    QWebEngineView* view_ = nullptr;
    BrowserPage* page_ = nullptr;
    QString consolePrefix_;
    // The folders of the pages from files the page's history holds, newest last.
    std::deque<std::shared_ptr<const LocalFolder>> folders_;
    // The program's loads in the other profile, to go back and forward to.
    Load shown_;  // the address the program loaded last, as given
    std::vector<Load> backAcross_;
    std::vector<Load> forwardAcross_;
    QTimer* grabTimer_ = nullptr;
    QTimer* watchdog_ = nullptr;
    QPointer<QDialog> interact_;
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
