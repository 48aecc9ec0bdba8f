// The update dialog: what changed, then "Update and Restart" downloads the
// package, verifies it against the signed answer and hands it to the
// installer script before the program quits.
#include "app/updater/update_check.h"
#include "app/updater/update_download.h"
#include "app/updater/update_install.h"
#include "app/updater/update_notices.h"
#include "app/updater/update_versions.h"
#include "model/outputs_status.h"
#include "model/production_state.h"
#include "model/store.h"
#include "ui/main/preset_commands.h"
#include "ui/updater/updater_ui.h"
#include "ui/windows/message_boxes.h"
#include "ui/windows/window.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace kvn::updater {

namespace {

// Time between closing the dialog and saveAndQuit(), spent in the event loop.
constexpr int kQuitDelayMs = 200;
constexpr double kMegabyte = 1048576.0;

// Plain pointers, copied by value into the click and download handlers. Their connections use the
// dialog as context, so they end with the widgets they touch.
struct DialogWidgets {
    Window* dialog = nullptr;
    QProgressBar* bar = nullptr;
    QLabel* status = nullptr;
    QPushButton* update = nullptr;
    QPushButton* later = nullptr;
};

// The QPointer empties itself when the dialog is destroyed, so after a close the next request
// builds a new one.
QPointer<Window>& openDialog()
{
    static QPointer<Window> dialog;
    return dialog;
}

bool outputsRunning(const Store& store)
{
    const OutputsStatus& status = store.state.outputsStatus;
    return status.recording || status.multiCorder || status.external || anyStreamRuns(status);
}

void backToIdle(const DialogWidgets& widgets, const QString& cancelText, const QString& message)
{
    widgets.update->setEnabled(true);
    widgets.later->setText(cancelText);
    widgets.status->setText(message);
    widgets.status->show();
}

// An attempt ends in one of three ways: an unverified package goes back to idle with the
// download's message, a false from startInstaller() goes back with a Close button, and success
// closes the dialog and quits.
void onDownloadFinished(const DialogWidgets& widgets, PackageDownload* download, PackageDownload::Outcome outcome,
                        const QString& message)
{
    // Deferred because this runs inside the download's own finished signal; it also keeps path()
    // readable below.
    download->deleteLater();
    if (outcome != PackageDownload::Outcome::Verified)
        return backToIdle(widgets, QStringLiteral("Later"), message);
    widgets.status->setText(QStringLiteral("Installing … Kavren restarts in a moment."));
    if (!startInstaller(download->path()))
        return backToIdle(widgets, QStringLiteral("Close"), widgets.status->text());
    // The dialog deletes itself on close, so the timer hangs on qApp: with the dialog as context
    // the quit would be dropped along with it.
    widgets.dialog->close();
    QTimer::singleShot(kQuitDelayMs, qApp, [] { saveAndQuit(); });
}

void startDownload(const Store& store, const DialogWidgets& widgets, const UpdateInfo& info)
{
    // Asked before anything is created or disabled, so a No leaves the dialog as it was.
    if (outputsRunning(store) &&
        !confirmQuestion(QStringLiteral("Recording / streaming / External is running and stops when Kavren restarts. "
                                        "Update now?"),
                         QStringLiteral("Kavren")))
        return;
    auto* download = new PackageDownload(info.file, widgets.dialog);
    if (!download->start()) {
        // Read before the delete, since the warning names this path.
        const QString part = download->partPath();
        delete download;
        showWarning(QStringLiteral("Unable to write ") + part, QStringLiteral("Kavren"));
        return;
    }
    // Blocks a second download beside this one. The other button keeps its connection to close(),
    // so as Cancel it destroys the dialog and the download with it.
    widgets.update->setEnabled(false);
    widgets.later->setText(QStringLiteral("Cancel"));
    widgets.bar->show();
    widgets.status->setText(QStringLiteral("Downloading %1 …").arg(download->name()));
    widgets.status->show();
    const QString name = download->name();
    QObject::connect(download, &PackageDownload::progress, widgets.dialog, [widgets, name](qint64 received, qint64 total) {
        // The bar counts thousandths: 5242880 of 20971520 bytes gives 250, and the text reads 5.0
        // / 20.0 MB. With a total of zero or less the bar keeps its value, which avoids dividing
        // by zero, and the text shows 0.0 as the total.
        if (total > 0)
            widgets.bar->setValue(int(received * 1000 / total));
        widgets.status->setText(QStringLiteral("Downloading %1 … %2 / %3 MB")
                                    .arg(name)
                                    .arg(double(received) / kMegabyte, 0, 'f', 1)
                                    .arg(double(std::max<qint64>(total, 0)) / kMegabyte, 0, 'f', 1));
    });
    QObject::connect(download, &PackageDownload::finished, widgets.dialog,
                     [widgets, download](PackageDownload::Outcome outcome, const QString& message) {
                         onDownloadFinished(widgets, download, outcome, message);
                     });
}

QString headerText(const UpdateInfo& info)
{
    // The separator belongs to the optional part, so a missing date leaves no stray dot. Version
    // and date are escaped because the label renders rich text.
    const QString released =
        info.date.isEmpty() ? QString() : QStringLiteral(" · released ") + info.date.toHtmlEscaped();
    // One arg() call fills all three places, so a "%2" inside a value is not taken for a
    // placeholder.
    return QStringLiteral("<span style='font-size:16px;font-weight:700'>Kavren %1 is available</span><br>"
                          "<span style='color:#9AA3AD'>You have %2%3. Update installs it and restarts Kavren with the "
                          "current production.</span>")
        .arg(info.version.toHtmlEscaped(), runningVersion(), released);
}

}  // namespace

