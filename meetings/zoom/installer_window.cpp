/*
 * Builds the plug-in installer window and runs one job at a time in it: a download followed by an
 * installation, or the installation of a picked ZIP. A job starts in begin(), which locks the
 * buttons, and ends in finish(), which writes the outcome and unlocks them. For a download,
 * startDownload() wires the reply's signals to received(), progressed() and downloaded(); the last
 * checks the file and hands it to install(). The widgets, the handlers and a one-second timer
 * share one Installer, deleted when the window is destroyed. refresh() redraws status and buttons
 * from the plug-in's state and the cached offer.
 */
#include "meetings/zoom/installer_window.h"

#include "app/log.h"
#include "meetings/zoom/package_download.h"
#include "meetings/zoom/plugin_install.h"
#include "meetings/zoom/plugin_probe.h"
#include "model/folders.h"
#include "ui/main/main_window.h"
#include "ui/windows/window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

namespace kvn::zoom {

namespace {

constexpr char kMakerSite[] = "kavren.app";
constexpr qint64 kBytesPerMB = 1048576;
constexpr char kInstallerNoteStyle[] = "color:#AEB4BA;";
constexpr char kInstallerErrorStyle[] = "color:#FF6B6B;";
constexpr char kInstallerDoneStyle[] = "color:#39C46A;";

// One download: the offer it was started for, its file, what came so far.
struct Download {
    // Copies the offer, so a newer answer of the server during the transfer does not change the
    // size and digest this file is checked against.
    explicit Download(const PluginOffer& offer) : offer(offer), package(offer.size, offer.sha256) {}
    PluginOffer offer;
    PackageDownload package;
    QFile file;
    QPointer<QNetworkReply> reply;
};

// The window's parts and state; lives as long as the window.
struct Installer {
    Window* window = nullptr;
    QLabel* status = nullptr;
    QProgressBar* progress = nullptr;
    QLabel* note = nullptr;
    QPushButton* main = nullptr;
    QPushButton* fromFile = nullptr;
    QNetworkAccessManager* network = nullptr;
    // True from begin() to finish(), so it covers the installation after a download as well, when
    // `download` is already empty.
    bool busy = false;
    // A download's or an installation's outcome is in the note: it stays
    // there until the next one starts or a new answer of the server comes,
    // never replaced by the word of the offer it came with.
    bool outcomeShown = false;
    int outcomeOffer = 0;  // pluginOfferRevision() when it was shown
    std::unique_ptr<Download> download;

