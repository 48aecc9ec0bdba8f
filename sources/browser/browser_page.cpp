/*
 * Lets a page's dialog calls reach the base class only while dialogsEnabled is set, and otherwise
 * answers them at once so that its script runs on. Console messages are split by consolePrefix
 * between consoleHandler and the base class.
 */
#include "sources/browser/browser_page.h"

#include "app/log.h"

namespace kvn {

BrowserPage::BrowserPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {}

void BrowserPage::javaScriptAlert(const QUrl& securityOrigin, const QString& msg)
{
    if (dialogsEnabled) {
        QWebEnginePage::javaScriptAlert(securityOrigin, msg);
        return;
    }
    logInfo(QStringLiteral("Web Browser alert: ") + msg);
}

bool BrowserPage::javaScriptConfirm(const QUrl& securityOrigin, const QString& msg)
{
    if (dialogsEnabled)
        return QWebEnginePage::javaScriptConfirm(securityOrigin, msg);
    logInfo(QStringLiteral("Web Browser confirm: ") + msg);
    // The script sees this as Cancel.
    return false;
}

bool BrowserPage::javaScriptPrompt(const QUrl& securityOrigin, const QString& msg, const QString& defaultValue,
                                   QString* result)
{
    if (dialogsEnabled)
        return QWebEnginePage::javaScriptPrompt(securityOrigin, msg, defaultValue, result);
    // Here too the script sees Cancel: prompt() gives it null, and `result` stays untouched.
    return false;
}

void BrowserPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                           int lineNumber, const QString& sourceID)
{
    // Every string starts with an empty prefix, so without the first test an unset prefix would
    // swallow all messages.
    if (!consolePrefix.isEmpty() && message.startsWith(consolePrefix)) {
        // The handler gets a view into `message`, so it must copy whatever it keeps beyond the
        // call.
        if (consoleHandler)
            consoleHandler(QStringView(message).mid(consolePrefix.size()));
        return;
    }
    QWebEnginePage::javaScriptConsoleMessage(level, message, lineNumber, sourceID);
}

}  // namespace kvn