void showUpdateDialog(const Store& store)
{
    if (!updateInfo().present) {
        check(true);
        return;
    }
    if (Window* dialog = openDialog()) {
        dialog->raise();
        dialog->activateWindow();
        return;
    }
    DialogWidgets widgets;
    widgets.dialog = new Window(QStringLiteral("Kavren Update"), 600, 540, mainWindow(), true);
    openDialog() = widgets.dialog;
    auto* header = new QLabel(headerText(updateInfo()), widgets.dialog);
    header->setWordWrap(true);
    header->setTextFormat(Qt::RichText);
    auto* browser = new QTextBrowser(widgets.dialog);
    browser->setOpenExternalLinks(true);
    browser->setHtml(changelogHtml(updateInfo()));
    widgets.bar = new QProgressBar(widgets.dialog);
    widgets.bar->setRange(0, 1000);
    widgets.bar->setTextVisible(false);
    widgets.bar->setFixedHeight(8);
    widgets.bar->hide();
    widgets.status = new QLabel(widgets.dialog);
    widgets.status->setStyleSheet(QStringLiteral("color:#9AA3AD;"));
    widgets.status->setTextFormat(Qt::PlainText);
    widgets.status->hide();
    widgets.dialog->bodyLayout->addWidget(header);
    widgets.dialog->bodyLayout->addWidget(browser, 1);
    widgets.dialog->bodyLayout->addWidget(widgets.bar);
    widgets.dialog->bodyLayout->addWidget(widgets.status);
    widgets.update = widgets.dialog->addButton(QStringLiteral("Update and Restart"), true, false);
    widgets.later = widgets.dialog->addButton(QStringLiteral("Later"), false, false);
    // Closing the dialog ends a transfer on its way: the download is its child.
    QObject::connect(widgets.later, &QPushButton::clicked, widgets.dialog, &QWidget::close);
    // A copy, so a click downloads the update this dialog describes even if updateInfo() changes
    // while it is open. The store is held by reference and must outlive the dialog.
    const UpdateInfo info = updateInfo();
    QObject::connect(widgets.update, &QPushButton::clicked, widgets.dialog,
                     [&store, widgets, info] { startDownload(store, widgets, info); });
    widgets.dialog->show();
}

}  // namespace kvn::updater