    ~Installer()
    {
        // Closed during a download: the transfer ends and leaves no file.
        if (!download)
            return;
        if (QNetworkReply* reply = download->reply) {
            // abort() emits finished() at once, which would run downloaded() on an Installer that
            // is being destroyed; the signals are cut first.
            QObject::disconnect(reply, nullptr, nullptr, nullptr);
            reply->abort();
            reply->deleteLater();
        }
        download->file.close();
        download->file.remove();
    }
};

QPointer<Window>& openWindow()
{
    // The pointer turns null by itself when the window is deleted, so it needs no reset on
    // closing.
    static QPointer<Window> window;
    return window;
}

void setNote(Installer& in, const QString& text, const char* style)
{
    in.note->setStyleSheet(QLatin1String(style));
    in.note->setText(text);
}

void refresh(Installer& in)
{
    const PluginCaps caps = pluginCaps();
    const PluginOffer offer = cachedPluginOffer();
    const bool update = pluginUpdateAvailable();
    QString line = caps.found ? QStringLiteral("Installed: Zoom Plugin %1 \u00b7 Zoom Meeting SDK %2")
                                    .arg(QString::fromStdString(caps.plugin),
                                         caps.sdk.empty() ? QStringLiteral("none (simulator only)")
                                                          : QString::fromStdString(caps.sdk))
                              : QStringLiteral("Not installed");
    if (!offer.version.isEmpty()) {
        // Whole megabytes, rounded down: 314572800 bytes show as 300, 1500000 as 1.
        const QString megabytes = QString::number(offer.size / kBytesPerMB);
        if (!caps.found)
            line += QStringLiteral(" \u00b7 available: %1 (%2 MB)").arg(offer.version, megabytes);
        else if (update)
            line += QStringLiteral(" \u00b7 update available: %1 (%2 MB)").arg(offer.version, megabytes);
        else
            line += QStringLiteral(" \u00b7 up to date");
    }
    in.status->setText(line);
    in.main->setText(caps.found ? (update ? QStringLiteral("Update") : QStringLiteral("Reinstall"))
                                : QStringLiteral("Download and Install"));
    // Downloading needs an address from the offer; a ZIP from disk does not, so that button
    // depends on `busy` alone.
    in.main->setEnabled(!in.busy && !offer.url.isEmpty());
    in.fromFile->setEnabled(!in.busy);
    // An outcome shown at offer revision 4 holds while the revision is still 4; at 5 an error from
    // the server may replace it.
    const bool newer = !in.outcomeShown || pluginOfferRevision() != in.outcomeOffer;
    // The server's failure is a failure, whatever the note showed before
    // (a green "installed" among them).
    if (!offer.error.isEmpty() && !in.busy && newer && pluginOfferFetched())
        setNote(in, offer.error, kInstallerErrorStyle);
}

void finish(Installer& in, const QString& error)
{
    // The flags and the revision are set before refresh() below: it then enables the buttons, and
    // an offer error already known does not overwrite the outcome.
    in.busy = false;
    in.outcomeShown = true;
    in.outcomeOffer = pluginOfferRevision();
    in.progress->hide();
    if (error.isEmpty()) {
        setNote(in, QStringLiteral("The Zoom Plugin is installed: Zoom inputs can join meetings now."), kInstallerDoneStyle);
        logInfo(QStringLiteral("Zoom: the plug-in is installed"));
    } else {
        setNote(in, error, kInstallerErrorStyle);
        logWarning(QStringLiteral("Zoom: the plug-in was not installed: ") + error);
    }
    refresh(in);
}

// A download or an installation begins: the note is its own again.
void begin(Installer& in)
{
    // Set before refresh(), which disables both buttons and leaves the note alone while a job
    // runs.
    in.busy = true;
    in.outcomeShown = false;
    refresh(in);
}

void received(Installer& in)
{
    Download& d = *in.download;
    const QByteArray data = d.reply->readAll();
    // The bytes are read before this test, so the reply's buffer is emptied even when they are
    // dropped.
    if (d.package.tooLong() || data.isEmpty())
        return;
    if (!d.package.take(data)) {
        // finished() comes from within abort(), so downloaded() has already taken and destroyed
        // the Download when this returns: `d` must not be touched after it.
        d.reply->abort();  // longer than the package can be
        return;
    }
    d.file.write(data);
}

void progressed(Installer& in, qint64 got, qint64 total)
{
    const Download& d = *in.download;
    // Qt reports a total of -1 when the server gives no length; the offer's size then stands in
    // for it.
    const qint64 reference = total > 0 ? total : d.offer.size;
    if (reference > 0)
        in.progress->setValue(int(std::min<qint64>(got * 1000 / reference, 1000)));
    // Sets only the text: the colour stays the one startDownload() chose.
    in.note->setText(QStringLiteral("Downloading %1 \u2014 %2 of %3 MB")
                         .arg(d.offer.name)
                         .arg(got / kBytesPerMB)
                         .arg(std::max<qint64>(reference, 0) / kBytesPerMB));
}

void downloaded(Installer& in)
{
    // Taking the download out leaves in.download empty, so from here on ~Installer has no transfer
    // to abort and no file to remove.
    std::unique_ptr<Download> d = std::move(in.download);
    QNetworkReply* reply = d->reply;
    // Deletion waits for the event loop, so `reply` can still be asked for its error further down,
    // and it is not destroyed inside its own signal.
    reply->deleteLater();
    // Bytes not yet read when the transfer finished still belong to the file and its digest;
    // without them a complete package would count as short.
    if (const QByteArray rest = reply->readAll(); d->package.take(rest))
        d->file.write(rest);
    d->file.close();
    const QString path = d->file.fileName();
    // A download that grew too long was aborted by received(), so its reply reports a
    // cancellation. Testing tooLong() first sends it to the "damaged" message instead of "Download
    // cancelled."
    if (d->package.tooLong() || reply->error() == QNetworkReply::NoError) {
        // whole() judges the bytes that came, the size on disk those that were stored: a write cut
        // short by a full disk shows only in the second. The file is closed above, so its buffer
        // is written out by now.
        const bool good = d->package.whole() && QFileInfo(path).size() == d->offer.size;
        if (!good) {
            QFile::remove(path);
            finish(in, QStringLiteral("The download is damaged (size or SHA-256 differs): try again."));
            return;
        }
        in.note->setText(QStringLiteral("Installing\u2026"));
        in.progress->setValue(1000);
        Installer* self = &in;
        // `path` is captured by value because the Download it came from ends with this function.
        // An empty error means success, and the downloaded ZIP is removed either way.
        install(path, in.window, [self, path](const QString& error) {
            QFile::remove(path);
            finish(*self, error);
        });
        return;
    }
    QFile::remove(path);
    if (reply->error() == QNetworkReply::OperationCanceledError)
        finish(in, QStringLiteral("Download cancelled."));
    else
        finish(in, QStringLiteral("Download failed: ") + reply->errorString());
}

void startDownload(Installer& in)
{
    const PluginOffer offer = cachedPluginOffer();
    // The offer is read afresh at the click, so it may differ from the one the button was last
    // drawn for.
    if (offer.url.isEmpty() || in.busy)
        return;
    begin(in);
    const QString folder = dataFolder() + QStringLiteral("/plugins");
    QDir().mkpath(folder);
    auto d = std::make_unique<Download>(offer);
    d->file.setFileName(folder + QLatin1Char('/') + packageFileName(offer.name));
    // Truncate drops whatever an earlier file of the same name held, so the size on disk counts
    // this transfer only.
    if (!d->file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        finish(in, QStringLiteral("Cannot write ") + QDir::toNativeSeparators(d->file.fileName()));
        return;
    }
    const QUrl url(offer.url);
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http")) {
        d->file.close();
        d->file.remove();
        finish(in, QStringLiteral("Download failed: the address is not a web address"));
        return;
    }
    in.progress->setValue(0);
    in.progress->show();
    setNote(in, QStringLiteral("Downloading ") + offer.name + QStringLiteral("\u2026"), kInstallerNoteStyle);
    QNetworkRequest request(url);
    // Redirects are followed, but not from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    d->reply = in.network->get(request);
    QNetworkReply* reply = d->reply;
    // Stored before the signals are connected: received(), progressed() and downloaded() all use
    // in.download without testing it.
    in.download = std::move(d);
    Installer* self = &in;
    QObject::connect(reply, &QIODevice::readyRead, in.window, [self] { received(*self); });
    QObject::connect(reply, &QNetworkReply::downloadProgress, in.window,
                     [self](qint64 got, qint64 total) { progressed(*self, got, total); });
    QObject::connect(reply, &QNetworkReply::finished, in.window, [self] { downloaded(*self); });
}

void installFromFile(Installer& in)
{
    const QString file = QFileDialog::getOpenFileName(
        in.window, QStringLiteral("Zoom Plugin ZIP"), QDir::homePath() + QStringLiteral("/Downloads"),
        QStringLiteral("Zoom Plugin (Kavren-Zoom-Plugin-*.zip);;ZIP (*.zip)"), nullptr,
        QFileDialog::DontUseNativeDialog);
    // The dialog runs an event loop of its own, so `busy` is read after it returns. Cancelling
    // gives an empty name and changes nothing.
    if (file.isEmpty() || in.busy)
        return;
    begin(in);
    setNote(in, QStringLiteral("Installing ") + QFileInfo(file).fileName() + QStringLiteral("\u2026"), kInstallerNoteStyle);
    Installer* self = &in;
    // The picked ZIP belongs to the user: unlike a downloaded one it is not removed afterwards.
    install(file, in.window, [self](const QString& error) { finish(*self, error); });
}

QLabel* installerLabel(const QString& text, const char* style)
{
    auto* l = new QLabel(text);
    l->setWordWrap(true);
    // Versions, file names and error texts from elsewhere are shown literally; QLabel would
    // otherwise guess whether they are rich text.
    l->setTextFormat(Qt::PlainText);
    l->setStyleSheet(QLatin1String(style));
    return l;
}

}  // namespace

