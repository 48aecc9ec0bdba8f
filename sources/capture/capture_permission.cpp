/*
 * Turns the system's answer about camera or microphone access into one of two callbacks and tells
 * the user when access is refused. PermissionWait::start makes the single decision at opening,
 * while waitForPermission polls until the state reads granted. Both use ask for an undetermined
 * state, which brings the answer back to the owner's thread through its event loop. The notice is
 * separate from that path: noteAccessDenied logs and queues the box, held to one per kind by
 * process-wide flags.
 */
#include "sources/capture/capture_permission.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <atomic>

namespace kvn {

namespace {

// Indexed by int(PermissionKind), so the kinds must stay within 0 and 1.
std::atomic<bool> noticed[2];

// Runs `then` with the answer on the owner's thread from the event loop.
void ask(QObject* owner, PermissionKind kind, std::function<void(PermissionStatus)> then)
{
    requestPermission(kind, [owner = QPointer<QObject>(owner), then](PermissionStatus status) {
        // The QPointer reads null once the owner is destroyed, so a late answer is dropped instead
        // of reaching a dead object.
        if (!owner)
            return;
        QMetaObject::invokeMethod(
            owner.data(), [then, status] { then(status); }, Qt::QueuedConnection);
    });
}

}  // namespace

QString permissionWord(PermissionKind kind)
{
    return kind == PermissionKind::Camera ? QStringLiteral("Camera") : QStringLiteral("Microphone");
}

QString permissionAddress(PermissionKind kind)
{
    return kind == PermissionKind::Camera ? QStringLiteral("ms-settings:privacy-webcam")
                                          : QStringLiteral("ms-settings:privacy-microphone");
}

std::string accessDeniedText(PermissionKind kind)
{
    return QStringLiteral("%1 access denied (Settings \u25B8 Privacy \u25B8 %1)").arg(permissionWord(kind)).toStdString();
}

void noteAccessDenied(PermissionKind kind)
{
    // exchange returns the previous value, so one caller per kind gets past this even when two
    // threads arrive together.
    if (noticed[int(kind)].exchange(true))
        return;
    qWarning("%s access denied", qPrintable(permissionWord(kind)));
    QTimer::singleShot(0, QCoreApplication::instance(), [kind] { showPrivacyBox(kind); });
}

void showPrivacyBox(PermissionKind kind)
{
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Kavren"),
                                QStringLiteral("Kavren is not allowed to use the %1.").arg(permissionWord(kind).toLower()),
                                QMessageBox::NoButton, nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    box->setInformativeText(QStringLiteral("Turn Kavren on in %1.")
                                .arg(QStringLiteral("Settings \u25B8 Privacy \u25B8 ") + permissionWord(kind)));
    // Nobody keeps the pointer, so closing the box has to delete it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* open = box->addButton(QStringLiteral("Open Settings"), QMessageBox::ActionRole);
    box->addButton(QMessageBox::Close);
    QObject::connect(open, &QPushButton::clicked, box,
                     [kind] { QDesktopServices::openUrl(QUrl(permissionAddress(kind))); });
    box->open();
}

void PermissionWait::start(const std::function<void()>& open, const std::function<void()>& denied)
{
    switch (checkPermission(kind_)) {
    case PermissionStatus::Granted:
        open();
        return;
    case PermissionStatus::Denied:
        denied();
        return;
    case PermissionStatus::Undetermined:
        // The callbacks are captured by copy because the answer arrives after this call has
        // returned.
        ask(owner_, kind_, [open, denied](PermissionStatus status) {
            if (status == PermissionStatus::Granted)
                open();
            else
                denied();
        });
        return;
    }
}

void PermissionWait::waitForPermission(const std::function<void()>& open)
{
    // After a grant the timer is stopped but not deleted, so timer_ stays set and later calls do
    // nothing.
    if (timer_)
        return;
    timer_ = new QTimer(owner_);
    timer_->setInterval(2000);
    QObject::connect(timer_, &QTimer::timeout, owner_, [this, open] {
        switch (checkPermission(kind_)) {
        case PermissionStatus::Undetermined:
            // Ticks keep coming while a request is unanswered, so the flag allows one at a time.
            // The answer itself is ignored: it clears the flag, and the next tick reads the new
            // state.
            if (!requested_) {
                requested_ = true;
                ask(owner_, kind_, [this](PermissionStatus) { requested_ = false; });
            }
            return;
        case PermissionStatus::Granted:
            timer_->stop();
            open();
            return;
        case PermissionStatus::Denied:
            // The timer keeps running, so access granted later in the system settings still opens
            // the device.
            return;
        }
    });
    timer_->start();
}

}  // namespace kvn
