/*
 * Builds the Call Manager from tiles, a status line, guest links, the chat log and a message row,
 * and keeps it current with two timers. One refreshes tiles, status and links every second, the
 * other the chat log every 300 ms. The refresh lambdas copy the widget pointers and hold their own
 * memory through shared pointers, so it carries over from tick to tick after openWindow has
 * returned. Timers and connections belong to the window and end with it; opening again while it
 * exists only raises it.
 */
#include "meetings/call/manager/manager_window.h"

#include "meetings/call/call.h"
#include "meetings/call/manager/call_status.h"
#include "meetings/call/manager/call_tiles.h"
#include "meetings/call/manager/chat_view.h"
#include "meetings/call/manager/guest_hangup.h"
#include "ui/kit/buttons.h"
#include "ui/main/main_window.h"
#include "ui/windows/window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <limits>
#include <memory>

namespace kvn::call {

namespace {

// The QPointer turns null by itself when the window is destroyed, so openWindow then builds a new
// one and managerWindow answers null.
QPointer<Window>& theWindow()
{
    static QPointer<Window> window;
    return window;
}

constexpr int kTilePeriodMs = 1000;
constexpr int kChatPeriodMs = 300;

}  // namespace

QWidget* managerWindow() { return theWindow().data(); }

void openWindow(Engine& engine)
{
    if (Window* open = theWindow()) {
        open->raise();
        open->activateWindow();
        return;
    }
    auto* window = new Window(QStringLiteral("Call Manager"), 900, 560, MainWindow::instance(), true);
    window->setObjectName(QStringLiteral("callManager"));
    // A window of its own, not a dialog of the main window: a window manager
    // keeps a dialog above the window it belongs to, so the Call Manager
    // came back over Cut and the Output monitor each time the main window
    // was raised (as every closing dialog raises it).
    window->setWindowFlags((window->windowFlags() & ~Qt::WindowType_Mask) | Qt::Window);
    window->setSizeGripEnabled(true);
    theWindow() = window;
    QVBoxLayout* body = window->bodyLayout;

    auto* strip = new QScrollArea;
    strip->setWidgetResizable(true);
    strip->setFixedHeight(122);
    strip->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* tilesLayout = new QHBoxLayout(content);
    tilesLayout->setContentsMargins(0, 0, 0, 0);
    tilesLayout->setSpacing(8);
    strip->setWidget(content);
    body->addWidget(strip);

    auto* empty = new QLabel(QStringLiteral("No Kavren Call inputs. Add Input ▸ Video Call, then send the guest link."));
    empty->setStyleSheet(QStringLiteral("color:#AEB4BA;"));
    body->addWidget(empty);

    auto* status = new QLabel;
    status->setObjectName(QStringLiteral("callManagerStatus"));
    status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    status->setStyleSheet(QStringLiteral("color:#D8DADD;font-size:14px;"));
    status->setWordWrap(true);
    status->setTextFormat(Qt::RichText);
    body->addWidget(status);

    auto* linkArea = new QWidget;
    auto* linksLayout = new QVBoxLayout(linkArea);
    linksLayout->setContentsMargins(0, 0, 0, 0);
    linksLayout->setSpacing(4);
    body->addWidget(linkArea);

    auto* chat = new QListWidget;
    chat->setObjectName(QStringLiteral("callManagerChat"));
    chat->setWordWrap(true);
    chat->setStyleSheet(QStringLiteral("QListWidget{background:#0A0F14;color:#D8DADD;border:1px solid #3E4854;"
                                       "font-size:13px;} QListWidget::item{padding:3px 6px;}"));
    // The stretch of 1 gives the chat list the height the other rows leave.
    body->addWidget(chat, 1);

    auto* messageRow = new QHBoxLayout;
    messageRow->setSpacing(6);
    auto* message = new QLineEdit;
    message->setPlaceholderText(QStringLiteral("Message to all guests…"));
    auto* send = new Btn(QStringLiteral("Send"), QString());
    auto* clear = new Btn(QStringLiteral("Clear"), QString());
    messageRow->addWidget(message, 1);
    messageRow->addWidget(send);
    messageRow->addWidget(clear);
    body->addLayout(messageRow);

    QPushButton* close = window->addButton(QStringLiteral("Close"), true, false);
    QObject::connect(close, &QPushButton::clicked, window, &QWidget::close);

    // Shared rather than local: refreshUpper is copied into the timer's connection, and every copy
    // must see the same tiles and link rows.
    auto tiles = std::make_shared<TileMap>();
    auto rows = std::make_shared<LinkRows>();
    // Starts at the largest value so that the first refreshLog finds a different serial and draws
    // the log, even when its serial is still 0.
    auto shown = std::make_shared<std::uint64_t>(std::numeric_limits<std::uint64_t>::max());
    // Holds the engine by address, so the engine must outlive whatever hang-up the links request.
    const Hangup disconnect = disconnectLater(engine);
    const auto refreshUpper = [=] {
        refreshTiles(empty, *tiles, tilesLayout, content);
        refreshStatusAndLinks(status, *rows, linksLayout, disconnect);
    };
    const auto refreshLog = [=] { refreshChat(chat, *shown); };
    const auto sendMessage = [=] {
        // A message of blanks only is ignored, but any other is sent untrimmed. The sender name
        // must stay "Producer", which chatLine compares to pick the colour.
        if (message->text().trimmed().isEmpty())
            return;
        sendChat(message->text(), QStringLiteral("Producer"));
        message->clear();
        // Shows the sent line at once instead of at the next chat tick.
        refreshLog();
    };
    QObject::connect(send, &QPushButton::clicked, window, sendMessage);
    QObject::connect(message, &QLineEdit::returnPressed, window, sendMessage);
    QObject::connect(clear, &QPushButton::clicked, window, [=] {
        clearCallLog();
        refreshLog();
    });

    auto* upper = new QTimer(window);
    upper->setInterval(kTilePeriodMs);
    QObject::connect(upper, &QTimer::timeout, window, refreshUpper);
    upper->start();
    auto* lower = new QTimer(window);
    lower->setInterval(kChatPeriodMs);
    QObject::connect(lower, &QTimer::timeout, window, refreshLog);
    lower->start();

    // Both run once before the window is shown; otherwise the tiles would stay unfilled for the
    // first second.
    refreshUpper();
    refreshLog();
    window->show();
}

}  // namespace kvn::call
