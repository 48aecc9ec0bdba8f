/*
 * Resolves the address of each help page and runs the menu that opens them in the browser. One
 * table drives both sides: its keys select an override in the settings, and its labels and
 * addresses supply the menu entries and the fallbacks, so a new row gains an entry and a link
 * together. A click goes through helpLink, or through bugReportUrl for a new report, and then to
 * openPage. The address is worked out at the click, not while the menu is built.
 */
#include "ui/main/help_menu.h"

#include "model/app_settings.h"
#include "model/store.h"
#include "ui/main/notices.h"
#include "ui/main/window_glue.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QMenu>
#include <QSysInfo>
#include <QWidget>
#include <nlohmann/json.hpp>

namespace kvn {

namespace {

struct HelpPage {
    const char* key;    // member of the settings' ext "helpLinks"
    const char* entry;  // the menu entry
    const char* address;
};

const HelpPage kPages[] = {
    {"bugBoard", "Kavren Bug Board", "https://kavren.app/kavren/bugs/"},
    {"support", "Kavren Support", "https://kavren.app/kavren/support/"},
    {"website", "Kavren Website", "https://kavren.app/kavren/"},
    {"userGuide", "vMix User Guide (version 29)", "https://www.vmix.com/help29/"},
};

void openPage(const QUrl& url)
{
    QDesktopServices::openUrl(url);
}

}  // namespace

void appendUrlParam(QString& text, const QString& name, const QString& value)
{
    if (value.isEmpty())
        return;
    // toPercentEncoding keeps exactly the unreserved characters and writes
    // upper-case hexadecimal digits.
    text += QLatin1Char('&') + name + QLatin1Char('=') + QString::fromLatin1(value.toUtf8().toPercentEncoding());
}

QUrl helpLink(const AppSettings& settings, const char* page)
{
    for (const HelpPage& entry : kPages) {
        if (qstrcmp(entry.key, page) != 0)
            continue;
        // A missing "helpLinks", a missing member, a value that is not a string and an empty
        // string all end at the built-in address below.
        const Json& links = settings.ext.object();
        const auto set = links.find("helpLinks");
        if (set != links.end() && set->is_object()) {
            const auto value = set->find(entry.key);
            if (value != set->end() && value->is_string() && !value->get<std::string>().empty())
                return QUrl(QString::fromStdString(value->get<std::string>()));
        }
        return QUrl(QString::fromLatin1(entry.address));
    }
    // No row has this key, so the caller gets an empty QUrl.
    return {};
}

QUrl bugReportUrl(const AppSettings& settings, const QString& version, const QString& system)
{
    // "new" comes first because appendUrlParam puts "&" before every parameter. Version "1.2" and
    // system "My OS" give "new&v=1.2&os=My%20OS".
    QString fragment = QStringLiteral("new");
    appendUrlParam(fragment, QStringLiteral("v"), version);
    appendUrlParam(fragment, QStringLiteral("os"), system);
    QUrl url = helpLink(settings, "bugBoard");
    // Tolerant mode keeps the encoding made above; the board reads the
    // parameters after "#", not from a query.
    url.setFragment(fragment, QUrl::TolerantMode);
    return url;
}

QUrl bugReportUrl(const AppSettings& settings)
{
    return bugReportUrl(settings, QCoreApplication::applicationVersion(), QSysInfo::prettyProductName());
}

void showHelpMenu(const Store& store, QWidget* button)
{
    QMenu menu;
    // The updater registers these two dialogs; until then they give the notice.
    menu.addAction(QStringLiteral("What's New in Kavren…"), [] { runFunctionOrNotice(QStringLiteral("whatsNew")); });
    menu.addAction(QStringLiteral("Check for Updates…"), [] { runFunctionOrNotice(QStringLiteral("checkUpdates")); });
    menu.addSeparator();
    menu.addAction(QStringLiteral("Kavren on Telegram (news, updates)…"), [] { openNewsChannelDialog(); });
    menu.addSeparator();
    menu.addAction(QStringLiteral("Report a Bug…"), [&store] { openPage(bugReportUrl(store.settings)); });
    for (const HelpPage& page : kPages) {
        // The pointer is captured by value; it refers to a string literal of the static table, so
        // it stays valid after this loop step.
        const char* key = page.key;
        menu.addAction(QString::fromUtf8(page.entry), [&store, key] { openPage(helpLink(store.settings, key)); });
    }
    // Without a button the menu opens at the mouse pointer.
    const QPoint at = button ? button->mapToGlobal(QPoint(0, button->height())) : QCursor::pos();
    menu.exec(at);
}

}  // namespace kvn
