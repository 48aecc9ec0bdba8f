// The updater's tile in the status line, and the report after an update.
#include "app/updater/update_check.h"
#include "app/updater/update_download.h"
#include "app/updater/update_notices.h"
#include "app/updater/update_versions.h"
#include "ui/updater/updater_ui.h"
#include "ui/windows/message_boxes.h"

#include <QDesktopServices>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

namespace kvn::updater {

namespace {

constexpr int kUpdatedNoticeMs = 30000;

// The one tile that refreshes and results are written to. The pointer clears itself when the label
// is deleted, and the functions below then do nothing or return an empty text.
QPointer<QLabel>& statusLabel()
{
    static QPointer<QLabel> label;
    return label;
}

void showFailure(const QString& result)
{
    const ResultReport report = failureReport(result, updateFolder());
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Kavren Update"), report.text, QMessageBox::NoButton,
                    mainWindow());
    // Shown as plain text, so that characters such as < in a path or message are not read as
    // markup.
    box.setTextFormat(Qt::PlainText);
    QPushButton* runInstaller = nullptr;
    QPushButton* openLog = nullptr;
    if (!report.installer.isEmpty())
        runInstaller = box.addButton(QStringLiteral("Run Installer"), QMessageBox::AcceptRole);
    if (!report.log.isEmpty())
        openLog = box.addButton(QStringLiteral("Open Log"), QMessageBox::ActionRole);
    box.addButton(QMessageBox::Close);
    box.exec();
    const QAbstractButton* clicked = box.clickedButton();
    // A button is made only when the report names its file. The null checks keep a missing button
    // from matching when no button was clicked.
    if (runInstaller && clicked == runInstaller)
        QDesktopServices::openUrl(QUrl::fromLocalFile(report.installer));
    else if (openLog && clicked == openLog)
        QDesktopServices::openUrl(QUrl::fromLocalFile(report.log));
}

}  // namespace

QWidget* makeStatusLabel(QWidget* parent, const Store& store)
{
    auto* label = new QLabel(parent);
    label->setStyleSheet(QStringLiteral("background:transparent;padding:0 4px;"));
    label->setTextFormat(Qt::RichText);
    // The link handler keeps a reference to the store, which must therefore outlive the label.
    QObject::connect(label, &QLabel::linkActivated, label, [&store] { showUpdateDialog(store); });
    statusLabel() = label;
    refreshStatusLabel();
    return label;
}

void refreshStatusLabel()
{
    QLabel* label = statusLabel();
    if (!label)
        return;
    QString text = QStringLiteral("<span style='color:#8A939C'>Kavren %1</span>").arg(runningVersion());
    // Empty means that there is no update to offer: the link is left out and the tooltip says up
    // to date. The version is escaped because the label shows rich text.
    const QString offered = availableVersion();
    if (!offered.isEmpty())
        text += QStringLiteral("&nbsp;&nbsp;<a href='#' style='color:#3FD36B;font-weight:700;text-decoration:none'>"
                               "&#9679; Update available: %1</a>")
                    .arg(offered.toHtmlEscaped());
    label->setText(text);
    label->setToolTip(offered.isEmpty()
                          ? QStringLiteral("Kavren is up to date")
                          : QStringLiteral("A newer Kavren is available: click to see what changed and update"));
}

QString statusLabelText()
{
    return statusLabel() ? statusLabel()->text() : QString();
}

// An empty result shows nothing, "ok" and "reboot" have their own messages, and any other text is
// treated as a failure.
void showUpdateResult(const QString& result)
{
    if (result.isEmpty())
        return;
    if (result == QLatin1String("ok")) {
        QLabel* label = statusLabel();
        if (!label)
            return;
        label->setText(QStringLiteral("<span style='color:#7CD992'>Updated to %1</span>").arg(runningVersion()));
        // The notice stays for 30 seconds unless another refresh replaces it sooner. With the
        // label as the timer's context, nothing runs if the label is deleted before that.
        QTimer::singleShot(kUpdatedNoticeMs, label, [] { refreshStatusLabel(); });
        return;
    }
    if (result == QLatin1String("reboot")) {
        QMessageBox box(QMessageBox::Information, QStringLiteral("Kavren Update"), rebootText(), QMessageBox::Ok,
                        mainWindow());
        box.setTextFormat(Qt::PlainText);
        box.exec();
        return;
    }
    showFailure(result);
}

}  // namespace kvn::updater
