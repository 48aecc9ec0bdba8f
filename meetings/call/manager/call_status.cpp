/*
 * Writes the Call Manager's status line and keeps one row of widgets per Video Call input. A
 * refresh reads inputs and web settings from the store and live values from hooks, rebuilds the
 * rows only when the set of input keys has changed, then updates texts and visibility in place.
 * The caller keeps the row map and the layout and must pass the same pair each time, because the
 * map is the record of which widgets the layout holds.
 */
#include "meetings/call/manager/call_status.h"

#include "app/call_hooks.h"
#include "meetings/call/call_service.h"
#include "meetings/call/call_targets.h"
#include "model/call_passwords.h"
#include "model/control_settings.h"
#include "model/input_state.h"
#include "model/store.h"
#include "ui/kit/buttons.h"
#include "ui/windows/message_boxes.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QUrl>
#include <QVBoxLayout>

namespace kvn::call {

namespace {

QString fromHook(const std::function<std::string()>& hook)
{
    // An unset hook reads as empty text. For the Call ID that is meaningful: statusText then shows
    // the direct address instead.
    return hook ? QString::fromStdString(hook()) : QString();
}

void dropLayoutItems(QLayout* layout)
{
    // takeAt hands the item over to the caller, so each one must be deleted here. Deleting a
    // layout does not delete the widgets it arranges, which is why a row is emptied before its own
    // item goes.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QLayout* inner = item->layout()) {
            while (QLayoutItem* part = inner->takeAt(0)) {
                // deleteLater leaves the widget alive until control is back in the event loop, so
                // a rebuild reached from a row button's own click does not destroy the button
                // while it is still emitting.
                if (QWidget* widget = part->widget())
                    widget->deleteLater();
                delete part;
            }
        }
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
}

}  // namespace

QString groupedCallId(const QString& callId)
{
    // Characters are counted, not digits: "abcdefghi" becomes "abc def ghi", while an ID of eight
    // characters stays whole.
    if (callId.size() != 9)
        return callId;
    return callId.left(3) + QLatin1Char(' ') + callId.mid(3, 3) + QLatin1Char(' ') + callId.right(3);
}

QString statusText(const QString& callId, const QString& cloud, const QString& direct, int port,
                   const QString& relay)
{
    if (callId.isEmpty())
        return QStringLiteral(
                   "Direct calls: <b>%1</b><br><span style='font-size:12px;color:#AEB4BA'>Send a guest the link of an "
                   "input below; another Kavren enters this address under Connect to Call. Over the internet: "
                   "forward TCP and UDP port %2 to this computer and set its Public Address (Settings ▸ Web "
                   "Controller).</span>")
            .arg(direct.toHtmlEscaped())
            .arg(port);
    // The arg call with several strings fills all the places in one pass, so a "%2" inside one of
    // the values is not taken for a place. Any state other than exactly "online", the empty one
    // included, is shown in amber.
    return QStringLiteral(
               "Your Call ID: <b>%1</b> &nbsp; <span style='color:%2'>%3</span><br><span "
               "style='font-size:12px;color:#AEB4BA'>Send a guest the link of an input below, or the guest opens %4 "
               "and enters this Call ID and the input's password. Direct calls (no server): %5</span>")
        .arg(groupedCallId(callId).toHtmlEscaped(),
             cloud == QLatin1String("online") ? QStringLiteral("#39C46A") : QStringLiteral("#E0A030"),
             cloud.toHtmlEscaped(), relay.toHtmlEscaped(), direct.toHtmlEscaped());
}

