// The "Button Deck" window: page tabs over the grid, the page menu, and the
// footer with Web Deck, Edit, On Top and Close.
#include "model/store.h"
#include "remote/deck/deck.h"
#include "ui/deck/deck_edits.h"
#include "ui/deck/deck_grid.h"
#include "ui/deck/deck_ui.h"
#include "ui/kit/buttons.h"
#include "ui/windows/message_boxes.h"
#include "ui/windows/window.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QSizeGrip>
#include <QTabBar>
#include <QUrl>
#include <QVBoxLayout>

namespace kvn {
namespace {

// The page menu offers 1 to 8 rows and 1 to 12 columns; a page of a larger size gets no checked
// entry.
constexpr int kMenuRows = 8;
constexpr int kMenuCols = 12;

// A QPointer reads as null once the window object is destroyed, so openDeckWindow then builds a
// new one. Returned by reference so that openDeckWindow can store the window it makes.
QPointer<Window>& openWindow()
{
    static QPointer<Window> window;
    return window;
}

// Borrowed pointers to widgets that belong to the window. buildTopBar sets `tabs` and
// `pageButton`, openDeckWindow sets `grid` and `hint`; refreshWindow uses them without a check, so
// the tabs, grid and hint must exist before its first call.
struct DeckWindowParts {
    QTabBar* tabs = nullptr;
    DeckGrid* grid = nullptr;
    QLabel* hint = nullptr;
    Btn* pageButton = nullptr;
};

// With the bar's signals blocked: as many tabs as pages, named as they are,
// the current page current.
void syncDeckTabs(const Deck& deck, QTabBar& tabs)
{
    // Adding, removing or selecting a tab emits currentChanged, which buildTopBar ties to
    // Deck::setPage. Unblocked, this sync would change the very page it is copying from.
    const QSignalBlocker blocker(&tabs);
    const int pages = int(deck.config.pages.size());
    // Surplus tabs go from the end: with 4 tabs and 2 pages, tab 3 and then tab 2 are removed.
    while (tabs.count() > pages)
        tabs.removeTab(tabs.count() - 1);
    // Tabs match pages by position alone, so a page that moved shows up here as changed texts, not
    // as a moved tab.
    for (int i = 0; i < pages; ++i) {
        const QString name = QString::fromStdString(deck.config.pages[std::size_t(i)].name);
        if (i < tabs.count()) {
            if (tabs.tabText(i) != name)
                tabs.setTabText(i, name);
        } else {
            tabs.addTab(name);
        }
    }
    tabs.setCurrentIndex(deck.config.page);
}

// Brings tabs, hint and grid in line with the deck. It runs once as the window is built, on each
// Deck::changed and when edit mode is toggled.
void refreshWindow(Deck& deck, const DeckWindowParts& parts)
{
    syncDeckTabs(deck, *parts.tabs);
    // Pages count from 0 in the config and from 1 on screen: page 0 of 3 reads "Page 1 of 3".
    parts.hint->setText(parts.grid->editing()
                            ? QStringLiteral("Edit mode — click to edit · drag to swap · right-click for more")
                            : QStringLiteral("Page %1 of %2 · right-click a button to edit")
                                  .arg(deck.config.page + 1)
                                  .arg(deck.config.pages.size()));
    parts.grid->update();
}

// Adds a submenu with the sizes 1 to `count`, the current one checked. Each entry keeps its own
// copy of `set` and its number, so they outlast this call.
void addSizeMenu(QMenu& menu, const QString& title, int count, int current, std::function<void(int)> set)
{
    QMenu* sizes = menu.addMenu(title);
    for (int n = 1; n <= count; ++n) {
        QAction* entry = sizes->addAction(QString::number(n), [set, n] { set(n); });
        entry->setCheckable(true);
        entry->setChecked(n == current);
    }
}

void askDeletePage(Deck& deck, int page)
{
    const QString name = QString::fromStdString(deck.page(page).name);
    // Nothing is deleted unless the question is confirmed; the question shows the name the page
    // had when it was asked.
    if (confirmQuestion(QStringLiteral("Delete the page \"%1\" and its buttons?").arg(name),
                        QStringLiteral("Button Deck")))
        deleteDeckPage(deck, page);
}

void askRenamePage(Deck& deck, int page, QWidget* parent)
{
    bool ok = false;
    const QString name = QInputDialog::getText(parent, QStringLiteral("Rename Page"), QStringLiteral("Page name"),
                                               QLineEdit::Normal, QString::fromStdString(deck.page(page).name), &ok);
    // Cancel leaves `ok` false and the page as it was. An accepted text is passed on as typed, an
    // empty one included.
    if (ok)
        renameDeckPage(deck, page, name.toStdString());
}

void openWebDeck(const Deck& deck)
{
    // The port comes from the store's web settings; a deck without a store uses 8088. The address
    // is the loopback one, so the page opens from this computer.
    const int port = deck.store() ? deck.store()->settings.web.port : 8088;
    QDesktopServices::openUrl(QUrl(QStringLiteral("http://127.0.0.1:%1/deck").arg(port)));
}

// Builds the row of tabs, "+" and page button, and fills `parts.tabs` and `parts.pageButton`. Its
// connections have `top` as context and end with it.
QWidget* buildTopBar(Deck& deck, DeckWindowParts& parts, QWidget* parent)
{
    auto* top = new QWidget(parent);
    top->setObjectName(QStringLiteral("deckTop"));
    top->setAttribute(Qt::WA_StyledBackground);
    top->setStyleSheet(QStringLiteral("#deckTop{background:#0A0F14;}"));
    auto* row = new QHBoxLayout(top);
    row->setContentsMargins(6, 4, 6, 0);
    row->setSpacing(4);
    parts.tabs = new QTabBar(top);
    parts.tabs->setObjectName(QStringLiteral("deckTabs"));
    parts.tabs->setExpanding(false);
    parts.tabs->setDrawBase(false);
    parts.tabs->setMovable(false);
    parts.tabs->setStyleSheet(
        QStringLiteral("QTabBar{background:transparent;} QTabBar::tab{min-width:56px;padding:4px 12px;}"));
    auto* add = new Btn(QStringLiteral("+"), QStringLiteral("Add Page"), top);
    add->setFixedWidth(26);
    parts.pageButton =
        new Btn(QStringLiteral("Page ▾"), QStringLiteral("Rename, rows / columns, duplicate, reorder or delete this page"),
                top);
    row->addWidget(parts.tabs);
    row->addWidget(add);
    row->addStretch(1);
    row->addWidget(parts.pageButton);
    // The user's way from tab to page; syncDeckTabs is the way back, with signals blocked. The
    // index is -1 when the bar has no current tab, and no page is set then.
    QObject::connect(parts.tabs, &QTabBar::currentChanged, top, [&deck](int index) {
        if (index >= 0)
            deck.setPage(index);
    });
    // The first click of the pair has already made the tab current, so the menu, which works on
    // the current page, is the menu of the tab clicked. The button pointer is captured by value
    // because `parts` is only a reference here.
    QObject::connect(parts.tabs, &QTabBar::tabBarDoubleClicked, top,
                     [&deck, button = parts.pageButton] { showDeckPageMenu(deck, button); });
    QObject::connect(add, &QPushButton::clicked, top, [&deck] { addDeckPage(deck); });
    QObject::connect(parts.pageButton, &QPushButton::clicked, top,
                     [&deck, button = parts.pageButton] { showDeckPageMenu(deck, button); });
    return top;
}

}  // namespace

QWidget* deckWindow() { return openWindow(); }

// The menu lives on the stack and exec() blocks until it closes, so the actions run while `deck`,
// `anchor` and the menu still exist.
void showDeckPageMenu(Deck& deck, QWidget* anchor)
{
    // Keeps the index within the pages: 5 with 3 pages becomes 2. The inner max holds the upper
    // bound at 0 for an empty list, since std::clamp needs its low bound not to exceed the high
    // one.
    const int p = std::clamp(deck.config.page, 0, std::max(0, int(deck.config.pages.size()) - 1));
    // Read only while the menu is built. The actions carry the index `p` instead, and look the
    // page up again when they run.
    const DeckPage& page = deck.page(p);
    const int count = int(deck.config.pages.size());
    QMenu menu(anchor);
    menu.addAction(QStringLiteral("Rename Page…"), [&deck, p, anchor] { askRenamePage(deck, p, anchor); });
    addSizeMenu(menu, QStringLiteral("Rows"), kMenuRows, page.rows, [&deck, p](int n) { setDeckRows(deck, p, n); });
    addSizeMenu(menu, QStringLiteral("Columns"), kMenuCols, page.cols,
                [&deck, p](int n) { setDeckColumns(deck, p, n); });
    menu.addSeparator();
    menu.addAction(QStringLiteral("Add Page"), [&deck] { addDeckPage(deck); });
    menu.addAction(QStringLiteral("Duplicate Page"), [&deck, p] { duplicateDeckPage(deck, p); });
    // The ends of the list have nowhere to move: page 0 cannot go left, and with 3 pages page 2
    // cannot go right, as 2 + 1 is not below 3.
    menu.addAction(QStringLiteral("Move Left"), [&deck, p] { moveDeckPage(deck, p, -1); })->setEnabled(p > 0);
    menu.addAction(QStringLiteral("Move Right"), [&deck, p] { moveDeckPage(deck, p, 1); })->setEnabled(p + 1 < count);
    menu.addSeparator();
    // The last remaining page cannot be deleted from this menu.
    menu.addAction(QStringLiteral("Delete Page"), [&deck, p] { askDeletePage(deck, p); })->setEnabled(count > 1);
    // Without an anchor the menu opens at the mouse pointer.
    menu.exec(anchor ? anchor->mapToGlobal(anchor->rect().bottomLeft()) : QCursor::pos());
}

void openDeckWindow(Deck& deck)
{
    // There is one window at a time: an open or hidden one is brought forward with its state kept,
    // and nothing is built.
    if (Window* open = openWindow()) {
        open->show();
        open->raise();
        open->activateWindow();
        return;
    }
    auto* window = new Window(QStringLiteral("Button Deck"), 820, 470, mainWindow(), true);
    openWindow() = window;
    window->setSizeGripEnabled(true);
    window->bodyLayout->setContentsMargins(0, 0, 0, 0);
    window->bodyLayout->setSpacing(0);
    // Shared because the handlers below use the parts long after this function has returned.
    auto parts = std::make_shared<DeckWindowParts>();
    window->bodyLayout->addWidget(buildTopBar(deck, *parts, window->body));
    parts->grid = new DeckGrid(deck, window->body);
    parts->grid->setObjectName(QStringLiteral("deckGrid"));
    window->bodyLayout->addWidget(parts->grid, 1);

    QPushButton* web = window->addButton(QStringLiteral("Web Deck"), false, true);
    web->setToolTip(QStringLiteral(
        "Open the touch version of this deck (also on phones / tablets: http://<this computer>:<web port>/deck)"));
    parts->hint = new QLabel(window->footer);
    parts->hint->setObjectName(QStringLiteral("deckHint"));
    parts->hint->setStyleSheet(QStringLiteral("color:#8C949C;background:transparent;"));
    window->footerLayout->insertWidget(window->leftButtonCount, parts->hint);
    // addButton hands back a QPushButton, while setOn below belongs to Btn. The cast is unchecked,
    // so it relies on addButton making Btn objects.
    auto* edit = static_cast<Btn*>(window->addButton(QStringLiteral("Edit"), false, false));
    edit->setCheckable(true);
    edit->setToolTip(QStringLiteral("Edit mode: click a button to edit it, drag to swap, right-click for more"));
    auto* onTop = static_cast<Btn*>(window->addButton(QStringLiteral("On Top"), false, false));
    onTop->setCheckable(true);
    onTop->setToolTip(QStringLiteral("Keep the Button Deck above other windows"));
    QPushButton* close = window->addButton(QStringLiteral("Close"), true, false);

    // With `window` as context the connection ends when the window is destroyed, so the handler
    // never reaches the raw pointers in `parts` after that.
    QObject::connect(&deck, &Deck::changed, window, [&deck, parts] { refreshWindow(deck, *parts); });
    QObject::connect(web, &QPushButton::clicked, window, [&deck] { openWebDeck(deck); });
    QObject::connect(edit, &QPushButton::toggled, window, [&deck, parts, edit](bool on) {
        // The grid switches first because refreshWindow picks the hint text by asking
        // grid->editing().
        parts->grid->setEditMode(on);
        edit->setOn(on);
        refreshWindow(deck, *parts);
    });
    QObject::connect(onTop, &QPushButton::toggled, window, [&deck, window, onTop](bool on) {
        onTop->setOn(on);
        // Commits only a real change. The setChecked further down, which copies the config into
        // the button, finds both equal and stores nothing.
        if (deck.config.onTop != on) {
            deck.config.onTop = on;
            deck.commit();
        }
        // Changing a window flag makes Qt hide the window, hence the show() after it. The test
        // avoids that hide when the flag is already right.
        if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) != on) {
            window->setWindowFlag(Qt::WindowStaysOnTopHint, on);
            window->show();
        }
    });
    QObject::connect(close, &QPushButton::clicked, window, &QWidget::close);

    // Comes after the handler is connected, so a stored true runs it and sets button and window
    // flag. A stored false emits nothing, as the button starts unchecked.
    onTop->setChecked(deck.config.onTop);
    // The tabs and the hint are still empty here; without this call they would stay so until the
    // deck next changed.
    refreshWindow(deck, *parts);
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace kvn
