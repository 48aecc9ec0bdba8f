// What's New: the changelog of every version, the cached one from the
// update service or the one built in, whichever is newer.
#include "app/updater/update_check.h"
#include "app/updater/update_notices.h"
#include "model/folders.h"
#include "ui/updater/updater_ui.h"
#include "ui/windows/message_boxes.h"
#include "ui/windows/window.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace kvn::updater {

namespace {

// Empties itself when the window is destroyed, which lets showChangelog() build a new one.
QPointer<Window>& whatsNewWindow()
{
    static QPointer<Window> window;
    return window;
}

}  // namespace

// Runs once while the window is built and again through the changelogRefresh hook, so it must work
// on a browser that is already filled and scrolled.
void fillWhatsNew(QLabel* header, QTextBrowser* browser)
{
    header->setText(whatsNewHeader(availableVersion()));
    const QJsonArray changelog = whatsNewChangelog(cachedChangelogPath(), QStringLiteral(":/changelog.json"));
    // setHtml() starts the new text at the top; putting the old value back keeps the reader's
    // place, and the scroll bar clamps it if the text got shorter.
    const int scroll = browser->verticalScrollBar()->value();
    browser->setHtml(whatsNewBody(changelog, changelogLanguage()));
    browser->verticalScrollBar()->setValue(scroll);
}

void showChangelog()
{
    // An open window is just raised; the silent check at the end is not started again.
    if (Window* window = whatsNewWindow()) {
        window->raise();
        window->activateWindow();
        return;
    }
    auto* window = new Window(QStringLiteral("What's New in Kavren"), 640, 600, mainWindow(), true);
    whatsNewWindow() = window;
    auto* header = new QLabel(window);
    header->setWordWrap(true);
    header->setTextFormat(Qt::RichText);
    auto* browser = new QTextBrowser(window);
    browser->setOpenExternalLinks(true);
    window->bodyLayout->addWidget(header);
    window->bodyLayout->addWidget(browser, 1);
    fillWhatsNew(header, browser);

    // The hook holds plain pointers to the window's children, so it has to be cleared when the
    // window goes.
    checkHooks().changelogRefresh = [header, browser] { fillWhatsNew(header, browser); };
    QObject::connect(window, &QObject::destroyed, [] { checkHooks().changelogRefresh = nullptr; });

    QPushButton* checkButton = window->addButton(QStringLiteral("Check for Updates"), false, true);
    QPushButton* close = window->addButton(QStringLiteral("Close"), true, false);
    QObject::connect(checkButton, &QPushButton::clicked, window, [] { check(true); });
    QObject::connect(close, &QPushButton::clicked, window, &QWidget::close);
    window->show();
    // Comes after the hook is set, so a refresh called from the check reaches this window.
    check(false);
}

}  // namespace kvn::updater