void refreshStatusAndLinks(QLabel* status, LinkRows& rows, QVBoxLayout* area,
                           const std::function<void(const std::string&)>& disconnect)
{
    // These point into the store's own list, so they hold only while that list is unchanged.
    // Nothing that outlives this call may keep one.
    std::vector<const InputState*> inputs;
    for (const InputState& input : Store::instance().state.inputs)
        if (input.type == "VideoCall")
            inputs.push_back(&input);
    const WebSettings& web = Store::instance().settings.web;
    status->setText(statusText(fromHook(callIdHook), fromHook(cloudStatusHook),
                               QString::fromStdString(localAddress(web)), web.callPort,
                               QString::fromStdString(relayUrl())));
    status->setVisible(!inputs.empty());

    // Equal counts alone are not enough: with rows for a and b and inputs a and c, the counts
    // match but c has no row, so the rows are rebuilt.
    bool same = rows.size() == inputs.size();
    for (const InputState* input : inputs)
        same = same && rows.count(input->key);
    if (!same) {
        dropLayoutItems(area);
        rows.clear();
        for (const InputState* input : inputs) {
            auto* line = new QHBoxLayout;
            line->setSpacing(6);
            LinkRow row;
            row.label = new QLabel;
            row.label->setObjectName(QStringLiteral("callLinkLabel"));
            row.label->setFixedWidth(230);
            row.label->setStyleSheet(QStringLiteral("color:#D8DADD;"));
            // The title is the guest's name during a call: never read as markup.
            row.label->setTextFormat(Qt::PlainText);
            row.link = new QLineEdit;
            row.link->setObjectName(QStringLiteral("callLink"));
            row.link->setReadOnly(true);
            row.noPassword = new QLabel(QString::fromLatin1(kNoPasswordWarning));
            row.noPassword->setObjectName(QStringLiteral("callNoPassword"));
            row.noPassword->setStyleSheet(QStringLiteral("color:#E0A030;font-weight:600;"));
            row.passwordGiven = new QLabel;
            row.passwordGiven->setObjectName(QStringLiteral("callPasswordGiven"));
            row.passwordGiven->setTextFormat(Qt::PlainText);
            row.passwordGiven->setStyleSheet(QStringLiteral("color:#E0A030;"));
            row.copy = new Btn(QStringLiteral("Copy"), QString());
            row.open = new Btn(QStringLiteral("Open"), QString());
            row.disconnect = new Btn(QStringLiteral("Disconnect"), QString());
            row.disconnect->setObjectName(QStringLiteral("callDisconnect"));
            // The key is copied into the handler because the input pointer is not valid beyond
            // this refresh.
            QObject::connect(row.disconnect, &QPushButton::clicked, row.disconnect,
                             [disconnect, key = input->key] { disconnect(key); });
            QLineEdit* link = row.link;
            // The link field is the connection's context, so the handler cannot run once the field
            // it reads has been destroyed.
            QObject::connect(row.copy, &QPushButton::clicked, link, [link] {
                // The field also carries plain status text, such as the notice that the server is
                // not running, and that must not be copied as a link.
                if (!link->text().startsWith(QLatin1String("http")))
                    return;
                QGuiApplication::clipboard()->setText(link->text());
                showToast(QStringLiteral("Guest link copied"), 2500);
            });
            QObject::connect(row.open, &QPushButton::clicked, link, [link] {
                if (link->text().startsWith(QLatin1String("http")))
                    QDesktopServices::openUrl(QUrl(link->text()));
            });
            line->addWidget(row.label);
            line->addWidget(row.link, 1);
            line->addWidget(row.noPassword);
            line->addWidget(row.passwordGiven);
            line->addWidget(row.copy);
            line->addWidget(row.open);
            line->addWidget(row.disconnect);
            // The row's widgets were made without a parent; adding the row to the area's layout
            // gives them the window's widget as theirs.
            area->addLayout(line);
            rows[input->key] = row;
        }
    }

    for (const InputState* input : inputs) {
        const LinkRow& row = rows[input->key];
        const bool out = callsOut(*input);
        row.label->setText(QStringLiteral("%1 %2%3")
                               .arg(input->number)
                               .arg(QString::fromStdString(input->title),
                                    out ? QStringLiteral(" (calls out)") : QString()));
        row.copy->setVisible(!out);
        row.open->setVisible(!out);
        row.disconnect->setVisible(input->source.call && input->source.call->connected);
        // A hosting input without any call settings has no password either, so it gets the warning
        // too. An input that calls out never shows it.
        row.noPassword->setVisible(!out && (!input->source.call || input->source.call->password.empty()));
        const std::string given = input->source.call && !out ? input->source.call->passwordGiven : std::string();
        row.passwordGiven->setText(QString::fromLatin1(kPasswordGivenText) + QString::fromStdString(given));
        row.passwordGiven->setVisible(!given.empty());
        QString text;
        if (out) {
            const QString state =
                inputStatusHook ? QString::fromStdString(inputStatusHook(input->key)) : QString();
            text = QStringLiteral("Calls Kavren %1 — %2")
                       .arg(QString::fromStdString(input->source.call->connectId),
                            state.isEmpty() ? QStringLiteral("not connected") : state);
        } else if (guestLinkHook) {
            // Without call settings the link is asked for with an empty password.
            text = QString::fromStdString(guestLinkHook(input->source.call ? input->source.call->password
                                                                            : std::string()));
        }
        // Reached when no link hook is set or when the hook returns nothing; the text of an input
        // that calls out is never empty.
        if (text.isEmpty())
            text = QStringLiteral("(the call server is not running yet)");
        // Setting the text drops the user's selection, so an unchanged link is left alone and can
        // be selected while refreshes go on. The cursor goes to 0 so that a long link shows its
        // beginning.
        if (row.link->text() != text) {
            row.link->setText(text);
            row.link->setCursorPosition(0);
        }
    }
}

}  // namespace kvn::call