void openPluginInstaller()
{
    // A window closed but not yet deleted is not raised: a new one is built.
    if (Window* open = openWindow(); open && open->isVisible()) {
        open->raise();
        open->activateWindow();
        return;
    }
    // No window is active while the program is in the background; the main window is the parent
    // then.
    QWidget* parent = QApplication::activeWindow();
    if (!parent)
        parent = MainWindow::instance();
    auto* window = new Window(QStringLiteral("Zoom Plugin for Kavren"), 560, 330, parent, true);
    openWindow() = window;
    auto* in = new Installer;
    in->window = window;
    // destroyed() is emitted before Qt deletes the window's children, so the network manager and a
    // running reply still exist when ~Installer aborts the transfer.
    QObject::connect(window, &QObject::destroyed, [in] { delete in; });
    in->network = new QNetworkAccessManager(window);

    auto* wordmark = installerLabel(QStringLiteral("zoom"), "font-size:30px;font-weight:800;color:#2D8CFF;");
    const QString site = QLatin1String(kMakerSite);
    auto* info = new QLabel(
        QStringLiteral("Zoom inputs need the Zoom Plugin for Kavren. It carries the Zoom Meeting SDK (about 300 "
                       "MB), so it is downloaded separately \u2014 once, and again only when a newer plug-in comes "
                       "out. Also on <a style=\"color:#7FA7D9\" href=\"https://%1/kavren/download/#zoom\">%1/kavren/"
                       "download</a>: a ZIP from there installs with Install from File\u2026")
            .arg(site));
    info->setWordWrap(true);
    info->setTextFormat(Qt::RichText);
    info->setOpenExternalLinks(true);
    info->setStyleSheet(QStringLiteral("color:#D8DADD;"));
    in->status = installerLabel(QString(), "color:#FFFFFF;font-size:14px;font-weight:600;");
    in->progress = new QProgressBar;
    // Thousandths, matching progressed(): 150 MB of 300 MB gives 500.
    in->progress->setRange(0, 1000);
    in->progress->hide();
    in->note = installerLabel(QString(), kInstallerNoteStyle);
    in->note->setObjectName(QStringLiteral("pluginNote"));
    for (QWidget* w : {static_cast<QWidget*>(wordmark), static_cast<QWidget*>(info),
                       static_cast<QWidget*>(in->status), static_cast<QWidget*>(in->progress),
                       static_cast<QWidget*>(in->note)})
        window->bodyLayout->addWidget(w);
    window->bodyLayout->addStretch(1);

    in->main = window->addButton(QStringLiteral("Download and Install"), true, false);
    in->main->setObjectName(QStringLiteral("pluginMain"));
    in->fromFile = window->addButton(QStringLiteral("Install from File\u2026"), false, false);
    QPushButton* close = window->addButton(QStringLiteral("Close"), false, false);
    // With the window as context, Qt drops these connections along with it, so the bare `in` is
    // not used after its deletion.
    QObject::connect(in->main, &QPushButton::clicked, window, [in] { startDownload(*in); });
    QObject::connect(in->fromFile, &QPushButton::clicked, window, [in] { installFromFile(*in); });
    QObject::connect(close, &QPushButton::clicked, window, &QWidget::close);

    refresh(*in);
    // Asks the server only when no offer is cached; otherwise the refresh() above has already
    // shown it.
    if (cachedPluginOffer().version.isEmpty()) {
        in->note->setText(QStringLiteral("Asking the Kavren server for the Zoom Plugin\u2026"));
        QPointer<Window> asked(window);
        fetchPluginOffer([asked, in](const PluginOffer&) {
            // The answer may come after the window is gone, and `in` with it, or after a newer
            // window took its place. The guard comes before any use of `in`.
            if (!asked || openWindow() != asked)
                return;
            // An installation from file may have started while the question was open; its note is
            // kept.
            if (!in->busy)
                in->note->clear();
            refresh(*in);
        });
    }
    auto* timer = new QTimer(window);
    // Once a second the window picks up changes that no callback here reports, such as a new offer
    // revision.
    timer->setInterval(1000);
    QObject::connect(timer, &QTimer::timeout, window, [in] { refresh(*in); });
    timer->start();
    // The probe answers later: the status follows at once, not a second on.
    whenProbed([asked = QPointer<Window>(window), in](const PluginCaps&) {
        if (asked)
            refresh(*in);
    });
    window->show();
}

}  // namespace kvn::zoom
