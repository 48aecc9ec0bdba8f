#pragma once
// The page of a browser input: JavaScript dialogs only while someone
// interacts with it (an unattended page never blocks), and console messages
// that carry the page's private prefix go to a handler instead of the log.
#include <QWebEnginePage>
#include <functional>

namespace kvn {

class BrowserPage : public QWebEnginePage {
public:
    BrowserPage(QWebEngineProfile* profile, QObject* parent);

    QString consolePrefix;
    std::function<void(QStringView)> consoleHandler;
    bool dialogsEnabled = false;

protected:
    void javaScriptAlert(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& msg, const QString& defaultValue,
                          QString* result) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int lineNumber,
                                  const QString& sourceID) override;
};

}  // namespace kvn
